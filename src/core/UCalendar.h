#pragma once
// The calendar ("Calendrier"): weeks start on Saturday; a double click on a day
// answers OK. The caller reads myCalend->selectedDate() after OK.
#include <QDialog>

class QCalendarWidget;
class QPushButton;

class TfrmCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalendar(QWidget* parent = nullptr);
    QCalendarWidget* myCalend = nullptr;
    QPushButton* btnPrevMonth = nullptr; // "Mois précédent"
    QPushButton* btnNextMonth = nullptr; // "Mois suivant"
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void reject() override { done(2); }
};
