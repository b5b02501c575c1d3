// The numbering service of document headers on every numbered header table:
// the proposed number moves on when another workstation took it, a typed
// number already taken is refused with the kind's message, and the unique index
// refuses a second header with the same number whatever wrote it.
#include <gtest/gtest.h>
#include <QVariantMap>

#include "DMTestUtil.h"
#include "core/UDM.h"
#include "core/USchemaUpgrade.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"

using namespace dmtest;

namespace {

class DocNumberService : public DossierDbTest {};

// A value for each column that needs one (other than the id and the number).
QVariantMap requiredValues(fb::Connection& c, const QString& table, qint64 id) {
    QVariantMap v;
    v[QStringLiteral("ID_FACT")] = id;
    fb::Query q(c,
                QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
                               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                               "WHERE RF.RDB$RELATION_NAME = :T AND (COALESCE(RF.RDB$NULL_FLAG, 0) = 1 OR "
                               "COALESCE(F.RDB$NULL_FLAG, 0) = 1)"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = q.FieldByIndex(0).AsString();
        if (name == QLatin1String("ID_FACT") || name == QLatin1String("NOFACT")) continue;
        const int type = int(q.FieldByIndex(1).AsInteger());
        v[name] = (type == 14 || type == 37) ? QVariant(QStringLiteral("1")) : QVariant(1);
    }
    c.Commit();
    return v;
}

} // namespace

TEST_F(DocNumberService, EveryNumberedHeaderTableKeepsItsNumbersUnique) {
    auto dm = dmOn(db->path());
    auto other = db->openAnother();
    const QString taken = QStringLiteral("Ce N° de Bon est déjà attribué !");
    for (const QString& table : NumberedHeaderTables()) {
        SCOPED_TRACE(table.toStdString());
        MsgBoxScript box;
        // The next number.
        EXPECT_EQ(dm->InsertNumberedHeader(table, requiredValues(dm->NARDEX, table, 1), QString(), false, 5, taken),
                  QStringLiteral("00001"));
        // Another workstation stores number 2 while this one still proposes it.
        {
            QVariantMap v = requiredValues(*other, table, 2);
            QStringList cols{QStringLiteral("NOFACT")}, params{QStringLiteral(":NOFACT")};
            for (auto it = v.begin(); it != v.end(); ++it) cols << it.key(), params << QLatin1Char(':') + it.key();
            fb::Query q(*other,
                        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, cols.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
            q.ParamByName(QStringLiteral("NOFACT")).AsString(QStringLiteral("00002"));
            for (auto it = v.begin(); it != v.end(); ++it) q.ParamByName(it.key()).AsVariant(it.value());
            q.ExecSQL();
            other->Commit();
        }
        EXPECT_EQ(
            dm->InsertNumberedHeader(table, requiredValues(dm->NARDEX, table, 3), QStringLiteral("2"), false, 5, taken),
            QStringLiteral("00003"));
        // A typed number already taken is refused with the kind's message.
        EXPECT_EQ(dm->InsertNumberedHeader(table, requiredValues(dm->NARDEX, table, 4), QStringLiteral("00001"), true,
                                           5, taken),
                  QString());
        EXPECT_EQ(box.texts(), QStringList{taken});
        // A typed free number is stored, padded.
        EXPECT_EQ(
            dm->InsertNumberedHeader(table, requiredValues(dm->NARDEX, table, 5), QStringLiteral("40"), true, 5, taken),
            QStringLiteral("00040"));
        EXPECT_EQ(scalar(*other, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 4);
        other->Commit();
        // Whatever writes a header, the index refuses a number twice.
        EXPECT_THROW(
            other->ExecuteImmediate(QStringLiteral("UPDATE %1 SET NOFACT = '00001' WHERE ID_FACT = 5").arg(table)),
            fb::Error);
        other->Rollback();
    }
    // Only the numbered header tables are served.
    EXPECT_THROW(dm->InsertNumberedHeader(QStringLiteral("FCL"), {}, QString(), false, 5, taken), fb::Error);
    other.reset();
}
