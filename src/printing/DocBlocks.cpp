/*
 * Builds and fills the blocks that several printed documents share, and works out the figures and
 * texts they show. Layout functions add named elements to a band; filling functions later reach
 * them by those names to set text, visibility, size or place, so a name changed on one side must
 * be changed on the other. Amounts stay in Money until a text function formats them. The working
 * context, read through WC(), supplies the company's details, the decimals and the exercise year.
 */
#include "printing/DocBlocks.h"
#include "printing/A5Rows.h"
#include "printing/GrowingText.h"
#include "core/UDossier.h"
#include <QFileInfo>
#include <algorithm>
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/DocTotals.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "printing/QueryRows.h"
#include "fb/Query.h"
#include "core/UDM.h"

using namespace report;

// The figures come from the row `det` stands on, so the call belongs to the printing of that row.
LineShare PrintedLineShare(const QueryRows& det, const QString& lineTable, LinePrices prices) {
    return LineShareOf(LineTableTotals(lineTable, prices), det.money(QStringLiteral("QTE")),
                       det.money(QStringLiteral("P_UNIT")), det.money(QStringLiteral("REMISE")));
}

// What separates the document's tax-inclusive total from the sum of its printed lines: VAT worked
// once on the whole base of each rate, against VAT worked line by line. It is positive when the
// printed lines fall short of the total, and zero at once unless the prices are pre-tax. With
// afterLineDiscount false the line discount is left out of both sums, so that they remain
// comparable.
Money TaxInclusiveRounding(const QString& lineTable, qint64 idFact, LinePrices prices, bool afterLineDiscount) {
    if (prices != LinePrices::PreTax) return Money();
    const TotalsStrategy strategy = LineTableTotals(lineTable, prices);
    // the table name is the layout's own (FDET, FDET_XT ...), never typed
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT QTE, P_UNIT, REMISE, TVA FROM ") + lineTable +
                    QStringLiteral(" WHERE ID_FACT = :ID_FACT AND CTL = '1'"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    struct Rate {
        Money rate, base;
    };
    std::vector<Rate> rates;
    Money printed;
    for (q.Open(); !q.Eof(); q.Next()) {
        // A line without a quantity enters neither the bases nor the printed sum.
        if (q.FieldByIndex(0).IsNull()) continue;
        const Money qte = q.FieldByIndex(0).AsDecimal(), pUnit = q.FieldByIndex(1).AsDecimal();
        const Money remise = afterLineDiscount ? q.FieldByIndex(2).AsDecimal() : Money();
        const Money rate = q.FieldByIndex(3).AsDecimal();
        const LineShare share = LineShareOf(strategy, qte, pUnit, remise);
        // The first line of a rate opens its entry and the later ones add to the same base; taking
        // the VAT on that sum is what makes the result differ from the lines.
        auto r = std::find_if(rates.begin(), rates.end(), [&](const Rate& x) { return x.rate == rate; });
        if (r == rates.end()) r = rates.insert(rates.end(), Rate{rate, Money()});
        r->base += afterLineDiscount ? share.vatBase : share.ht;
        printed += TaxInclusiveLineOf(qte, pUnit, remise, rate);
    }
    Money whole;
    for (const Rate& r : rates) whole += r.base + VatOfBase(LinePrices::PreTax, r.base, r.rate);
    return whole - printed;
}

QString TaxInclusiveRoundingCaption() { return QStringLiteral("Arrondi T.V.A :"); }

// The second figure is what the printed lines hold above the header's net amount: lines of 1000
// against a header of 1000 less a discount of 50 give 50.
RowsOverNetLines OverNetLines(Money printedLines, Money headerHt, Money headerDiscount) {
    return {printedLines, printedLines - (headerHt - headerDiscount)};
}

// creditSign is CreditSignOf's answer. Zero keeps the caption and the total as given; otherwise
// the paper speaks of a credit note, and a negative sign turns the amount round: -1 with a total
// of -500 prints 500, while 1 with 500 keeps 500.
AmountToPay ToPayOnPaper(Money total, int creditSign, const QString& caption) {
    if (creditSign == 0) return {caption, total};
    return {QStringLiteral("Total de l'avoir :"), creditSign < 0 ? Money() - total : total};
}

QString CreditNoteInWordsCaption() { return QStringLiteral("Arrêté le présent Avoir à la somme de :"); }

// FENT_AF and FENT_AF_FR have a fixed sign whatever `avoir` holds. The three headers FENT, FENT_H
// and FENT_XT depend on it, and only the exact value -1 makes a credit note. Any other table gives
// 0, which ToPayOnPaper prints as an ordinary document.
int CreditSignOf(const QString& headerTable, qint64 avoir) {
    if (headerTable == QLatin1String("FENT_AF")) return -1;
    if (headerTable == QLatin1String("FENT_AF_FR")) return 1;
    if (headerTable == QLatin1String("FENT") || headerTable == QLatin1String("FENT_H") ||
        headerTable == QLatin1String("FENT_XT"))
        return avoir == -1 ? -1 : 0;
    return 0;
}

// Looks in FENT alone; an invoice that is not found there counts as an ordinary one.
int InvoiceCreditSign(qint64 idFact) {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT AVOIR FROM FENT WHERE ID_FACT = :ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    return q.Eof() ? 0 : CreditSignOf(QStringLiteral("FENT"), q.FieldByIndex(0).AsInteger());
}

// The setting can raise the number of decimals but not bring it under two: 0 and 2 both print two,
// 3 prints three.
QString MoneyText(Money amount) { return FormatAmount(1, amount, std::max(2, WC().AmountDecimals)); }

QString PriceText(Money price) {
    // Starts from the setting, held between 2 and 4, and adds decimals until cutting the price
    // there loses nothing. With a setting of 2, 12.5 prints with two decimals and 12.345 with
    // three. It stops at four even when digits remain.
    int decimals = std::clamp(WC().AmountDecimals, 2, 4);
    while (decimals < 4 && price.truncDecimals(decimals) != price) ++decimals;
    return FormatAmount(1, price, decimals);
}

// A DocNumberSuffix that is set goes before the number and replaces the year: "A" and "12" give
// "A-12". A blank one counts as not set.
QString NumberOnPaper(const QString& nofact) {
    const QString no = nofact.trimmed();
    if (!WC().DocNumberSuffix.trimmed().isEmpty()) return WC().DocNumberSuffix.trimmed() + QLatin1Char('-') + no;
    return PlainNumberOnPaper(no);
}

// The year is cut to two digits and padded with a zero: number 12 of the exercise 2007 becomes
// "12/07".
QString PlainNumberOnPaper(const QString& nofact) {
    return nofact.trimmed() + QLatin1Char('/') +
        QString::number(WC().ExerciseYear % 100).rightJustified(2, QLatin1Char('0'));
}

// The code is read through its text, so a number and a text holding one both work. A null, a word
// or a code outside 0 to 4 prints question marks; the range check also keeps the index inside
// PaymentModeNames.
QString PaymentModeText(const QVariant& mp) {
    bool ok = false;
    const int m = mp.toString().trimmed().toInt(&ok);
    if (!ok || m < 0 || m > 4) return QStringLiteral("??????");
    return PaymentModeNames[m];
}

// Only the file name of the stored path counts: the picture is looked for in the dossier's
// settings folder, wherever the path pointed. The name is appended to DossierSettingsDir as it
// stands, so that text must end with its separator. No name or an unreadable picture gives a null
// image, which FillLetterhead takes as no logo.
QImage LoadLogo() {
    IniFile ini(DossierIniFile());
    const QString name = QFileInfo(StoredPath(ini.ReadString(QStringLiteral("INFORMATIONS"), QStringLiteral("LOGO"))))
                             .fileName()
                             .trimmed();
    if (name.isEmpty()) return QImage();
    QImage img;
    if (!img.load(WC().DossierSettingsDir + name)) return QImage();
    return img;
}

// The height does not simply fall as rows are added: 28 rows give 18, but 29 give 25. Up to 32
// rows the steps are listed one by one; after that they repeat every 42 rows.
int InvoiceRowHeight(int n) {
    if (n <= 23) return 22;
    if (n <= 25) return 20;
    if (n <= 27) return 19;
    if (n == 28) return 18;
    if (n <= 30) return 25;
    if (n <= 32) return 23;
    // 70 rows leave 38 and give 21, 74 leave 0 and give 20, 76 leave 2 and give 23. Remainders
    // from 4 to 36 fall through to 22.
    const int r = (n - 32) % 42;
    if (r == 0) return 20;
    if (r <= 3) return 23;
    if (r == 37 || r == 38) return 21;
    if (r >= 39) return 20;
    return 22;
}

// Sets the count query of `lines` and its parameter but does not run it here. Both branches name
// the parameter ID_FACT, so the one assignment at the end serves either.
void CountLinesBeforeReading(QueryRows& lines, const QString& lineTable, qint64 docId) {
    // Tables keyed by (ID_FACT, NUM): the first
    // number, then the last one found by halves, each a walk of the key's
    // index that stops at its first line.
    static const QStringList numbered = {QStringLiteral("FDET"), QStringLiteral("FDET_CS"), QStringLiteral("FDET_H")};
    // The count is the last number less the first plus one, so it relies on a document's lines
    // being numbered without gaps: numbers 1 to 5 give 5, and would still give 5 if 3 were absent.
    // A table whose numbers may have gaps belongs in the other branch.
    if (numbered.contains(lineTable)) {
        // Used twice in the block, for the first number and for each probe. :ID, :M and :X are the
        // block's own variables; only :ID_FACT in its heading is filled from outside. X is set to
        // NULL before each use, because a SELECT INTO that finds no row leaves the variable as it
        // was.
        const QString next = QStringLiteral("SELECT FIRST 1 NUM FROM ") + lineTable +
            QStringLiteral(" WHERE ID_FACT = :ID AND NUM >= :M ORDER BY ID_FACT, NUM INTO :X;");
        // LO is always a number that exists, and HI a bound that no line passes. The middle is
        // rounded up on purpose: with LO = 4 and HI = 5 it must probe 5, since probing 4 would
        // find 4 again and never end. A probe that finds nothing brings HI under it, one that
        // finds a line moves LO to it. The range is that of a 16-bit number, so about sixteen
        // probes are enough. A document without lines skips the loop and returns 0.
        lines.setCountSql(
            QStringLiteral(
                "EXECUTE BLOCK (ID INTEGER = :ID_FACT) RETURNS (N INTEGER) AS "
                "DECLARE F INTEGER; DECLARE LO INTEGER; DECLARE HI INTEGER; DECLARE M INTEGER; DECLARE X INTEGER; "
                "BEGIN N = 0; M = -32768; X = NULL; ") +
                next +
                QStringLiteral("IF (X IS NOT NULL) THEN BEGIN F = X; LO = X; HI = 32767; "
                               "WHILE (LO < HI) DO BEGIN M = LO + (HI - LO + 1) / 2; X = NULL; ") +
                next +
                QStringLiteral("IF (X IS NULL) THEN HI = M - 1; ELSE LO = X; END "
                               "N = HI - F + 1; END SUSPEND; END"),
            true);
    } else {
        lines.setCountSql(QStringLiteral("SELECT COUNT(*) FROM ") + lineTable +
                          QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    }
    lines.countQuery().ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
}

// The inner FIRST stops the reading at the limit, so a long document costs no more than one of 33
// lines and gets the same height. Only lines whose CTL is 1 count; titles and subtotals are left
// out.
void CountArticleLinesForA5Height(QueryRows& lines, const QString& lineTable, qint64 docId) {
    lines.setCountSql(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS ONE FROM %2 "
                                     "WHERE ID_FACT=:ID_FACT AND CTL=:CTL)")
                          .arg(A5RowHeightCountLimit)
                          .arg(lineTable));
    lines.countQuery().ParamByName(QStringLiteral("ID_FACT")).AsInteger(docId);
    lines.countQuery().ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("1"));
}

