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

const QString kPartyDelete = QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?");

struct Holder {
    const char* table;
    const char* idField;
    bool idAsText;
    const char* message;
};

class PartyDelete : public PartyTest {};

TEST_F(PartyDelete, CustomerNamedByAnyDocumentOrPaymentIsKept) {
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
    };
    addClient(1, QStringLiteral("DUPONT"));
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.table);
        const QString table = QString::fromLatin1(h.table);
        insert(table, {{QString::fromLatin1(h.idField), h.idAsText ? QVariant(QStringLiteral("1")) : QVariant(1)}});
        TfrmClient w;
        w.IdClient = 1;
        w.show();
        MsgBoxScript box({mrYes, mrYes});
        w.btnDeleteClick();
        EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(h.message)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table), 1);
        exec(QStringLiteral("DELETE FROM ") + table);
    }
}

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
        TfrmListFour list;
        list.show();
        MsgBoxScript box({mrYes, mrYes});
        list.DeleteClick();
        EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(h.message)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR")), 1);
        exec(QStringLiteral("DELETE FROM ") + table);
    }
}

TEST_F(PartyDelete, DefaultCustomerDeletedAfterBothQuestionsResetsTheDefault) {
    addClient(1, QStringLiteral("DUPONT"));
    addClient(2, QStringLiteral("MARTIN"));
    insert(QStringLiteral("PV_CLT"), {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("ID_ART"), 5}});
    insert(QStringLiteral("T_QUOTA_CLT"), {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("ID_ART"), 5}});
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_CLIENT_DEF=1")), 1);
    WC().DefaultClientId = 1;
    TfrmListClient list;
    list.IdClient = 1;
    list.show();
    ASSERT_EQ(list.currentId(), 1);
    {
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
    EXPECT_EQ(list.rowCount(), 1);
}

TEST_F(PartyDelete, DefaultSupplierDeletedFromTheRecordResetsTheDefault) {
    addSupplier(1, QStringLiteral("ALPHA"));
    ASSERT_EQ(UpdateDossierParams(conn(), QStringLiteral("ID_FOUR_DEF=1")), 1);
    WC().DefaultSupplierId = 1;
    TfrmFour w;
    w.IdFour = 1;
    w.show();
    MsgBoxScript box({mrYes, mrYes});
    w.btnDeleteClick();
    EXPECT_EQ(
        box.texts(),
        (QStringList{QStringLiteral("Vous êtes sur le point de supprimer le fournisseur par défaut !\rContinuer ?"),
                     kPartyDelete}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FFR")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PARAMS WHERE ID_FOUR_DEF = -1")), 1);
    EXPECT_EQ(w.IdFour, -1);
}

TEST_F(PartyDelete, RefusedWriteRightDeniesTheDelete) {
    addClient(1, QStringLiteral("DUPONT"));
    exec(
        QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                       "VALUES (1, 'MNLISTCLIENT', 1, 0, 0, 0)"));
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    MsgBoxScript box({mrYes, mrYes});
    EXPECT_THROW(w.btnDeleteClick(), SilentAbort);
    EXPECT_EQ(box.texts(), QStringList{QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 1);
}

} // namespace
