/*
 * Prints a customer payment as a receipt, with a box of the balance before and after it when the
 * setting and the payment's time allow. The fields are bound by name, or filled together from FVCR
 * through LoadPayment when Id is set. The title band's callback then decides on the box, reads the
 * two balances if it prints, and writes the texts element by element.
 */
#include "printing/URptRecuVersement.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "money/Figures.h"
#include "platform/Format.h"

using namespace report;

namespace {
// The number ends the title; the balance box stands under the amount in words.
ReceiptForm customerReceipt() {
    ReceiptForm f;
    f.title = QStringLiteral("R E C U   DE VERSEMENT N° : ");
    f.titleX = 240;
    f.number = {478, 32, 200, 20};
    f.partyCaption = QStringLiteral("Reçu du client : ");
    f.partyKey = QStringLiteral("Client");
    f.balanceBox = true;
    return f;
}
} // namespace

// "05/03/2024" is read as 5 March; "2024-03-05" fails the first format and passes the second. A
// text that fits neither gives an invalid date, which the caller has to expect.
QDate HandOverDate(const QString& text) {
    QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) d = QDate::fromString(text.trimmed(), Qt::ISODate);
    return d;
}

// "14:05" fails the first format and becomes 14:05:00 by the second. Any other text gives an
// invalid time, and PrintsBalance then leaves the balance box out.
QTime HandOverTime(const QString& text) {
    QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    return t;
}

PaymentHandOver LoadPayment(qint64 idVcr) {
    PaymentHandOver p;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.ID_VCR, A.DATE_VCR, A.TIME_VCR, A.ID_CLIENT, B.NOM, A.MONTANT, A.CHQ, A.BNQ, "
                               "A.NO_CHQ, A.TIREUR FROM FVCR A LEFT JOIN FCL B ON A.ID_CLIENT=B.ID_CLIENT "
                               "WHERE A.ID_VCR=:ID_VCR"));
    q.ParamByName(QStringLiteral("ID_VCR")).AsInteger(idVcr);
    q.Open();
    // An unknown id returns the structure with its defaults and found still false, so a caller
    // must look at found before using the rest.
    if (q.Eof()) return p;
    p.found = true;
    p.noVrs = QString::number(q.FieldByName(QStringLiteral("ID_VCR")).AsInteger());
    p.date = q.FieldByName(QStringLiteral("DATE_VCR")).AsDate();
    p.time = q.FieldByName(QStringLiteral("TIME_VCR")).AsTime();
    p.idParty = q.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger();
    p.partyName = q.FieldByName(QStringLiteral("NOM")).AsString();
    p.montant = q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
    p.cheque = q.FieldByName(QStringLiteral("CHQ")).AsInteger() == 1;
    p.bank = q.FieldByName(QStringLiteral("BNQ")).AsString();
    p.chequeNo = q.FieldByName(QStringLiteral("NO_CHQ")).AsString();
    p.drawer = q.FieldByName(QStringLiteral("TIREUR")).AsString();
    return p;
}

TfrmRptRecuVersement::TfrmRptRecuVersement(QObject* owner) : TRptLayout(owner) {
    // the command line's id: the payment, read whole
    bind(QStringLiteral("Id"), [this](const QString& v) {
        const PaymentHandOver p = LoadPayment(v.trimmed().toLongLong());
        m_found = p.found;
        NoVrs = p.noVrs;
        DateVrs = p.date;
        TimeVrs = p.time;
        IdParty = p.idParty;
        PartyName = p.partyName;
        Montant = p.montant;
        // Bank and cheque number count only when CHQ is 1; otherwise "/" fills both, whatever the
        // row holds in BNQ and NO_CHQ. An unknown id comes out as cash too, with m_found false.
        ModeText = p.cheque ? QStringLiteral("CHEQUE") : QStringLiteral("ESPECES");
        Bank = p.cheque ? p.bank : QStringLiteral("/");
        ChequeNo = p.cheque ? p.chequeNo : QStringLiteral("/");
        return true;
    });
    bind(QStringLiteral("NoVrs"), &NoVrs);
    bind(QStringLiteral("DateVrs"), &DateVrs);
    bind(QStringLiteral("TimeVrs"), &TimeVrs);
    bind(QStringLiteral("IdParty"), &IdParty);
    bind(QStringLiteral("PartyName"), &PartyName);
    bind(QStringLiteral("Montant"), &Montant);
    bind(QStringLiteral("ModeText"), &ModeText);
    bind(QStringLiteral("Bank"), &Bank);
    bind(QStringLiteral("ChequeNo"), &ChequeNo);

    bdTitle = AddReceiptPage(m_report, customerReceipt());
    bdTitle->beforePrint = [this](Band& b, bool&) { bdTitleBeforePrint(b); };
}

bool TfrmRptRecuVersement::PrintsBalance() const {
    // Without a time (the loan window's receipts) the readings at the end and at
    // the start of that day would give a "new" balance older than the old one.
    return WC().PrintOldBalance && TimeVrs.isValid() && TimeVrs != QTime(0, 0);
}

void TfrmRptRecuVersement::bdTitleBeforePrint(Band& b) {
    const bool balance = PrintsBalance();
    QString oldText, newText, newCaption;
    // Without the box no balance is computed and the three texts stay empty; their elements are
    // hidden in the loop below.
    if (balance) {
        Figures fig(DM()->NARDEX, WC().ExerciseYear);
        const QTime t = WholeSeconds(TimeVrs);
        oldText = MoneyText(fig.PartyBalanceAt(PartySide::Customer, IdParty, DateVrs, t));
        newText = MoneyText(fig.PartyBalanceAt(PartySide::Customer, IdParty, DateVrs, t.addSecs(1)));
        newCaption = QStringLiteral("Nouveau solde au ") + FormatDate(DateVrs) + QStringLiteral(" à ") + FormatTime(t);
    }
    const ReceiptTexts texts{NoVrs, PartyName, ModeText, Bank, ChequeNo, DateVrs, Montant};
    for (const auto& e : b.elements()) {
        const QString& n = e->name;
        // ReceiptText takes the names common to both receipts and returns true for them; the rest
        // fall through to the box's own names.
        if (ReceiptText(n, texts, e->text)) continue; // none of the balance box
        if (n == QLatin1String("vOldSolde"))
            e->text = oldText;
        else if (n == QLatin1String("vVersement"))
            e->text = MoneyText(Montant);
        else if (n == QLatin1String("lNewSolde"))
            e->text = newCaption;
        else if (n == QLatin1String("vNewSolde"))
            e->text = newText;
        // Set both ways, not only to hide: the same layout printed again for a payment with a time
        // must get its box back.
        if (IsReceiptBalancePart(n)) e->visible = balance;
    }
    FitReceiptTexts(b);
}