// The flag goes with the slots, or a document with too many rates would mark the next one too.
void VatTable::clear() {
    m_slots = {};
    m_tooMany = false;
}

// A line joins the slot of its rate, or opens the first free slot. When other rates hold them all,
// its amounts are left out of the table and m_tooMany is the only trace of it.
void VatTable::add(Money rate, Money base, Money lineAmount) {
    for (Slot& s : m_slots)
        if (s.used() && s.rate == rate) {
            s.base += base;
            // This is a running figure, brought to two decimals at each line; finish works the VAT
            // again from the summed base and replaces it.
            s.vat = TruncDecimals(2, s.vat + lineAmount * rate / Money(100));
            return;
        }
    for (Slot& s : m_slots)
        if (!s.used()) {
            s.rate = rate;
            s.base = base;
            s.vat = TruncDecimals(2, base * rate / Money(100));
            return;
        }
    m_tooMany = true;
}

// A discount given as an amount has no rate that could be applied to each base, so finish then
// gets zero.
Money DiscountRateOfBases(const QueryRows& header) {
    if (DiscountIsAmount(header.str(QStringLiteral("TYPE_REM")))) return Money();
    return header.money(QStringLiteral("REMISE"));
}

// Tax-inclusive bases take the other way: discountRate plays no part in it, and the plain finish
// is called with zero, which leaves the slots sorted. Its VAT treats the bases as pre-tax, so the
// loop must come after it, to split each base into its net part and its VAT and overwrite both
// figures.
void VatTable::finish(Money discountRate, LinePrices prices) {
    if (prices == LinePrices::PreTax) return finish(discountRate);
    finish(Money());
    for (Slot& s : m_slots) {
        if (!s.used()) continue;
        const SalesLineAmounts a = AmountsOfBase(LinePrices::TaxInclusive, s.base, s.rate);
        s.base = a.ht;
        s.vat = a.tva;
    }
}

