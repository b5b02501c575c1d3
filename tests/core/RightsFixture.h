#pragma once
// A dossier copy with a data module attached to it, logged on as an ordinary
// user: the administration windows (rights, connected users, till operators)
// are driven over it.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>
#include "support/Rows.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "support/SessionFixture.h"
#include "support/TestEnv.h"
#include "support/UserRows.h"

class AdmTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        reads = sqltest::Read::Fresh; // each read sees the others' commits
        openDataModule(true);
        dm->MenuLookup = [](const QString&) { return true; };
        WC().IsSupervisor = false;
        WC().IsAdministrator = true;
        WC().CurrentUserId = 1;
        WC().CurrentUserName = QStringLiteral("ADMIN");
        WC().SessionDayOffset = 0;
        addUser(1, QStringLiteral("ADMIN"), QStringLiteral("AMRANI"), QStringLiteral("KARIM"), 0);
        addUser(2, QStringLiteral("VENTE"), QStringLiteral("BENALI"), QStringLiteral("SAMIA"), 1);
        addUser(3, QStringLiteral("ACHAT"), QStringLiteral("CHERIF"), QStringLiteral("YACINE"), 1);
    }
    void addUser(int id, const QString& code, const QString& nom, const QString& prenom, int type) {
        InsertUser(conn(), {.id = id, .code = code, .password = QString(), .nom = nom, .prenom = prenom, .type = type});
    }
    void setRight(int userId, const QString& object, int level) { rows::Right(conn(), userId, object, level, 1); }
    // The data module's reads must see what other attachments committed.
    void freshDm() {
        if (dm->NARDEX.InTransaction()) dm->NARDEX.Commit();
    }

    // Lets events run until the condition holds (at most `ms`).
    static bool waitFor(const std::function<bool()>& cond, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (cond()) return true;
            QThread::msleep(10);
        }
        return cond();
    }


private:
};

inline const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");
