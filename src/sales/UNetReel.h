#pragma once
// One day's net takings ("Saisie des Nets Réels"): the day and its amount;
// OK writes the amount on the day shown (a row per day, inserted when missing)
// and the dialog stays open. Writing needs the write right on "mnNet_R".
#include <QDate>
#include <QDialog>
#include "platform/Money.h"
#include "ui/DateField.h"

class QLineEdit;
class QPushButton;

class TfrmNetReel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNetReel(QWidget* parent = nullptr);

    QDate DateNet; // in: the day
    Money MtNet; // in: its amount

    DateField* edDate_Net = nullptr; // "Date : "
    QPushButton* btnDateDebH = nullptr; // the date field's calendar
    QLineEdit* edMt_Net = nullptr; // "Recette : "
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

    // OK: writes the amount on the day typed. False when refused or failed.
    bool Apply();

protected:
    void showEvent(QShowEvent* e) override;
};

// Writes `amount` as the takings of `day`: the day's row is updated, or
// inserted when it has none. Part of the caller's writing step.
void WriteNetTakings(const QDate& day, const Money& amount);