// Sorts the used slots by rising rate, then takes the discount off each base before working the
// VAT, so that the VAT falls on the discounted amount. To be called once after the last add: a
// second call would take the discount off again.
void VatTable::finish(Money discountRate) {
    for (size_t i = 0; i < m_slots.size(); ++i)
        for (size_t j = i + 1; j < m_slots.size(); ++j)
            if (m_slots[i].used() && m_slots[j].used() && m_slots[j].rate < m_slots[i].rate)
                std::swap(m_slots[i], m_slots[j]);
    for (Slot& s : m_slots) {
        if (!s.used()) continue;
        const Money discount = DocumentDiscountOfBase(s.base, discountRate);
        s.base -= discount;
        s.vat = VatOfBase(LinePrices::PreTax, s.base, s.rate);
    }
}

// Begins again at `from` on each call, so an element reused for a shorter text gets its full size
// back. From 9 down to 8 by steps of 1, two sizes are tried at most; a text still too wide at the
// floor is left that way. The text must be set before the call.
void SizeToLine(Element& e, double from, double floor, double step) {
    const QString text = e.text.trimmed();
    double pt = from;
    e.font.setPointSizeF(pt);
    while (pt - step >= floor && ReportTextWidth(e.font, text) > e.rect.width()) e.font.setPointSizeF(pt -= step);
}

// Shows how the sum of the printed lines leads to the total, one row for each amount between them.
// The rows appear only when `allowed` is true and the two differ. Returns the height just under
// the last row shown, or at.top when none is, so that what follows can be placed there.
double PlaceLinesToTotalRows(Band& b, bool allowed, Money linesSum, Money total, Money stamp,
                             const LinesToTotalPlace& at, const std::function<QString(Money)>& text, Money vat,
                             Money oilTax, Money rounding) {
    const bool apart = allowed && total != linesSum;
    // The discount is not passed in but is what remains, so the rows add up to the total whatever
    // the other figures are. Lines of 1000, VAT of 190, a stamp of 10 and a total of 1150 leave
    // -50, printed with its sign.
    const Money discount = total - stamp - vat - oilTax - rounding - linesSum;
    // The order of this table is the order on paper. The sum of the lines shows whenever the rows
    // do; the others also need an amount that is not zero.
    const struct {
        const char *caption, *figure;
        Money amount;
        bool shown;
    } rows[] = {{"lBrut", "vBrut", linesSum, apart},
                {"lArrondi", "vArrondi", rounding, apart && !rounding.isZero()},
                {"lRemise", "vRemise", discount, apart && !discount.isZero()},
                {"lTVA", "vTVA", vat, apart && !vat.isZero()},
                {"lHuiles", "vHuiles", oilTax, apart && !oilTax.isZero()},
                {"lTimbre", "vTimbre", stamp, apart && !stamp.isZero()}};
    double y = at.top;
    for (const auto& r : rows) {
        Element* caption = b.find(QString::fromLatin1(r.caption));
        Element* figure = b.find(QString::fromLatin1(r.figure));
        if (!caption || !figure) continue; // a paper without the row (its amount is then zero)
        caption->visible = figure->visible = r.shown;
        figure->text = text(r.amount);
        // A hidden row does not move y, so the next one shown closes up and leaves no hole.
        if (!r.shown) continue;
        caption->rect.moveTop(y + at.captionDy);
        figure->rect.moveTop(y + at.figureDy);
        y += at.step;
    }
    return y;
}

