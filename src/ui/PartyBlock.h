#pragma once
// The fields a customer record and a supplier record share: name, activity,
// address, wilaya with its list button, phone and fax, the fiscal ids (R.C,
// M.F, A.I), the opening balance and the current balance (read-only; a double
// click asks for the balance today).
//
// Each record makes the fields in its own order among its other fields (the
// order made is the tab order), then lays its rows out with row(). The block
// reads the shared columns of a party row, clears them, binds the shared
// parameters of the record's statement and opens them for entry.
#include <QList>
#include <QObject>
#include <QString>

#include "platform/Money.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
namespace fb {
class Connection;
class Query;
} // namespace fb

class PartyBlock : public QObject {
    Q_OBJECT
public:
    PartyBlock(QWidget* form, QGridLayout* grid);

    QLineEdit* addName(int maxLength); // edNom
    QLineEdit* addActivity(int maxLength); // edActivite
    QLineEdit* addAddress(); // edAdr
    QComboBox* addWilaya(); // cmbWil
    void addPhoneAndFax(); // edTel, edFax
    void addFiscalIds(); // edRC, edMF, edAI
    // edOldSolde (with lOldSoldeNote to put beside it), and edCurSolde
    // read-only with `tip`.
    void addBalances(const QString& tip);
    // What lOldSoldeNote says of the opening balance (shown with its tip on
    // edOldSolde), hidden when `note` is empty.
    void setOpeningNote(const QString& note);
    QPushButton* addWilayaButton(); // btnWil "..."

    // The next row of the grid: the caption, the field, and beside it `extra`.
    void row(const QString& caption, QWidget* field, QWidget* extra = nullptr);

    QLineEdit* edNom = nullptr;
    QLineEdit* edActivite = nullptr;
    QLineEdit* edAdr = nullptr;
    QComboBox* cmbWil = nullptr;
    QLineEdit* edTel = nullptr;
    QLineEdit* edFax = nullptr;
    QLineEdit* edRC = nullptr;
    QLineEdit* edMF = nullptr;
    QLineEdit* edAI = nullptr;
    QLineEdit* edOldSolde = nullptr; // "Antérieur : "
    QLabel* lOldSoldeNote = nullptr; // beside it: the opening is provisional (hidden otherwise)
    QLineEdit* edCurSolde = nullptr; // "Actuel : "
    QPushButton* btnWil = nullptr;

    // The wilaya chosen, -1 none.
    int wilaya() const;
    // The wilaya list read again (FWIL by name), the choice kept.
    void reloadWilayas(fb::Connection& c);

    // Text fields empty, no wilaya, both balances 0.
    void clear();
    // The shared columns of a party row: NOM, ACTIVITE, ADR, ID_WIL, TEL, FAX,
    // RC, MF, AI (trimmed), OLDSOLDE, CURSOLDE.
    void load(fb::Query& q);
    // The parameters NOM, ADR (trimmed), ID_WIL, TEL, FAX, RC, OLDSOLDE.
    void bind(fb::Query& q) const;
    // The fields a user may change, open or closed; the current balance never opens.
    void setEntry(bool on);
    // The current balance shown.
    void showBalance(Money balance);

Q_SIGNALS:
    // A double click on the current balance.
    void balanceAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit(const char* name, int maxLength);
    QWidget* m_form;
    QGridLayout* m_grid;
    int m_row = 0;
};
