// Deleting customers and suppliers: refused while any document or payment names
// the party (nothing deleted), the default party reset, the party's own client
// prices and quotas gone with it.
#include <gtest/gtest.h>
#include "PartyTestUtil.h"
#include "masterdata/UClient.h"
#include "masterdata/UFour.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"

using namespace partytest;

namespace {

// The last question before a deletion goes through. A refused party must not reach it, so the
// refusal cases expect their own message alone in the box texts and the deletion cases expect this
// one.
const QString kPartyDelete = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

// One table whose rows can name a party, with the refusal it must cause. The message is compared
// whole, so capitals, accents and the \r between its two sentences all count; it is read as UTF-8,
// while the table and field names are read as Latin-1.
struct Holder {
    const char* table;
    const char* idField;
    bool idAsText;
    const char* message;
};

// Adds nothing to PartyTest; it gives these tests their own suite name.
class PartyDelete : public PartyTest {};

// Runs one customer through the holder tables in turn. Each pass puts a single row in one table,
// tries the deletion from the customer's record window, and expects one refusal with both the
// customer and the holding row still there.
TEST_F(PartyDelete, CustomerNamedByAnyDocumentOrPaymentIsKept) {
    // FENT_CS is the one entry with idAsText set: its customer id is written as the string "1"
    // where the others get the number 1, so the lookup has to match a text key there.
    const Holder holders[] = {
        {"FENT", "ID_CLIENT", false, "Ce Client a déjà des Factures !\rSuppression impossible."},
        {"FENT_AF", "ID_CLIENT", false, "Ce client figure encore sur des avoirs financiers !\rSuppression impossible."},
        {"FENT_CS", "ID_CLIENT", true, "Ce client figure encore sur des tickets de caisse !\rSuppression impossible."},
        {"FENT_L", "ID_CLIENT", false, "Ce client figure encore sur des bons de livraison !\rSuppression impossible."},
        {"FENT_P", "ID_CLIENT", false, "Ce client figure encore sur des factures pro-forma !\rSuppression impossible."},
        {"FENT_C_CLT", "ID_CLIENT", false, "Ce client figure encore sur des commandes !\rSuppression impossible."},
        {"FENT_PC", "ID_CLIENT", false,
         "Ce client figure encore sur des propositions de commande !\rSuppression impossible."},
        {"FENT_EMB_CL", "ID_CLIENT", false,
         "Ce client figure encore sur des bons d'emballage !\rSuppression impossible."},
        {"FVCR", "ID_CLIENT", false, "Ce client figure encore sur des versements !\rSuppression impossible."},
        {"T_BONUS", "ID_CLIENT", false, "Ce client figure encore sur des bonus de fidélité !\rSuppression impossible."},
    };
    addClient(1, QStringLiteral("DUPONT"));
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.table);
        const QString table = QString::fromLatin1(h.table);
        insert(table, {{QString::fromLatin1(h.idField), h.idAsText ? QVariant(QStringLiteral("1")) : QVariant(1)}});
        TfrmClient w;
        w.IdClient = 1;
        w.show();
        // Two yeses are scripted although a refusal asks nothing. If the deletion wrongly went on
        // to its questions they would be answered yes, and the counts below would show the loss.
        MsgBoxScript box({mrYes, mrYes});
        w.btnDeleteClick();
        EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(h.message)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table), 1);
        // Empties the holder so that the next pass has its own table as the sole reason to refuse.
        // A row left here could bring up this table's message again.
        exec(QStringLiteral("DELETE FROM ") + table);
    }
}

// The supplier counterpart, driven through the list window's delete instead of the record
// window's, so the refusals are checked from that entry point too.
TEST_F(PartyDelete, SupplierNamedByAnyDocumentOrPaymentIsKept) {
    const Holder holders[] = {
        {"FENT_H", "ID_FOUR", false, "Ce fournisseur a déjà des Factures !\rSuppression impossible."},
        {"FENT_AF_FR", "ID_FOUR", false,
         "Ce fournisseur figure encore sur des avoirs financiers !\rSuppression impossible."},
        {"FENT_C", "ID_FOUR", false,
         "Ce fournisseur figure encore sur des bons de commande !\rSuppression impossible."},
        {"FENT_DP", "ID_FOUR", false,
         "Ce fournisseur figure encore sur des demandes de pro-forma !\rSuppression impossible."},
        {"FENT_EMB_FR", "ID_FOUR", false,
         "Ce fournisseur figure encore sur des bons d'emballage !\rSuppression impossible."},
        {"FVFR", "ID_FOUR", false, "Ce fournisseur figure encore sur des versements !\rSuppression impossible."},
    };
    addSupplier(1, QStringLiteral("SONATRACH"));
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.table);
        const QString table = QString::fromLatin1(h.table);
        insert(table, {{QString::fromLatin1(h.idField), 1}});
        // A new list is built after the holding row is in place, and no state from the previous
        // refusal carries over to it.
        TfrmListFour list;
        list.show();
        MsgBoxScript box({mrYes, mrYes});
        list.DeleteClick();
        EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(h.message)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR")), 1);
        exec(QStringLiteral("DELETE FROM ") + table);
    }
}

