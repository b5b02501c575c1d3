/*
 * Prints the till ticket on a roll, in one layout 302 pixels wide and another 219 wide. In both,
 * the constructor places the elements as designed, reportStart fills the title and sets the roll's
 * length, the detail band adds each line to m_sum and m_lineCounter, and the summary prints the
 * totals from them. The length is set before the bands print, so whatever grows in the summary has
 * to be measured beforehand in reportStart too. The figures come from the caller or from the saved
 * sale.
 */
#include "printing/URptTicket.h"
#include <tuple>
#include "core/UDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "documents/DocTotals.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/GrowingText.h"

using namespace report;

namespace {

// When the sale behind a ticket was made: its day and time as saved, so that
// a ticket printed again carries the sale's moment, not the printing's; `now`
// for a ticket without a saved sale.
QDateTime saleMoment(qint64 idFact, const QDateTime& now) {
    // An id of zero or below, or no data module, gives `now` before a query is built, since the
    // query needs the module's database.
    if (idFact <= 0 || !DM()) return now;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT DFACT, HFACT FROM FENT WHERE ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    if (q.Eof() || q.FieldByName(QStringLiteral("DFACT")).IsNull()) return now;
    const QDate day = q.FieldByName(QStringLiteral("DFACT")).AsDate();
    // A sale with a day but no HFACT gets midnight: the ticket keeps the sale's day and does not
    // mix it with the current time.
    const QTime time =
        q.FieldByName(QStringLiteral("HFACT")).IsNull() ? QTime(0, 0) : q.FieldByName(QStringLiteral("HFACT")).AsTime();
    return QDateTime(day, time);
}
// Design sizes in pixels at 96 dpi, as points.
double px(double pixels) { return pixels * 72.0 / 96.0; }
// Sizes are given in pixels, like the boxes the texts go in: arialPx(12) makes a 9 pt Arial, 12 *
// 72 / 96.
QFont arialPx(double pixels, int styles = Regular) { return ReportFont(QStringLiteral("Arial"), px(pixels), styles); }
QFont timesPx(double pixels, int styles = Regular) {
    return ReportFont(QStringLiteral("Times New Roman"), px(pixels), styles);
}
QString amountText(Money m) { return FormatCurrency(m).trimmed(); }
// The roll's own smaller sizes for a text that may not have the room: from
// `from` pixels one at a time down to `floor`, the largest at which it holds on
// its line (a text of the usual length keeps `from`).
void rollSizeToBox(Element& e, double from, double floor) {
    // Starts again from `from` at each call, so a short text after a long one gets its full size
    // back. With 11 and 9 it tries 11, 10 and 9, and stays at 9 even if the text is still too
    // wide.
    double pixels = from;
    e.font.setPointSizeF(px(pixels));
    while (pixels - 1 >= floor && ReportTextWidth(e.font, e.text.trimmed()) > e.rect.width())
        e.font.setPointSizeF(px(--pixels));
}
// The rows' height when their designation takes more lines than its first
// (the band grows with the text: the designation's top, its lines, the
// designed room under them).
double rollLinesHeight(const QStringList& designations, const Element& desig, double lineH, double rowHeight) {
    // Each row counts for its designed height plus what its designation needs beyond one line.
    // With rows of 22 and lines of 16, three designations of which one measures 32 high give 22 +
    // 38 + 22 = 82. A text that holds on one line counts as lineH without being measured, so it
    // adds nothing.
    double h = 0;
    for (const QString& d : designations) {
        const double need = ReportTextWidth(desig.font, d.trimmed()) > desig.rect.width()
            ? ReportTextHeight(desig.font, d.trimmed(), desig.rect.width())
            : lineH;
        h += rowHeight + std::max(0.0, need - lineH);
    }
    return h;
}
const QString kThanks = QStringLiteral("*** Merci pour votre visite et à bientôt ! ***");

// The band heights as designed. The callbacks set a band to its constant plus or minus what grows
// or is left out, so an element added lower in a constructor may need its constant raised here.
constexpr double TicketTitleH = 195, TicketDetailH = 22, TicketSummaryH = 196;
// The caption's box is 110 wide, so from 92 it ends at 202, where the figure's box begins; the
// figure's 98 end at 300 of the 302 pixels.
constexpr double TicketCaptionX = 92, TicketValueX = 202, TicketClientY = 84, TicketClientH = 18;
constexpr double T58TitleH = 195, T58DetailH = 38, T58FooterH = 24, T58SummaryH = 132;

// A line's field may hold a Money or another kind of value. The type itself is compared, not just
// the possibility of converting, so only a variant that really holds a Money is taken as it is;
// the others go through their text.
Money moneyOf(const QVariant& v) {
    if (v.canConvert<Money>() && v.userType() == qMetaTypeId<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}
} // namespace

// ---------------------------------------------------------------- 80 mm

TfrmRptTicket::TfrmRptTicket(QObject* owner) : TRollTicket(Roll80WidthMm, owner) {
    // The addresses bound here are also what DocumentExists passes to given() to tell a value
    // handed over from one it has to read itself.
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("NoFact"), &NoFact);
    bind(QStringLiteral("TillId"), &TillId);
    bind(QStringLiteral("IdClient"), &IdClient);
    bind(QStringLiteral("MtRem"), &MtRem);
    bind(QStringLiteral("MtTmb"), &MtTmb);
    bind(QStringLiteral("AmountFromPrice"), &AmountFromPrice);
    bind(QStringLiteral("ChequeNo"), &ChequeNo);
    bind(QStringLiteral("MtChq"), &MtChq);
    bind(QStringLiteral("MtEsp"), &MtEsp);
    bind(QStringLiteral("Tendered"), &Tendered);
    bind(QStringLiteral("IdVendor"), &IdVendor);

