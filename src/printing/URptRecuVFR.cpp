#include "printing/URptRecuVFR.h"

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"
#include "printing/URptRecuVersement.h"
#include "core/UDossier.h"

using namespace report;
using namespace paper;

namespace {
constexpr double SupplierRecuBandW = 718;

void addSupplierCopy(Band& t, double dy) {
    auto at = [dy](double x, double y, double w, double h) { return QRectF(x, y + dy, w, h); };
    t.addText(QStringLiteral("lStatut"), at(13, 5, 400, 17), QString(), arial(10, Bold | Underline));
    t.addText(QStringLiteral("lRecu"), at(170, 32, 0, 0), QStringLiteral("R E C U   DE VERSEMENT FOURNISSEUR"),
              arial(12, Bold | Underline));
    t.addText(QStringLiteral("lNo"), at(520, 60, 0, 0), QStringLiteral("N° : "), verdana(10));
    t.addText(QStringLiteral("vNoVrs"), at(560, 58, 150, 20), QString(), verdana(12, Bold));
    t.addText(QStringLiteral("lFour"), at(13, 88, 0, 0), QStringLiteral("Versé au fournisseur : "), verdana(10));
    t.addRect(QStringLiteral("shpFour"), at(11, 110, 684, 43), 1);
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
}
} // namespace

TfrmRptRecuVFR::TfrmRptRecuVFR(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("Id"), [this](const QString& v) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT A.ID_VFR, A.DATE_VFR, A.TIME_VFR, A.ID_FOUR, B.NOM, A.MONTANT FROM FVFR A "
                                   "LEFT JOIN FFR B ON A.ID_FOUR=B.ID_FOUR WHERE A.ID_VFR=:ID_VFR"));
        q.ParamByName(QStringLiteral("ID_VFR")).AsInteger(v.trimmed().toLongLong());
        q.Open();
        m_found = !q.Eof();
        if (m_found) {
            NoVrs = QString::number(q.FieldByName(QStringLiteral("ID_VFR")).AsInteger());
            DateVrs = q.FieldByName(QStringLiteral("DATE_VFR")).AsDate();
            TimeVrs = q.FieldByName(QStringLiteral("TIME_VFR")).AsTime();
            IdParty = q.FieldByName(QStringLiteral("ID_FOUR")).AsInteger();
            PartyName = q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
            Montant = q.FieldByName(QStringLiteral("MONTANT")).AsDecimal();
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

    m_report.title = QStringLiteral("Reçu");
    const double side = (210 - UnitsToMm(SupplierRecuBandW)) / 2;
    m_report.page = PageSetup::A4().margins(side, 10, side, 5);
    bdTitle = m_report.addBand(BandKind::Title, 1004, QStringLiteral("bdTitle"));
    addSupplierCopy(*bdTitle, 0);
    bdTitle->addLine(QStringLiteral("ruleCopies"), {0, 461, SupplierRecuBandW, 5}, 5);
    addSupplierCopy(*bdTitle, CopyOffset);
    bdTitle->beforePrint = [this](Band& b, bool&) { bdTitleBeforePrint(b); };
}

void TfrmRptRecuVFR::bdTitleBeforePrint(Band& b) {
    const ReceiptTexts texts{NoVrs, PartyName, ModeText, BankText, ChequeText, DateVrs, Montant};
    for (const auto& e : b.elements()) ReceiptText(e->name, texts, e->text);
}
