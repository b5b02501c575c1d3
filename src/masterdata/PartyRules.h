#pragma once
// What customers and suppliers share: the side's words and tables, the
// same-name lookup, the deletion (refused while a document or payment names the
// party; the default party reset) and the balance shown on request.
#include <QDate>
#include <QString>
#include <QVariantMap>
#include "masterdata/NewRecords.h"
#include "money/Figures.h"
#include "platform/Money.h"

// The pseudo-customer of counter sales: never deleted, never renamed, never a
// second one.
inline const QString kCounterClientName = QStringLiteral("VENTE AU COMPTOIR");

struct PartySideInfo {
    PartySide side;
    QString table; // FCL, FFR
    QString idField; // ID_CLIENT, ID_FOUR
    QString generator; // GEN_ID_CLIENT, GEN_ID_FOUR
    QString rightObject; // mnListClient, mnFournisseur
    QString defaultColumn; // T_PARAMS.ID_CLIENT_DEF, ID_FOUR_DEF
    QString invoicesRefusal; // "Ce Client a déjà des Factures !\rSuppression impossible."
    QString defaultQuestion; // "Vous êtes sur le point de supprimer le client par défaut !\rContinuer ?"
    QString partyWord; // "client", "fournisseur" (in the refusal naming what holds the party)
};
const PartySideInfo& SideInfo(PartySide side);

// The id of a new party from the side's generator. A generator left behind the
// rows (rows copied in by hand or by an older program) is first moved past the
// greatest id: it gives that id + 2.
qint64 NewPartyId(PartySide side);

// Whether another party of the side than `id` has exactly that name.
bool PartyNameExists(fb::Connection& conn, PartySide side, qint64 id, const QString& name);

// Why the party may not be deleted, empty when it may: the counter customer, its
// invoices (the usual message), else the first kind of document or payment that
// still names it, else the opening balance it was carried into the year with
// (OLDSOLDE not 0), else the packaging it still holds from the year before
// (a SLD_EMB row not 0).
QString PartyDeletionRefusal(fb::Connection& conn, PartySide side, qint64 id);

// The delete of the record and of the list, after the caller checked the write
// right: the refusal in an information box, the default-party question, the
// deletion question, then one writing step (the party's own client prices and
// quotas go with a customer; T_PARAMS' default reset when it was the default).
// True when the party was deleted.
bool AskAndDeleteParty(PartySide side, qint64 id);

// The party's balance today (the session's day), the whole day counted.
Money PartyBalanceToday(PartySide side, qint64 id);

// Writes the parties the program makes for a name it meets (the counter's own
// customer, the migration, an exchange file): the name and the columns `more`
// gives (a supplier's contact, address, town, wilaya, phone, fax and tax
// numbers), every other column as a new party's (blank texts, no wilaya,
// commune, family or category, no credit ceiling, balances at 0), made by
// `user` on `today`. One prepared statement for every party written.
class NewPartyWriter {
public:
    NewPartyWriter(fb::Connection& conn, PartySide side, const QString& user);
    void Write(qint64 id, const QString& name, const QDate& today, const QVariantMap& more = {});

private:
    NewRecordWriter m_writer;
};