    m_report.title = QStringLiteral("Ticket de Caisse");
    // 80 mm at 96 dpi make 302.4 pixels.
    const double w = 302;
    bdTitle = m_report.addBand(BandKind::Title, TicketTitleH, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    t.addText(QStringLiteral("lCompany"), {13, 3, 276, 24}, QString(), arialPx(19, Bold | Underline), centre);
    t.addText(QStringLiteral("lAddress"), {0, 31, w, 16}, QString(), arialPx(11), centre);
    t.addText(QStringLiteral("lPhone"), {0, 49, w, 16}, QString(), arialPx(11), centre);
    t.addLine(QStringLiteral("ruleHead"), {0, 67, w, 2}, 2);
    Element* l1 = t.addText(QStringLiteral("lLine1"), {0, 71, w, 30}, QString(), arialPx(11, Bold), centre);
    l1->wrap = true;
    Element* l2 =
        t.addText(QStringLiteral("lLine2"), {0, 103, w, 40}, QString(), arialPx(16, Bold | Underline), centre);
    l2->wrap = true;
    // Each caption keeps clear of the next one ("N° ticket" is wider than its
    // first design column); the date keeps the width of its text, the user's
    // name has the rest.
    const double capX[4] = {4, 62, 104, 180};
    const char* caps[4] = {"N° ticket", "Caisse", "Caissier", "Date"};
    const char* capNames[4] = {"cNo", "cTill", "cUser", "cDate"};
    const char* valNames[4] = {"vNo", "vTill", "vUser", "vDate"};
    for (int i = 0; i < 4; ++i) {
        // Each caption stops 4 pixels short of the next column: with columns at 4, 62, 104 and 180
        // the widths are 54, 38, 72 and 118. The value below has the same width, so a text that
        // outgrows it would run into its neighbour.
        const double cw = (i < 3 ? capX[i + 1] : w) - capX[i];
        t.addText(QString::fromLatin1(capNames[i]), {capX[i], 153, cw - 4, 14}, QString::fromUtf8(caps[i]),
                  arialPx(11, Bold));
        t.addText(QString::fromLatin1(valNames[i]), {capX[i], 169, cw - 4, 14}, QString(), arialPx(11));
    }
    t.addLine(QStringLiteral("ruleValues"), {0, 189, w, 2}, 2);

    bdDetail = m_report.addBand(BandKind::Detail, TicketDetailH, QStringLiteral("bdDetail"));
    Band& d = *bdDetail;
    // a quantity of 99999.99 holds in its column (smaller if need be), a
    // blank's width before the designation, which wraps
    d.addText(QStringLiteral("dbQte"), {0, 3, 50, 16}, QString(), arialPx(12), centre);
    Element* desig = d.addText(QStringLiteral("dbDesig"), {56, 3, 107, 16}, QString(), arialPx(12));
    desig->wrap = true;
    desig->stretch = true;
    d.addText(QStringLiteral("dbPU"), {163, 3, 65, 16}, QString(), arialPx(12), Qt::AlignRight | Qt::AlignTop);
    d.addText(QStringLiteral("dbTotal"), {228, 3, 72, 16}, QString(), arialPx(12), Qt::AlignRight | Qt::AlignTop);
    d.beforePrint = [this](Band& b, bool&) {
        // AmountFromPrice chooses the amount's source: anything but 0 computes it from QTE and
        // P_UNIT under the totals rules of FDET_CS, while 0 takes the line's own TOTAL.
        const Money qte = moneyOf(Lines->field(QStringLiteral("QTE")));
        const Money pu = moneyOf(Lines->field(QStringLiteral("P_UNIT")));
        // a counter line's amount: its tax-inclusive price times its quantity, as the till counts it
        const Money amount = AmountFromPrice != 0
            ? LineShareOf(LineTableTotals(QStringLiteral("FDET_CS")), qte, pu, Money()).ht
            : moneyOf(Lines->field(QStringLiteral("TOTAL")));
        b[QStringLiteral("dbQte")].text = qte.toString();
        b[QStringLiteral("dbDesig")].text = DM()->ArticleName(Lines->field(QStringLiteral("ID_ART")).toLongLong());
        b[QStringLiteral("dbPU")].text = amountText(pu);
        b[QStringLiteral("dbTotal")].text = amountText(amount);
        // The summary depends on these two: they start at zero in reportStart and are complete
        // only once the last line has passed here.
        m_sum += amount;
        ++m_lineCounter;
    };

    bdSummary = m_report.addBand(BandKind::Summary, TicketSummaryH, QStringLiteral("bdSummary"));
    Band& s = *bdSummary;
    s.addLine(QStringLiteral("ruleSummary"), {0, 0, w, 2}, 2);
    s.addText(QStringLiteral("lLines"), {2, 8, 90, 16}, QString(), arialPx(12, Bold));
    // Caption and figure share a font and are both set to the right, so the figures end on one
    // edge and each caption ends against its figure.
    auto row = [&](const char* cap, const char* val, const char* text, double y, const QFont& f) {
        s.addText(QString::fromLatin1(cap), {TicketCaptionX, y, 110, 20}, QString::fromUtf8(text), f,
                  Qt::AlignRight | Qt::AlignTop);
        s.addText(QString::fromLatin1(val), {TicketValueX, y, 98, 20}, QString(), f, Qt::AlignRight | Qt::AlignTop);
    };
    // The tops are those of a ticket without rounding or stamp duty. That is why Arrondi and
    // Remise share 28, and Timbre at 48 nearly meets A payer at 50: the optional rows push the
    // others down only when they print.
    row("lBrut", "vBrut", "Total Brut : ", 8, timesPx(13));
    row("lArrondi", "vArrondi", "Arrondi T.V.A : ", 28, timesPx(13));
    row("lRemise", "vRemise", "Remise : ", 28, timesPx(13));
    // the stamp duty, on a row of its own when there is one
    row("lTimbre", "vTimbre", "Timbre : ", 48, timesPx(13));
    row("lAPayer", "vAPayer", "A payer : ", 50, timesPx(19, Bold));
    // what the customer handed and the change, when a tender was made
    row("lEspeces", "vEspeces", "Espèces : ", 78, timesPx(13));
    row("lRendu", "vRendu", "Rendu : ", 98, timesPx(13, Bold));
    // The customer's block is designed right under the total, where the tender rows stand as well;
    // it gives way to them by tenderRowsHeight().
    s.addLine(QStringLiteral("ruleClient1"), {0, 80, w, 1});
    s.addText(QStringLiteral("lClient"), {0, TicketClientY, w, TicketClientH}, QString(), arialPx(13, Bold), centre);
    s.addLine(QStringLiteral("ruleClient2"), {0, 104, w, 1});
    s.addText(QStringLiteral("lThanks"), {0, 112, w, 18}, kThanks, arialPx(12, Bold | Italic | Underline), centre);
    Element* l3 =
        s.addText(QStringLiteral("lLine3"), {0, 136, w, 50}, QString(), arialPx(12, Bold | Italic | Underline), centre);
    l3->wrap = true;
    // what stands below the stamp row moves down when it prints
    static const QStringList tenderRows = {"lEspeces", "vEspeces", "lRendu", "vRendu"};
    // Sorts the elements by designed top into what each optional row pushes. From 50 on they
    // follow the rounding and stamp rows, and from 78 the tender rows too, except those rows
    // themselves. From 28 to 50, Remise and Timbre follow the rounding row alone, and the Arrondi
    // pair stays, being that row. Whatever stands above 28 does not move. An element added to the
    // band after this loop would be in neither list.
    for (const auto& e : s.elements())
        if (e->rect.top() >= 50)
            m_belowStamp.push_back({e.get(), e->rect.top(), e->rect.top() >= 78 && !tenderRows.contains(e->name)});
        else if (e->rect.top() >= 28 && !e->name.endsWith(QLatin1String("Arrondi")))
            m_belowRounding.push_back({e.get(), e->rect.top(), false});
    s.beforePrint = [this](Band& b, bool&) {
        const double roundingRow = roundingRowHeight();
        const double stampRow = stampRowHeight();
        const double tender = tenderRowsHeight();
        // The new top is counted from the designed one, not from where the element stands, so
        // printing again does not push it further down. If the rounding and stamp rows are 20
        // each, A payer goes from 50 to 90.
        for (const Below& e : m_belowRounding) e.element->rect.moveTop(e.top + roundingRow);
        for (const Below& e : m_belowStamp)
            e.element->rect.moveTop(e.top + roundingRow + stampRow + (e.belowTender ? tender : 0));
        b.height = TicketSummaryH + roundingRow + stampRow + tender;
        for (const char* n : {"lArrondi", "vArrondi"}) b[QString::fromLatin1(n)].visible = roundingRow > 0;
        b[QStringLiteral("vArrondi")].text = amountText(m_rounding);
        for (const char* n : {"lTimbre", "vTimbre"}) b[QString::fromLatin1(n)].visible = stampRow > 0;
        for (const QString& n : tenderRows) b[n].visible = Tendered;
        // The change is taken from the same sum that goes under A payer, before the credit sign
        // plays a part. Lines of 1000, a discount of 50 and a stamp duty of 10 leave 960 to pay;
        // 1000 handed over gives 40 back.
        const Money toPay = m_sum + m_rounding - MtRem + MtTmb;
        b[QStringLiteral("vEspeces")].text = amountText(MtEsp + MtChq);
        b[QStringLiteral("vRendu")].text = amountText(MtEsp + MtChq - toPay);
        b[QStringLiteral("lLines")].text = QString::number(m_lineCounter) + QStringLiteral(" Lig.");
        b[QStringLiteral("vBrut")].text = amountText(m_sum);
        // the discount as it comes off the lines; a credit note's total is what it gives
        b[QStringLiteral("vRemise")].text = amountText(Money() - MtRem);
        b[QStringLiteral("vTimbre")].text = amountText(MtTmb);
        const AmountToPay pay =
            ToPayOnPaper(m_sum + m_rounding - MtRem + MtTmb, m_creditSign, QStringLiteral("A payer :"));
        b[QStringLiteral("lAPayer")].text = pay.caption + QLatin1Char(' ');
        b[QStringLiteral("vAPayer")].text = amountText(pay.amount);
        if (IdClient != -1) b[QStringLiteral("lClient")].text = DM()->PartyName(false, IdClient);
        // a figure wider than its box takes the room it needs on its left, its
        // caption moving with it
        for (const char* n : {"Brut", "Arrondi", "Remise", "Timbre", "APayer", "Especes", "Rendu"}) {
            Element& cap = b[QStringLiteral("l") + QLatin1String(n)];
            Element& val = b[QStringLiteral("v") + QLatin1String(n)];
            // Both boxes first go back to their designed places, as an earlier print may have
            // moved them. setLeft keeps the right edge at 300 and widens the box, while moveLeft
            // shifts the caption whole. A figure 108 wide lacks 108 + 2 - 98 = 12, so its box
            // starts at 190 and its caption at 80.
            val.rect.setLeft(TicketValueX);
            cap.rect.moveLeft(TicketCaptionX);
            const double over = ReportTextWidth(val.font, val.text) + 2 - val.rect.width();
            if (over <= 0) continue;
            val.rect.setLeft(TicketValueX - over);
            cap.rect.moveLeft(TicketCaptionX - over);
        }
        // a long customer name takes a second line: what follows moves down
        Element& client = b[QStringLiteral("lClient")];
        // A hidden customer adds no height, whatever text its element still holds.
        const double grow = client.visible ? paper::GrowToText(client, TicketClientH) : 0;
        for (const Below& e : m_belowStamp)
            if (e.top > TicketClientY) e.element->rect.translate(0, grow);
        b.height += grow;
    };
    m_report.onStart = [this] { reportStart(); };
}

TfrmRptTicket::~TfrmRptTicket() = default;

// Resets what the detail band adds up, fills the title and closes it over the parts that do not
// print, then adds up the heights for the roll. The title's positions are worked out from the
// designed ones each time, so a second start does not shrink it twice.
void TfrmRptTicket::reportStart() {
    const WorkingContext& wc = WC();
    m_lineCounter = 0;
    m_sum = Money();
    m_creditSign = InvoiceCreditSign(IdFact);
    Band& t = *bdTitle;
    Band& s = *bdSummary;
    // An IdClient of -1 stands for no customer: the name and the rules around it are hidden, but
    // the summary keeps their room.
    for (const char* n : {"lClient", "ruleClient1", "ruleClient2"}) s[QString::fromLatin1(n)].visible = IdClient != -1;
    t[QStringLiteral("lCompany")].text = PrintedCompanyName();
    t[QStringLiteral("lAddress")].text = wc.CompanyAddress;
    t[QStringLiteral("lPhone")].text = QStringLiteral("Tél.: ") + wc.CompanyPhone;
    for (const char* n : {"lCompany", "lAddress", "lPhone", "ruleHead"})
        t[QString::fromLatin1(n)].visible = wc.PrintSlipHeader;
    const bool line1 = !wc.CompanyLine1.isEmpty(), line2 = !wc.CompanyLine2.isEmpty();
    t[QStringLiteral("lLine1")].text = wc.CompanyLine1;
    t[QStringLiteral("lLine1")].visible = line1;
    t[QStringLiteral("lLine2")].text = wc.CompanyLine2;
    t[QStringLiteral("lLine2")].visible = line2;
    s[QStringLiteral("lLine3")].text = wc.CompanyLine3;
    s[QStringLiteral("lLine3")].visible = !wc.CompanyLine3.isEmpty();
    // The report's clock, when one is set, replaces the system's; either of them counts only when
    // the sale has no saved day.
    const QDateTime now = saleMoment(IdFact, m_report.clock ? m_report.clock() : QDateTime::currentDateTime());
    t[QStringLiteral("vDate")].text = FormatDate(now.date()) + QLatin1Char(' ') + FormatTime(now.time());
    t[QStringLiteral("vNo")].text = NoFact;
    t[QStringLiteral("vTill")].text = TillId;
    t[QStringLiteral("vUser")].text = wc.CurrentUserName.trimmed();
    rollSizeToBox(t[QStringLiteral("vUser")], 11, 9);
    Element& client = s[QStringLiteral("lClient")];
    // The name has to be in the element already, as GrowToText measures it and the roll's length
    // needs the growth before the summary prints.
    client.text = IdClient != -1 ? DM()->PartyName(false, IdClient) : QString();
    const double clientGrow = IdClient != -1 ? paper::GrowToText(client, TicketClientH) : 0;
    // the title shrinks by what it does not print; the free lines follow the letterhead up
    const double head = wc.PrintSlipHeader ? 0 : 60;
    double shrink = head;
    if (!line1 && !line2)
        shrink += 31 + 43;
    else if (line1 && !line2)
        shrink += 43;
    else if (!line1 && line2)
        shrink += 31;
    m_shrink = shrink;
    // The first line follows the letterhead alone, while the second also moves into the room of a
    // missing first one: with a letterhead and no first line, shrink is 31 and it stands at 72
    // instead of 103.
    t[QStringLiteral("lLine1")].rect.moveTop(71 - head);
    t[QStringLiteral("lLine2")].rect.moveTop(!line1 ? 103 - shrink : 103 - head);
    t.height = TicketTitleH - shrink;
    for (const char* n : {"cNo", "cTill", "cUser", "cDate"}) t[QString::fromLatin1(n)].rect.moveTop(153 - shrink);
    for (const char* n : {"vNo", "vTill", "vUser", "vDate"}) t[QString::fromLatin1(n)].rect.moveTop(169 - shrink);
    t[QStringLiteral("ruleValues")].rect.moveTop(169 - shrink + 20);
    m_report.source = Lines;
    QStringList designations;
    if (Lines) {
        for (Lines->first(); !Lines->eof(); Lines->next())
            designations << DM()->ArticleName(Lines->field(QStringLiteral("ID_ART")).toLongLong());
        // The pass above left the cursor at the end; the report prints from this same object and
        // has to find the first line again.
        Lines->first();
    }
    const double lines = rollLinesHeight(designations, (*bdDetail)[QStringLiteral("dbDesig")], 16, TicketDetailH);
    // These are the same row heights that the summary's callback adds to its band. A row counted
    // in one place only would make the roll longer or shorter than the ticket.
    setLength(
        lines + t.height + TicketSummaryH + clientGrow + roundingRowHeight() + stampRowHeight() + tenderRowsHeight(),
        20, 120);
}

// Takes the ticket from the saved sale, or returns false with the fields untouched when FENT does
// not have it. Lines then points at a member of this layout, so it stays valid as long as the
// layout does, and a caller's own lines are no longer used.
bool TfrmRptTicket::ReadDocument() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    // COUNT(*) gives one row even when nothing matches, so the value is tested and not the end of
    // the query.
    if (q.FieldByIndex(0).AsInteger() == 0) return false;
    Money toPay;
    ReadTicketLines(IdFact, m_docLines, &toPay, nullptr, nullptr, &m_rounding);
    Lines = &m_docLines;
    // the lines' own amounts, as the document counts them
    AmountFromPrice = 0;
    // Has to come after the read: it adds up the Lines just set and counts m_rounding in.
    SetTotalToPay(toPay);
    return true;
}

