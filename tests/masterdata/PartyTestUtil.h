/*
 * Gives each test its own database and global state, and puts the state back afterwards. SetUp
 * saves the working context, opens a data module on the test's database, publishes it through
 * SetDM and empties the customer and supplier tables; TearDown removes the responders and restores
 * the context. Between the two, tests add rows with the insert helpers, drive the windows, then
 * read the result back with scalar or text. A derived fixture must call the base SetUp first and
 * the base TearDown last.
 */
#pragma once
// Set-up of the customer and supplier tests: a dossier copy with the program's
// data module attached, a session user, and helpers that write the rows a test
// needs (support/Rows.h: every required column filled with a neutral value).
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <ostream>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/TestEnv.h"

#include "support/EditorSession.h"
#include "support/Printers.h"

namespace partytest {

class PartyTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        m_saved = WC();
        UseManagerSession(testHome());
        WorkingContext& wc = WC();
        wc.OptTarvo = false;
        wc.DefaultClientId = -1;
        wc.DefaultSupplierId = -1;
        dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(db->path(), wc.DbUser, wc.DbPassword);
        SetDM(dm.get());
        wc.DbConnected = true;
        exec(QStringLiteral("DELETE FROM FCL"));
        exec(QStringLiteral("DELETE FROM FFR"));
        // Guarantees at least one T_PARAMS row, its columns filled with neutral values.
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM T_PARAMS")) == 0) insert(QStringLiteral("T_PARAMS"), {});
    }
    void TearDown() override {
        SetModalResponder(nullptr);
        SetMsgBoxResponder(nullptr);
        WC().CurrentUserId = -1;
        dm.reset();
        SetDM(nullptr);
        WC() = m_saved;
        DossierDbTest::TearDown();
    }

    // The commit before the query ends any older transaction, so the read sees what has been
    // committed since. No row and NULL both give -1, which a stored -1 would be indistinguishable
    // from.
    qint64 scalar(const QString& sql) {
        conn().Commit();
        fb::Query q(conn(), sql);
        q.Open();
        const qint64 v = q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : q.FieldByIndex(0).AsInteger();
        conn().Commit();
        return v;
    }
    QString text(const QString& sql) {
        conn().Commit();
        fb::Query q(conn(), sql);
        q.Open();
        const QString v = q.Eof() ? QStringLiteral("<none>") : q.FieldByIndex(0).AsString().trimmed();
        conn().Commit();
        return v;
    }
    void exec(const QString& sql) {
        conn().ExecuteImmediate(sql);
        conn().Commit();
    }

    // Inserts one row and commits (support/Rows.h).
    void insert(const QString& table, const QMap<QString, QVariant>& values) { rows::Insert(conn(), table, values); }
    void addClient(int id, const QString& name, const QMap<QString, QVariant>& more = {}) {
        QMap<QString, QVariant> v = more;
        // The caller's own ADR wins; the default only fills a gap.
        if (!v.contains(QStringLiteral("ADR"))) v[QStringLiteral("ADR")] = QStringLiteral("RUE 1");
        rows::Client(conn(), id, name, v);
    }
    void addSupplier(int id, const QString& name) { rows::Supplier(conn(), id, name); }

    std::unique_ptr<TDM> dm;

private:
    WorkingContext m_saved;
};

} // namespace partytest
