#pragma once
// The filter of the loan movements: party, type, period and amounts.
#include <QDialog>
#include "finance/UListPret.h"

class QComboBox;
class DateField;
class PartyPicker;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmFilterPret : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilterPret(QWidget* parent = nullptr);
    ~TfrmFilterPret() override;

    bool Emprunt = true;
    LoanFilter Values; // in and out

    QPushButton* btnGetClient = nullptr;
    QLineEdit* edCdTiers = nullptr;
    QLabel* lTiers = nullptr;
    DateField* edDateD = nullptr;
    DateField* edDateF = nullptr;
    QLineEdit* edMtMin = nullptr;
    QLineEdit* edMtMax = nullptr;
    QComboBox* cmbType = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

    void Prepare(); // the values into the controls; done when the window shows
    void PickTiers();
    bool Apply(); // false: refused (message shown)

protected:
    void showEvent(QShowEvent* e) override;

private:
    PartyPicker* m_picker = nullptr;
    bool m_prepared = false;
    bool m_mirrorMax = false;
};