// A party carried into the year (every customer in January after a closing)
// holds money or packaging before any document: it is kept, and the refusal
// says what it holds. Rows carried at 0 hold nothing and go with the party.
TEST_F(PartyDelete, PartyHoldingAnOpeningBalanceOrCarriedPackagingIsKept) {
    insert(QStringLiteral("FEMB"),
           {{QStringLiteral("ID_EMB"), 3},
            {QStringLiteral("NO_ORD"), 1},
            {QStringLiteral("LIBELLE"), QStringLiteral("CAISSE PLASTIQUE")}});
    // Puts back the id that the SLD_EMB rows below refer to; without it the refusal could not find
    // the label CAISSE PLASTIQUE. There is no WHERE because the test relies on this being the sole
    // FEMB row.
    exec(QStringLiteral("UPDATE FEMB SET ID_EMB = 3")); // numbered by its trigger
    // The opening balance is kept as text because it is pasted into the SQL as written, so 1406.60
    // goes through no floating-point conversion.
    struct Case {
        bool customer;
        const char* opening;
        int crates;
        const char* message; // empty: deleted
    };
    // The first case holds both money and crates and expects the money message alone, so the
    // balance is checked before the packaging. Negative values block as well: -25.00 and -2 crates
    // are holdings, and just an exact 0 lets the party go.
    const Case cases[] = {
        {true, "1406.60", 3, "Ce client a un solde antérieur de 1 406.60 !\rSuppression impossible."},
        {true, "-25.00", 0, "Ce client a un solde antérieur de -25.00 !\rSuppression impossible."},
        {true, "0", 3, "Ce client a un solde antérieur d'emballages : 3 CAISSE PLASTIQUE !\rSuppression impossible."},
        {true, "0", 0, ""},
        {false, "300.00", 0, "Ce fournisseur a un solde antérieur de 300.00 !\rSuppression impossible."},
        {false, "0", -2,
         "Ce fournisseur a un solde antérieur d'emballages : -2 CAISSE PLASTIQUE !\rSuppression impossible."},
        {false, "0", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QString table = c.customer ? QStringLiteral("FCL") : QStringLiteral("FFR");
        if (c.customer)
            addClient(7, QStringLiteral("CARRIED"));
        else
            addSupplier(7, QStringLiteral("CARRIED"));
        // No WHERE is needed: party 7 is the one row in the table, since each pass clears it at
        // the end.
        exec(QStringLiteral("UPDATE %1 SET OLDSOLDE = %2").arg(table, QLatin1String(c.opening)));
        // The packaging row is written even for 0 crates. With opening "0" and crates 0 the
        // customer gets ('C', 7, 3, 0), which must not block the deletion and must be gone
        // afterwards. TYPE_TIERS tells customers (C) from suppliers (F), which may share an id.
        exec(QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) VALUES ('%1', 7, 3, %2)")
                 .arg(c.customer ? "C" : "F")
                 .arg(c.crates));
        MsgBoxScript box({mrYes, mrYes});
        if (c.customer) {
            TfrmClient w;
            w.IdClient = 7;
            w.show();
            w.btnDeleteClick();
        } else {
            TfrmFour w;
            w.IdFour = 7;
            w.show();
            w.btnDeleteClick();
        }
        // Tests the first character of the message: an empty string starts with the terminating 0,
        // which marks a case where the party is deleted.
        const bool kept = *c.message != 0;
        EXPECT_EQ(box.texts(), QStringList{kept ? QString::fromUtf8(c.message) : kPartyDelete});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table), kept ? 1 : 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SLD_EMB")), kept ? 1 : 0);
        // A kept party and its packaging would otherwise still be there when the next case adds id
        // 7 again, and would upset the unfiltered counts.
        exec(QStringLiteral("DELETE FROM ") + table);
        exec(QStringLiteral("DELETE FROM SLD_EMB"));
    }
}

