/*
 * Lays out a counter ticket on A4, as an invoice with a summary or as a delivery note without one.
 * The ticket's figures come either from the caller through the bound fields and Lines, or from
 * DocumentExists, which reads from the database what was not handed over. When the report starts,
 * the customer's name and address are read and the row source is attached; the band handlers then
 * fill in the title, each line and the summary just before they print. The line number is a
 * counter reset at each start, so one layout can be generated repeatedly.
 */
#include "printing/URptFact_CS.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {
// Band width in pixels, close to the 185 mm that the 10 and 15 mm side margins leave on A4 (about
// 699 pixels at 96 per inch).
constexpr double CounterBandW = 700;

// A row source may hand over a Money or something printable as text, so the type is tested first
// and the text is parsed only as the second choice.
Money counterMoneyOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

// Column positions of the header row and the detail band.
struct CounterCol {
    // Element name in the header row, element name in the detail band, and the caption, which is
    // UTF-8 because of its accents. One entry drives both bands, which keeps a caption above its
    // cells.
    const char* cap;
    const char* det;
    const char* text;
    double x, w;
    Qt::Alignment a;
};
const CounterCol Cols[] = {{"cNo", "dbNo", "No", 2, 30, Qt::AlignHCenter},
                           {"cDesig", "dbDesig", "Désignation", 38, 320, Qt::AlignLeft},
                           {"cQte", "dbQte", "Quantité", 362, 90, Qt::AlignRight},
                           {"cPU", "dbPU", "Px Unit. TTC", 456, 110, Qt::AlignRight},
                           {"cTotal", "dbTotal", "Total TTC ", 570, 126, Qt::AlignRight}};
// Vertical rules, each between two columns: the designation ends at 38 + 320 = 358, where the
// third rule stands.
const double CounterRules[] = {0, 34, 358, 454, 568, 699};
} // namespace

// Field names match without regard to case. A position past the last row, or a name other than
// these three, gives an invalid QVariant rather than an error.
QVariant TicketLineRows::field(const QString& name) const {
    if (eof() || m_row < 0) return {};
    const TicketPrintLine& l = m_lines[size_t(m_row)];
    if (name.compare(QLatin1String("DESIG"), Qt::CaseInsensitive) == 0) return l.desig;
    if (name.compare(QLatin1String("QTE"), Qt::CaseInsensitive) == 0) return QVariant::fromValue(l.qte);
    if (name.compare(QLatin1String("P_UNIT"), Qt::CaseInsensitive) == 0) return QVariant::fromValue(l.pUnit);
    return {};
}

// Only zero or not zero counts, so a negative amount is a payment too. With 500 in cash and 300 by
// cheque the text names both and ends with the cheque number; with both amounts zero it is empty.
QString TRptTicketA4::PaymentText(Money esp, Money chq, const QString& chequeNo) {
    if (!esp.isZero() && chq.isZero()) return QStringLiteral("ESPECES");
    if (!esp.isZero() && !chq.isZero()) return QStringLiteral("ESPECES + CHEQUE N° : ") + chequeNo;
    if (esp.isZero() && !chq.isZero()) return QStringLiteral("CHEQUE N° : ") + chequeNo;
    return QString();
}