// Sets places and styles only: the texts and the picture stay empty until FillLetterhead, which
// finds each element by the name given here.
void AddLetterhead(Band& t) {
    t.addPicture(QStringLiteral("imgLogo"), {0, 1, 92, 80}, QImage());
    t.addText(QStringLiteral("lStatut"), {4, 3, 713, 28}, QString(),
              ReportFont(QStringLiteral("Times New Roman"), 18, Bold), Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("lCapital"), {4, 32, 713, 16}, QString(), ReportFont(QStringLiteral("Arial"), 10),
              Qt::AlignHCenter | Qt::AlignTop);
    Element* act = t.addText(QStringLiteral("lActivite"), {4, 48, 713, 28}, QString(),
                             ReportFont(QStringLiteral("Comic Sans MS"), 14, Bold), Qt::AlignHCenter | Qt::AlignTop);
    act->color = Qt::gray;
    t.addLine(QStringLiteral("rule1"), {0, 81, 722, 3}, 1);
    t.addLine(QStringLiteral("rule2"), {0, 85, 722, 5}, 4);
    const QFont left = ReportFont(QStringLiteral("Verdana"), 9);
    Element* adr = t.addText(QStringLiteral("lAdresse"), {8, 91, 405, 36}, QString(), left);
    adr->wrap = true;
    QFont it = ReportFont(QStringLiteral("Verdana"), 9, Italic);
    t.addText(QStringLiteral("lTel"), {8, 127, 405, 16}, QString(), it);
    t.addText(QStringLiteral("lFax"), {8, 143, 405, 16}, QString(), it);
    const QFont right = ReportFont(QStringLiteral("Verdana"), 8, Italic);
    t.addText(QStringLiteral("lMF"), {464, 90, 253, 15}, QString(), right);
    t.addText(QStringLiteral("lAI"), {464, 106, 253, 15}, QString(), right);
    t.addText(QStringLiteral("lNIS"), {464, 122, 253, 15}, QString(), right);
    t.addText(QStringLiteral("lRC"), {464, 138, 253, 15}, QString(), right);
    Element* rib = t.addText(QStringLiteral("lRIB"), {464, 155, 253, 15}, QString(), right);
    rib->wrap = true;
}

// Expects a band that AddLetterhead prepared, with the same names. The texts are set before the
// fitting at the end, which measures them.
void FillLetterhead(Band& t, const QImage& logo) {
    const WorkingContext& wc = WC();
    t[QStringLiteral("lStatut")].text = PrintedCompanyName();
    t[QStringLiteral("lCapital")].text = wc.CompanyCapital;
    t[QStringLiteral("lActivite")].text = wc.CompanyActivity;
    t[QStringLiteral("lAdresse")].text =
        QStringLiteral("Adresse : ") + wc.CompanyAddress + QStringLiteral(", ") + wc.CompanyCity;
    t[QStringLiteral("lTel")].text = QStringLiteral("Tél. : ") + wc.CompanyPhone;
    t[QStringLiteral("lFax")].text = QStringLiteral("Fax  : ") + wc.CompanyFax;
    t[QStringLiteral("lMF")].text = wc.CompanyMF;
    t[QStringLiteral("lAI")].text = wc.CompanyAI;
    t[QStringLiteral("lNIS")].text = wc.CompanyNIS;
    t[QStringLiteral("lRC")].text = wc.CompanyRC;
    t[QStringLiteral("lRIB")].text = wc.CompanyRIB;
    Element& img = t[QStringLiteral("imgLogo")];
    img.picture = logo;
    img.visible = !logo.isNull();
    for (const char* n : {"lStatut", "lActivite"}) {
        Element& e = t[QString::fromLatin1(n)];
        // Without a logo both centred lines take the full width again, which also undoes an
        // earlier filling with one. With a logo they start at 92, where the picture ends, and keep
        // the same right edge: 4 + 713 and 92 + 625 are both 717. setLeft moves the left edge
        // alone and so changes the width, which is why setWidth has to come after it.
        if (logo.isNull()) {
            e.rect.setLeft(4);
            e.rect.setWidth(713);
            continue;
        }
        e.rect.setLeft(92);
        e.rect.setWidth(625);
        // Gives up at 6 points: a text still too wide there keeps that size.
        while (e.font.pointSizeF() > 6 && ReportTextWidth(e.font, e.text) > e.rect.width())
            e.font.setPointSizeF(e.font.pointSizeF() - 1);
    }
}

