/*
 * Turns articles into printable labels: it chooses the barcode, formats prices, measures wrapped
 * text and feeds rows to the layouts. TRptLabel hooks the report's start, so that the check runs
 * first, the copy counter returns to zero and the derived layout then prepares itself in
 * ReportStart; printCopies ends the report on that same counter. For shelf labels, bindRows picks
 * the caller's rows, the basket or the id list and leaves the choice in m_bound, which both the
 * report and the field readers use. It therefore has to run before rows() is called or a row is
 * printed.
 */
#include "printing/URptLabel.h"
#include <QFileInfo>
#include <cmath>
#include "core/UDM.h"
#include "core/UStartup.h"
#include "documents/SalesLine.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

using namespace report;

LabelBarcode ArticleBarcode(const QString& code) {
    const QString c = code.trimmed();
    // The length is tested before the digits, so letters make no difference here: the 14
    // characters "12345678901234" are encoded as "2345678901234".
    if (c.size() >= 14) return {BarcodeKind::Ean128C, c.mid(1).trimmed()};
    bool digits = !c.isEmpty();
    // Compared with '0' and '9' because QChar::isDigit also accepts the digits of other scripts,
    // which EAN-13 cannot hold.
    for (QChar ch : c) digits = digits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    // a shop's own shorter code, or one with letters: Code 128 holds it as it
    // is, so that a scanner reads back the article's own code
    if (!c.isEmpty() && !(digits && c.size() == 13)) return {BarcodeKind::Code128, c};
    // Reached by 13 digits and also by an empty code, which is why Ean13CheckDigitError tests for
    // emptiness besides the kind.
    return {BarcodeKind::Ean13, c};
}

// The comparisons are negated so that a NaN size is refused too. With the default 2.5 mm deducted,
// a height of 2.4 mm passes the margin test but leaves a band of -0.1 mm, so it is refused; 2.6 mm
// is accepted if the width exceeds 2 mm.
QString LabelStockSizeError(double widthMm, double heightMm, double bandLessMm) {
    // 1 mm margins on each side; the band must be higher than nothing.
    if (!(widthMm > 2.0) || !(heightMm > 2.0) || !(heightMm - bandLessMm > 0.0))
        return QStringLiteral(
                   "La taille de l'étiquette (%1 x %2 mm) ne laisse aucune place à imprimer : "
                   "vérifiez sa largeur et sa hauteur dans les options.")
            .arg(QString::number(widthMm), QString::number(heightMm));
    return QString();
}

// Asks ArticleBarcode for the kind, so that the check digit is tested on the same codes that print
// as EAN-13.
QString Ean13CheckDigitError(const QString& code) {
    const QString c = code.trimmed();
    const LabelBarcode b = ArticleBarcode(c);
    if (b.kind != BarcodeKind::Ean13 || c.isEmpty()) return QString();
    return BarcodeError(BarcodeKind::Ean13, c);
}

ArticleLabelData LoadArticleLabel(qint64 idArt) {
    ArticleLabelData d;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT CODE_B, DESIG, P_VENTE, TVA, TX_HUILE FROM FART WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    // An unknown id raises no error: the texts stay empty and the caller has to test found.
    if (q.Eof()) return d;
    d.found = true;
    d.barcode = q.FieldByName(QStringLiteral("CODE_B")).AsString().trimmed();
    d.designation = q.FieldByName(QStringLiteral("DESIG")).AsString();
    const Money pv = q.FieldByName(QStringLiteral("P_VENTE")).AsDecimal();
    const Money tva = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
    const Money oil = q.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal();
    // the price the counter sells at: with its VAT, to the nearest cent
    const Money ttc = TaxInclusiveUnitPrice(pv, tva);
    // The oil tax is added after the VAT, so it bears none, and the sum is cut rather than
    // rounded: 119.00 with 0.479 of oil tax gives 119.47.
    d.priceWithOilTax = FormatCurrency(TruncDecimals(2, ttc + oil)).trimmed();
    d.priceWithoutOilTax = FormatCurrency(ttc).trimmed();
    return d;
}

QString InstallationText(const QString& key) {
    const QString file = ProgramIniFile();
    if (!QFileInfo::exists(file)) return QString();
    return IniFile(file).ReadString(QStringLiteral("INSTALLATION"), key).trimmed();
}

// ---------------------------------------------------------------- fitting

TextFitter::FontData& TextFitter::data(const QFont& font) {
    const QString key = font.key();
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it.value();
    // The whole cache goes at once; this costs new measurements but changes no result.
    if (m_fonts.size() >= 256) m_fonts.clear();
    FontData d;
    d.space = ReportTextWidth(font, QStringLiteral(" "));
    // the wrapped height of n lines: the first line, then the same step for each other
    d.firstLine = ReportTextHeight(font, QStringLiteral("X"), 1e6);
    // A box 1 unit wide forces "X X" onto two lines, so the difference is the step of one more
    // line. With heights of 16 and 31 the step is 15, and three lines take 46.
    d.nextLine = ReportTextHeight(font, QStringLiteral("X X"), 1) - d.firstLine;
    d.lineHeight = ReportLineHeight(font);
    return m_fonts.insert(key, d).value();
}

