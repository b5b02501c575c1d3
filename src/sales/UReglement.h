#pragma once
// "Règlement": the till step of the counter sale. It shows the amount due, takes
// the cash handed over, shows the change (blinking while it is not 0), prints
// the till ticket and then closes by itself after a short pause. Cash short of
// the amount due, or a text that is not an amount, is refused with the
// field's message and prints nothing. It writes nothing: the counter sale
// records the payment once the ticket is printed.
//
// Calling protocol: create, set MtTotal, NoFact, IdFact and Lines, put MtTotal
// into edMtEspece, ShowModal, free.
#include <QDialog>
#include <optional>
#include <QString>
#include "platform/Money.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;
class VariantRows;

// Prints the counter sale's till ticket by the dossier's ticket type: the
// 58 mm ticket (TicketType 1) or the 80 mm one, both on the sale's own lines
// (tax-inclusive prices). `direct` prints on the default printer named in the
// settings (the system's default when none); otherwise the ticket is previewed.
// The 58 mm ticket shows the sale's number as its own number. `tendered`, given
// by the tender dialog, is the cash the customer handed: the ticket prints it
// and the change.
void PrintCounterTicket(QWidget* parent, qint64 idFact, const QString& noFact, Money toPay, const VariantRows& lines,
                        bool direct, std::optional<Money> tendered = std::nullopt);

class TfrmReglement : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReglement(QWidget* parent = nullptr);
    ~TfrmReglement() override;

    // ---- set by the caller ----
    Money MtTotal; // the amount due
    Money AlreadyPaid; // what the till had of the sale before (a paid sale reopened)
    QString NoFact; // the sale's number as shown
    qint64 IdFact = 0; // the sale (0 when it has no line)
    const VariantRows* Lines = nullptr; // the sale's lines as the ticket prints them

    int ClosePauseMs = 2000; // the pause between the ticket and the closing

    QLabel* lTot = nullptr;
    QLineEdit* edMtEspece = nullptr;
    QLabel* lARendre = nullptr;
    QPushButton* btnPrint = nullptr;

    Money Change() const; // the amount handed over less the amount due
    bool Blinking() const; // the change blinks
    bool Printed() const { return m_printed; }
    // The cash handed over that paid the sale (when Printed()).
    Money Handed() const { return m_handed; }
    // Prints the ticket when the cash handed over covers the amount due;
    // otherwise tells why and prints nothing.
    void btnPrintClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void changeTyped();
    std::optional<Money> checkedHanded();
    Money m_handed;
    QTimer* m_blink = nullptr;
    bool m_blinkWhite = false;
    bool m_printed = false;
    bool m_shown = false;
};
