#pragma once
// Set-up of the customer and supplier tests: a dossier copy with the program's
// data module attached, a session user, and helpers that write the rows a test
// needs (every required column of a table filled with a neutral value).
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
#include "support/TestEnv.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace partytest {

class PartyTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        m_saved = WC();
        WorkingContext& wc = WC();
        wc.AppDir = testHome();
        wc.DossierSettingsDir = testHome() + QStringLiteral("D01/");
        QDir().mkpath(wc.DossierSettingsDir);
        wc.IsSupervisor = false;
        wc.IsAdministrator = true;
        wc.CurrentUserId = 1;
        wc.CurrentUserName = QStringLiteral("MANAGER");
        wc.SessionDayOffset = 0;
        wc.WorkstationDayOffset = 0;
        wc.OptTarvo = false;
        wc.DefaultClientId = -1;
        wc.DefaultSupplierId = -1;
        dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(db->path(), wc.DbUser, wc.DbPassword);
        SetDM(dm.get());
        wc.DbConnected = true;
        exec(QStringLiteral("DELETE FROM FCL"));
        exec(QStringLiteral("DELETE FROM FFR"));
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

    // Inserts one row: the given values bound, every other required column a
    // neutral value (0, today).
    void insert(const QString& table, const QMap<QString, QVariant>& values) {
        QStringList cols, params;
        QMap<QString, QString> fixed;
        {
            fb::Query q(conn(),
                        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
                                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                       "WHERE RF.RDB$RELATION_NAME = :T AND (COALESCE(RF.RDB$NULL_FLAG, 0) = 1 OR "
                                       "COALESCE(F.RDB$NULL_FLAG, 0) = 1)"));
            q.ParamByName(QStringLiteral("T")).AsString(table);
            for (q.Open(); !q.Eof(); q.Next()) {
                const QString col = q.FieldByIndex(0).AsString();
                const int type = int(q.FieldByIndex(1).AsInteger());
                if (values.contains(col)) continue;
                fixed[col] = type == 12 ? QStringLiteral("CURRENT_DATE")
                    : type == 13        ? QStringLiteral("CURRENT_TIME")
                    : type == 35        ? QStringLiteral("CURRENT_TIMESTAMP")
                                        : QStringLiteral("0");
            }
        }
        for (auto it = fixed.begin(); it != fixed.end(); ++it) {
            cols << it.key();
            params << it.value();
        }
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            params << QStringLiteral(":") + it.key();
        }
        fb::Query q(conn(),
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, cols.join(QLatin1Char(',')), params.join(QLatin1Char(','))));
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QVariant& v = it.value();
            if (v.typeId() == QMetaType::QString)
                q.ParamByName(it.key()).AsString(v.toString());
            else if (v.typeId() == QMetaType::QDate)
                q.ParamByName(it.key()).AsDate(v.toDate());
            else if (v.typeId() == QMetaType::Double)
                q.ParamByName(it.key()).AsDecimal(Money::fromString(QString::number(v.toDouble(), 'f', 4)));
            else
                q.ParamByName(it.key()).AsInteger(v.toLongLong());
        }
        q.ExecSQL();
        conn().Commit();
    }
    void addClient(int id, const QString& name, const QMap<QString, QVariant>& more = {}) {
        QMap<QString, QVariant> v = more;
        v[QStringLiteral("ID_CLIENT")] = id;
        v[QStringLiteral("NOM")] = name;
        if (!v.contains(QStringLiteral("ADR"))) v[QStringLiteral("ADR")] = QStringLiteral("RUE 1");
        insert(QStringLiteral("FCL"), v);
    }
    void addSupplier(int id, const QString& name) {
        insert(QStringLiteral("FFR"), {{QStringLiteral("ID_FOUR"), id}, {QStringLiteral("NOM"), name}});
    }

    std::unique_ptr<TDM> dm;

private:
    WorkingContext m_saved;
};

} // namespace partytest
