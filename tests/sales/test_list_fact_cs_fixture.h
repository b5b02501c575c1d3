#pragma once
// Till tickets written as the counter program writes them (header FENT_CS with
// its till and operator), customers, operators and the rights of one ordinary
// user, over a dossier copy with the program's data module.
#include <QDate>
#include <QTime>
#include "support/Rows.h"
#include "core/LoginTestUtil.h"
#include "core/USession.h"
#include "fb/Query.h"
#include "platform/Money.h"

namespace tilltest {

struct Ticket {
    int id;
    QDate date;
    QTime time;
    QString client; // the counter program's customer code (text)
    int vendor;
    const char* chq;
    const char* esp;
    const char* rem;
};

class TillTest : public logintest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        dm->MenuLookup = [](const QString&) { return true; };
        WC().CurrentUserId = 5;
        WC().CurrentUserName = QStringLiteral("CAISSE");
        WC().ExerciseYear = SessionToday().year();
    }
    void TearDown() override {
        SetModalResponder(nullptr);
        SetMsgBoxResponder(nullptr);
        SessionTest::TearDown();
    }
    void ticket(const Ticket& t) {
        rows::Ticket(conn(), t.id, t.date,
                     {{"ID_CLIENT", t.client},
                      {"HFACT", t.time},
                      {"ID_VENDOR", t.vendor},
                      {"ID_CAISSE", "CAISSE01"},
                      {"NO_CHQ", ""},
                      {"MT_CHQ", QLatin1String(t.chq)},
                      {"MT_ESP", QLatin1String(t.esp)},
                      {"ORIGINE", "C"},
                      {"MTREMISE", QLatin1String(t.rem)},
                      {"MT_REM", QLatin1String(t.rem)}});
    }
    void client(int id, const QString& nom) { rows::Client(conn(), id, nom); }
    void vendor(int id, const QString& nom, const QString& prenom) {
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO T_VENDORS (ID_VENDOR, USER_ID, NOM, PRENOM, ID_CAISSE) VALUES "
                                   "(:ID, :U, :NOM, :PRENOM, 'CAISSE01')"));
        q.Bind({{"ID", id}, {"U", nom.left(8)}, {"NOM", nom}, {"PRENOM", prenom}});
        q.ExecSQL();
        conn().Commit();
    }
    // The current user may read but not write through the menu item.
    void readOnly(const QString& object) { rows::Right(conn(), WC().CurrentUserId, object.toUpper(), 1, 1); }
};

} // namespace tilltest
