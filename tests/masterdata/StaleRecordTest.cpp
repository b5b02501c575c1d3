// A customer or supplier record another workstation changed or deleted since
// this one showed it: the save writes nothing, says why and offers the record
// as stored; a change of a column the record does not show is no conflict.
#include <gtest/gtest.h>
#include <QLineEdit>
#include "PartyTestUtil.h"
#include "core/RowAsRead.h"
#include "masterdata/UClient.h"
#include "masterdata/UFour.h"

using namespace partytest;

namespace {

class StaleRecord : public PartyTest {};

QString reloadQuestion(const QString& thisRow) {
    return StaleWordsFor(thisRow).changed + QLatin1Char('\r') + kStaleReloadQuestion;
}

} // namespace

TEST_F(StaleRecord, ACustomerChangedOrDeletedElsewhereIsNotWrittenOver) {
    addClient(1, QStringLiteral("DUPONT"),
              {{QStringLiteral("ADR"), QStringLiteral("ALGER")}, {QStringLiteral("ID_WIL"), 16}});
    TfrmClient w;
    w.IdClient = 1;
    w.show();
    // The loyalty points move with a sale: not a column of the record.
    exec(QStringLiteral("UPDATE FCL SET NB_POINT=12 WHERE ID_CLIENT=1"));
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edTel"), QStringLiteral("021 00 00 01"));
    {
        MsgBoxScript box({mrYes, mrYes, mrYes});
        EXPECT_TRUE(w.btnPostClick()) << box.texts().join(QStringLiteral(" # ")).toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(TEL) FROM FCL WHERE ID_CLIENT=1")), QStringLiteral("021 00 00 01"));
    // Its own save is what it shows now: a second one goes through.
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edFax"), QStringLiteral("021 00 00 02"));
    {
        MsgBoxScript box({mrYes, mrYes, mrYes});
        EXPECT_TRUE(w.btnPostClick());
    }
    // Another workstation's ceiling.
    exec(QStringLiteral("UPDATE FCL SET CREDIT_MAX=5000 WHERE ID_CLIENT=1"));
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edTel"), QStringLiteral("021 99 99 99"));
    {
        MsgBoxScript box({mrYes, mrYes, mrYes});
        EXPECT_FALSE(w.btnPostClick());
        EXPECT_TRUE(box.texts().contains(reloadQuestion(QStringLiteral("ce client"))))
            << box.texts().join(QStringLiteral(" # ")).toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(TEL) || '|' || CREDIT_MAX FROM FCL WHERE ID_CLIENT=1")),
              QStringLiteral("021 00 00 01|5000.00"));
    EXPECT_EQ(w.State(), QStringLiteral("B"));
    EXPECT_EQ(w.edTel->text(), QStringLiteral("021 00 00 01"));
    // Deleted.
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edTel"), QStringLiteral("021 88 88 88"));
    exec(QStringLiteral("DELETE FROM FCL WHERE ID_CLIENT=1"));
    {
        MsgBoxScript box({mrYes, mrYes, mrOk});
        EXPECT_FALSE(w.btnPostClick());
        EXPECT_TRUE(box.texts().contains(StaleWordsFor(QStringLiteral("ce client")).deleted));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FCL")), 0);
}

TEST_F(StaleRecord, ASupplierChangedElsewhereIsNotWrittenOver) {
    addSupplier(1, QStringLiteral("FOURNISSEUR UN"));
    TfrmFour w;
    w.IdFour = 1;
    w.show();
    exec(QStringLiteral("UPDATE FFR SET CONTACT='M. ALI' WHERE ID_FOUR=1"));
    w.btnEditClick();
    typeInto(&w, QStringLiteral("edEmail"), QStringLiteral("achats@exemple.dz"));
    {
        MsgBoxScript box({mrYes, mrYes, mrNo});
        EXPECT_FALSE(w.btnPostClick());
        EXPECT_TRUE(box.texts().contains(reloadQuestion(QStringLiteral("ce fournisseur"))))
            << box.texts().join(QStringLiteral(" # ")).toStdString();
    }
    EXPECT_EQ(text(QStringLiteral("SELECT TRIM(CONTACT) || '|' || TRIM(COALESCE(EMAIL, '')) FROM FFR")),
              QStringLiteral("M. ALI|"));
}
