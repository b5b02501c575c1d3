#pragma once
// The payment fields of a document header: the payment mode ("M.P : "), the
// bank ("Banque : ") and piece number ("N° Pce : ") of a cheque or a transfer,
// the document discount ("Remise  % : ", or "Remise : " for a discount kept as
// an amount) and the amount paid on account
// ("Versement : "). Each editor places the fields it has on its own header
// grid, among its other fields: a field goes to the cell after its caption,
// and the order in which the fields are added is their tab order.
//
// The block also reads a header row into the fields, clears them, greys the
// bank and piece number when the mode does not use them, and tells when the
// mode or the discount changes (the editor computes its totals again).
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "platform/Money.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// Marks a field open for entry or greyed (its background in the closed colour).
void PaintEnabled(QWidget* w, bool on);

class PaymentFields : public QObject {
    Q_OBJECT
public:
    PaymentFields(QWidget* panel, QGridLayout* grid);

    // Each field with its caption at (row, column), the field at column + 1.
    QComboBox* addMode(int row, int column, const QStringList& modes);
    QLineEdit* addBank(int row, int column, int columnSpan = 1);
    QLineEdit* addReference(int row, int column, int columnSpan = 1);
    QLineEdit* addDiscount(int row, int column);
    QLineEdit* addPaidOnAccount(int row, int column);

    QComboBox* cmbMP = nullptr;
    QLineEdit* edBnq = nullptr;
    QLineEdit* edChq = nullptr;
    QLabel* lblRemise = nullptr; // the caption of the discount
    QLineEdit* edRemise = nullptr;
    QLabel* lblMt_Verse = nullptr; // the caption of the amount paid
    QLineEdit* edMt_Verse = nullptr;

    // The discount's caption by the type the document keeps it in: "Remise  % : "
    // for a percentage, "Remise : " for an amount.
    static QString DiscountCaption(bool asAmount);
    void showDiscountKind(bool asAmount);

    // The mode chosen, -1 none.
    int mode() const;
    Money discount() const;
    Money paidOnAccount() const;

    // "Chèque", "Virement" and "Versement" (1, 3, 4) take a bank and a piece number.
    static bool UsesReferences(int mode);
    // The bank and piece number open or greyed.
    void enableReferences(bool on);
    // The bank and piece number emptied unless the mode uses them.
    void clearUnusedReferences();

    // The typed discount and amount paid, checked before a save: a text that
    // is no number is told in the field's message; a percentage discount
    // stays within 0..100 %, an amount discount within the lines' total
    // `discountLimit` when the document has lines (a discount never turns the
    // document over); an amount paid above `totalToPay` is asked first
    // (default No). False (the focus on the field) when the save stops.
    bool checkTyped(bool discountAsAmount, Money totalToPay, std::optional<Money> discountLimit);
    // The message of an amount discount above the lines' total.
    static QString DiscountAboveLinesMessage(Money discountLimit);

    // The fields from a header row: MP (a mode out of the list: none), BNQ,
    // CHQ, REMISE, MT_VERSE. Nothing is told while they are read.
    void load(const QVariantMap& row);
    // No mode, bank and piece number empty, discount and amount paid 0.00.
    void clear();

Q_SIGNALS:
    // The user changed the mode (not while load() or clear() run).
    void modeChanged();
    // The discount's text changed (not while load() or clear() run).
    void discountChanged();

private:
    QLabel* caption(const QString& text, int row, int column);
    QWidget* m_panel;
    QGridLayout* m_grid;
    bool m_quiet = false;
};
