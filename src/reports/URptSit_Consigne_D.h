#pragma once
// The detailed packaging situation ("Situation des Emballages ... -
// Détaillée"): per client or supplier and packaging type, one row per day of
// the period on which packs were given (documents) or returned (packaging
// notes), the day's numbers joined, a running balance from the balance before
// the period, and the totals of the pair. The rows go to W_CGN first.
#include <QHash>
#include "money/Figures.h"
#include "reports/KeyedRows.h"
#include "reports/Listing.h"

class QueryRows;

class TfrmRptSit_Consigne_D : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptSit_Consigne_D(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptSit_Consigne_D() override;

    QString Side = QStringLiteral("C");
    qint64 IdParty = -1;
    qint64 IdEmb = -1;
    QDate DateD, DateF;

    // Fills W_CGN (once per instance, from Prepare).
    void BuildMovements();
    // The day's numbers: `stored` ("-" or empty: none) with `number` added
    // after ";" unless it is there already.
    static QString JoinNumbers(const QString& stored, const QString& number);
    // A joined text as the column keeps it: beyond 300 characters, cut with "...".
    static QString Fitted(const QString& joined);

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    struct PairTotals {
        qint64 opening = 0, given = 0, returned = 0, final = 0;
    };
    bool customers() const { return Side.trimmed().toUpper() != QLatin1String("F"); }
    PartyPackaging pair() const;
    void finishBands();
    KeyedRows m_lines; // the pairs' moves with a document, shown pair by pair
    QHash<PartyPackaging, PairTotals> m_totals;
    QHash<qint64, qint64> m_running; // NUM -> balance after the row
    int m_lineNo = 0;
};
