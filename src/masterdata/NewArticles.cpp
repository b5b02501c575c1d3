/*
 * Supplies the table, key and default column values with which the general record writer inserts
 * articles.
 */
#include "masterdata/NewArticles.h"

#include "platform/Money.h"

namespace {

const std::vector<NewRecordColumn>& NewArticleColumns() {
    const QVariant blank = QString(), none = qint64(-1), zero = qint64(0), one = qint64(1),
                   noPrice = QVariant::fromValue(Money());
    // Built once and copied by the base writer. Each name serves as column, SQL parameter and key
    // into the caller's values, so the spelling must match in all three. ID_ART, ID_USER, DATEC
    // and DATEM stay out, since the base adds them and a repeat would name a column twice.
    static const std::vector<NewRecordColumn> columns = {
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

NewArticleWriter::NewArticleWriter(fb::Connection& conn, const QString& user)
    : NewRecordWriter(conn, QStringLiteral("FART"), QStringLiteral("ID_ART"), NewArticleColumns(), user) {}
