#pragma once
// A session on a dossier copy for the document editors: the manager logged on
// in the current year, two customers (one the counter-sale customer), one
// article, and helpers that store headers and lines directly.
#include <QDate>
#include <gtest/gtest.h>
#include "core/LoginTestUtil.h"
#include "core/Settings.h"
#include "fb/Query.h"
#include "documents/DocValues.h"

namespace salestest {

inline const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");

inline QString d(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

class SalesTest : public logintest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        WorkingContext& wc = WC();
        wc.CurrentUserName = QStringLiteral("MANAGER");
        wc.CurrentUserId = 1;
        wc.ExerciseYear = QDate::currentDate().year();
        static_cast<DossierSettings&>(wc) = DossierSettings{};
        wc.DefaultClientId = 1;
        wc.DefaultPaymentMode = 0;
        wc.StampFormula.clear();
        ResetDocValues();
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (1, 'CLIENT UN', 'ALGER')"));
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (2, 'VENTE AU COMPTOIR', '')"));
        exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (3, 'CLIENT TROIS', 'ORAN')"));
        exec(QStringLiteral("INSERT INTO FART (ID_ART, DESIG, QT_ST) VALUES (%1, 'ARTICLE UN', 100)").arg(article));
    }

    // A header of `table` as stored by an editor.
    void addHeader(const QString& table, qint64 id, const QString& no, const QDate& date, int client = 1, int mp = 0,
                   int avoir = 1, const QString& user = QStringLiteral("MANAGER"), const QString& daily = QString()) {
        if (table == QLatin1String("FENT"))
            exec(QStringLiteral("INSERT INTO FENT (ID_FACT, NOFACT, NOFACT1, DFACT, ID_CLIENT, MP, AVOIR, USERID, "
                                "REMISE, MT_VERSE, ID_CHAUF) VALUES (%1, '%2', %3, '%4', %5, %6, %7, '%8', 0, 0, -1)")
                     .arg(id)
                     .arg(no, daily.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + daily + QLatin1Char('\''),
                          d(date))
                     .arg(client)
                     .arg(mp)
                     .arg(avoir)
                     .arg(user));
        else
            exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NOFACT, DFACT, ID_CLIENT, USERID) VALUES (%2, '%3', '%4', "
                                "%5, '%6')")
                     .arg(table)
                     .arg(id)
                     .arg(no, d(date))
                     .arg(client)
                     .arg(user));
    }
    void addInvoice(qint64 id, const QString& no, const QDate& date, int client = 1, int mp = 0, int avoir = 1,
                    const QString& user = QStringLiteral("MANAGER")) {
        addHeader(QStringLiteral("FENT"), id, no, date, client, mp, avoir, user);
    }
    void addLine(const QString& table, qint64 id, int num, const char* qte, const char* pu, const char* tva = "19",
                 const char* remise = "0") {
        exec(QStringLiteral("INSERT INTO %1 (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL) VALUES (%2, "
                            "%3, %4, %5, %6, %7, %8, 1, '1')")
                 .arg(table)
                 .arg(id)
                 .arg(num)
                 .arg(article)
                 .arg(QLatin1String(qte), QLatin1String(pu), QLatin1String(tva), QLatin1String(remise)));
    }
    // Level 1 (read only) on a menu object, or refuses a document right (level 0).
    void denyWrite(const QString& object) { secur(object, 1); }
    void denyDocRight(const QString& right) { secur(right, 0); }
    void secur(const QString& object, int level) {
        exec(QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                            "VALUES (%1, '%2', %3, 0, 0, 0)")
                 .arg(WC().CurrentUserId)
                 .arg(object.toUpper())
                 .arg(level));
    }
    QDate today() const { return QDate::currentDate(); }
    // A day of the current year in another month than today's.
    QDate otherMonth() const { return QDate(today().year(), today().month() == 1 ? 2 : 1, 10); }

    qint64 article = 7;
};

} // namespace salestest
