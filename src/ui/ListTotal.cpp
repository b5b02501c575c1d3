#include "ui/ListTotal.h"

#include <QCoreApplication>
#include <QLabel>
#include "fb/Query.h"

TListTotal::TListTotal(QLabel* label, std::function<QString(const Money&)> text)
    : m_label(label), m_text(std::move(text)), m_work(label) {
    // Sums only read: one reading transaction serves them all.
    m_work.keepTransaction(true);
}

void TListTotal::show(const QString& database, const QString& user, const QString& password, const QString& expr,
                      const QString& table, const std::vector<TListFrame::FilterTerm>& terms,
                      std::function<void(qint64)> count, const QString& countOf) {
    QStringList cond;
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    const QString sql = QStringLiteral("SELECT SUM(") + expr + QStringLiteral("), COUNT(") + countOf +
        QStringLiteral(") FROM ") + table +
        (cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND ")));
    std::vector<std::pair<QString, QVariant>> binds;
    for (const auto& t : terms)
        for (const auto& b : t.binds) binds.push_back(b);
    const int generation = ++m_generation;
    if (m_label) m_label->setText(PendingText());
    // The rows shown are painted first: the sum starts right after.
    m_work.startSoon(
        database, user, password,
        [sql, binds](fb::Connection& c) {
            // Prepared once on the worker's connection, which the next list's
            // worker takes over.
            fb::Query& q = c.Kept(sql);
            for (const auto& [name, value] : binds) q.ParamByName(name).AsVariant(value);
            q.Open();
            const Money sum = q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
            const qint64 rows = q.Eof() ? 0 : q.FieldByIndex(1).AsInteger();
            q.Close();
            return QVariant(QVariantList{QVariant::fromValue(sum), rows});
        },
        [this, generation, count = std::move(count)](const QVariant& result, const QString& error) {
            if (generation != m_generation || !m_label) return; // a newer sum is on its way
            const QVariantList figures = result.toList();
            if (error.isEmpty()) m_sum = figures.value(0).value<Money>();
            m_label->setText(error.isEmpty() ? m_text(m_sum) : QStringLiteral("Total : ?"));
            m_label->setToolTip(error);
            if (count && error.isEmpty()) count(figures.value(1).toLongLong());
            // The figures' labels take the width of their new texts at once
            // (a count panel of the status bar), not at the loop's next turn.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        });
}
