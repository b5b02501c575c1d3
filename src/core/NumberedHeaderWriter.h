#pragma once
// TDM::InsertNumberedHeader for the headers of one table written one after
// another (an import): the insert and the next-number query are prepared
// once and kept while the columns stay the same. Same rules, same result.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class TDM;
namespace fb {
class Query;
}

class NumberedHeaderWriter {
public:
    // Throws fb::Error when `headerTable` is not a numbered header table.
    NumberedHeaderWriter(TDM& dm, const QString& headerTable, int width);
    ~NumberedHeaderWriter();
    NumberedHeaderWriter(const NumberedHeaderWriter&) = delete;
    NumberedHeaderWriter& operator=(const NumberedHeaderWriter&) = delete;

    // See TDM::InsertNumberedHeader.
    QString insert(const QVariantMap& values, const QString& number = QString(), bool typed = false,
                   const QString& takenMessage = QString());

private:
    qint64 nextNumber();
    TDM& m_dm;
    QString m_table;
    int m_width;
    QStringList m_columns; // NOFACT first, then the values' columns of the prepared insert
    std::unique_ptr<fb::Query> m_insert, m_next;
};