// The words belong to one font's entry, so d must be the entry of the font passed with it.
double TextFitter::wordWidth(FontData& d, const QFont& font, const QString& word) {
    auto it = d.words.constFind(word);
    if (it != d.words.constEnd()) return it.value();
    if (d.words.size() >= 50000) d.words.clear();
    const double w = ReportTextWidth(font, word);
    d.words.insert(word, w);
    return w;
}

// Fills each line with as many words as fit. In a width of 100 with blanks of 5, words of 40, 50
// and 30 give 95 on the first line, then 130 would overflow, so the result is 2. Empty text counts
// as one line.
int TextFitter::wrappedLines(const QFont& font, const QString& text, double width) {
    FontData& d = data(font);
    int lines = 1;
    double line = 0; // width of the current line, trailing blanks left out
    double blanks = 0; // blanks waiting before the next word
    bool lineHasWord = false;
    // Line feeds and tabs become blanks, so a break typed in the text does not start a line here.
    const QString t =
        QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    for (const QString& word : t.split(QLatin1Char(' '))) {
        // Each extra blank in a run yields an empty word: "A  B" splits into "A", "" and "B", and
        // both blanks count in the width if B stays on the line.
        if (word.isEmpty()) {
            blanks += d.space;
            continue;
        }
        double w = wordWidth(d, font, word);
        if (w > width + 0.5 && word.size() > 1) {
            // a word wider than the box breaks inside itself, as the report
            // layer wraps it: its pieces but the last fill lines of their own
            const QStringList pieces = ReportWrappedLines(font, word, width);
            if (pieces.size() > 1) {
                // After a word, each piece needs a new line; on an empty line the first piece uses
                // it. Three pieces thus add 3 lines or 2, and the last one stays open for the
                // words that follow.
                lines += int(pieces.size()) - (lineHasWord ? 0 : 1);
                line = 0;
                lineHasWord = false;
                w = wordWidth(d, font, pieces.last());
            }
        }
        if (lineHasWord && line + blanks + w > width) {
            ++lines;
            line = w;
        } else {
            line += (lineHasWord ? blanks : 0) + w;
        }
        lineHasWord = true;
        blanks = d.space;
    }
    return lines;
}

double TextFitter::wrappedHeight(const QFont& font, const QString& text, double width) {
    FontData& d = data(font);
    if (text.trimmed().isEmpty()) return d.firstLine;
    return d.firstLine + (wrappedLines(font, text, width) - 1) * d.nextLine;
}

// Divides the total width without regard to word breaks, so it can be lower than wrappedHeight:
// three words of 60 with blanks of 5 make 190, hence 2 lines of 100, where wrapping needs 3. A box
// without width returns a huge height so that nothing seems to fit, and empty text returns 0.
double TextFitter::estimatedHeight(const QFont& font, const QString& text, double width) {
    if (width <= 0) return 1e9;
    FontData& d = data(font);
    double total = 0;
    bool first = true;
    for (const QString& word : text.split(QLatin1Char(' '))) {
        if (!first) total += d.space;
        first = false;
        if (!word.isEmpty()) total += wordWidth(d, font, word);
    }
    return d.lineHeight * std::ceil(total / width);
}

// ---------------------------------------------------------------- TRptLabel

TRptLabel::TRptLabel(QObject* owner) : TRptLayout(owner) {
    // The virtual calls sit in the callback, not in the constructor's body, so they reach the
    // derived layout's overrides.
    m_report.onStart = [this] {
        const QString error = CheckBeforePrint();
        if (!error.isEmpty()) throw LabelError(error);
        m_copy = 0;
        ReportStart();
    };
}

TRptLabel::~TRptLabel() = default;

// The band's own beforePrint must be set before this call: it is kept and runs after the count, so
// it sees 1 for the first label. Assigning it later would drop the counting, and moreData would
// never turn false. With copies() at 3, the counter goes from 0 to 3 and then stops the report.
void TRptLabel::printCopies(Band* detail, const std::function<int()>& copies) {
    m_report.moreData = [this, copies] { return m_copy < copies(); };
    auto before = detail->beforePrint;
    detail->beforePrint = [this, before](Band& b, bool& print) {
        ++m_copy;
        if (before) before(b, print);
    };
}

void TRptLabel::useLabelStock(double widthMm, double heightMm) {
    m_report.page = PageSetup::Label(widthMm, heightMm);
    m_report.columns = 1;
}

// ---------------------------------------------------------------- shelf labels

