/*
 * Takes the cash for a counter sale and prints its till ticket. Each change of the amount field
 * recalculates the change to give back and makes it blink while it is not zero. Printing first
 * checks the amount, then hands the sale to PrintCounterTicket, which fills one of two ticket
 * layouts and prints or previews it, and then a timer accepts the dialog. The caller must set the
 * sale's fields before the first show, as the amount due is put on screen at that point.
 */
#include "sales/UReglement.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include "core/WorkingContext.h"
#include "core/global.h"
#include "platform/Format.h"
#include "printing/RollTicket.h"
#include "printing/URptTicket.h"
#include "printing/RunLayout.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

// Ticket type 1 takes the 58 mm layout and every other value the 80 mm one. Without tendered the
// cash is taken as equal to the amount to pay.
void PrintCounterTicket(QWidget* parent, qint64 idFact, const QString& noFact, Money toPay, const VariantRows& lines,
                        bool direct, std::optional<Money> tendered) {
    const WorkingContext& wc = WC();
    if (wc.TicketType == 1) {
        TfrmRptTicket_58 t;
        t.IdFact = idFact;
        t.NoFact = noFact;
        // The layout gets a pointer and not a copy; the caller's lines outlive it because it is
        // local to this call.
        t.Lines = &lines;
        t.ChequeCaption.clear();
        t.MtChq = Money();
        // With 850 to pay and 1000 tendered the ticket gets 1000; with nothing tendered it gets
        // 850.
        t.MtEsp = tendered.value_or(toPay);
        if (direct)
            t.PrintTicket(wc.DefaultPrinterName);
        else
            RunLayout(t, parent);
        return;
    }
    VariantRows rows;
    // This layout works on a copy of the rows, so the caller's lines stay untouched. The copy is
    // declared before the layout and so is destroyed after it.
    rows.rows = lines.rows;
    TfrmRptTicket t;
    t.Lines = &rows;
    t.AmountFromPrice = 0;
    t.ChequeNo.clear();
    t.MtChq = Money();
    t.MtEsp = tendered.value_or(toPay);
    // Tells the layout whether the cash amount was really handed over or merely stands for the
    // amount to pay.
    t.Tendered = tendered.has_value();
    t.NoFact = noFact;
    t.TillId = QStringLiteral("0");
    // The stamp duty on its own row, the discount what the lines' total leaves.
    t.IdFact = idFact;
    t.SetTotalToPay(toPay);
    if (direct)
        t.PrintDirect();
    else
        RunLayout(t, parent);
}

namespace {
QString paymentMoney(Money m) { return FormatCurrency(m).trimmed(); }
} // namespace

