#include "printing/URptRecuVersement.h"
#include "core/UDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {
constexpr double RecuBandW = 718;

// One copy of the receipt, dy below the band's top.
void addCopy(Band& t, double dy) {
    auto at = [dy](double x, double y, double w, double h) { return QRectF(x, y + dy, w, h); };
    t.addText(QStringLiteral("lStatut"), at(13, 5, 400, 17), QString(), arial(10, Bold | Underline));
    t.addText(QStringLiteral("lRecu"), at(240, 32, 0, 0), QStringLiteral("R E C U   DE VERSEMENT N° : "),
              arial(12, Bold | Underline));
    t.addText(QStringLiteral("vNoVrs"), at(478, 32, 200, 20), QString(), verdana(12, Bold));
    t.addText(QStringLiteral("lClient"), at(13, 88, 0, 0), QStringLiteral("Reçu du client : "), verdana(10));
    t.addRect(QStringLiteral("shpClient"), at(11, 110, 684, 43), 1);
    t.addText(QStringLiteral("vPartyName"), at(18, 119, 670, 24), QString(), arial(14, Bold));
    t.addText(QStringLiteral("lSomme"), at(13, 185, 0, 0), QStringLiteral("La somme de : "), verdana(10));
    t.addText(QStringLiteral("vMontant"), at(119, 183, 250, 22), QString(), arial(14, Bold));
    Element* words = t.addText(QStringLiteral("vLettres"), at(13, 220, 420, 72), QString(), arial(8, Bold | Italic));
    words->wrap = true;
    const char* caps[3] = {"Versement : ", "Banque : ", "N° chèque : "};
    const char* vals[3] = {"vMode", "vBank", "vCheque"};
    const double ys[3] = {201, 221, 241};
    for (int i = 0; i < 3; ++i) {
        t.addText(QStringLiteral("lCap%1").arg(i + 1), at(400, ys[i], 130, 16), QString::fromUtf8(caps[i]), arial(10),
                  Qt::AlignRight | Qt::AlignTop);
        t.addText(QString::fromLatin1(vals[i]), at(532, ys[i], 180, 16), QString(), arial(10, Bold));
    }
    t.addText(QStringLiteral("lDate"), at(557, 291, 0, 0), QStringLiteral("Date :"), verdana(12));
    t.addText(QStringLiteral("vDate"), at(613, 293, 100, 16), QString(), arial(10, Bold));
    t.addText(QStringLiteral("lCachet"), at(557, 318, 0, 0), QStringLiteral("Cachet et signature"), arial(10));
    // balance box
    t.addRect(QStringLiteral("shpSolde"), at(8, 296, 241, 93), 1, QColor(), 8);
    t.addLine(QStringLiteral("ruleSolde1"), at(8, 327, 241, 1));
    t.addLine(QStringLiteral("ruleSoldeV"), at(153, 296, 1, 93));
    t.addRect(QStringLiteral("shpNewSolde"), at(10, 358, 237, 29), 1, QColor(0xD8, 0xD8, 0xD8));
    t.addText(QStringLiteral("lOldSolde"), at(12, 303, 138, 16), QStringLiteral("Ancien solde"), arial(9, Bold));
    t.addText(QStringLiteral("vOldSolde"), at(156, 303, 89, 16), QString(), arial(9, Bold), Qt::AlignRight);
    t.addText(QStringLiteral("lVersement"), at(12, 334, 138, 16), QStringLiteral("Versement"), arial(9, Bold));
    t.addText(QStringLiteral("vVersement"), at(156, 334, 89, 16), QString(), arial(9, Bold), Qt::AlignRight);
    Element* newCap = t.addText(QStringLiteral("lNewSolde"), at(12, 360, 140, 26), QString(), arial(8, Bold));
    newCap->wrap = true;
    t.addText(QStringLiteral("vNewSolde"), at(156, 365, 89, 16), QString(), arial(9, Bold), Qt::AlignRight);
}

const char* BalanceParts[] = {"shpSolde",  "ruleSolde1", "ruleSoldeV", "shpNewSolde", "lOldSolde",
                              "vOldSolde", "lVersement", "vVersement", "lNewSolde",   "vNewSolde"};
} // namespace

QDate HandOverDate(const QString& text) {
    QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) d = QDate::fromString(text.trimmed(), Qt::ISODate);
    return d;
}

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

    m_report.title = QStringLiteral("Reçu");
    const double side = (210 - UnitsToMm(RecuBandW)) / 2;
    m_report.page = PageSetup::A4().margins(side, 10, side, 5);
    bdTitle = m_report.addBand(BandKind::Title, 1004, QStringLiteral("bdTitle"));
    addCopy(*bdTitle, 0);
    bdTitle->addLine(QStringLiteral("ruleCopies"), {0, 461, RecuBandW, 5}, 5);
    addCopy(*bdTitle, CopyOffset);
    bdTitle->beforePrint = [this](Band& b, bool&) { bdTitleBeforePrint(b); };
}

bool TfrmRptRecuVersement::PrintsBalance() const {
    // Without a time (the loan window's receipts) the readings at the end and at
    // the start of that day would give a "new" balance older than the old one.
    return WC().PrintOldBalance && TimeVrs.isValid() && TimeVrs != QTime(0, 0);
}

bool ReceiptText(const QString& n, const ReceiptTexts& t, QString& text) {
    if (n == QLatin1String("lStatut"))
        text = PrintedCompanyName();
    else if (n == QLatin1String("vNoVrs"))
        text = t.noVrs;
    else if (n == QLatin1String("vPartyName"))
        text = t.partyName;
    else if (n == QLatin1String("vMontant"))
        text = MoneyText(t.montant);
    else if (n == QLatin1String("vLettres"))
        text = AmountInWords(t.montant);
    else if (n == QLatin1String("vMode"))
        text = t.mode;
    else if (n == QLatin1String("vBank"))
        text = t.bank;
    else if (n == QLatin1String("vCheque"))
        text = t.cheque;
    else if (n == QLatin1String("vDate"))
        text = FormatDate(t.date);
    else
        return false;
    return true;
}

void TfrmRptRecuVersement::bdTitleBeforePrint(Band& b) {
    const bool balance = PrintsBalance();
    QString oldText, newText, newCaption;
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
        if (ReceiptText(n, texts, e->text)) continue; // none of the balance box
        if (n == QLatin1String("vOldSolde"))
            e->text = oldText;
        else if (n == QLatin1String("vVersement"))
            e->text = MoneyText(Montant);
        else if (n == QLatin1String("lNewSolde"))
            e->text = newCaption;
        else if (n == QLatin1String("vNewSolde"))
            e->text = newText;
        for (const char* part : BalanceParts)
            if (n == QLatin1String(part)) e->visible = balance;
    }
}