namespace {
// Article rows read once per generation: the basket or a list of ids.
class LoadedRows final : public RowSource {
public:
    void clear() {
        m_rows.clear();
        m_row = 0;
    }
    void add(QHash<QString, QVariant> row) { m_rows.push_back(std::move(row)); }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    bool eof() const override { return m_row >= int(m_rows.size()); }
    // The name is upper-cased for the lookup, so rows must be stored under upper-case keys, as
    // rowOf does. Past the end, or for an unknown name, the value is null.
    QVariant field(const QString& name) const override {
        return eof() ? QVariant() : m_rows[m_row].value(name.toUpper());
    }
    int rowCount() const override { return int(m_rows.size()); }
    int recNo() const override { return m_row; }

private:
    std::vector<QHash<QString, QVariant>> m_rows;
    int m_row = 0;
};

// Shared by the basket and the id queries; rowOf reads these same names, so a column added here
// must be added there to reach the labels.
const QString kArticleColumns = QStringLiteral("CODE_B, DESIG, REF, P_VENTE");

QHash<QString, QVariant> rowOf(fb::Query& q) {
    QHash<QString, QVariant> row;
    for (const char* n : {"CODE_B", "DESIG", "REF"})
        row.insert(QLatin1String(n), q.FieldByName(QLatin1String(n)).AsString());
    row.insert(QStringLiteral("P_VENTE"), QVariant::fromValue(q.FieldByName(QStringLiteral("P_VENTE")).AsDecimal()));
    return row;
}
} // namespace

QString TRptShelfLabels::BasketSql() {
    return QStringLiteral("SELECT ") + kArticleColumns +
        QStringLiteral(" FROM FART WHERE TO_EXPORT = 1 ORDER BY DESIG");
}

TRptShelfLabels::TRptShelfLabels(QObject* owner) : TRptLabel(owner) {
    bind(QStringLiteral("Basket"), &Basket);
    // the command line's id: an article, or 0 for the basket
    bind(QStringLiteral("Id"), [this](const QString& v) {
        const qint64 id = v.trimmed().toLongLong();
        Ids.clear();
        Basket = id == 0;
        if (id != 0) Ids << id;
        return true;
    });
    // an ordered list of article ids, "3,1,2"
    bind(
        QStringLiteral("Ids"),
        [this](const QString& v) {
            Ids.clear();
            // Empty and non-numeric parts are dropped while repeats stay: "3,,x,1,3" prints 3, 1
            // and 3 again.
            for (const QString& part : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 id = part.trimmed().toLongLong(&ok);
                if (ok) Ids << id;
            }
            Basket = false;
            return true;
        },
        [this] {
            QStringList l;
            for (qint64 id : Ids) l << QString::number(id);
            return l.join(QLatin1Char(','));
        });
}
TRptShelfLabels::~TRptShelfLabels() = default;

// The caller's rows and the basket are accepted unread, even when empty; an id list must hold at
// least one id, and all of them must exist.
bool TRptShelfLabels::DocumentExists() {
    if (Rows || Basket) return true;
    for (qint64 id : Ids) {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT 1 FROM FART WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
        q.Open();
        if (q.Eof()) return false;
    }
    return !Ids.isEmpty();
}

// Rows takes precedence over Basket, and Basket over Ids. Only a pointer to the caller's rows is
// kept, so they must outlive the generation.
void TRptShelfLabels::bindRows() {
    if (Rows) {
        m_bound = Rows;
    } else {
        if (!m_loaded) m_loaded = std::make_unique<LoadedRows>();
        LoadedRows& rows = static_cast<LoadedRows&>(*m_loaded);
        rows.clear();
        if (Basket) {
            fb::Query q(DM()->NARDEX, BasketSql());
            for (q.Open(); !q.Eof(); q.Next()) rows.add(rowOf(q));
        } else {
            fb::Query q(
                DM()->NARDEX,
                QStringLiteral("SELECT ") + kArticleColumns + QStringLiteral(" FROM FART WHERE ID_ART=:ID_ART"));
            // One query per id keeps the list's order and its repeats, which a single IN list
            // would lose. An id without an article is skipped.
            for (qint64 id : Ids) {
                q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
                q.Open();
                if (!q.Eof()) rows.add(rowOf(q));
                q.Close();
            }
        }
        m_bound = &rows;
    }
    m_report.source = m_bound;
}

// Needs bindRows first, as m_bound is dereferenced untested; field and price return an empty value
// instead.
RowSource& TRptShelfLabels::rows() { return *m_bound; }

QString TRptShelfLabels::field(const QString& name) const {
    if (!m_bound) return QString();
    const QVariant v = m_bound->field(name);
    // QVariant cannot by itself turn a custom type into text, so Money does it.
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>().toString();
    return v.toString();
}

Money TRptShelfLabels::price() const {
    if (!m_bound) return Money();
    const QVariant v = m_bound->field(QStringLiteral("P_VENTE"));
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    // A caller's row may hold the price as text; its grouping blanks are removed, "1 250.00" being
    // read as "1250.00".
    return Money::fromString(v.toString().remove(QLatin1Char(' ')));
}

QString ShelfPriceText(Money price) {
    return FormatMask(QVariant::fromValue(price), QStringLiteral("### ### ##0.00")).trimmed();
}
