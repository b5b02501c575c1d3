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
#include "support/SessionFixture.h"
#include "support/TestEnv.h"

#include "support/Printers.h"

namespace logintest {

class SessionTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        reads = sqltest::Read::Fresh; // what the other workstation (the test's own attachment) sees now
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
        openDataModule(true);
        wc.DbConnected = true;
    }
    void TearDown() override {
        SetModalResponder(nullptr);
        SetMsgBoxResponder(nullptr);
        WC().CurrentUserId = -1; // no log-off record written by the closing
        SessionFixture::TearDown();
    }

    QString text(const QString& sql) { return SessionFixture::text(sql).trimmed(); }
};

} // namespace logintest
