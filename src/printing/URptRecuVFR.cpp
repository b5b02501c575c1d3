/*
 * Prints a supplier payment as a receipt from plain fields, bound by name so that they can be
 * handed over one by one. Setting Id instead reads the payment from FVFR into the same fields. The
 * constructor lays out the page and hangs the filling on the title band, which takes the fields'
 * values only when it is about to print.
 */
#include "printing/URptRecuVFR.h"

#include "core/UDM.h"
#include "fb/Query.h"

using namespace report;

namespace {
// The title names the side; the number stands under it, after its own caption.
ReceiptForm supplierReceipt() {
    ReceiptForm f;
    f.title = QStringLiteral("R E C U   DE VERSEMENT FOURNISSEUR");
    f.titleX = 170;
    f.number = {560, 58, 150, 20};
    f.numberCaption = true;
    f.partyCaption = QStringLiteral("Versé au fournisseur : ");
    f.partyKey = QStringLiteral("Four");
    return f;
}
} // namespace

TfrmRptRecuVFR::TfrmRptRecuVFR(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("Id"), [this](const QString& v) {
        // The LEFT JOIN keeps a payment whose ID_FOUR has no row in FFR; an inner join would make
        // it look as if the payment did not exist.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT A.ID_VFR, A.DATE_VFR, A.TIME_VFR, A.ID_FOUR, B.NOM, A.MONTANT FROM FVFR A "
                                   "LEFT JOIN FFR B ON A.ID_FOUR=B.ID_FOUR WHERE A.ID_VFR=:ID_VFR"));
        q.ParamByName(QStringLiteral("ID_VFR")).AsInteger(v.trimmed().toLongLong());
        q.Open();
        // An unknown id leaves the fields as they were and the handler still returns true; the
        // miss shows only through DocumentExists.
        m_found = !q.Eof();
        if (m_found) {
            NoVrs = QString::number(q.FieldByName(QStringLiteral("ID_VFR")).AsInteger());
            DateVrs = q.FieldByName(QStringLiteral("DATE_VFR")).AsDate();
            TimeVrs = q.FieldByName(QStringLiteral("TIME_VFR")).AsTime();
            IdParty = q.FieldByName(QStringLiteral("ID_FOUR")).AsInteger();
            PartyName = q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
            Montant = q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
            // No mode of payment is read from FVFR here, so these three texts are the same for any
            // payment loaded by Id.
            ModeText = QStringLiteral("ESPECES");
            BankText = QStringLiteral("/");
            ChequeText = QStringLiteral("/");
        }
        return true;
    });
    bind(QStringLiteral("NoVrs"), &NoVrs);
    bind(QStringLiteral("DateVrs"), &DateVrs);
    bind(QStringLiteral("TimeVrs"), &TimeVrs);
    bind(QStringLiteral("IdParty"), &IdParty);
    bind(QStringLiteral("PartyName"), &PartyName);
    bind(QStringLiteral("Montant"), &Montant);
    bind(QStringLiteral("ModeText"), &ModeText);
    bind(QStringLiteral("BankText"), &BankText);
    bind(QStringLiteral("ChequeText"), &ChequeText);

    bdTitle = AddReceiptPage(m_report, supplierReceipt());
    bdTitle->beforePrint = [this](Band& b, bool&) { bdTitleBeforePrint(b); };
}

void TfrmRptRecuVFR::bdTitleBeforePrint(Band& b) {
    const ReceiptTexts texts{NoVrs, PartyName, ModeText, BankText, ChequeText, DateVrs, Montant};
    for (const auto& e : b.elements()) ReceiptText(e->name, texts, e->text);
    FitReceiptTexts(b);
}
