#include "masterdata/NewArticles.h"

#include <vector>
#include "fb/Query.h"
#include "platform/Money.h"

namespace {

struct NewArticleColumn {
    const char* name;
    QVariant value; // a new article's
};

const std::vector<NewArticleColumn>& NewArticleColumns() {
    const QVariant blank = QString(), none = qint64(-1), zero = qint64(0), one = qint64(1),
                   noPrice = QVariant::fromValue(Money());
    static const std::vector<NewArticleColumn> columns = {
        {"CODE_B", blank},    {"DESIG", blank},        {"REF", blank},
        {"UM", blank},        {"ID_FAM", none},        {"VISIBLE", one},
        {"ID_MARK", none},    {"RAYON", blank},        {"COND", one},
        {"EMBALLAGE", blank}, {"POIDS", zero},         {"ID_EMBALLAGE", none},
        {"QT_ST", zero},      {"STK_AL", one},         {"P_HA", noPrice},
        {"P_VENTE", noPrice}, {"IS_PERISSABLE", zero}, {"TVA", noPrice},
        {"PV1", noPrice},     {"PV2", noPrice},        {"PV3", noPrice},
        {"PV4", noPrice},     {"TX_HUILE", noPrice},   {"NOT_FIDEL", zero},
        {"FAVORIS", zero},    {"COLOR_TEXT", zero},    {"COLOR_FOND", qint64(16777215)}};
    return columns;
}

} // namespace

NewArticleWriter::NewArticleWriter(fb::Connection& conn, const QString& user) : m_conn(conn), m_user(user) {}

NewArticleWriter::~NewArticleWriter() = default;

void NewArticleWriter::Write(qint64 id, const QDate& today, const QVariantMap& values) {
    const std::vector<NewArticleColumn>& columns = NewArticleColumns();
    if (!m_insert) {
        QString names = QStringLiteral("ID_ART, ID_USER, DATEC, DATEM"),
                params = QStringLiteral(":ID_ART, :ID_USER, :DATEC, :DATEM");
        for (const NewArticleColumn& c : columns) {
            names += QStringLiteral(", ") + QLatin1String(c.name);
            params += QStringLiteral(", :") + QLatin1String(c.name);
        }
        m_insert = std::make_unique<fb::Query>(
            m_conn,
            QStringLiteral("INSERT INTO FART (") + names + QStringLiteral(") VALUES (") + params + QLatin1Char(')'));
    }
    fb::Query& q = *m_insert;
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
    q.ParamByName(QStringLiteral("ID_USER")).AsString(m_user);
    q.ParamByName(QStringLiteral("DATEC")).AsDate(today);
    q.ParamByName(QStringLiteral("DATEM")).AsDate(today);
    for (const NewArticleColumn& c : columns)
        q.ParamByName(QLatin1String(c.name)).AsVariant(values.value(QLatin1String(c.name), c.value));
    q.ExecSQL();
}
