#pragma once
// Returnable packaging at a date, one column per packaging type: the column
// slots (at most 18), the capacity of the paper and the orientation, the
// geometry in design units (pixels of a 96-dpi page), and the per-party
// situation ("Situation des emballages ... - Global"). Balances come from the
// balance service, every party and packaging at once.
#include <QHash>
#include <vector>
#include "money/Figures.h"
#include "reports/Listing.h"

struct PackagingType {
    qint64 id = 0;
    QString libelle, diminutif;
};
// FEMB by NO_ORD.
std::vector<PackagingType> PackagingTypes(fb::Connection& c);

// How many packaging columns a report keeps, its orientation and geometry.
struct PackagingColumns {
    int found = 0; // packaging types found (at least 1)
    int kept = 0;
    bool landscape = false;
    double width = 0; // each column's width W
    double firstLeft = 0; // left of the first column's label
    double labelLeft(int i) const { return width * i + firstLeft; } // i from 0
    // "Nardex a détecté 20 emballages !\nSeuls les 18 premiers seront traités."
    // when types are left out, else empty.
    QString capacityMessage() const;
};
enum class PackagingReport { PerParty, Cumulative };
// paper: the catalogue's choice (0 A4, 1 Letter, other: the report's own A4).
PackagingColumns LayoutPackagingColumns(PackagingReport kind, int typeCount, int paper);
// The report's page for the columns: A4 or Letter, its orientation.
report::PageSetup PackagingPage(const PackagingColumns& cols, int paper);

// A column report of packaging: the columns, the capacity message and the
// whole-number totals.
class TRptPackagingColumns : public TRptListing {
    Q_OBJECT
public:
    explicit TRptPackagingColumns(PackagingReport kind, fb::Connection* conn = nullptr, QObject* owner = nullptr);
    QDate DateF;
    const PackagingColumns& Columns() const { return m_cols; }

protected:
    // Reads the types and lays the columns out (the message shown once).
    void layColumns();
    // The packaging columns, each cell from `cell(type)`, with totals.
    std::vector<ListingColumn> packagingColumns(const std::function<qint64(qint64 type)>& cell);
    std::vector<PackagingType> m_types;
    PackagingColumns m_cols;

private:
    void wholeTotals();
    PackagingReport m_kind;
};

class TfrmRptSit_Consigne_G : public TRptPackagingColumns {
    Q_OBJECT
public:
    explicit TfrmRptSit_Consigne_G(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSit_Consigne_G() override;

    QString Side = QStringLiteral("C");
    qint64 IdParty = -1;
    qint64 IdCom = -1; // the clients' sales representative
    QString SalesmanName;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool customers() const { return Side.trimmed().toUpper() != QLatin1String("F"); }
    qint64 balance(qint64 type) const;
    QHash<PartyPackaging, qint64> m_balances;
};