// Loyalty points are held as money is: a customer holding them (earned, or
// carried into the year by the closing without a ticket of this year) is kept,
// and the refusal says how many.
TEST_F(PartyDelete, CustomerHoldingLoyaltyPointsIsKept) {
    struct Case {
        const char* points; // NB_POINT (NULL: never computed)
        const char* carried; // OLD_NB_POINT
        const char* message; // empty: deleted
    };
    // The two columns are not added up: 12.50 with 12.50 carried is reported as 12.50, not 25.00.
    // When NB_POINT is NULL the carried points count instead, so NULL with 40 gives 40.00. NULL in
    // both columns is the same as holding nothing.
    const Case cases[] = {
        {"12.50", "12.50", "Ce client a des points de fidélité : 12.50 !\rSuppression impossible."},
        {"NULL", "40", "Ce client a des points de fidélité : 40.00 !\rSuppression impossible."},
        {"3.25", "0", "Ce client a des points de fidélité : 3.25 !\rSuppression impossible."},
        {"0", "0", ""},
        {"NULL", "NULL", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        addClient(7, QStringLiteral("FIDELE"));
        // The values are pasted without quotes, so the word NULL becomes a real SQL NULL rather
        // than text.
        exec(QStringLiteral("UPDATE FCL SET NB_POINT = %1, OLD_NB_POINT = %2")
                 .arg(QLatin1String(c.points), QLatin1String(c.carried)));
        MsgBoxScript box({mrYes, mrYes});
        TfrmClient w;
        w.IdClient = 7;
        w.show();
        w.btnDeleteClick();
        const bool kept = *c.message != 0;
        EXPECT_EQ(box.texts(), QStringList{kept ? QString::fromUtf8(c.message) : kPartyDelete});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), kept ? 1 : 0);
        exec(QStringLiteral("DELETE FROM FCL"));
    }
}

// Covers the path where the deletion succeeds for the default customer: a first answer of no
// changes nothing, then two yeses remove the customer along with the rows that depend on it.
// MARTIN is there to show that the other customer stays.
TEST_F(PartyDelete, DefaultCustomerDeletedAfterBothQuestionsResetsTheDefault) {
    addClient(1, QStringLiteral("DUPONT"));
    addClient(2, QStringLiteral("MARTIN"));
    // A client price and a quota belong to the customer, so unlike documents they do not block the
    // deletion; both tables must be empty at the end.
    insert(QStringLiteral("PV_CLT"), {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("ID_ART"), 5}});
    insert(QStringLiteral("T_QUOTA_CLT"), {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("ID_ART"), 5}});
    // The default is held twice, in T_PARAMS and in the running session. Both are set here because
    // both are expected to be -1 after the deletion.
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_CLIENT_DEF=1")), 1);
    WC().DefaultClientId = 1;
    TfrmListClient list;
    list.IdClient = 1;
    list.show();
    // The list deletes its current row, and with two customers shown the rest of the test means
    // nothing unless that row is customer 1.
    ASSERT_EQ(list.currentId(), 1);
    {
        // Answering no to the warning about the default ends the deletion there: the second
        // question is not asked and both customers remain. The inner block ends this script before
        // the next one starts.
        MsgBoxScript box({mrNo});
        list.DeleteClick();
        EXPECT_EQ(
            box.texts(),
            QStringList{QStringLiteral("Vous êtes sur le point de supprimer le client par défaut !\rContinuer ?")});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 2);
    }
    MsgBoxScript box({mrYes, mrYes});
    list.DeleteClick();
    EXPECT_EQ(box.texts().last(), kPartyDelete);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT=1")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PARAMS WHERE ID_CLIENT_DEF = -1")), 1);
    EXPECT_EQ(WC().DefaultClientId, -1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PV_CLT")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_QUOTA_CLT")), 0);
    // The open list must have dropped the deleted row by itself: two customers less one leaves 1.
    EXPECT_EQ(list.rowCount(), 1);
}

// The same reset for a supplier, started from the record window, with both questions checked in
// order: the warning about the default first, the usual confirmation second.
TEST_F(PartyDelete, DefaultSupplierDeletedFromTheRecordResetsTheDefault) {
    addSupplier(1, QStringLiteral("ALPHA"));
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_FOUR_DEF=1")), 1);
    WC().DefaultSupplierId = 1;
    TfrmFour w;
    w.IdFour = 1;
    w.show();
    MsgBoxScript box({mrYes, mrYes});
    w.btnDeleteClick();
    // The extra parentheses stop the preprocessor from taking the comma inside the braces as a
    // separator between macro arguments.
    EXPECT_EQ(
        box.texts(),
        (QStringList{QStringLiteral("Vous êtes sur le point de supprimer le fournisseur par défaut !\rContinuer ?"),
                     kPartyDelete}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PARAMS WHERE ID_FOUR_DEF = -1")), 1);
    // The window must let go of the deleted record's id, so that it no longer points at a row that
    // is gone.
    EXPECT_EQ(w.IdFour, -1);
}

TEST_F(PartyDelete, RefusedWriteRightDeniesTheDelete) {
    addClient(1, QStringLiteral("DUPONT"));
    // Access type 1 is read only. The right is set on MNLISTCLIENT, yet it must also stop a
    // deletion started from the customer's record window.
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (1, 'MNLISTCLIENT', 1, 0, 0, 0)"));
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    MsgBoxScript box({mrYes, mrYes});
    // The refusal leaves the click handler as an exception, after the alert has been shown. The
    // box texts then hold that alert alone, which proves the right is checked before the
    // confirmation is asked.
    EXPECT_THROW(w.btnDeleteClick(), SilentAbort);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 1);
}

} // namespace
