/*
 * Keeps the rules that customers and suppliers share: a PartySide picks a fixed set of table,
 * column and message strings, and the SQL is assembled from them while ids and names are bound as
 * parameters. A deletion first looks for a reason to refuse, then questions the user, then removes
 * the party and what goes with it in one writing step. The working context holds its own copy of
 * the default party, which changes only after that step has succeeded. New ids come from the
 * side's generator, once it has been compared with the ids already stored.
 */
#include "masterdata/PartyRules.h"

#include <vector>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "ui/UMsgBox.h"

namespace {

// One kind of record that blocks a deletion. The table name is pasted into the SQL text by Names,
// so it has to come from the lists below and not from input.
struct Holder {
    QString table; // code constant
    bool idAsText; // till tickets keep the customer id as text
    QString what; // what the refusal names
};

// The order of a list is the order of the checks, and the first kind found is the one reported: a
// customer with both a pro-forma and an order is told of the pro-forma. A further table that
// refers to a party needs a row here, or the refusal passes over it.
const std::vector<Holder>& HoldersOf(PartySide side) {
    static const std::vector<Holder> customer = {
        {QStringLiteral("FENT_AF"), false, QStringLiteral("des avoirs financiers")},
        {QStringLiteral("FENT_CS"), true, QStringLiteral("des tickets de caisse")},
        {QStringLiteral("FENT_L"), false, QStringLiteral("des bons de livraison")},
        {QStringLiteral("FENT_P"), false, QStringLiteral("des factures pro-forma")},
        {QStringLiteral("FENT_C_CLT"), false, QStringLiteral("des commandes")},
        {QStringLiteral("FENT_PC"), false, QStringLiteral("des propositions de commande")},
        {QStringLiteral("FENT_EMB_CL"), false, QStringLiteral("des bons d'emballage")},
        {QStringLiteral("FVCR"), false, QStringLiteral("des versements")},
        {QStringLiteral("T_BONUS"), false, QStringLiteral("des bonus de fidélité")},
    };
    static const std::vector<Holder> supplier = {
        {QStringLiteral("FENT_AF_FR"), false, QStringLiteral("des avoirs financiers")},
        {QStringLiteral("FENT_C"), false, QStringLiteral("des bons de commande")},
        {QStringLiteral("FENT_DP"), false, QStringLiteral("des demandes de pro-forma")},
        {QStringLiteral("FENT_EMB_FR"), false, QStringLiteral("des bons d'emballage")},
        {QStringLiteral("FVFR"), false, QStringLiteral("des versements")},
    };
    return side == PartySide::Customer ? customer : supplier;
}

// FIRST 1 lets the server stop at the first matching row, so existence is settled without
// counting. The table and column are part of the text because a parameter cannot stand for an
// identifier.
bool Names(fb::Connection& conn, const QString& table, const QString& idField, bool idAsText, qint64 id) {
    fb::Query q(conn,
                QStringLiteral("SELECT FIRST 1 1 FROM ") + table + QStringLiteral(" WHERE ") + idField +
                    QStringLiteral("=:ID"));
    // The parameter takes the type the column is stored in. The text form has no padding: id 42 is
    // sent as "42".
    if (idAsText)
        q.ParamByName(QStringLiteral("ID")).AsString(QString::number(id));
    else
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    return !q.Eof();
}

// Empty when no row has this id. The name is trimmed so that trailing blanks do not spoil the
// comparison with kCounterClientName.
QString PartyNameOf(fb::Connection& conn, PartySide side, qint64 id) {
    const PartySideInfo& s = SideInfo(side);
    fb::Query q(
        conn,
        QStringLiteral("SELECT NOM FROM ") + s.table + QStringLiteral(" WHERE ") + s.idField + QStringLiteral("=:ID"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("NOM")).AsString().trimmed();
}

} // namespace

// Both records are built once and live until the program ends, so callers may keep the reference.
// The values follow the field order of PartySideInfo; most fields are strings, so two swapped
// values would still compile.
const PartySideInfo& SideInfo(PartySide side) {
    static const PartySideInfo customer{
        PartySide::Customer,
        QStringLiteral("FCL"),
        QStringLiteral("ID_CLIENT"),
        QStringLiteral("GEN_ID_CLIENT"),
        QStringLiteral("mnListClient"),
        QStringLiteral("ID_CLIENT_DEF"),
        QStringLiteral("Ce Client a déjà des Factures !\rSuppression impossible."),
        QStringLiteral("Vous êtes sur le point de supprimer le client par défaut !\rContinuer ?"),
        QStringLiteral("Ce client"),
    };
    static const PartySideInfo supplier{
        PartySide::Supplier,
        QStringLiteral("FFR"),
        QStringLiteral("ID_FOUR"),
        QStringLiteral("GEN_ID_FOUR"),
        QStringLiteral("mnFournisseur"),
        QStringLiteral("ID_FOUR_DEF"),
        QStringLiteral("Ce fournisseur a déjà des Factures !\rSuppression impossible."),
        QStringLiteral("Vous êtes sur le point de supprimer le fournisseur par défaut !\rContinuer ?"),
        QStringLiteral("Ce fournisseur"),
    };
    return side == PartySide::Customer ? customer : supplier;
}

// The party's own row is left out by its id, so keeping a name unchanged does not count as a
// duplicate. For a party not stored yet, pass an id no row has, such as -1. The name is compared
// as given, without trimming.
bool PartyNameExists(fb::Connection& conn, PartySide side, qint64 id, const QString& name) {
    const PartySideInfo& s = SideInfo(side);
    fb::Query q(conn,
                QStringLiteral("SELECT FIRST 1 ") + s.idField + QStringLiteral(" FROM ") + s.table +
                    QStringLiteral(" WHERE ") + s.idField + QStringLiteral("<>:ID AND NOM=:NOM"));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.ParamByName(QStringLiteral("NOM")).AsString(name);
    q.Open();
    return !q.Eof();
}

// Only reads, and returns at the first hit: the user sees one reason at a time and may meet the
// next after settling it.
QString PartyDeletionRefusal(fb::Connection& conn, PartySide side, qint64 id) {
    const PartySideInfo& s = SideInfo(side);
    // The counter customer is recognised by its name, not by an id, so this protection lasts only
    // as long as the stored name equals the constant. Testing the side first spares suppliers the
    // name query.
    if (side == PartySide::Customer && PartyNameOf(conn, side, id) == kCounterClientName)
        return QStringLiteral("Ce client ne peut être supprimé !");
    const PartyTables& t = TablesOf(side);
    // Invoices come before the other holders because they have a message of their own.
    if (Names(conn, t.docs, s.idField, false, id)) return s.invoicesRefusal;
    for (const Holder& h : HoldersOf(side))
        if (Names(conn, h.table, s.idField, h.idAsText, id))
            return s.partyWord + QStringLiteral(" figure encore sur ") + h.what +
                QStringLiteral(" !\rSuppression impossible.");
    // What the party was carried into the year with: money, then packaging.
    {
        fb::Query q(conn,
                    QStringLiteral("SELECT OLDSOLDE FROM ") + s.table + QStringLiteral(" WHERE ") + s.idField +
                        QStringLiteral("=:ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        // A missing row or a null balance counts as no balance. The sign does not matter: -150
        // refuses the deletion just as 150 does.
        if (!q.Eof() && !q.FieldByIndex(0).IsNull()) {
            const Money opening = q.FieldByIndex(0).AsDecimal();
            if (!opening.isZero())
                return s.partyWord + QStringLiteral(" a un solde antérieur de ") + FormatCurrency(opening).trimmed() +
                    QStringLiteral(" !\rSuppression impossible.");
        }
    }
    // The loyalty points he holds: carried into the year, or earned.
    if (side == PartySide::Customer) {
        fb::Query q(conn, QStringLiteral("SELECT NB_POINT, OLD_NB_POINT FROM FCL WHERE ID_CLIENT=:ID"));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        if (!q.Eof()) {
            const Money points = q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
            const Money carried = q.FieldByIndex(1).IsNull() ? Money() : q.FieldByIndex(1).AsDecimal();
            // The two columns are not added: NB_POINT counts when it is not 0, OLD_NB_POINT
            // otherwise. With 30 and 12 the refusal shows 30, with 0 and 12 it shows 12.
            const Money held = points.isZero() ? carried : points;
            if (!held.isZero())
                return s.partyWord + QStringLiteral(" a des points de fidélité : ") + held.toString(2) +
                    QStringLiteral(" !\rSuppression impossible.");
        }
    }
    {
        // Rows at 0 are skipped because AskAndDeleteParty removes them with the party. The LEFT
        // JOIN keeps a balance whose packaging type is missing from FEMB, which an inner join
        // would hide. Only the first row, by ID_EMB, reaches the message.
        fb::Query q(conn,
                    QStringLiteral("SELECT S.QTE, TRIM(COALESCE(E.LIBELLE, E.DIMINUTIF, '')) FROM SLD_EMB S "
                                   "LEFT JOIN FEMB E ON E.ID_EMB = S.ID_EMB WHERE S.TYPE_TIERS = :TYPE AND "
                                   "S.ID_TIERS = :ID AND S.QTE <> 0 ORDER BY S.ID_EMB"));
        q.ParamByName(QStringLiteral("TYPE")).AsString(t.packagingType);
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        if (!q.Eof()) {
            // The name may be empty, and then its separating space is left out too: the message
            // ends in "12 CASIER" or just in "12".
            const QString name = q.FieldByIndex(1).AsString().trimmed();
            return s.partyWord + QStringLiteral(" a un solde antérieur d'emballages : ") +
                QString::number(q.FieldByIndex(0).AsInteger()) +
                (name.isEmpty() ? QString() : QStringLiteral(" ") + name) +
                QStringLiteral(" !\rSuppression impossible.");
        }
    }
    return QString();
}

// Gives true only when the writing step succeeded; a refusal, an answer other than Yes to either
// question and a failed step all give false. The default party is asked about twice, first as the
// default and then as any other record.
bool AskAndDeleteParty(PartySide side, qint64 id) {
    const PartySideInfo& s = SideInfo(side);
    // The party's own right, whichever window deletes it.
    if (!DM()->CanWrite(s.rightObject, WC().CurrentUserId)) DenyWrite();
    fb::Connection& conn = DM()->NARDEX;
    QString refusal;
    {
        // The block ends the life of the busy cursor before a message box opens.
        BusyCursor busy;
        refusal = PartyDeletionRefusal(conn, side, id);
    }
    if (!refusal.isEmpty()) {
        InfoBox(refusal);
        return false;
    }
    // -1 stands for no default party. The answer is fixed here because the writing step and the
    // update of the context both depend on it.
    const int defaultId = side == PartySide::Customer ? WC().DefaultClientId : WC().DefaultSupplierId;
    const bool isDefault = defaultId != -1 && defaultId == id;
    if (isDefault && MsgBox(s.defaultQuestion, mtConfirmation, mbYesNo) != mrYes) return false;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return false;
    // The dependent rows are deleted before the party's own row, so that none still refers to it
    // when it goes.
    const bool ok = DM()->WriteStep([&] {
        BusyCursor busy;
        auto run = [&](const QString& sql) {
            fb::Query q(conn, sql);
            // The T_PARAMS update has no ID parameter, so the id is bound only where the statement
            // asks for it.
            if (q.HasParam(QStringLiteral("ID"))) q.ParamByName(QStringLiteral("ID")).AsInteger(id);
            q.ExecSQL();
        };
        if (side == PartySide::Customer) {
            // The customer's own prices and quotas are settings of the customer, not documents.
            run(QStringLiteral("DELETE FROM PV_CLT WHERE ID_CLIENT=:ID"));
            run(QStringLiteral("DELETE FROM T_QUOTA_CLT WHERE ID_CLIENT=:ID"));
        }
        // Packaging rows carried at 0 hold nothing: they go with the party.
        {
            // The type has to be in the condition: the ids of the two sides come from separate
            // generators, so customer 7 and supplier 7 can both exist, and the other one's rows
            // would go as well.
            fb::Query q(conn, QStringLiteral("DELETE FROM SLD_EMB WHERE TYPE_TIERS=:TYPE AND ID_TIERS=:ID"));
            q.ParamByName(QStringLiteral("TYPE")).AsString(TablesOf(side).packagingType);
            q.ParamByName(QStringLiteral("ID")).AsInteger(id);
            q.ExecSQL();
        }
        run(QStringLiteral("DELETE FROM ") + s.table + QStringLiteral(" WHERE ") + s.idField + QStringLiteral("=:ID"));
        if (isDefault) run(QStringLiteral("UPDATE T_PARAMS SET ") + s.defaultColumn + QStringLiteral("=-1"));
    });
    if (!ok) return false;
    // Set after the step, so that a failed deletion leaves the context in agreement with T_PARAMS.
    // The conditional expression yields the member itself, which is why it can be assigned to.
    if (isDefault) (side == PartySide::Customer ? WC().DefaultClientId : WC().DefaultSupplierId) = -1;
    return true;
}

// The day comes from ServerDateTime, so the balance does not hang on this workstation's clock. The
// null QTime sets no hour, and the whole day counts.
Money PartyBalanceToday(PartySide side, qint64 id) {
    const QDate today = DM()->ServerDateTime().date();
    return PartyBalanceAt(DM()->NARDEX, side, id, today, QTime(), WC().ExerciseYear);
}

// Reads the greatest stored id and the generator's value, then either lets the generator run on
// normally or moves it past the rows. The id returned is not written anywhere here; the caller
// stores the party.
qint64 NewPartyId(PartySide side) {
    const PartySideInfo& s = SideInfo(side);
    fb::Connection& c = DM()->NARDEX;
    qint64 maxId = 0, gen = 0;
    {
        // MAX over an empty table still returns one row, holding null, which is taken as 0.
        fb::Query q(c, QStringLiteral("SELECT MAX(") + s.idField + QStringLiteral(") AS ID_MAX FROM ") + s.table);
        q.Open();
        maxId = q.FieldByIndex(0).IsNull() ? 0 : q.FieldByIndex(0).AsInteger();
    }
    {
        // A step of 0 reads the generator without moving it, and RDB$DATABASE serves as a table
        // with exactly one row.
        fb::Query q(
            c, QStringLiteral("SELECT GEN_ID(") + s.generator + QStringLiteral(", 0) AS ID_MAX FROM RDB$DATABASE"));
        q.Open();
        gen = q.FieldByIndex(0).AsInteger();
    }
    // With maxId 120 and gen 100 the step is 22, so the generator moves to 122 and 122 is the new
    // id. GEN_ID moves and reads in one operation, so a second workstation doing the same at that
    // moment gets 144 and not the same id.
    if (gen < maxId) {
        fb::Query q(
            c,
            QStringLiteral("SELECT GEN_ID(%1, %2) AS ID_MAX FROM RDB$DATABASE").arg(s.generator).arg(maxId - gen + 2));
        q.Open();
        return q.FieldByIndex(0).AsInteger();
    }
    return DM()->GenId(s.generator);
}

namespace {

// The columns of a new party beside its id, user and dates.
const std::vector<NewRecordColumn>& NewPartyColumns(PartySide side) {
    // The -1 is typed as qint64 and the zero is a Money inside the variant, so a column starts
    // with the same type that a real value would have.
    const QVariant blank = QString(), none = qint64(-1), zero = QVariant::fromValue(Money());
    static const std::vector<NewRecordColumn> customer = {
        {"NOM", blank},   {"ADR", blank},   {"TEL", blank},       {"FAX", blank},    {"RC", blank},
        {"MF", blank},    {"AI", blank},    {"NIS", blank},       {"ID_WIL", none},  {"ID_COM", none},
        {"ID_FAM", none}, {"ID_CAT", none}, {"CREDIT_MAX", zero}, {"OLDSOLDE", zero}};
    // MOB differs from the other text columns: it starts from an invalid QVariant and not from the
    // blank text.
    static const std::vector<NewRecordColumn> supplier = {
        {"NOM", blank},     {"CONTACT", blank}, {"ADR", blank}, {"VILLE", blank}, {"ID_WIL", none},
        {"TEL", blank},     {"FAX", blank},     {"MF", blank},  {"RC", blank},    {"ACTIVITE", blank},
        {"EMAIL", blank},   {"SITE", blank},    {"AI", blank},  {"CB", blank},    {"MOB", QVariant()},
        {"OLDSOLDE", zero}, {"CURSOLDE", zero}};
    return side == PartySide::Customer ? customer : supplier;
}

} // namespace

// The table, id column and starting values are fixed here, so one writer serves one side only.
NewPartyWriter::NewPartyWriter(fb::Connection& conn, PartySide side, const QString& user)
    : m_writer(conn, SideInfo(side).table, SideInfo(side).idField, NewPartyColumns(side), user) {}

// The name goes in after the copy of `more`, so it wins over a NOM entry given there. Columns
// absent from `more` keep the starting values of NewPartyColumns.
void NewPartyWriter::Write(qint64 id, const QString& name, const QDate& today, const QVariantMap& more) {
    QVariantMap values = more;
    values.insert(QStringLiteral("NOM"), name);
    m_writer.Write(id, today, values);
}
