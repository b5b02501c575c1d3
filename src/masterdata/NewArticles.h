#pragma once
// The articles the program makes for a line or a row it meets (the
// migration's articles, an exchange file's line naming an article the dossier
// does not hold): the columns given, every other one as a new article's.
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace fb {
class Connection;
class Query;
} // namespace fb

// Writes such articles through one prepared statement: the columns `values`
// gives (CODE_B, DESIG, REF, UM, ID_FAM, the prices and the VAT rate, COND,
// EMBALLAGE, STK_AL ...), the others as a new article's (shown, in no family,
// brand or packaging, no shelf, weight, stock, oil tax or price, one unit to
// the pack, an alert at 1, not perishable, black on white), made by `user` on
// `today`.
class NewArticleWriter {
public:
    NewArticleWriter(fb::Connection& conn, const QString& user);
    ~NewArticleWriter();
    void Write(qint64 id, const QDate& today, const QVariantMap& values);

private:
    fb::Connection& m_conn;
    QString m_user;
    std::unique_ptr<fb::Query> m_insert;
};