// Builds the bands once, with empty texts for whatever depends on the ticket; the beforePrint
// handlers look those elements up by name, so a name changed here must be changed there too. The
// invoice flag decides which elements exist: lReglement and the whole summary band are made for an
// invoice only, and bdSummary stays null on a delivery note.
TRptTicketA4::TRptTicketA4(bool invoice, QObject* owner) : TRptLayout(owner), m_invoice(invoice) {
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("DateText"), &DateText);
    bind(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("MtEsp"), &MtEsp);
    bind(QStringLiteral("MtChq"), &MtChq);
    bind(QStringLiteral("MtRem"), &MtRem);
    bind(QStringLiteral("ChequeNo"), &ChequeNo);

    m_report.title = invoice ? QStringLiteral("Facture de vente") : QStringLiteral("Bon de livraison");
    m_report.page = PageSetup::A4().margins(10, 10, 15, invoice ? 10 : 0);

    bdTitle = m_report.addBand(BandKind::Title, 323, QStringLiteral("bdTitle"));
    AddLetterhead(*bdTitle);
    // document box
    bdTitle->addRect(QStringLiteral("shpDoc"), {0, 178, 330, 110}, 1);
    if (invoice) {
        bdTitle->addText(QStringLiteral("lNo"), {6, 186, 318, 26}, QString(), arial(16, Bold));
        bdTitle->addText(QStringLiteral("lDate"), {6, 220, 318, 20}, QString(), arial(11, Bold));
        bdTitle->addText(QStringLiteral("lReglement"), {6, 248, 318, 36}, QString(), arial(12, Bold))->wrap = true;
    } else {
        bdTitle->addText(QStringLiteral("lTitre"), {6, 184, 318, 26}, QStringLiteral("BON DE LIVRAISON"),
                         arial(16, Bold | Underline), Qt::AlignHCenter | Qt::AlignTop);
        bdTitle->addText(QStringLiteral("lNo"), {6, 216, 318, 22}, QString(), arial(13, Bold),
                         Qt::AlignHCenter | Qt::AlignTop);
        bdTitle->addText(QStringLiteral("lDate"), {6, 248, 318, 20}, QString(), arial(11, Bold));
    }
    // client block
    bdTitle->addText(QStringLiteral("lClientCap"), {370, 178, 120, 16}, QStringLiteral("Client : "), arial(10, Bold));
    bdTitle->addRect(QStringLiteral("shpClient1"), {370, 196, 329, 92}, 1);
    bdTitle->addRect(QStringLiteral("shpClient2"), {373, 199, 323, 86}, 1);
    bdTitle->addText(QStringLiteral("lNom"), {378, 210, 313, 22}, QString(), arial(12, Bold),
                     Qt::AlignHCenter | Qt::AlignTop);
    bdTitle
        ->addText(QStringLiteral("lAdrClient"), {378, 240, 313, 40}, QString(), arial(10, Bold),
                  Qt::AlignHCenter | Qt::AlignTop)
        ->wrap = true;
    // column header row
    bdTitle->addRect(QStringLiteral("shpColumns"), {0, 302, CounterBandW, 20}, 1);
    for (const CounterCol& c : Cols)
        bdTitle->addText(QString::fromLatin1(c.cap), {c.x, 304, c.w, 16}, QString::fromUtf8(c.text), verdana(8, Bold),
                         c.a | Qt::AlignTop);
    // The box around the captions already draws the outer edges, so 0 and 699 are left out here.
    // The detail band has no box and draws all six rules.
    for (double x : CounterRules)
        if (x > 0 && x < CounterBandW - 1) bdTitle->addLine(QStringLiteral("hRule%1").arg(int(x)), {x, 302, 1, 20});
    bdTitle->beforePrint = [this](Band& b, bool&) { titleBeforePrint(b); };

    DetailBand = m_report.addBand(BandKind::Detail, 22, QStringLiteral("DetailBand"));
    for (const CounterCol& c : Cols) {
        Element* e = DetailBand->addText(QString::fromLatin1(c.det), {c.x, 3, c.w, 16}, QString(), verdana(10),
                                         c.a | Qt::AlignTop);
        if (qstrcmp(c.det, "dbDesig") == 0) e->wrap = true;
    }
    for (double x : CounterRules) DetailBand->addLine(QStringLiteral("dRule%1").arg(int(x)), {x, 0, 1, 22});
    DetailBand->beforePrint = [this](Band& b, bool&) { detailBeforePrint(b); };

    if (invoice) {
        bdSummary = m_report.addBand(BandKind::Summary, 202, QStringLiteral("bdSummary"));
        Band& s = *bdSummary;
        s.addRect(QStringLiteral("shpRule"), {0, 0, CounterBandW, 4}, 1);
        s.addText(QStringLiteral("lArretee"), {6, 12, 400, 16},
                  QStringLiteral("Arrêtée la présente facture à la somme de :"), arial(9, Bold | Italic));
        s.addText(QStringLiteral("lLettres"), {6, 30, 400, 60}, QString(), arial(9, Italic))->wrap = true;
        s.addText(QStringLiteral("lBrut"), {430, 12, 130, 16}, QStringLiteral("Total brut"), arial(10),
                  Qt::AlignRight | Qt::AlignTop);
        s.addText(QStringLiteral("vBrut"), {566, 12, 128, 16}, QString(), arial(10), Qt::AlignRight | Qt::AlignTop);
        s.addText(QStringLiteral("lRemise"), {430, 30, 130, 16}, QStringLiteral("Remise"), arial(10),
                  Qt::AlignRight | Qt::AlignTop);
        s.addText(QStringLiteral("vRemise"), {566, 30, 128, 16}, QString(), arial(10), Qt::AlignRight | Qt::AlignTop);
        s.addRect(QStringLiteral("shpTotal"), {430, 52, 269, 34}, 2, QColor(), 6);
        s.addText(QStringLiteral("lAPayer"), {436, 60, 120, 20}, QStringLiteral("Total à payer"), arial(11, Bold));
        s.addText(QStringLiteral("vAPayer"), {556, 58, 138, 22}, QString(), arial(14, Bold),
                  Qt::AlignRight | Qt::AlignTop);
        s.beforePrint = [this](Band& b, bool&) { summaryBeforePrint(b); };
    }

    pgFooter = m_report.addBand(BandKind::PageFooter, invoice ? 24 : 42, QStringLiteral("pgFooter"));
    pgFooter->addLine(QStringLiteral("ruleTop"), {0, 0, CounterBandW, 1});

    // Runs at each generation. Name and address are cleared first, so that a ticket without a
    // customer, or with one not found in FCL, does not print the previous customer's.
    m_report.onStart = [this] {
        m_lineCounter = 0;
        pgFooter->enabled = true;
        m_clientName.clear();
        m_clientAddress.clear();
        if (IdClient != 0) {
            fb::Query q(DM()->NARDEX, QStringLiteral("SELECT NOM, ADR FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
            q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
            q.Open();
            if (!q.Eof()) {
                m_clientName = q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
                m_clientAddress = q.FieldByName(QStringLiteral("ADR")).AsString().trimmed();
            }
            q.Close();
        }
        // The rows are not owned: whoever set Lines must keep them alive until the report has been
        // generated. Without rows an empty source stands in.
        m_report.source = Lines ? Lines : &m_noRows;
    };
}

// Returns false, with nothing changed, when the ticket is not in FENT_CS. Otherwise each value
// that was not handed over is taken from the ticket, so a caller's own date, customer or amounts
// take precedence over the stored ones.
bool TRptTicketA4::DocumentExists() {
    fb::Connection& c = DM()->NARDEX;
    fb::Query h(c,
                QStringLiteral("SELECT ID_CLIENT, DFACT, MT_ESP, MT_CHQ, MT_REM, NO_CHQ FROM FENT_CS WHERE "
                               "ID_FACT=:ID_FACT"));
    h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    h.Open();
    if (h.Eof()) return false;
    // Reads from the header query's current row, so it is of use only until h is closed.
    auto money = [&](const char* n) { return h.FieldByName(QString::fromLatin1(n)).AsDecimal(); };
    if (!given(&DateText)) DateText = FormatDate(h.FieldByName(QStringLiteral("DFACT")).AsDate());
    if (!given(&IdClient)) {
        // the ticket names its customer as text; anything but a number is no customer
        const QString code = h.FieldByName(QStringLiteral("ID_CLIENT")).AsString().trimmed();
        IdClient = IsNumber(code) ? code.toLongLong() : 0;
    }
    if (!given(&MtEsp)) MtEsp = money("MT_ESP");
    if (!given(&MtChq)) MtChq = money("MT_CHQ");
    if (!given(&MtRem)) MtRem = money("MT_REM");
    if (!given(&ChequeNo)) ChequeNo = h.FieldByName(QStringLiteral("NO_CHQ")).AsString().trimmed();
    h.Close();
    if (!Lines) {
        std::vector<TicketPrintLine> lines;
        // The left join keeps a line whose article is no longer in FART; it prints without a
        // designation. The three columns are read by index below, in the order of this SELECT.
        fb::Query q(c,
                    QStringLiteral("SELECT B.DESIG, A.QTE, A.P_UNIT FROM FDET_CS A LEFT JOIN FART B ON "
                                   "A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID_FACT ORDER BY A.NUM, A.ID_ART"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        for (q.Open(); !q.Eof(); q.Next())
            lines.push_back(
                {q.FieldByIndex(0).AsString(), q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(2).AsDecimal()});
        // Lines points at a member of this layout, so the rows live as long as the layout does.
        m_ticketLines = TicketLineRows(std::move(lines));
        Lines = &m_ticketLines;
    }
    return true;
}

void TRptTicketA4::titleBeforePrint(Band& b) {
    FillLetterhead(b, QImage());
    // The year is the exercise year of the working context, not the year of the ticket's date:
    // ticket 125 in exercise 2024 gives "125/2024".
    const QString number = QString::number(IdFact) + QLatin1Char('/') + QString::number(WC().ExerciseYear);
    if (m_invoice) {
        b[QStringLiteral("lNo")].text = QStringLiteral("FACTURE N° : ") + number;
        b[QStringLiteral("lReglement")].text = QStringLiteral("REGLEMENT : ") + PaymentText(MtEsp, MtChq, ChequeNo);
    } else {
        b[QStringLiteral("lNo")].text = QStringLiteral(" N° : ") + number;
    }
    b[QStringLiteral("lDate")].text = QStringLiteral("DATE : ") + DateText;
    // A name too long for its line takes two, the address a little lower
    // (the box holds both); a longer one steps down its size.
    Element& name = b[QStringLiteral("lNom")];
    Element& address = b[QStringLiteral("lAdrClient")];
    name.text = m_clientName;
    // The size goes back to 12 before measuring, because an earlier generation may have left it
    // smaller.
    name.font.setPointSizeF(12);
    address.text = m_clientAddress;
    // 313 is the width of the name's box. On two lines the name takes 203 to 241 and the address
    // 243 to 283, still inside the inner frame that ends at 285; on one line they start at 210 and
    // 240. The size then steps down from 12 and stops at 8, even if the name is still too tall.
    const bool twoLines = ReportTextWidth(name.font, name.text) > 313;
    name.wrap = twoLines;
    name.rect = twoLines ? QRectF(378, 203, 313, 38) : QRectF(378, 210, 313, 22);
    address.rect.moveTop(twoLines ? 243 : 240);
    // measured a little narrower than the box: the printer's wrap must not
    // find a third line the measure did not
    while (twoLines && name.font.pointSizeF() > 8 && ReportTextHeight(name.font, name.text, 303) > 38)
        name.font.setPointSizeF(name.font.pointSizeF() - 1);
}

// Called once for each row, with the source standing on that row. The printed number counts the
// rows so far and has nothing to do with the line number stored with the ticket.
void TRptTicketA4::detailBeforePrint(Band& b) {
    RowSource* src = m_report.source;
    ++m_lineCounter;
    const Money qte = counterMoneyOf(src->field(QStringLiteral("QTE")));
    const Money pu = counterMoneyOf(src->field(QStringLiteral("P_UNIT")));
    b[QStringLiteral("dbNo")].text = QString::number(m_lineCounter);
    b[QStringLiteral("dbDesig")].text = src->text(QStringLiteral("DESIG")).trimmed();
    b[QStringLiteral("dbQte")].text = FormatQuantity(qte);
    b[QStringLiteral("dbPU")].text = FormatCurrency(pu).trimmed();
    // a counter line's amount: its tax-inclusive price times its quantity, as the till counts it
    const Money amount = TaxInclusivePriceLineAmount(qte, pu);
    b[QStringLiteral("dbTotal")].text = FormatCurrency(amount).trimmed();
}

void TRptTicketA4::summaryBeforePrint(Band& b) {
    // The paper shows what the customer paid: the gross less the ticket's
    // discount, with the gross and the discount above it when there is one.
    const Money gross = MtEsp + MtChq;
    // The total rests on the payments, not on the sum of the printed lines. Cash 1000 and cheque
    // 500 with a discount of 100 give a gross of 1500 and 1400 to pay; the amount in words is made
    // from the same 1400.
    const Money net = gross - MtRem;
    const bool discount = !MtRem.isZero();
    for (const char* n : {"lBrut", "vBrut", "lRemise", "vRemise"}) b[QString::fromLatin1(n)].visible = discount;
    b[QStringLiteral("vBrut")].text = FormatCurrency(gross).trimmed();
    b[QStringLiteral("vRemise")].text = FormatCurrency(MtRem).trimmed();
    b[QStringLiteral("vAPayer")].text = FormatCurrency(net).trimmed();
    b[QStringLiteral("lLettres")].text = AmountInWords(net);
}
