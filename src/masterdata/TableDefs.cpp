/*
 * Holds the fixed list of reference tables and answers, from that list, which definition belongs
 * to a table name and what still uses one of its rows. The list is built on the first call and
 * then shared, so the lookup hands out pointers into it. A deletion goes from the definition to
 * its holders, which are queried in list order until one has a row naming the id. The words found
 * there are then wrapped into the refusal message.
 */
#include "masterdata/TableDefs.h"

#include "core/UDM.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"

// The lambda runs once, at the first call, and the vector stays unchanged until the program ends.
// References and pointers to its entries can therefore be kept by callers, who must not delete
// them.
const std::vector<TableDef>& ReferenceTables() {
    static const std::vector<TableDef> defs = [] {
        const QString lines = QStringLiteral("des lignes de documents");
        const QString docs = QStringLiteral("des documents");
        std::vector<TableDef> d;
        // The values are positional and follow TableDef: table, key, label, title, right, label
        // width, holders. A field inserted in the middle of that struct shifts the values here.
        d.push_back({"FFAM",
                     "ID_FAM",
                     "LIBELLE",
                     QStringLiteral("Familles Articles"),
                     artrights::Famille,
                     60,
                     {{"FART", "ID_FAM", QStringLiteral("des articles"), {}}}});
        d.push_back({"FMARK",
                     "ID_MARK",
                     "LIBELLE",
                     QStringLiteral("Marques"),
                     artrights::Marques,
                     60,
                     {{"FART", "ID_MARK", QStringLiteral("des articles"), {}}}});
        // The key ID_FAM is also the key name of FFAM and FFAM_DEP, so the holder's table tells
        // them apart: here it is FCL, not FART.
        d.push_back({"FFAM_FCL",
                     "ID_FAM",
                     "LIBELLE",
                     QStringLiteral("Familles Clients"),
                     artrights::FamFcl,
                     60,
                     {{"FCL", "ID_FAM", QStringLiteral("des clients"), {}}}});
        d.push_back({"FFAM_DEP",
                     "ID_FAM",
                     "LIBELLE",
                     QStringLiteral("Familles Dépenses"),
                     artrights::FamDep,
                     60,
                     {{"FDEP", "ID_FAM", QStringLiteral("des dépenses"), {}}}});
        // The label column is NOM in this table and the next, where the others use LIBELLE.
        d.push_back({"FCOM",
                     "ID_COM",
                     "NOM",
                     QStringLiteral("Agents Commerciaux"),
                     artrights::Comm,
                     40,
                     {{"FCL", "ID_COM", QStringLiteral("des clients"), {}}}});
        // The order of holders decides the message: a row named in both FENT and FENT_EMB_CL is
        // reported as "des documents".
        d.push_back({"FCHAUF",
                     "ID_CHAUF",
                     "NOM",
                     QStringLiteral("Chauffeurs"),
                     artrights::Chauffeur,
                     100,
                     {{"FENT", "ID_CHAUF", docs, {}},
                      {"FENT_H", "ID_CHAUF", docs, {}},
                      {"FENT_C", "ID_CHAUF", docs, {}},
                      {"FENT_EMB_CL", "ID_CHAUF", QStringLiteral("des bons de consigne"), {}},
                      {"FENT_EMB_FR", "ID_CHAUF", QStringLiteral("des bons de consigne"), {}}}});
        d.push_back({"FCAMION",
                     "ID_CAMION",
                     "LIBELLE",
                     QStringLiteral("Véhicules"),
                     artrights::Camions,
                     40,
                     {{"FENT_EMB_CL", "ID_CAMION", QStringLiteral("des bons de consigne"), {}},
                      {"FENT_EMB_FR", "ID_CAMION", QStringLiteral("des bons de consigne"), {}}}});
        // The transfer tables are listed twice because a depot can be the source or the
        // destination. A QTE_IN_DEPOT row holds the depot just while its quantity is not zero.
        d.push_back({"FDEPOT",
                     "ID_DEPOT",
                     "LIBELLE",
                     QStringLiteral("Dépôts"),
                     artrights::Depots,
                     60,
                     {{"FDET", "ID_DEPOT", lines, {}},
                      {"FDET_H", "ID_DEPOT", lines, {}},
                      {"FDET_CS", "ID_DEPOT", QStringLiteral("des tickets de caisse"), {}},
                      {"MVT_STK", "ID_DEPOT", QStringLiteral("des mouvements de stock"), {}},
                      {"T_STK_INIT", "ID_DEPOT", QStringLiteral("le stock initial"), {}},
                      {"FENT_TR", "ID_DEPOT_SRC", QStringLiteral("des transferts"), {}},
                      {"FENT_TR", "ID_DEPOT_DST", QStringLiteral("des transferts"), {}},
                      {"FENT_TR_ATT", "ID_DEPOT_SRC", QStringLiteral("des transferts en attente"), {}},
                      {"FENT_TR_ATT", "ID_DEPOT_DST", QStringLiteral("des transferts en attente"), {}},
                      {"QTE_IN_DEPOT", "ID_DEPOT", QStringLiteral("le stock par dépôt"), "QT_ST <> 0"}}});
        return d;
    }();
    return defs;
}

const TableDef* FindReferenceTable(const QString& table) {
    // The argument is trimmed and compared without case, so " ffam " finds FFAM.
    for (const TableDef& d : ReferenceTables())
        if (d.table.compare(table.trimmed(), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

QString TableRowHolder(const TableDef& def, qint64 id) {
    for (const TableHolder& h : def.holders) {
        // Names from the fixed list above only; the key is bound.
        QString sql = QStringLiteral("SELECT FIRST 1 1 AS X FROM ") + h.table + QStringLiteral(" WHERE ") + h.column +
            QStringLiteral("=:ID");
        // For QTE_IN_DEPOT the statement ends in "WHERE ID_DEPOT=:ID AND QT_ST <> 0".
        if (!h.extraCondition.isEmpty()) sql += QStringLiteral(" AND ") + h.extraCondition;
        fb::Query q(DM()->NARDEX, sql);
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        // One row is enough to refuse, so the remaining holders are not queried.
        if (!q.Eof()) return h.what;
    }
    // An empty text means free, which is why a holder needs a non-empty `what`.
    return {};
}

QString TableInUseMessage(const QString& what) {
    return QStringLiteral("Cet élément est déjà utilisé dans la gestion (") + what +
        QStringLiteral(") !\rSuppression impossible.");
}