// Adds the frame, the fixed captions and the empty texts that FillClientBlock fills. The four
// registration numbers stand in two rows of two at the foot of the box.
void AddClientBlock(Band& b) {
    b.addRect(QStringLiteral("shpDoit"), {372, 159, 55, 25}, 3);
    b.addText(QStringLiteral("lDoit"), {375, 163, 50, 16}, QStringLiteral("DOIT :"),
              ReportFont(QStringLiteral("Arial"), 10, Bold));
    // The shadow has the box's size, 2 further right and 4 lower, and is added first so that the
    // white box lies over it and leaves only its edge in view.
    b.addRect(QStringLiteral("shpClientShadow"), {374, 187, 346, 128}, 0, Qt::black, 8);
    b.addRect(QStringLiteral("shpClient"), {372, 183, 346, 128}, 1, Qt::white, 8);
    Element* nom = b.addText(QStringLiteral("lNom"), {376, 184, 339, 55}, QString(),
                             ReportFont(QStringLiteral("Arial"), 10, Bold), Qt::AlignHCenter | Qt::AlignTop);
    nom->wrap = true;
    Element* adr = b.addText(QStringLiteral("lAdrClient"), {375, 238, 340, 29}, QString(),
                             ReportFont(QStringLiteral("Arial"), 9), Qt::AlignHCenter | Qt::AlignTop);
    adr->wrap = true;
    b.addText(QStringLiteral("lActClient"), {373, 265, 340, 14}, QString(),
              ReportFont(QStringLiteral("Arial"), 9, Bold), Qt::AlignHCenter | Qt::AlignTop);
    const QFont f8 = ReportFont(QStringLiteral("Arial"), 8);
    // A caption is as wide as the gap between cx and vx, so moving a value also changes the room
    // of its caption: from 378 to 405 leaves 27.
    struct R {
        const char* cap;
        const char* val;
        const char* caption;
        double cx, vx, y;
        double vw;
    } regs[] = {{"capRC", "vRC", "R.C : ", 378, 405, 279, 126},
                {"capNIS", "vNIS", "N.I.S : ", 533, 566, 279, 130},
                {"capMF", "vMF", "M.F : ", 378, 405, 294, 126},
                {"capAI", "vAI", "A.I : ", 543, 566, 294, 130}};
    // The left captions stand inside the box (its border runs at 372), their
    // values after them, clear of the right-hand pair.
    for (const R& r : regs) {
        b.addText(QString::fromLatin1(r.cap), {r.cx, r.y, r.vx - r.cx, 14}, QString::fromLatin1(r.caption), f8);
        b.addText(QString::fromLatin1(r.val), {r.vx, r.y, r.vw, 14}, QString(), f8);
    }
}

void FillClientBlock(Band& b, const ClientData& c) {
    // A client that was not found prints question marks as its name; the other fields are still
    // taken from `c` as they are.
    b[QStringLiteral("lNom")].text = c.found ? c.name : QStringLiteral("???");
    // Set again at each filling, so a size changed for one client does not stay for the next.
    b[QStringLiteral("lNom")].font.setPointSizeF(10);
    b[QStringLiteral("lAdrClient")].text = c.address;
    // a long activity takes the box's smaller size: the numbers stand right under it
    Element& act = b[QStringLiteral("lActClient")];
    act.text = c.activity;
    SizeToLine(act, 9, 8);
    // Each key is joined to "cap" and to "v" to reach the caption and the value AddClientBlock
    // named. A blank number hides both, so no caption stands alone.
    const std::pair<const char*, QString> regs[] = {{"RC", c.rc}, {"NIS", c.nis}, {"MF", c.mf}, {"AI", c.ai}};
    for (const auto& [key, value] : regs) {
        const QString v = value.trimmed();
        b[QStringLiteral("cap") + QLatin1String(key)].visible = !v.isEmpty();
        b[QStringLiteral("v") + QLatin1String(key)].visible = !v.isEmpty();
        b[QStringLiteral("v") + QLatin1String(key)].text = v;
    }
}

// ---- the order forms' blocks ----

namespace {
const QColor FormShade(0xD8, 0xD8, 0xD8);
QFont formArial(double pt, int styles = Regular) { return ReportFont(QStringLiteral("Arial"), pt, styles); }
} // namespace

// Each side gets half of what the band leaves of the paper's width: a band 190 mm wide on 210 mm
// of paper leaves 10 on each side. A band wider than the paper gets margins of 0 instead of
// negative ones.
PageSetup CentredA4(double bandWidth) {
    PageSetup p = PageSetup::A4();
    const double side = std::max(0.0, (p.orientedSizeMm().width() - UnitsToMm(bandWidth)) / 2);
    return p.margins(side, 10, side, 5);
}

// Works on pages already laid out, because only then is it known where the summary falls. On each
// page the column rules end at the printable bottom, or at the top of "ruleSummary" or "ruleTop"
// if one of them stands higher.
void ClipColumnRules(ReportPages& pages) {
    const double bottom = pages.setup.printableBottom();
    for (Page& p : pages.pages) {
        double limit = bottom;
        if (const Item* s = p.findNamed(QStringLiteral("ruleSummary"))) limit = std::min(limit, s->rect.top());
        if (const Item* f = p.findNamed(QStringLiteral("ruleTop"))) limit = std::min(limit, f->rect.top());
        // A rule that begins below the limit ends at its own top, with no height, where the limit
        // alone would turn it upside down.
        for (Item& it : p.items)
            if (it.name.startsWith(QLatin1String("dRule")) && it.rect.bottom() > limit)
                it.rect.setBottom(std::max(it.rect.top(), limit));
    }
}

