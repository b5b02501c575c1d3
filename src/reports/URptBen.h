#pragma once
// The profit listings of the sales invoices: the margin of the invoice lines
// of a period, each line costed by FIFO layers from the article's opening
// position (reports/Costing.h), printed by line, article, invoice, customer,
// driver, family or day.
//
// The costing runs once per instance, before the first page, into the
// listing's rows kept in memory (one per printed line), with the progress
// window and Escape: a stop keeps the rows made so far, which print with
// their summary. Printing again from the preview prints the same rows.
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>
#include "platform/Money.h"
#include "reports/Listing.h"
#include "reports/MemoryRows.h"

class ListingProgress;

namespace costing {
class CostData;
}

// One invoice line of the period, costed.
struct CostedSaleLine {
    qint64 idFact = 0;
    qint64 idArt = 0;
    qint64 idClient = 0;
    std::optional<qint64> idChauf;
    QDate date;
    Money qty;
    Money grossPrice; // FDET.P_UNIT (a counter sale's: its pre-tax part)
    Money netPrice; // net of the line discount and the header share
    bool articleLine = false; // CTL = "1"
    Money margin;
    std::vector<Money> costs; // the layer costs used, the fallback cost last
    bool fallback = false;
};

// "Période du " + first + "  au " + last, or "Journée du " + day name + "  " +
// date when the two dates are the same.
QString ProfitPeriodCaption(const QDate& first, const QDate& last);
// A price list as the profit listings print it: each price money-formatted and
// followed by "; " unless the list already holds that price (`always` appends it in
// any case); the printed text drops the trailing separator.
void AddPrice(QString& list, Money price, bool always = false);
QString PrintedPriceList(const QString& list);

// A printed row of a profit listing: NUM, GRP, DATE_L, LIBELLE, QTE,
// P_VENTE, P_ACHAT, MARGE. A row of the detailed listing prints its sale
// price and its costs from its costed line, made as the row prints.
struct ProfitRow {
    int num = 0;
    int grp = 0;
    QDate date = {};
    QString label = {};
    Money qty = {};
    QString sale = {}, cost = {};
    Money margin = {};
    const CostedSaleLine* line = nullptr;
};

// A printed field of a profit listing's row, by position.
enum class ProfitField { Num, Grp, Date, Label, Qty, Sale, Cost, Margin, Unknown };

// The rows of a profit listing, in their printed order. A listing's columns
// resolve their field's name once (fieldOf) and read each cell by position.
class ProfitRows final : public MemoryRows<ProfitRow> {
public:
    static ProfitField fieldOf(const QString& name);
    // The current row's field; null past the last row or for Unknown.
    QVariant at(ProfitField f) const;
    QVariant field(const QString& name) const override { return at(fieldOf(name)); }
};

class TRptBenBase : public TRptListing {
    Q_OBJECT
public:
    QDate DateD, DateF; // invalid: the exercise year's first, resp. last day

    // Called after each row made (tests stop there).
    std::function<void()> rowWritten;

protected:
    TRptBenBase(fb::Connection* conn, QObject* owner);
    ~TRptBenBase() override;

    void Prepare() override;
    void Open(QueryRows& rows) override;
    report::RowSource* OwnRows() override { return &m_rows; }

    // Makes the listing's rows (add); stops once add answers false (the user
    // stopped).
    virtual void fill(ListingProgress& f) = 0;
    virtual int expectedRows() = 0;
    // The rows' printed order: NUM, or GRP then DATE_L.
    virtual bool byGroupAndDate() const { return false; }

    // Every sale line of the period (QTE > 0, invoices and lines outside credit
    // notes), costed; read once.
    const std::vector<CostedSaleLine>& saleLines();
    // The article's designation, and whether FART still holds it (known once
    // saleLines has read the lines).
    QString designation(qint64 idArt) const;
    bool articleExists(qint64 idArt) const;
    // The article's family (nullopt: no family, or no longer in FART).
    std::optional<qint64> familyOf(qint64 idArt) const;
    bool add(ListingProgress& f, int num, int grp, const QDate& date, const QString& label, Money qty,
             const QString& sale, const QString& cost, Money margin);
    // A row of the detailed listing, printed from its line.
    bool add(ListingProgress& f, int num, const QString& label, const CostedSaleLine& line);
    // The current row's group (GRP).
    int rowGroup() const;
    ListingColumn marginColumn(double x, double width, const QString& title) const;
    // The shape's columns read their rows' fields by position.
    ListingShape byPosition(ListingShape s) const;

private:
    ProfitRows m_rows;
    std::vector<CostedSaleLine> m_lines;
    bool m_linesRead = false;
    struct ArticleInfo {
        QString desig;
        std::optional<qint64> family;
    };
    std::unordered_map<qint64, ArticleInfo> m_articles; // read with the cost data
};

// By invoice line.
class TfrmRptBenDet : public TRptBenBase {
    Q_OBJECT
public:
    explicit TfrmRptBenDet(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdFam = -1; // a family: the whole family, whatever the article
    qint64 IdArt = -1; // an article, when no family is given

protected:
    void fill(ListingProgress& f) override;
    int expectedRows() override;
    ListingShape Shape() override;
    bool isChosen(const CostedSaleLine& l) const;
    std::vector<const CostedSaleLine*> chosen();
};

// By article.
class TfrmRptBenArt : public TfrmRptBenDet {
    Q_OBJECT
public:
    explicit TfrmRptBenArt(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    void fill(ListingProgress& f) override;
    int expectedRows() override;
    ListingShape Shape() override;
    // The articles of the criteria, each with every line of it in the
    // period: lines[first, last) of its range.
    struct Articles {
        struct Range {
            qint64 id;
            std::size_t first, last;
        };
        std::vector<const CostedSaleLine*> lines;
        std::vector<Range> ranges;
    };
    Articles articles();

private:
    // Made once per generation: counted for the progress, then printed.
    std::optional<Articles> m_made;
};

// By invoice ("F"), customer ("C") or driver ("H").
class TfrmRptBenFact : public TRptBenBase {
    Q_OBJECT
public:
    explicit TfrmRptBenFact(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QString Kind = QStringLiteral("F");
    QString Check() const override;

protected:
    void fill(ListingProgress& f) override;
    int expectedRows() override;
    ListingShape Shape() override;

private:
    struct Group {
        std::optional<qint64> key;
        QString text;
    };
    std::vector<Group> groups();
};

// By family, with the articles of no known family in the summary.
class TfrmRptBenFam : public TRptBenBase {
    Q_OBJECT
public:
    explicit TfrmRptBenFam(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdFam = -1; // 0 or less: every family
    Money UnknownFamilyMargin() const { return m_unknown; }
    Money GrandTotal() const;

protected:
    void Prepare() override;
    void fill(ListingProgress& f) override;
    int expectedRows() override;
    ListingShape Shape() override;

private:
    Money m_unknown;
};

// By day, grouped by month.
class TfrmRptBenMonth : public TRptBenBase {
    Q_OBJECT
public:
    explicit TfrmRptBenMonth(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    void fill(ListingProgress& f) override;
    int expectedRows() override;
    ListingShape Shape() override;
    bool byGroupAndDate() const override { return true; }
};
