#pragma once
// Document-list filter ("Filtrer les factures"). The caller copies its current
// filter in, shows the dialog and reads the fields back after OK (1); Cancel (2)
// leaves them as given.
#include <QDate>
#include <QDialog>
#include <functional>
#include "platform/Money.h"

class QComboBox;
class DateField;
class QLabel;
class QLineEdit;
class QPushButton;

// The customer and supplier pickers. The customer and supplier lists register
// themselves here: the function opens TfrmListClient (customer side) or
// TfrmListFour (supplier side) with PickMode on, positioned on `id` (-1 none),
// and on OK returns true with the chosen id and name. Until one is registered the
// filter's party button stays disabled.
using PartyPickerFn = std::function<bool(bool supplierSide, int& id, QString& name)>;
void SetPartyPicker(PartyPickerFn picker);
bool HasPartyPicker();

class TfrmFilterFact : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilterFact(QWidget* parent = nullptr);

    QString DocKind; // "V" customer documents, "H" supplier documents
    int IdParty = -1; // -1 none
    QString PartyName;
    int MPIndex = 255; // payment-mode index, 255 any
    QDate DateD, DateF;
    Money MtMin, MtMax; // 0 none

    QLabel* lTiers = nullptr; // "Client : " / "Fournis.: "
    QLineEdit* edIdTiers = nullptr; // the party's code, read-only
    QLineEdit* edNomTiers = nullptr; // the party's name, read-only
    QPushButton* btnTiers = nullptr; // opens the picker
    DateField* edDateD = nullptr; // "Du : "
    DateField* edDateF = nullptr; // "Au : "
    QComboBox* cmbMP = nullptr; // "Mode Pmt : "
    QLineEdit* edMtMin = nullptr; // "Mt Min : "
    QLineEdit* edMtMax = nullptr; // "Mt Max : "
    QPushButton* btnApply = nullptr; // "Appliquer"
    QPushButton* btnCancel = nullptr;

    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void pickParty();
    void apply();
    bool m_followStarted = false; // typing in the minimum has started
    bool m_follow = false; // the maximum follows the minimum
};
