#include "printing/URptLabel.h"
#include <QFileInfo>
#include <cmath>
#include "core/UDM.h"
#include "core/UStartup.h"
#include "platform/Format.h"
#include "platform/IniFile.h"

using namespace report;

LabelBarcode ArticleBarcode(const QString& code) {
    const QString c = code.trimmed();
    if (c.size() < 14) return {BarcodeKind::Ean13, c};
    return {BarcodeKind::Ean128C, c.mid(1).trimmed()};
}

QString LabelStockSizeError(double widthMm, double heightMm, double bandLessMm) {
    // 1 mm margins on each side; the band must be higher than nothing.
    if (!(widthMm > 2.0) || !(heightMm > 2.0) || !(heightMm - bandLessMm > 0.0))
        return QStringLiteral(
                   "La taille de l'étiquette (%1 x %2 mm) ne laisse aucune place à imprimer : "
                   "vérifiez sa largeur et sa hauteur dans les options.")
            .arg(QString::number(widthMm), QString::number(heightMm));
    return QString();
}

ArticleLabelData LoadArticleLabel(qint64 idArt) {
    ArticleLabelData d;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT CODE_B, DESIG, P_VENTE, TVA, TX_HUILE FROM FART WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    if (q.Eof()) return d;
    d.found = true;
    d.barcode = q.FieldByName(QStringLiteral("CODE_B")).AsString().trimmed();
    d.designation = q.FieldByName(QStringLiteral("DESIG")).AsString();
    const Money pv = q.FieldByName(QStringLiteral("P_VENTE")).AsDecimal();
    const Money tva = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
    const Money oil = q.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal();
    const Money ttc = pv * (Money(1) + tva / Money(100));
    d.priceWithOilTax = FormatCurrency(TruncDecimals(2, ttc + oil)).trimmed();
    d.priceWithoutOilTax = FormatCurrency(TruncDecimals(2, ttc)).trimmed();
    return d;
}

QString InstallationText(const QString& key) {
    const QString file = ProgramIniFile();
    if (!QFileInfo::exists(file)) return QString();
    return IniFile(file).ReadString(QStringLiteral("INSTALLATION"), key).trimmed();
}

// ---------------------------------------------------------------- fitting

double TextFitter::wrappedHeight(const QFont& font, const QString& text, double width) {
    const QString key = font.key() + QLatin1Char('|') + QString::number(width) + QLatin1Char('|') + text;
    auto it = m_heights.constFind(key);
    if (it != m_heights.constEnd()) return it.value();
    if (m_heights.size() >= 20000) m_heights.clear();
    const double h = ReportTextHeight(font, text, width);
    m_heights.insert(key, h);
    return h;
}

double TextFitter::estimatedHeight(const QFont& font, const QString& text, double width) {
    if (width <= 0) return 1e9;
    const double lines = std::ceil(ReportTextWidth(font, text) / width);
    return ReportLineHeight(font) * lines;
}

// ---------------------------------------------------------------- TRptLabel

TRptLabel::TRptLabel(QObject* owner) : TRptLayout(owner) {
    m_report.onStart = [this] {
        const QString error = CheckBeforePrint();
        if (!error.isEmpty()) throw LabelError(error);
        m_copy = 0;
        ReportStart();
    };
}

TRptLabel::~TRptLabel() = default;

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
    QVariant field(const QString& name) const override {
        return eof() ? QVariant() : m_rows[m_row].value(name.toUpper());
    }
    int rowCount() const override { return int(m_rows.size()); }
    int recNo() const override { return m_row; }

private:
    std::vector<QHash<QString, QVariant>> m_rows;
    int m_row = 0;
};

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

TRptShelfLabels::TRptShelfLabels(QObject* owner) : TRptLabel(owner) {}
TRptShelfLabels::~TRptShelfLabels() = default;

bool TRptShelfLabels::SetField(const QString& name, const QString& value) {
    if (name.compare(QLatin1String("Basket"), Qt::CaseInsensitive) == 0) {
        Basket = value.trimmed() == QLatin1String("1") ||
            value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return true;
    }
    if (name.compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0) {
        // the command line's id: an article, or 0 for the basket
        const qint64 id = value.toLongLong();
        Ids.clear();
        Basket = id == 0;
        if (id != 0) Ids << id;
        return true;
    }
    if (name.compare(QLatin1String("Ids"), Qt::CaseInsensitive) == 0) {
        Ids.clear();
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = part.trimmed().toLongLong(&ok);
            if (ok) Ids << id;
        }
        Basket = false;
        return true;
    }
    return false;
}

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

RowSource& TRptShelfLabels::rows() { return *m_bound; }

QString TRptShelfLabels::field(const QString& name) const {
    if (!m_bound) return QString();
    const QVariant v = m_bound->field(name);
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>().toString();
    return v.toString();
}

Money TRptShelfLabels::price() const {
    if (!m_bound) return Money();
    const QVariant v = m_bound->field(QStringLiteral("P_VENTE"));
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString().remove(QLatin1Char(' ')));
}

QString ShelfPriceText(Money price) {
    return FormatMask(QVariant::fromValue(price), QStringLiteral("### ### ##0.00")).trimmed();
}
