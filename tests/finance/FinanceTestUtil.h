#pragma once
// The payment windows' tests: a dossier copy with the data module on it, user 1
// logged on in the current year, one customer (7, ALPHA) and one supplier (5,
// BETA), and rows of payments written straight into FVCR / FVFR.
#include <QDate>
#include <QTime>
#include "core/LoginTestUtil.h"
#include "core/WorkingContext.h"
#include "finance/PaymentSide.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"
#include "support/TestEnv.h"

namespace fintest {

inline const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");

class FinanceTest : public logintest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        WC().CurrentUserName = QStringLiteral("MANAGER");
        WC().CurrentUserId = 1;
        WC().ExerciseYear = QDate::currentDate().year();
        rows::Client(conn(), 7, QStringLiteral("ALPHA"));
        rows::Client(conn(), 8, QStringLiteral("GAMMA"));
        rows::Supplier(conn(), 5, QStringLiteral("BETA"));
        rows::Supplier(conn(), 6, QStringLiteral("DELTA"));
    }
    int year() const { return WC().ExerciseYear; }
    QDate day(int month, int d) const { return QDate(year(), month, d); }
    // A payment row of the side; `id` text marks a row written by a document.
    void payment(const PaymentSide& s, qint64 idVrs, qint64 party, const QDate& date, const QString& amount,
                 const QString& docId = QString(), int cheque = 0, const QTime& time = QTime(10, 0)) {
        rows::Values v{{s.idField, idVrs},
                       {s.partyField, party},
                       {s.dateField, date},
                       {s.timeField, time},
                       {QStringLiteral("MONTANT"), amount},
                       {QStringLiteral("CHQ"), cheque},
                       {QStringLiteral("LIBELLE"), QStringLiteral("VERS. ESPECE")},
                       {QStringLiteral("ID"), docId},
                       {QStringLiteral("USERID"), QStringLiteral("OLD")},
                       {QStringLiteral("DATEM"), QDate(2001, 1, 1)}};
        rows::Insert(conn(), s.table, v);
    }
    qint64 party(const PaymentSide& s) const { return s.customer ? 7 : 5; }
    QString partyName(const PaymentSide& s) const {
        return s.customer ? QStringLiteral("ALPHA") : QStringLiteral("BETA");
    }
    // No right to change saved payments of the side (level 0 of its document right).
    void denyOldRight(const PaymentSide& s) { rows::Right(conn(), 1, s.oldRight, 0); }
    void denyWrite(const QString& object) { rows::Right(conn(), 1, object.toUpper(), 1); }
};

} // namespace fintest
