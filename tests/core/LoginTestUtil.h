#pragma once
// Shared set-up of the login, users and settings tests: a dossier database copy
// with the program's data module attached to it, and a working context put back
// as it was after each test.
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>
#include <ostream>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "support/DossierDb.h"
#include "support/TestEnv.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace logintest {

class SessionTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        m_saved = WC();
        WorkingContext& wc = WC();
        wc.AppDir = testHome();
        wc.DossierSettingsDir = testHome() + QStringLiteral("D01/");
        QDir(wc.DossierSettingsDir).removeRecursively();
        QDir().mkpath(wc.DossierSettingsDir);
        QFile::remove(testHome() + QStringLiteral("NARDEX.INI"));
        wc.IsSupervisor = false;
        wc.IsAdministrator = false;
        wc.CurrentUserId = -1;
        wc.CurrentUserName = QStringLiteral("MANAGER");
        wc.SessionDayOffset = 0;
        wc.WorkstationDayOffset = 0;
        wc.OptTarvo = false;
        dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(db->path(), wc.DbUser, wc.DbPassword);
        SetDM(dm.get());
        wc.DbConnected = true;
    }
    void TearDown() override {
        SetModalResponder(nullptr);
        SetMsgBoxResponder(nullptr);
        WC().CurrentUserId = -1; // no log-off record written by the closing
        dm.reset();
        SetDM(nullptr);
        WC() = m_saved;
        DossierDbTest::TearDown();
    }

    // What the other workstation (the test's own attachment) sees now.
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

    std::unique_ptr<TDM> dm;

private:
    WorkingContext m_saved;
};

} // namespace logintest
