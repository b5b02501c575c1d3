/*
 * Turns a pro-forma into a numbered sales invoice. ConfirmProforma reads the header and the lines
 * to copy, computes the totals from those kept lines only, checks quotas and the credit ceiling,
 * then writes header, lines and payment row in a single write step. The stock questions come
 * before that step, so none of them waits for an answer while the writing is under way. The new
 * header's id and number feed the other two writes, which fixes their order.
 */
#include "salesdocs/ProformaConfirm.h"

#include <QHash>
#include <map>
#include <vector>

#include "core/RightsObjects.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "documents/ClientLimits.h"
#include "documents/LineWriter.h"
#include "documents/DocKinds.h"
#include "documents/DocModel.h"
#include "documents/DocTotals.h"
#include "documents/PaymentRow.h"
#include "ui/UMsgBox.h"

namespace {
struct ProLine {
    int num = 0;
    // -1 stands for a line without an article; the stock and quota checks look only at ids above
    // 0.
    qint64 idArt = -1;
    QString desig, ctl;
    Money qte, pUnit, tva, remise, txHuile;
};

// What the invoice takes from the pro-forma's header.
struct ProformaHeader {
    qint64 client = 0;
    int mp = 0;
    QString bank, chq, nb;
    Money remise;
    QString discountKind; // TYPE_REM: the invoice is counted and saved by the pro-forma's own type
};

// Gives nothing when the pro-forma does not exist, which ends the confirmation before any write.
std::optional<ProformaHeader> readProformaHeader(TDM& dm, qint64 proformaId) {
    fb::Query h(dm.NARDEX,
                QStringLiteral("SELECT ID_CLIENT, MP, BNQ, CHQ, NB, REMISE, TYPE_REM FROM FENT_P WHERE ID_FACT=:ID"));
    h.ParamByName(QStringLiteral("ID")).AsInteger(proformaId);
    h.Open();
    if (h.Eof()) return std::nullopt;
    ProformaHeader ph;
    ph.client = h.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger();
    ph.mp = int(h.FieldByName(QStringLiteral("MP")).AsInteger());
    // Bank and piece number are kept only for modes that use a bank, and not for pmDeposit, so
    // text left over in the pro-forma does not reach the invoice or its payment row.
    const bool refs = PaymentModeUsesBank(ph.mp) && ph.mp != pmDeposit;
    ph.bank = refs ? h.FieldByName(QStringLiteral("BNQ")).AsString().trimmed() : QString();
    ph.chq = refs ? h.FieldByName(QStringLiteral("CHQ")).AsString().trimmed() : QString();
    ph.nb = h.FieldByName(QStringLiteral("NB")).AsString();
    ph.remise = h.FieldByName(QStringLiteral("REMISE")).AsDecimal();
    // Reduced to the choice between amount or not and turned back into a kind, so the invoice does
    // not inherit the raw text.
    ph.discountKind = DiscountKindOf(DiscountIsAmount(h.FieldByName(QStringLiteral("TYPE_REM")).AsString()));
    h.Close();
    return ph;
}

// The pro-forma's lines the invoice receives, read with the stock as it is
// now: a line the stock cannot serve is left out (counted in linesLeftOut) or
// kept, as the setting says or the user answers.
std::vector<ProLine> proformaLinesToCopy(TDM& dm, qint64 proformaId, int& linesLeftOut) {
    const int action = WC().StockShortageAction;
    // The left join keeps lines whose article is missing, which an inner join would drop. The
    // order matters too: the stock is given out line by line, so earlier lines are served first.
    fb::Query l(dm.NARDEX,
                QStringLiteral("SELECT A.NUM, A.ID_ART, A.DESIG, A.QTE, A.P_UNIT, A.TVA, A.REMISE, A.CTL, A.TX_HUILE, "
                               "B.QT_ST, B.DESIG AS DESIG_ART FROM FDET_P A LEFT JOIN FART B ON A.ID_ART=B.ID_ART "
                               "WHERE A.ID_FACT=:ID ORDER BY A.NUM, A.ID_ART"));
    l.ParamByName(QStringLiteral("ID")).AsInteger(proformaId);
    std::vector<ProLine> copied;
    QHash<qint64, Money> taken; // per article: the quantity already copied
    for (l.Open(); !l.Eof(); l.Next()) {
        ProLine p;
        p.num = int(l.FieldByName(QStringLiteral("NUM")).AsInteger());
        p.idArt =
            l.FieldByName(QStringLiteral("ID_ART")).IsNull() ? -1 : l.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        p.desig = l.FieldByName(QStringLiteral("DESIG")).AsString();
        p.ctl = l.FieldByName(QStringLiteral("CTL")).AsString().trimmed();
        p.qte = l.FieldByName(QStringLiteral("QTE")).AsDecimal();
        p.pUnit = l.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
        p.tva = l.FieldByName(QStringLiteral("TVA")).AsDecimal();
        p.remise = l.FieldByName(QStringLiteral("REMISE")).AsDecimal();
        p.txHuile = l.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal();
        // Only article lines with a known stock are checked; the others are copied whatever the
        // setting.
        const bool article = p.ctl == ctlArticle && p.idArt > 0 && !l.FieldByName(QStringLiteral("QT_ST")).IsNull();
        if (article) {
            const Money stock = l.FieldByName(QStringLiteral("QT_ST")).AsDecimal();
            // Quantities add up per article. With 10 in stock and action 1, a line of 6 passes, a
            // line of 5 would make 11 and is left out, and a following line of 4 makes 10 and
            // passes, because a line left out is not added to taken.
            const Money wanted = taken.value(p.idArt) + p.qte;
            if (wanted > stock && action == 1) {
                ++linesLeftOut;
                continue;
            }
            if (wanted > stock && action == 2) {
                QString name = p.desig.trimmed();
                if (name.isEmpty()) name = l.FieldByName(QStringLiteral("DESIG_ART")).AsString().trimmed();
                if (MsgBox(name +
                               QStringLiteral("\r\rLa Quantité en stock est insuffisante !\rVoulez-vous, tout de "
                                              "même, facturer ?"),
                           mtConfirmation, mbYesNo) != mrYes) {
                    ++linesLeftOut;
                    continue;
                }
            }
            // Reached only by lines that are kept. A line the user accepts beyond the stock counts
            // as well, so a further quantity of that article asks again.
            taken[p.idArt] = wanted;
        }
        copied.push_back(p);
    }
    l.Close();
    return copied;
}

// The invoice's header: the pro-forma's party, payment and discount, the
// lines' totals.
QVariantMap confirmedInvoiceValues(const ProformaHeader& ph, const DocTotalsValue& t, const QDate& day,
                                   const QTime& now) {
    const WorkingContext& wc = WC();
    QVariantMap v;
    v[QStringLiteral("DFACT")] = day;
    v[QStringLiteral("HFACT")] = now;
    v[QStringLiteral("REMISE")] = QVariant::fromValue(ph.remise);
    v[QStringLiteral("TYPE_REM")] = ph.discountKind;
    v[QStringLiteral("ID_CLIENT")] = ph.client;
    v[QStringLiteral("ID_CHAUF")] = -1;
    v[QStringLiteral("MP")] = ph.mp;
    v[QStringLiteral("BNQ")] = ph.bank;
    v[QStringLiteral("CHQ")] = ph.chq;
    v[QStringLiteral("NB")] = ph.nb;
    v[QStringLiteral("AVOIR")] = 1;
    v[QStringLiteral("PRIX_TTC")] = 0; // the pro-forma's pre-tax prices
    v[QStringLiteral("MTHT")] = QVariant::fromValue(t.amountHT);
    v[QStringLiteral("MTTVA")] = QVariant::fromValue(t.amountTVA);
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(t.discount);
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(t.stampDuty);
    v[QStringLiteral("MT_TH")] = QVariant::fromValue(t.oilTax);
    v[QStringLiteral("MT_VERSE")] = QVariant::fromValue(Money(0));
    v[QStringLiteral("PRINT_B_CHRG")] = 0;
    v[QStringLiteral("DATEM")] = day;
    // Cut to 20 characters here, while the payment row is handed the full name.
    v[QStringLiteral("USERID")] = wc.CurrentUserName.left(20);
    return v;
}

// The copied lines under the new invoice, numbered from 1; gives their count.
int insertConfirmedLines(TDM& dm, qint64 invoiceId, const std::vector<ProLine>& copied) {
    doc::LineRows rows(dm.NARDEX, doc::KindSale, QStringLiteral("FDET"),
                       QStringList{QStringLiteral("QTE"), QStringLiteral("DESIG"), QStringLiteral("P_UNIT"),
                                   QStringLiteral("TVA"), QStringLiteral("REMISE"), QStringLiteral("AVOIR"),
                                   QStringLiteral("CTL"), QStringLiteral("ID_DEPOT"), QStringLiteral("TX_HUILE")});
    int num = 0;
    for (const ProLine& p : copied) {
        doc::LineWrite w;
        w.idFact = invoiceId;
        w.idArt = p.idArt;
        w.qte = p.qte;
        w.desig = p.desig;
        w.pUnit = p.pUnit;
        w.tva = p.tva;
        w.remise = p.remise;
        // Every copied line is a line of a sale, whatever its kind.
        w.avoir = 1;
        w.ctl = p.ctl;
        w.txHuile = p.txHuile;
        rows.insert(w, ++num);
    }
    return num;
}

// The invoice's payment row, as the pro-forma's payment mode gives it.
void writeConfirmedPaymentRow(TDM& dm, const ProformaHeader& ph, const ConfirmedInvoice& invoice, Money totalToPay,
                              const QDate& day, const QTime& now) {
    const WorkingContext& wc = WC();
    // Needs the invoice number already given, so this runs after the header insert. PaymentRowFor
    // works out the row from mode, bank, reference and total; ReplacePaymentRow then stores it
    // with the prefix and number.
    PaymentInput pi;
    pi.mode = ph.mp;
    pi.number = invoice.number;
    pi.today = SessionToday();
    pi.bank = ph.bank;
    pi.reference = ph.chq;
    pi.totalToPay = totalToPay;
    PaymentRowWrite w;
    w.prefix = QStringLiteral("F");
    w.number = invoice.number;
    w.partyId = ph.client;
    w.docDate = day;
    w.time = PaymentRowTime(now);
    w.userName = wc.CurrentUserName;
    w.today = SessionToday();
    w.row = PaymentRowFor(pi);
    ReplacePaymentRow(dm, w);
}
} // namespace

