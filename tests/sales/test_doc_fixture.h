#pragma once
// A session on a dossier copy for the document editors: the manager logged on
// in the current year, two customers (one the counter-sale customer), one
// article, and helpers that store headers and lines directly.
#include <QDate>
#include <memory>
#include <gtest/gtest.h>
#include "core/LoginTestUtil.h"
#include "core/Settings.h"
#include "fb/Query.h"
#include "documents/DocValues.h"
#include "support/Rows.h"

namespace salestest {

inline const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");

inline QString d(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The dossier's settings row takes this session's settings, as the settings
// window saves them: a window that reads them again when it opens (the
// invoice's) finds what the test set for this workstation.
inline void StoreSessionSettings() {
    if (!DM()) return;
    fb::Connection& c = DM()->NARDEX;
    const DossierSettings s = WC();
    if (!s.SaveToParams(c)) s.SeedParams(c);
    c.Commit();
}

// A document editor opened as the program opens it: created, told which
// document (-1: the greatest number) and which kind (1 invoice, -1 credit
// note), then shown, on the settings the test gave the session.
template <class Editor>
std::unique_ptr<Editor> OpenEditor(qint64 id, int avoir = 1) {
    StoreSessionSettings();
    auto w = std::make_unique<Editor>();
    w->IdFact = id;
    w->Avoir = avoir;
    w->show();
    return w;
}

// The default depot as the options window saves it: the dossier's setting,
// which the counter, the till tickets and the line writer read when they
// write, and this workstation's copy of it.
inline void SetDefaultDepot(fb::Connection& c, int depot) {
    DossierSettings().SeedParams(c); // the settings' row, when the dossier has none yet
    fb::Query q(c, QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=:D"));
    q.ParamByName(QStringLiteral("D")).AsInteger(depot);
    q.ExecSQL();
    c.Commit();
    WC().DefaultDepotId = depot;
}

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
        rows::Client(conn(), 1, QStringLiteral("CLIENT UN"), {{QStringLiteral("ADR"), QStringLiteral("ALGER")}});
        rows::Client(conn(), 2, QStringLiteral("VENTE AU COMPTOIR"), {{QStringLiteral("ADR"), QStringLiteral("")}});
        rows::Client(conn(), 3, QStringLiteral("CLIENT TROIS"), {{QStringLiteral("ADR"), QStringLiteral("ORAN")}});
        rows::Article(conn(), article, QStringLiteral("ARTICLE UN"), {{QStringLiteral("QT_ST"), 100}});
        // The dossier holds the settings this session works with.
        StoreSessionSettings();
    }

    // A header of `table` as stored by an editor.
    void addHeader(const QString& table, qint64 id, const QString& no, const QDate& date, int client = 1, int mp = 0,
                   int avoir = 1, const QString& user = QStringLiteral("MANAGER"), const QString& daily = QString()) {
        rows::Values v{{QStringLiteral("ID_CLIENT"), client}, {QStringLiteral("USERID"), user}};
        if (table == QLatin1String("FENT")) {
            v[QStringLiteral("NOFACT1")] = daily.isEmpty() ? QVariant() : QVariant(daily);
            v[QStringLiteral("MP")] = mp;
            v[QStringLiteral("AVOIR")] = avoir;
            v[QStringLiteral("REMISE")] = 0;
            v[QStringLiteral("MT_VERSE")] = 0;
            v[QStringLiteral("ID_CHAUF")] = -1;
        }
        rows::Header(conn(), table, id, no, date, v);
    }
    void addInvoice(qint64 id, const QString& no, const QDate& date, int client = 1, int mp = 0, int avoir = 1,
                    const QString& user = QStringLiteral("MANAGER")) {
        addHeader(QStringLiteral("FENT"), id, no, date, client, mp, avoir, user);
    }
    void addLine(const QString& table, qint64 id, int num, const char* qte, const char* pu, const char* tva = "19",
                 const char* remise = "0") {
        rows::Line(conn(), table, id, num, article, QString::fromLatin1(qte), QString::fromLatin1(pu),
                   {{QStringLiteral("TVA"), QString::fromLatin1(tva)},
                    {QStringLiteral("REMISE"), QString::fromLatin1(remise)}});
    }
    // Level 1 (read only) on a menu object, or refuses a document right (level 0).
    void denyWrite(const QString& object) { secur(object, 1); }
    void denyDocRight(const QString& right) { secur(right, 0); }
    void secur(const QString& object, int level) { rows::Right(conn(), WC().CurrentUserId, object.toUpper(), level); }
    QDate today() const { return QDate::currentDate(); }
    // A day of the current year in another month than today's.
    QDate otherMonth() const { return QDate(today().year(), today().month() == 1 ? 2 : 1, 10); }

    qint64 article = 7;
};

} // namespace salestest