TfrmReglement::TfrmReglement(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReglement"));
    setWindowTitle(QStringLiteral("Règlement"));
    setFixedSize(350, 400);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = new QFrame(this);
    top->setStyleSheet(QStringLiteral("QFrame{background:white;}"));
    auto* tl = new QVBoxLayout(top);
    auto* cap = new QLabel(QStringLiteral("TOTAL"), top);
    cap->setAlignment(Qt::AlignCenter);
    lTot = new QLabel(top);
    lTot->setObjectName(QStringLiteral("lTot"));
    lTot->setAlignment(Qt::AlignCenter);
    QFont f = lTot->font();
    f.setPointSize(40); // 72 points in a 350-pixel window does not fit a Linux font's width
    f.setBold(true);
    lTot->setFont(f);
    lTot->setStyleSheet(QStringLiteral("border:2px solid red; border-radius:8px;"));
    tl->addWidget(cap);
    tl->addWidget(lTot);
    root->addWidget(top);

    auto* mid = new QFrame(this);
    auto* ml = new QHBoxLayout(mid);
    ml->addWidget(new QLabel(QStringLiteral("Espèces : "), mid));
    edMtEspece = new QLineEdit(mid);
    edMtEspece->setObjectName(QStringLiteral("edMtEspece"));
    edMtEspece->setAlignment(Qt::AlignRight);
    QFont ef = edMtEspece->font();
    ef.setPointSize(28);
    ef.setBold(true);
    edMtEspece->setFont(ef);
    ml->addWidget(edMtEspece, 1);
    root->addWidget(mid);

    auto* change = new QFrame(this);
    change->setStyleSheet(QStringLiteral("QFrame{background:black;} QLabel{color:white;}"));
    auto* cl = new QVBoxLayout(change);
    auto* ccap = new QLabel(QStringLiteral("Monnaie à Rendre"), change);
    ccap->setAlignment(Qt::AlignCenter);
    lARendre = new QLabel(change);
    lARendre->setObjectName(QStringLiteral("lARendre"));
    lARendre->setAlignment(Qt::AlignCenter);
    QFont rf = lARendre->font();
    rf.setPointSize(36);
    rf.setBold(true);
    lARendre->setFont(rf);
    lARendre->setStyleSheet(QStringLiteral("color:red;"));
    cl->addWidget(ccap);
    cl->addWidget(lARendre);
    root->addWidget(change, 1);

    btnPrint = new QPushButton(QStringLiteral("F10 - Imprimer"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Keeps the button from acting as the dialog's automatic default, so Enter does not print.
    btnPrint->setAutoDefault(false);
    root->addWidget(btnPrint);

    // The colour switches every 400 ms, so a full red and white cycle lasts 800 ms. The timer is
    // started and stopped by changeTyped.
    m_blink = new QTimer(this);
    m_blink->setInterval(400);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_blinkWhite = !m_blinkWhite;
        lARendre->setStyleSheet(m_blinkWhite ? QStringLiteral("color:white;") : QStringLiteral("color:red;"));
    });
    // textChanged is also sent when the program sets the text, so an amount proposed by the caller
    // updates the change as typing does.
    connect(edMtEspece, &QLineEdit::textChanged, this, [this] { changeTyped(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
}

TfrmReglement::~TfrmReglement() = default;

// The total is written here and not in the constructor because the caller sets MtTotal in between.
// m_shown limits this to the first show, so a later one does not disturb the position or the
// selection. Selecting the text lets the first key replace the proposed amount.
void TfrmReglement::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RestoreFormPosition(this);
    lTot->setText(paymentMoney(MtTotal));
    changeTyped();
    edMtEspece->setFocus();
    edMtEspece->selectAll();
}

// A text that yields no value counts as 0. With 850 due, an empty field gives -850 and 1000 gives
// 150.
Money TfrmReglement::Change() const {
    return ReadTypedNumber(edMtEspece->text(), PriceFormat(QStringLiteral("Espèces"))).value.value_or(Money()) -
        MtTotal;
}

bool TfrmReglement::Blinking() const { return m_blink->isActive(); }

void TfrmReglement::changeTyped() {
    const Money c = Change();
    lARendre->setText(paymentMoney(c));
    // An exact amount stops the blinking and resets the colour, as the timer may have stopped on
    // white. Otherwise the timer is started only if idle: starting it again at each key would
    // restart its interval and hold up the blinking during fast typing.
    if (c.isZero()) {
        m_blink->stop();
        m_blinkWhite = false;
        lARendre->setStyleSheet(QStringLiteral("color:red;"));
    } else if (!m_blink->isActive()) {
        m_blink->start();
    }
}

// The tests run from unreadable to empty to too small, and the value is dereferenced only once it
// is known to exist. With 850 due, 800 is refused while 850 and 1000 are returned. A refusal puts
// the cursor back on the selected text, ready to be replaced.
std::optional<Money> TfrmReglement::checkedHanded() {
    const TypedNumber typed = ReadTypedNumber(edMtEspece->text(), PriceFormat(QStringLiteral("Espèces")));
    QString refusal;
    if (typed.refused())
        refusal = typed.refusal;
    else if (!typed.value)
        refusal = QStringLiteral("Tapez le montant reçu en espèces !");
    else if (*typed.value < MtTotal)
        refusal = QStringLiteral("Le montant reçu (%1) est inférieur au montant à payer (%2) !")
                      .arg(paymentMoney(*typed.value), paymentMoney(MtTotal));
    if (refusal.isEmpty()) return typed.value;
    InfoBox(refusal);
    edMtEspece->setFocus();
    edMtEspece->selectAll();
    return std::nullopt;
}

void TfrmReglement::btnPrintClick() {
    // The dialog stays open for a moment after printing; this keeps a second click or F10 from
    // printing the ticket again.
    if (m_printed) return;
    // Nothing short of the amount due, and nothing that is not an amount: the
    // ticket is printed, and the sale paid, only for cash that covers it.
    const std::optional<Money> handed = checkedHanded();
    if (!handed) return;
    // Holds this payment only. If 300 was already paid, 200 is due and 250 is handed over, this
    // keeps 250 while the ticket gets 500 to pay and 550 tendered, which leaves the same change of
    // 50.
    m_handed = *handed;
    btnPrint->setDown(true);
    VariantRows none;
    // The ticket prints the whole sale: what the till had of it before counts
    // as cash handed over.
    PrintCounterTicket(this, IdFact, NoFact, MtTotal + AlreadyPaid, Lines ? *Lines : none,
                       !WC().DefaultPrinterName.isEmpty(), *handed + AlreadyPaid);
    btnPrint->setDown(false);
    // Set only after the ticket call has returned, so an exception thrown by it leaves the dialog
    // able to print again.
    m_printed = true;
    // The cashier reads the change a moment longer, then the dialog closes.
    QTimer::singleShot(ClosePauseMs, this, [this] { accept(); });
}

void TfrmReglement::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10 || (e->key() == Qt::Key_V && e->modifiers() == Qt::ControlModifier)) {
        btnPrintClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return; // no default button
    QDialog::keyPressEvent(e);
}

// Both accept() and reject() end here, so the position is saved and the blinking stopped however
// the dialog closes.
void TfrmReglement::done(int r) {
    SaveFormPosition(this);
    m_blink->stop();
    QDialog::done(r);
}