std::optional<ConfirmedInvoice> ConfirmProforma(TDM& dm, qint64 proformaId, const QDate& day) {
    const WorkingContext& wc = WC();
    if (!dm.CanWrite(QStringLiteral("mnListProf"), wc.CurrentUserId) ||
        !dm.CanWrite(QString(kObjSalesInvoice), wc.CurrentUserId))
        DenyWrite();
    if (day.year() != wc.ExerciseYear) {
        InfoBox(QStringLiteral("La date facture ne correspond pas à l'exercice en cours !"));
        return std::nullopt;
    }

    const std::optional<ProformaHeader> ph = readProformaHeader(dm, proformaId);
    if (!ph) return std::nullopt;
    // Every question is asked before anything is written.
    ConfirmedInvoice result;
    const std::vector<ProLine> copied = proformaLinesToCopy(dm, proformaId, result.linesLeftOut);

    // The invoice's totals are those of the lines it receives.
    TotalsInput in;
    in.discount = ph->remise;
    in.discountAsAmount = DiscountIsAmount(ph->discountKind);
    in.paymentMode = ph->mp;
    in.stamp = wc.Stamp();
    in.strategy = TotalsStrategy{true, true, true};
    in.lines.reserve(copied.size());
    // TotalsLine is filled by position: remise comes before tva here, the reverse of their order
    // in ProLine.
    for (const ProLine& p : copied) in.lines.push_back(TotalsLine{p.qte, p.pUnit, p.remise, p.tva, p.txHuile});
    const DocTotalsValue t = DocTotals(in);
    if (t.vatOverflow) ErrorBox(kVatOverflowMessage);
    if (!t.stampError.isEmpty()) ErrorBox(t.stampError);

    // The invoice is a sale to the pro-forma's customer: his quotas and his
    // credit ceiling hold before anything is written.
    std::map<qint64, Money> taken;
    // Sums the kept lines by article for the quotas. Unlike the sum in proformaLinesToCopy, it
    // also counts articles whose stock is null.
    for (const ProLine& p : copied)
        if (p.ctl == doc::ctlArticle && p.idArt > 0) taken[p.idArt] += p.qte;
    // The ceiling is checked against the total to pay, so this has to follow DocTotals. A refusal
    // by either ends the confirmation, and the ceiling is not looked at once the quotas refuse.
    if (!doc::QuotasAllow(ph->client, taken) ||
        !doc::CustomerCeilingAllows(dm.NARDEX, ph->client, ph->mp, 1, t.totalToPay()))
        return std::nullopt;

    // Whole seconds only; the header and the payment row share this one value.
    const QTime now = QTime(SessionNow().time().hour(), SessionNow().time().minute(), SessionNow().time().second());
    const QVariantMap v = confirmedInvoiceValues(*ph, t, day, now);
    const NumberingRule rule{QStringLiteral("FENT"), QStringLiteral("GEN_ID_FENT"), 6, wc.DocNumberFormat == 1,
                             QStringLiteral("facture")};
    QString refusal;
    // Tells a refused header from any other SilentAbort: the first is handled below, the second is
    // passed on to the caller.
    bool refused = false;
    bool ok = false;
    try {
        // The header goes first because the lines need its id and the payment row its number.
        // Throwing SilentAbort abandons the whole step when the header is refused.
        ok = dm.WriteStep([&] {
            const auto header = InsertNumberedDocHeader(dm, rule, v, day, &refusal);
            if (!header) {
                refused = true;
                throw SilentAbort{};
            }
            result.id = header->id;
            result.number = header->number;
            result.daily = header->daily;
            result.linesCopied = insertConfirmedLines(dm, result.id, copied);
            writeConfirmedPaymentRow(dm, *ph, result, t.totalToPay(), day, now);
        });
    } catch (const SilentAbort&) {
        if (!refused) throw;
    }
    if (refused) {
        // Shown only after the step has ended, so the message box does not keep the writing step
        // open.
        if (!refusal.isEmpty()) InfoBox(refusal);
        return std::nullopt;
    }
    // By now result may hold an id and a number from a step that did not succeed, so it is not
    // returned.
    if (!ok) return std::nullopt;
    return result;
}