// The number's box always starts at 12; only its width and the place of the date change from form
// to form. vNo and vDate are left empty for the form to fill.
void AddNumberDateBoxes(Band& t, double numberWidth, double dateX) {
    const Qt::Alignment top = Qt::AlignHCenter | Qt::AlignTop;
    t.addRect(QStringLiteral("shpH0"), {12, 207, numberWidth, 28}, 1, FormShade);
    t.addText(QStringLiteral("lNo"), {12, 212, numberWidth, 18}, QStringLiteral("N°"), formArial(12, Bold), top);
    t.addRect(QStringLiteral("shpH1"), {dateX, 207, 101, 28}, 1, FormShade);
    t.addText(QStringLiteral("lDate"), {dateX, 213, 101, 16}, QStringLiteral("Date"), formArial(10, Bold), top);
    t.addRect(QStringLiteral("shpV0"), {12, 231, numberWidth, 27}, 1);
    t.addText(QStringLiteral("vNo"), {12, 236, numberWidth, 18}, QString(), formArial(12, Bold), top);
    t.addRect(QStringLiteral("shpV1"), {dateX, 231, 101, 27}, 1);
    t.addText(QStringLiteral("vDate"), {dateX, 236, 101, 18}, QString(), formArial(11, Bold), top);
}

// The form fills lNomFour and lAdrFour. The black shadow comes before the white box, which covers
// all of it but the two units that stick out.
void AddSupplierBox(Band& t) {
    const Qt::Alignment top = Qt::AlignHCenter | Qt::AlignTop;
    t.addText(QStringLiteral("lFournisseur"), {391, 170, 200, 16}, QStringLiteral("Fournisseur"),
              ReportFont(QStringLiteral("Verdana"), 10, Bold));
    t.addRect(QStringLiteral("shpFourShadow"), {387, 189, 315, 109}, 0, Qt::black);
    t.addRect(QStringLiteral("shpFour"), {385, 187, 315, 109}, 1, Qt::white);
    // a name at its column's length takes three lines, the address two
    Element* nom = t.addText(QStringLiteral("lNomFour"), {388, 191, 307, 57}, QString(), formArial(12, Bold), top);
    nom->wrap = true;
    Element* adr = t.addText(QStringLiteral("lAdrFour"), {388, 249, 307, 45}, QString(), formArial(10), top);
    adr->wrap = true;
}

void AddColumnCaptions(Band& title, std::initializer_list<FormColumn> columns, double top) {
    // The first two letters of the cell's name are skipped and a "c" put before the rest, so
    // "dbDesig" has the caption "cDesig". A name shorter than two letters would be read past its
    // end.
    for (const FormColumn& c : columns)
        title.addText(QStringLiteral("c") + QString::fromLatin1(c.name + 2), {c.x, top, c.w, 14},
                      QString::fromUtf8(c.caption), formArial(9, Bold), c.align | Qt::AlignTop);
}

// The cells keep the column's whole name, and FillQuantityLine looks for dbNo, dbDesig, dbQte and
// dbUM among them. Given the same list as AddColumnCaptions, each cell stands under its caption.
void AddColumnCells(Band& detail, std::initializer_list<FormColumn> columns) {
    for (const FormColumn& c : columns) {
        Element* e = detail.addText(QString::fromLatin1(c.name), {c.x, 3, c.w, 16}, QString(), formArial(10),
                                    c.align | Qt::AlignTop);
        if (QLatin1String(c.name) == QLatin1String("dbDesig")) e->wrap = true;
    }
}

// The rule's name matters: ClipColumnRules looks for "ruleSummary" to end the column rules there.
// The note itself comes later, through ShowNote.
Band* AddNoteSummary(Report& r, double width) {
    Band* s = r.addBand(BandKind::Summary, 190, QStringLiteral("bdSummary"));
    s->alignToBottom = true;
    s->addLine(QStringLiteral("ruleSummary"), {0, 0, width, 2}, 2);
    Element* nb = s->addText(QStringLiteral("lNB"), {4, 10, 697, 31}, QString(), formArial(9, Bold));
    nb->wrap = true;
    return s;
}

void ShowNote(Band& summary, const QString& note) {
    Element& e = summary[QStringLiteral("lNB")];
    e.text = note;
    e.visible = !note.isEmpty();
}

// With PrintIntegerQty the fraction is dropped and not rounded: 2.75 prints as 2.
QString QuantityText(Money qte) {
    if (WC().PrintIntegerQty) return QString::number(qte.integerPart());
    return FormatQuantity(qte);
}