bool TfrmRptTicket::DocumentExists() {
    // ReadDocument overwrites these three, so their values are kept aside first. Afterwards only
    // those that were handed over are put back; the others stay as the document has them.
    const int amountFromPrice = AmountFromPrice;
    const Money givenRem = MtRem, givenTmb = MtTmb;
    if (!ReadDocument()) return false;
    Money toPay;
    QString nofact;
    VariantRows none;
    ReadTicketLines(IdFact, none, &toPay, &nofact);
    if (!given(&NoFact)) NoFact = nofact;
    if (given(&AmountFromPrice)) AmountFromPrice = amountFromPrice;
    if (given(&MtRem)) MtRem = givenRem;
    if (given(&MtTmb)) MtTmb = givenTmb;
    // Without a cash amount the sale counts as paid exactly: with the document's own figures and
    // no cheque, the change comes to zero.
    if (!given(&MtEsp)) MtEsp = toPay;
    return true;
}

// Works the discount back from the total, so that the summary's lines + rounding - discount +
// stamp duty lands on toPay. Lines of 1000, a stamp duty of 10 and 960 to pay give a discount of
// 1000 + 10 - 960 = 50. It leaves the cursor of Lines at the end; reportStart rewinds it.
void TfrmRptTicket::SetTotalToPay(Money toPay) {
    VariantRows doc;
    Money stamp;
    ReadTicketLines(IdFact, doc, nullptr, nullptr, &stamp);
    Money sum;
    if (Lines)
        for (Lines->first(); !Lines->eof(); Lines->next()) sum += moneyOf(Lines->field(QStringLiteral("TOTAL")));
    MtTmb = stamp;
    MtRem = sum + m_rounding + stamp - toPay;
}

