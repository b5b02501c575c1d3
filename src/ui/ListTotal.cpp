#include "ui/ListTotal.h"

#include <QLabel>
#include "fb/Query.h"

TListTotal::TListTotal(QLabel* label, std::function<QString(const Money&)> text)
    : m_label(label), m_text(std::move(text)), m_work(label) {}

void TListTotal::show(const QString& database, const QString& user, const QString& password, const QString& expr,
                      const QString& table, const std::vector<TListFrame::FilterTerm>& terms) {
    QStringList cond;
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    const QString sql = QStringLiteral("SELECT SUM(") + expr + QStringLiteral(") FROM ") + table +
        (cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND ")));
    std::vector<std::pair<QString, QVariant>> binds;
    for (const auto& t : terms)
        for (const auto& b : t.binds) binds.push_back(b);
    const int generation = ++m_generation;
    if (m_label) m_label->setText(PendingText());
    m_work.start(
        database, user, password,
        [sql, binds](fb::Connection& c) {
            fb::Query q(c, sql);
            for (const auto& [name, value] : binds) q.ParamByName(name).AsVariant(value);
            q.Open();
            const Money sum = q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
            return QVariant::fromValue(sum);
        },
        [this, generation](const QVariant& result, const QString& error) {
            if (generation != m_generation || !m_label) return; // a newer sum is on its way
            m_label->setText(error.isEmpty() ? m_text(result.value<Money>()) : QStringLiteral("Total : ?"));
            m_label->setToolTip(error);
        });
}