// The same band serves one line after another, so each call first undoes what the last one left:
// the texts, the height, and the designation's place, alignment and font. CTL then decides: 1 is a
// numbered article, 2 a bold text, 5 a subtotal on the right; any other value leaves the row
// blank. Wrapping comes last, when the text and its font are settled.
void FillQuantityLine(Band& b, const QueryRows& det, int rowHeight, int& counter, const QString& articleName,
                      const QString& subTotalText) {
    const QString ctl = det.str(QStringLiteral("CTL")).trimmed();
    for (const auto& e : b.elements())
        if (e->kind == ItemKind::Text) e->text.clear();
    b.height = rowHeight;
    Element& desig = b[QStringLiteral("dbDesig")];
    desig.rect.moveTop(3);
    desig.align = Qt::AlignLeft | Qt::AlignTop;
    desig.font = formArial(9);
    if (ctl == QLatin1String("1")) {
        desig.text = articleName;
        // A long name is first tried at 8 points; what is still too wide is left to the wrapping
        // below.
        if (ReportTextWidth(desig.font, articleName) > 300) desig.font.setPointSizeF(8);
        // Only article lines advance the counter, which belongs to the caller and so carries on
        // from one row to the next.
        ++counter;
        b[QStringLiteral("dbNo")].text = QString::number(counter);
        b[QStringLiteral("dbQte")].text = QuantityText(det.money(QStringLiteral("QTE"))); // a null quantity reads 0
        b[QStringLiteral("dbUM")].text = det.str(QStringLiteral("UM")).trimmed();
    } else if (ctl == QLatin1String("2")) {
        desig.text = det.str(QStringLiteral("DESIG_DET")).trimmed();
        desig.font = formArial(9, Bold);
    } else if (ctl == QLatin1String("5")) {
        desig.text = subTotalText;
        desig.font = formArial(9, Bold | Underline);
        desig.align = Qt::AlignRight | Qt::AlignTop;
        desig.rect.moveTop(4);
        b.height = 30;
    }
    // A designation wider than its column takes the lines it needs.
    paper::WrapInBand(b, desig, 16);
}

// A column gives its kind, caption, left edge, width and alignment. The first list of positions
// holds the outer edges, 0 and 720, and the bounds between columns; the second holds those bounds
// alone, so a bound that moves must move in both. The reference, from 28 to 132, lies between the
// bounds 26 and 132. `barcode` changes only the kind and the caption of that column.
DocColumnSet ReferenceInvoiceColumns(bool barcode) {
    constexpr auto C = Qt::AlignHCenter;
    constexpr auto R = Qt::AlignRight;
    constexpr auto Lf = Qt::AlignLeft;
    return {{{ColKind::No, "No", 3, 23, C},
             {barcode ? ColKind::Barcode : ColKind::Ref, barcode ? "Code à barre" : "Référence", 28, 104, Lf},
             {ColKind::Desig, "Désignation", 135, 256, Lf},
             {ColKind::Qty, "Quantité", 395, 60, R},
             {ColKind::Unit, "U. Mes.", 458, 52, C},
             {ColKind::Price, "Px Unit. H.T", 513, 74, R},
             {ColKind::Rate, "TVA", 590, 35, R},
             {ColKind::Amount, "Total H.T ", 628, 83, R}},
            {0, 26, 132, 393, 456, 511, 588, 626, 720},
            {26, 132, 393, 456, 511, 588, 626}};
}

// Same structure as the reference invoice, but the table runs from 25 to 685, the price stands
// before the quantity, and there is no unit or VAT rate column.
DocColumnSet CustomerSpecificColumns() {
    constexpr auto C = Qt::AlignHCenter;
    constexpr auto R = Qt::AlignRight;
    constexpr auto Lf = Qt::AlignLeft;
    return {{{ColKind::No, "No", 28, 22, C},
             {ColKind::Ref, "Référence", 54, 90, Lf},
             {ColKind::Desig, "Désignation", 150, 299, Lf},
             {ColKind::Price, "Px Unit. H.T", 453, 76, R},
             {ColKind::Qty, "Quantité", 534, 60, R},
             {ColKind::Amount, "Total H.T ", 600, 83, R}},
            {25, 51, 146, 451, 533, 596, 685},
            {51, 146, 451, 533, 596}};
}