bool TfrmRptTicket::PrintDirect(int copies) { return PrintTicket(WC().DefaultPrinterName, copies); }

// ---------------------------------------------------------------- 58 mm

TfrmRptTicket_58::TfrmRptTicket_58(QObject* owner) : TRollTicket(Roll58WidthMm, owner) {
    bind(QStringLiteral("IdFact"), &IdFact);
    bind(QStringLiteral("NoFact"), &NoFact);
    bind(QStringLiteral("ChequeCaption"), &ChequeCaption);
    bind(QStringLiteral("MtChq"), &MtChq);
    bind(QStringLiteral("MtEsp"), &MtEsp);
    bind(QStringLiteral("IdVendor"), &IdVendor);
    bind(QStringLiteral("TillId"), &TillId);
    bind(QStringLiteral("MtRem"), &MtRem);
    bind(QStringLiteral("Tendered"), &Tendered);

    m_report.title = QStringLiteral("Ticket de Caisse");
    const double w = 219;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    bdTitle = m_report.addBand(BandKind::Title, T58TitleH, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    t.addText(QStringLiteral("lCompany"), {0, 17, w, 20}, QString(), arialPx(13, Bold | Underline), centre);
    t.addText(QStringLiteral("lAddress"), {0, 45, w, 16}, QString(), arialPx(11), centre);
    t.addText(QStringLiteral("lPhone"), {0, 63, w, 16}, QString(), arialPx(11), centre);
    t.addLine(QStringLiteral("ruleHead"), {0, 91, w, 2}, 2);
    Element* l2 =
        t.addText(QStringLiteral("lLine2"), {0, 103, w, 40}, QString(), arialPx(16, Bold | Underline), centre);
    l2->wrap = true;
    t.addText(QStringLiteral("cNo"), {2, 150, 50, 14}, QStringLiteral("N°"), arialPx(11, Bold));
    t.addText(QStringLiteral("cUser"), {54, 150, 60, 14}, QStringLiteral("Caissier"), arialPx(11, Bold));
    t.addText(QStringLiteral("cDate"), {116, 150, 103, 14}, QStringLiteral("Date"), arialPx(11, Bold));
    t.addText(QStringLiteral("vNo"), {2, 167, 50, 14}, QString(), arialPx(10));
    t.addText(QStringLiteral("vUser"), {54, 167, 60, 14}, QString(), arialPx(10));
    t.addText(QStringLiteral("vDate"), {116, 167, 103, 14}, QString(), arialPx(10));
    t.addLine(QStringLiteral("ruleValues"), {0, 189, w, 2}, 2);
    // a long company name or address takes a second line, the rest moving down
    for (const auto& e : t.elements())
        m_titleColumn.add(e.get(), e->name == QLatin1String("lCompany") || e->name == QLatin1String("lAddress"));

    bdDetail = m_report.addBand(BandKind::Detail, T58DetailH, QStringLiteral("bdDetail"));
    Band& d = *bdDetail;
    Element* desig = d.addText(QStringLiteral("dbDesig"), {0, 1, w, 16}, QString(), arialPx(12));
    desig->wrap = true;
    d.addText(QStringLiteral("dbQte"), {0, 18, 60, 16}, QString(), arialPx(12));
    d.addText(QStringLiteral("dbPU"), {60, 18, 75, 16}, QString(), arialPx(12), Qt::AlignRight | Qt::AlignTop);
    d.addText(QStringLiteral("dbTotal"), {137, 18, 80, 16}, QString(), arialPx(12, Bold),
              Qt::AlignRight | Qt::AlignTop);
    d.addLine(QStringLiteral("ruleLine"), {0, 35, w, 2}, 2);
    // a designation of more lines than one pushes its figures down
    for (const auto& e : d.elements()) m_lineColumn.add(e.get(), e->name == QLatin1String("dbDesig"));
    d.beforePrint = [this](Band& b, bool&) {
        // Reads m_lines and not Lines, since reportStart has already copied a caller's rows there.
        const Money qte = moneyOf(m_lines.field(QStringLiteral("QTE")));
        const Money pu = moneyOf(m_lines.field(QStringLiteral("P_UNIT")));
        const Money amount = moneyOf(m_lines.field(QStringLiteral("TOTAL")));
        QString desig = m_lines.field(QStringLiteral("DESIG")).toString();
        // The line's own DESIG comes before the article's name. reportStart picks its text by the
        // same rule; otherwise the height it measures would not be that of the printed text.
        if (desig.isEmpty()) desig = DM()->ArticleName(m_lines.field(QStringLiteral("ID_ART")).toLongLong());
        b[QStringLiteral("dbDesig")].text = desig;
        b[QStringLiteral("dbQte")].text =
            FormatMask(QVariant::fromValue(qte), QStringLiteral("### ##0.####")).trimmed();
        b[QStringLiteral("dbPU")].text = amountText(pu);
        b[QStringLiteral("dbTotal")].text = amountText(amount);
        // Comes after the texts, because the growth depends on how the designation wraps at its
        // width.
        b.height = T58DetailH + m_lineColumn.place();
        m_sum += amount;
        ++m_lineCounter;
    };

    bdSummary = m_report.addBand(BandKind::Summary, T58SummaryH, QStringLiteral("bdSummary"));
    Band& s = *bdSummary;
    s.addLine(QStringLiteral("ruleSummary"), {0, 0, w, 1});
    for (const auto& [cap, val, text] :
         {std::tuple{"lBrut", "vBrut", "Total : "}, std::tuple{"lArrondi", "vArrondi", "Arrondi T.V.A : "},
          std::tuple{"lRemise", "vRemise", "Remise : "}, std::tuple{"lTimbre", "vTimbre", "Timbre : "}}) {
        // All four rows are created on the same spot, also that of the total to pay;
        // placeTotalRows sets them apart before the summary prints.
        s.addText(QString::fromLatin1(cap), {2, 6, 100, 14}, QString::fromUtf8(text), arialPx(11));
        s.addText(QString::fromLatin1(val), {102, 6, w - 104, 14}, QString(), arialPx(11),
                  Qt::AlignRight | Qt::AlignTop);
    }
    s.addText(QStringLiteral("lAPayer"), {0, 6, w - 2, 22}, QString(), timesPx(16, Bold),
              Qt::AlignRight | Qt::AlignTop);
    s.addText(QStringLiteral("lCount"), {2, 32, 100, 14}, QString(), arialPx(11, Bold));
    // The count says "Lignes" itself: no caption under it.
    const double colX[3] = {0, 73, 146};
    const char* capNames[3] = {"lChqCap", "lEspCap", "lRenduCap"};
    const char* valNames[3] = {"vChq", "vEsp", "vRendu"};
    for (int i = 0; i < 3; ++i) {
        s.addText(QString::fromLatin1(capNames[i]), {colX[i], 68, 73, 14}, QString(), arialPx(10, Bold), centre);
        s.addText(QString::fromLatin1(valNames[i]), {colX[i], 84, 73, 16}, QString(), arialPx(12, Bold), centre);
    }
    s.addText(QStringLiteral("lThanks"), {0, 108, w, 16}, kThanks, arialPx(10, Bold | Italic | Underline), centre);
    s.beforePrint = [this](Band& b, bool&) {
        // what the customer pays: the document's total when it has a header
        const Money toPay = m_header ? m_toPay : m_sum;
        m_rowsShift = placeTotalRows(b, m_sum);
        const AmountToPay pay = ToPayOnPaper(toPay, m_creditSign, QStringLiteral("A payer :"));
        b[QStringLiteral("lAPayer")].text = pay.caption + QStringLiteral("  ") + amountText(pay.amount);
        b[QStringLiteral("lCount")].text =
            QString::number(m_lineCounter) + (m_lineCounter < 2 ? QStringLiteral(" Ligne") : QStringLiteral(" Lignes"));
        b[QStringLiteral("lChqCap")].text = ChequeCaption;
        b[QStringLiteral("vChq")].text = amountText(MtChq);
        // A cheque shows as soon as its amount is not zero, whatever Tendered says; the cash and
        // the change depend on Tendered alone.
        for (const char* n : {"lChqCap", "vChq"}) b[QString::fromLatin1(n)].visible = !MtChq.isZero();
        b[QStringLiteral("lEspCap")].text = QStringLiteral("ESPECES");
        b[QStringLiteral("vEsp")].text = amountText(MtEsp);
        b[QStringLiteral("lRenduCap")].text = QStringLiteral("RENDU");
        // A cheque of 1000 and 200 in cash for 1150 to pay give 50 back.
        b[QStringLiteral("vRendu")].text = amountText(MtChq + MtEsp - toPay);
        for (const char* n : {"lEspCap", "vEsp", "lRenduCap", "vRendu"}) b[QString::fromLatin1(n)].visible = Tendered;
        // placeTender stands last because it measures the figures' texts, looks at which are
        // visible and starts from m_rowsShift, all of them set above.
        b.height = T58SummaryH + m_rowsShift + placeTender(b);
    };

    pgFooter = m_report.addBand(BandKind::PageFooter, T58FooterH, QStringLiteral("pgFooter"));
    pgFooter->addText(QStringLiteral("lVersion"), {2, 4, 200, 14}, QString(), arialPx(10));
    m_report.onStart = [this] { reportStart(); };
}

TfrmRptTicket_58::~TfrmRptTicket_58() = default;

// The cheque, the cash and the change side by side, each its caption over its
// figure; when a figure is wider than its column they stand one under the
// other, caption on the left and figure on the right. Returns how much taller
// than designed they stand.
// The lines' total, the document's discount and its stamp duty above the
// total to pay, when the document's total is not what the lines add up to;
// the rest of the summary moves down under them. Returns how far.
double TfrmRptTicket_58::placeTotalRows(Band& b, Money linesSum) {
    const double y = PlaceLinesToTotalRows(b, m_header, linesSum, m_toPay, m_stamp, {.top = 6, .step = 16}, amountText,
                                           Money(), Money(), m_rounding);
    // If the rows end at 38, the shift is 32: the total to pay goes from 6 to 38 and the count
    // from 32 to 64. If no row prints and y comes back as 6, nothing moves.
    const double shift = y - 6;
    b[QStringLiteral("lAPayer")].rect.moveTop(6 + shift);
    b[QStringLiteral("lCount")].rect.moveTop(32 + shift);
    return shift;
}

// Begins by putting the three pairs back side by side, because it runs twice for a ticket, in
// reportStart for the length and again before the summary prints, and the first run may have
// stacked them.
double TfrmRptTicket_58::placeTender(Band& b) {
    const double w = 219, capW = 90;
    const double top = 68 + m_rowsShift;
    const char* capNames[3] = {"lChqCap", "lEspCap", "lRenduCap"};
    const char* valNames[3] = {"vChq", "vEsp", "vRendu"};
    bool fits = true;
    for (int i = 0; i < 3; ++i) {
        Element& cap = b[QString::fromLatin1(capNames[i])];
        Element& val = b[QString::fromLatin1(valNames[i])];
        cap.rect = QRectF(73 * i, top, 73, 14);
        val.rect = QRectF(73 * i, top + 16, 73, 16);
        cap.align = val.align = Qt::AlignHCenter | Qt::AlignTop;
        // One visible figure too wide for its 73 pixels is enough to stack them all; a hidden one
        // does not count.
        if (val.visible && ReportTextWidth(val.font, val.text) > val.rect.width()) fits = false;
    }
    Element& thanks = b[QStringLiteral("lThanks")];
    thanks.rect.moveTop(top + 40);
    if (fits) return 0;
    double y = top;
    for (int i = 0; i < 3; ++i) {
        Element& cap = b[QString::fromLatin1(capNames[i])];
        Element& val = b[QString::fromLatin1(valNames[i])];
        // A hidden pair leaves no gap, since y moves on only for those that print.
        if (!val.visible) continue;
        cap.rect = QRectF(2, y + 2, capW, 14);
        cap.align = Qt::AlignLeft | Qt::AlignTop;
        val.rect = QRectF(capW, y, w - capW - 2, 16);
        val.align = Qt::AlignRight | Qt::AlignTop;
        y += 18;
    }
    // Each stacked pair takes 18, with 8 more before the thanks, against the 40 designed. Three
    // pairs need 54 + 8 - 40 = 22 more and two need 4; a single one gives -14, held at 0 so that
    // the thanks do not rise above their place.
    const double grow = std::max(0.0, y + 8 - (top + 40));
    thanks.rect.moveTop(top + 40 + grow);
    return grow;
}

void TfrmRptTicket_58::reportStart() {
    const WorkingContext& wc = WC();
    // The document is read even when the caller brings its own lines: only the rows are replaced
    // after it, while the total, the stamp duty and the rounding stay the document's. The other
    // way round, the read would undo the caller's rows.
    ReadTicketLines(IdFact, m_lines, &m_toPay, nullptr, &m_stamp, &m_rounding);
    if (Lines) m_lines.rows = Lines->rows;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FENT WHERE ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    // Without a row in FENT there is no document total to go by: the sum of the lines is then what
    // is to pay, and no credit sign applies.
    m_header = q.FieldByIndex(0).AsInteger() > 0;
    m_creditSign = m_header ? InvoiceCreditSign(IdFact) : 0;
    m_lineCounter = 0;
    m_sum = Money();
    Band& t = *bdTitle;
    t[QStringLiteral("lCompany")].text = PrintedCompanyName();
    t[QStringLiteral("lAddress")].text = wc.CompanyAddress;
    t[QStringLiteral("lPhone")].text = QStringLiteral("Tél.: ") + wc.CompanyPhone;
    t[QStringLiteral("lLine2")].text = wc.CompanyLine2;
    t[QStringLiteral("lLine2")].visible = !wc.CompanyLine2.isEmpty();
    const QDateTime now = saleMoment(IdFact, m_report.clock ? m_report.clock() : QDateTime::currentDateTime());
    t[QStringLiteral("vNo")].text = NoFact;
    t[QStringLiteral("vUser")].text = wc.CurrentUserName.trimmed();
    t[QStringLiteral("vDate")].text = FormatDate(now.date()) + QLatin1Char(' ') + FormatTime(now.time());
    // The texts must be in place first, since the growth depends on how they wrap. A missing free
    // line is only hidden here and keeps its room, so this title grows but does not shrink.
    const double titleGrow = m_titleColumn.place();
    t.height = T58TitleH + titleGrow;
    (*pgFooter)[QStringLiteral("lVersion")].text = QStringLiteral("Nardex - v.") + wc.AppVersion;
    m_report.source = &m_lines;
    QStringList designations;
    Money sum;
    for (const QVariantMap& r : m_lines.rows) {
        QString desig = r.value(QStringLiteral("DESIG")).toString();
        if (desig.isEmpty()) desig = DM()->ArticleName(r.value(QStringLiteral("ID_ART")).toLongLong());
        designations << desig;
        // m_sum cannot serve yet, as it fills only while the lines print; this sum of the same
        // TOTAL values takes its place for the length.
        sum += moneyOf(r.value(QStringLiteral("TOTAL")));
    }
    const double lines = rollLinesHeight(designations, (*bdDetail)[QStringLiteral("dbDesig")], 16, T58DetailH);
    // the tender as it will print, for the roll's length
    Band& s = *bdSummary;
    const Money toPay = m_header ? m_toPay : sum;
    // Lays the summary out ahead of time, in the order its callback uses: the rows first, then the
    // figures' texts and visibility, then the tender. The tender's captions can wait, because
    // placeTender looks at the figures alone.
    m_rowsShift = placeTotalRows(s, sum);
    s[QStringLiteral("vChq")].text = amountText(MtChq);
    s[QStringLiteral("vChq")].visible = !MtChq.isZero();
    s[QStringLiteral("vEsp")].text = amountText(MtEsp);
    s[QStringLiteral("vRendu")].text = amountText(MtChq + MtEsp - toPay);
    for (const char* n : {"vEsp", "vRendu"}) s[QString::fromLatin1(n)].visible = Tendered;
    const double tender = placeTender(s);
    setLength(lines + T58TitleH + titleGrow + T58FooterH + T58SummaryH + m_rowsShift + tender, 2, 0);
}

// From the command line: the document's number, and what was handed over as
// the program prints it, unless given: the total to pay in cash for a sale
// paid in cash, nothing for one on credit or paid otherwise.
bool TfrmRptTicket_58::DocumentExists() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT NOFACT, NOFACT1, MP FROM FENT WHERE ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    if (q.Eof()) return false;
    const QString nofact = q.FieldByIndex(0).AsString(), nofact1 = q.FieldByIndex(1).AsString();
    // A null MP is not taken for 0, so a sale without a recorded mode does not pass for one paid
    // in cash.
    const bool cash = !q.FieldByIndex(2).IsNull() && q.FieldByIndex(2).AsInteger() == 0;
    q.Close();
    if (!given(&NoFact)) NoFact = PrintedInvoiceNumber(nofact, nofact1);
    if (!given(&Tendered)) Tendered = cash;
    // The amount is filled whatever the MP; it is Tendered that keeps the cash and the change off
    // the ticket of a sale not paid in cash.
    if (!given(&MtEsp)) {
        VariantRows none;
        Money toPay;
        ReadTicketLines(IdFact, none, &toPay);
        MtEsp = toPay;
    }
    return true;
}
