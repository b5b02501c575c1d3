#pragma once
// The records of the closed year that the closing carries figures for
// (customers, suppliers, articles, depots, packaging types, loan parties, and
// the families, brands and communes they refer to), each matched with its
// record in the next year before anything is written there.
//
// Each year draws its ids from its own generators, so a record made in either
// year after the next one was created may hold an id the other year gave to
// another record. A record of the closed year is the next year's record of the
// same id when both bear the same name (or, renamed since, were created the
// same day before the next year was opened). Otherwise:
// - the id is free in the next year: the record is added there under its own id;
// - the id is the next year's for another record: the closed year's record is
//   carried onto a next-year record of the same name that no other record
//   claims (a record the next year retyped, or an earlier run re-keyed), else
//   added under a new id; whatever refers to it is carried under that id.
// Records are added in the caller's transaction on the next year, with their
// balances and stock at zero (the steps write them), and what the records
// they refer to became; the generators of the next year are moved past every
// id added. Notes() says what was added or carried under another id.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>

namespace fb {
class Connection;
}

class ClosingRecords {
public:
    enum Kind {
        CustomerFamily,
        Commune,
        Customer,
        Supplier,
        Packaging,
        ArticleFamily,
        Brand,
        Article,
        Depot,
        LoanParty,
        KindCount
    };

    // `closed` is read in its current transaction, `next` written in its own.
    ClosingRecords(fb::Connection& closed, fb::Connection& next, int closedYear);

    // The next year's id of the closed year's record `id` of `kind` (matched,
    // added or re-keyed on the first call for the kind); `id` itself for an
    // id the closed year does not hold (none, -1).
    qint64 Id(Kind kind, qint64 id);
    // Matches every record of `kind` now.
    void Match(Kind kind);
    // What was added or carried under another id, in French, one line each.
    const QStringList& Notes() const { return m_notes; }

private:
    struct Record {
        QString name;
        QDate created;
    };
    std::map<qint64, Record> read(fb::Connection& c, Kind kind);
    qint64 add(Kind kind, qint64 id, bool ownId);
    QDate opened();
    fb::Connection& m_closed;
    fb::Connection& m_next;
    int m_year;
    std::array<std::optional<std::map<qint64, qint64>>, KindCount> m_ids;
    std::optional<QDate> m_opened;
    QStringList m_notes;
};