namespace {
QFont receiptArial(double pt, int styles = Regular) { return ReportFont(QStringLiteral("Arial"), pt, styles); }
QFont receiptVerdana(double pt, int styles = Regular) { return ReportFont(QStringLiteral("Verdana"), pt, styles); }
constexpr double ReceiptBandWidth = 718;
constexpr double ReceiptChequeY = 241; // the cheque's row, under the bank's

// Has to name each element that addReceiptCopy adds for the balance box, since
// IsReceiptBalancePart knows them by this list alone.
const char* const ReceiptBalanceParts[] = {"shpSolde",  "ruleSolde1", "ruleSoldeV", "shpNewSolde", "lOldSolde",
                                           "vOldSolde", "lVersement", "vVersement", "lNewSolde",   "vNewSolde"};

// One copy of the receipt, dy below the band's top.
void addReceiptCopy(Band& t, const ReceiptForm& form, double dy) {
    // Both copies share one set of coordinates, and this moves them down by dy; a place written
    // without it would land on the upper copy. Their elements also share names, so a name does not
    // tell which copy is meant.
    auto at = [dy](double x, double y, double w, double h) { return QRectF(x, y + dy, w, h); };
    t.addText(QStringLiteral("lStatut"), at(13, 5, 400, 17), QString(), receiptArial(10, Bold | Underline));
    t.addText(QStringLiteral("lRecu"), at(form.titleX, 32, 0, 0), form.title, receiptArial(12, Bold | Underline));
    if (form.numberCaption)
        t.addText(QStringLiteral("lNo"), at(520, 60, 0, 0), QStringLiteral("N° : "), receiptVerdana(10));
    t.addText(QStringLiteral("vNoVrs"), form.number.translated(0, dy), QString(), receiptVerdana(12, Bold));
    t.addText(QStringLiteral("l") + form.partyKey, at(13, 88, 0, 0), form.partyCaption, receiptVerdana(10));
    t.addRect(QStringLiteral("shp") + form.partyKey, at(11, 110, 684, 43), 1);
    t.addText(QStringLiteral("vPartyName"), at(18, 119, 670, 24), QString(), receiptArial(14, Bold));
    t.addText(QStringLiteral("lSomme"), at(13, 185, 0, 0), QStringLiteral("La somme de : "), receiptVerdana(10));
    t.addText(QStringLiteral("vMontant"), at(119, 183, 250, 22), QString(), receiptArial(14, Bold));
    Element* words =
        t.addText(QStringLiteral("vLettres"), at(13, 220, 420, 72), QString(), receiptArial(8, Bold | Italic));
    words->wrap = true;
    const char* caps[3] = {"Versement : ", "Banque : ", "N° chèque : "};
    const char* vals[3] = {"vMode", "vBank", "vCheque"};
    const double ys[3] = {201, 221, ReceiptChequeY};
    // The row's number ends the caption's name, so the cheque's caption is lCap3, which
    // FitReceiptTexts moves together with vCheque.
    for (int i = 0; i < 3; ++i) {
        t.addText(QStringLiteral("lCap%1").arg(i + 1), at(400, ys[i], 130, 16), QString::fromUtf8(caps[i]),
                  receiptArial(10), Qt::AlignRight | Qt::AlignTop);
        t.addText(QString::fromLatin1(vals[i]), at(532, ys[i], 180, 16), QString(), receiptArial(10, Bold));
    }
    t.addText(QStringLiteral("lDate"), at(557, 291, 0, 0), QStringLiteral("Date :"), receiptVerdana(12));
    t.addText(QStringLiteral("vDate"), at(613, 293, 100, 16), QString(), receiptArial(10, Bold));
    t.addText(QStringLiteral("lCachet"), at(557, 318, 0, 0), QStringLiteral("Cachet et signature"), receiptArial(10));
    // What follows is the balance box alone; anything meant for all receipts has to be added above
    // this line.
    if (!form.balanceBox) return;
    t.addRect(QStringLiteral("shpSolde"), at(8, 296, 241, 93), 1, QColor(), 8);
    t.addLine(QStringLiteral("ruleSolde1"), at(8, 327, 241, 1));
    t.addLine(QStringLiteral("ruleSoldeV"), at(153, 296, 1, 93));
    t.addRect(QStringLiteral("shpNewSolde"), at(10, 358, 237, 29), 1, QColor(0xD8, 0xD8, 0xD8));
    t.addText(QStringLiteral("lOldSolde"), at(12, 303, 138, 16), QStringLiteral("Ancien solde"), receiptArial(9, Bold));
    t.addText(QStringLiteral("vOldSolde"), at(156, 303, 89, 16), QString(), receiptArial(9, Bold), Qt::AlignRight);
    t.addText(QStringLiteral("lVersement"), at(12, 334, 138, 16), QStringLiteral("Versement"), receiptArial(9, Bold));
    t.addText(QStringLiteral("vVersement"), at(156, 334, 89, 16), QString(), receiptArial(9, Bold), Qt::AlignRight);
    Element* newCap = t.addText(QStringLiteral("lNewSolde"), at(12, 360, 140, 26), QString(), receiptArial(8, Bold));
    newCap->wrap = true;
    t.addText(QStringLiteral("vNewSolde"), at(156, 365, 89, 16), QString(), receiptArial(9, Bold), Qt::AlignRight);
}
} // namespace

// Answers for the texts common to the receipts. For another name it returns false and leaves
// `text` untouched, so the caller can supply its own. The amount in figures and the amount in
// words come from the same field and cannot differ.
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

// Both copies stand in one title band, with a thick rule between them at 461. The side margins
// share what the band leaves of the 210 mm width of A4.
Band* AddReceiptPage(Report& r, const ReceiptForm& form) {
    r.title = QStringLiteral("Reçu");
    const double side = (210 - UnitsToMm(ReceiptBandWidth)) / 2;
    r.page = PageSetup::A4().margins(side, 10, side, 5);
    Band* title = r.addBand(BandKind::Title, 1004, QStringLiteral("bdTitle"));
    addReceiptCopy(*title, form, 0);
    title->addLine(QStringLiteral("ruleCopies"), {0, 461, ReceiptBandWidth, 5}, 5);
    addReceiptCopy(*title, form, ReceiptCopyOffset);
    return title;
}

// To be called once the texts are in the band, since it measures them. The party's name is shrunk
// to its line, while the bank's name may take more lines and pushes the cheque's row down.
void FitReceiptTexts(Band& b) {
    // the copy an element belongs to: the lower one starts under the rule
    auto copyTop = [](const Element& e) { return e.rect.top() >= ReceiptCopyOffset - 10 ? ReceiptCopyOffset : 0; };
    for (const auto& up : b.elements()) {
        Element& e = *up;
        if (e.name == QLatin1String("vPartyName")) {
            SizeToLine(e, 14, 12);
        } else if (e.name == QLatin1String("vBank")) {
            const double grow = paper::GrowToText(e, 16);
            const double dy = copyTop(e);
            // Only the cheque's row of the same copy moves, as the other copy has elements of the
            // same names. It is placed from its design height and not from where it stands, so a
            // shorter bank name at the next filling brings it back up.
            for (const auto& other : b.elements())
                if ((other->name == QLatin1String("lCap3") || other->name == QLatin1String("vCheque")) &&
                    copyTop(*other) == dy)
                    other->rect.moveTop(dy + ReceiptChequeY + grow);
        }
    }
}

// True for the parts of both copies, as they have the same names.
bool IsReceiptBalancePart(const QString& name) {
    for (const char* part : ReceiptBalanceParts)
        if (name == QLatin1String(part)) return true;
    return false;
}
