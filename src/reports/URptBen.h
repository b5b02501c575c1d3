#pragma once
// The profit listings of the sales invoices: the margin of the invoice lines
// of a period, each line costed by FIFO layers from the article's opening
// position (reports/Costing.h), printed by line, article, invoice, customer,
// driver, family or day.
//
// The costing runs once per instance, before the first page, into the work
// table W_BEN_LINE (one row per printed line), with the progress window and
// Escape: a stop keeps the rows written so far, which print with their
// summary. Printing again from the preview prints the same rows.
#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>
#include "platform/Money.h"
#include "reports/Listing.h"

class WorkTableFill;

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
// followed by "; " unless the text already holds it (`always` appends it in
// any case); the printed text drops the trailing separator.
void AddPrice(QString& list, Money price, bool always = false);
QString PrintedPriceList(const QString& list);

class TRptBenBase : public TRptListing {
    Q_OBJECT
public:
    QDate DateD, DateF; // invalid: the exercise year's first, resp. last day

    // Called after each row written to the work table (tests stop there).
    std::function<void()> rowWritten;

protected:
    TRptBenBase(fb::Connection* conn, QObject* owner);
    ~TRptBenBase() override;

    void Prepare() override;
    void Open(QueryRows& rows) override;

    // Writes the listing's rows: NUM, GRP, DATE_L, LIBELLE, QTE, P_VENTE,
    // P_ACHAT, MARGE. Returns false once the user stopped.
    virtual void fill(WorkTableFill& f) = 0;
    virtual int expectedRows() = 0;
    virtual QString orderBy() const { return QStringLiteral("NUM"); }
    // The work table's columns the listing prints from.
    virtual QString printedColumns() const { return QStringLiteral("*"); }

    // Every sale line of the period (QTE > 0, invoices and lines outside credit
    // notes), costed; read once.
    const std::vector<CostedSaleLine>& saleLines();
    // The article's designation, and whether FART still holds it.
    QString designation(qint64 idArt) const;
    bool articleExists(qint64 idArt) const;
    // The article's family (nullopt: no family, or no longer in FART).
    std::optional<qint64> familyOf(qint64 idArt) const;
    bool add(WorkTableFill& f, int num, int grp, const QDate& date, const QString& label, Money qty,
             const QString& sale, const QString& cost, Money margin);
    ListingColumn marginColumn(double x, double width, const QString& title) const;

private:
    void loadArticles();
    std::vector<CostedSaleLine> m_lines;
    bool m_linesRead = false;
    struct ArticleInfo {
        QString desig;
        std::optional<qint64> family;
    };
    std::unordered_map<qint64, ArticleInfo> m_articles;
    bool m_articlesRead = false;
};

// By invoice line.
class TfrmRptBenDet : public TRptBenBase {
    Q_OBJECT
public:
    explicit TfrmRptBenDet(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    qint64 IdFam = -1; // a family: the whole family, whatever the article
    qint64 IdArt = -1; // an article, when no family is given

protected:
    void fill(WorkTableFill& f) override;
    int expectedRows() override;
    ListingShape Shape() override;
    QString printedColumns() const override;
    std::vector<const CostedSaleLine*> chosen();
};

// By article.
class TfrmRptBenArt : public TfrmRptBenDet {
    Q_OBJECT
public:
    explicit TfrmRptBenArt(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    void fill(WorkTableFill& f) override;
    int expectedRows() override;
    ListingShape Shape() override;
    std::vector<qint64> articles();
};

// By invoice ("F"), customer ("C") or driver ("H").
class TfrmRptBenFact : public TRptBenBase {
    Q_OBJECT
public:
    explicit TfrmRptBenFact(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QString Kind = QStringLiteral("F");
    QString Check() const override;

protected:
    void fill(WorkTableFill& f) override;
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
    void fill(WorkTableFill& f) override;
    int expectedRows() override;
    ListingShape Shape() override;
    QString orderBy() const override { return QStringLiteral("NUM"); }

private:
    Money m_unknown;
};

// By day, grouped by month.
class TfrmRptBenMonth : public TRptBenBase {
    Q_OBJECT
public:
    explicit TfrmRptBenMonth(fb::Connection* conn = nullptr, QObject* owner = nullptr);

protected:
    void fill(WorkTableFill& f) override;
    int expectedRows() override;
    ListingShape Shape() override;
    QString orderBy() const override { return QStringLiteral("GRP, DATE_L"); }
};
