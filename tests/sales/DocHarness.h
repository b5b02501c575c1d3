#pragma once
// Plays the document editor for the line dialogs' tests: a dossier copy with
// the program's data module, a session, and documents created in the database
// for each kind (the header row the lines hang on), with articles, customers,
// suppliers, depots and quotas written as the tests need them.
#include <QDir>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <ostream>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "documents/DocValues.h"
#include "support/DossierDb.h"
#include "support/EditorSession.h"
#include "support/Rows.h"
#include "support/TestEnv.h"

#include "support/Printers.h"

namespace docharness {

// A document kind with the tables the editors hand the dialogs.
struct KindTables {
    QString kind;
    QString header;
    QString lines;
};

inline const QList<KindTables>& AllKinds() {
    static const QList<KindTables> k{
        {QStringLiteral("V"), QStringLiteral("FENT"), QStringLiteral("FDET")},
        {QStringLiteral("S"), QStringLiteral("FENT_CS"), QStringLiteral("FDET_CS")},
        {QStringLiteral("L"), QStringLiteral("FENT_L"), QStringLiteral("FDET_L")},
        {QStringLiteral("P"), QStringLiteral("FENT_P"), QStringLiteral("FDET_P")},
        {QStringLiteral("P"), QStringLiteral("FENT_AF"), QStringLiteral("FDET_AF")},
        {QStringLiteral("T"), QStringLiteral("FENT_C_CLT"), QStringLiteral("FDET_C_CLT")},
        {QStringLiteral("W"), QStringLiteral("FENT_PC"), QStringLiteral("FDET_PC")},
        {QStringLiteral("H"), QStringLiteral("FENT_H"), QStringLiteral("FDET_H")},
        {QStringLiteral("C"), QStringLiteral("FENT_C"), QStringLiteral("FDET_C")},
        {QStringLiteral("C"), QStringLiteral("FENT_AF_FR"), QStringLiteral("FDET_AF_FR")},
        {QStringLiteral("D"), QStringLiteral("FENT_DP"), QStringLiteral("FDET_DP")},
    };
    return k;
}

class DocTest : public DossierDbTest {
protected:
    void SetUp() override {
        DossierDbTest::SetUp();
        m_saved = WC();
        UseEditorSession(testHome(), QDate::currentDate().year(), false);
        WorkingContext& wc = WC();
        dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(db->path(), wc.DbUser, wc.DbPassword);
        SetDM(dm.get());
        wc.DbConnected = true;
        for (const char* t : {"FCL", "FFR", "FDEPOT", "QTE_IN_DEPOT", "T_QUOTA_CLT", "PV_CLT", "CODE_B", "T_NO_SERIE"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        ResetDocValues();
    }
    void TearDown() override {
        SetModalResponder(nullptr);
        SetMsgBoxResponder(nullptr);
        if (dm && dm->NARDEX.IsOpen() && dm->NARDEX.InTransaction()) dm->NARDEX.Rollback();
        dm.reset();
        SetDM(nullptr);
        WC() = m_saved;
        ResetDocValues();
        DossierDbTest::TearDown();
    }

    // ---- reads on the test's own attachment (committed data only) ----
    qint64 scalar(const QString& sql) {
        conn().Commit();
        fb::Query q(conn(), sql);
        q.Open();
        const qint64 v = q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : q.FieldByIndex(0).AsInteger();
        q.Close();
        conn().Commit();
        return v;
    }
    QString text(const QString& sql) {
        conn().Commit();
        fb::Query q(conn(), sql);
        q.Open();
        const QString v = q.Eof() ? QStringLiteral("<none>") : q.FieldByIndex(0).AsString().trimmed();
        q.Close();
        conn().Commit();
        return v;
    }
    Money amount(const QString& sql) {
        conn().Commit();
        fb::Query q(conn(), sql);
        q.Open();
        const Money v = q.Eof() ? Money(-999) : q.FieldByIndex(0).AsDecimal();
        q.Close();
        conn().Commit();
        return v;
    }
    // Every row of the query, columns joined by "|", NULL as "null".
    QStringList rows(const QString& sql) {
        conn().Commit();
        QStringList out;
        fb::Query q(conn(), sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList r;
            for (int i = 0; i < q.FieldCount(); ++i)
                r << (q.FieldByIndex(i).IsNull() ? QStringLiteral("null") : q.FieldByIndex(i).AsString().trimmed());
            out << r.join(QLatin1Char('|'));
        }
        q.Close();
        conn().Commit();
        return out;
    }
    void exec(const QString& sql) {
        conn().ExecuteImmediate(sql);
        conn().Commit();
    }

    // Inserts one row and commits (support/Rows.h).
    void insert(const QString& table, const QMap<QString, QVariant>& values) { rows::Insert(conn(), table, values); }

    // ---- master data ----
    // An article with stock `stock`, sale price `pv`, purchase price `pha`.
    void addArticle(int id, const QString& desig, double pv, double pha, double stock,
                    const QMap<QString, QVariant>& more = {}) {
        QMap<QString, QVariant> v = more;
        v[QStringLiteral("P_VENTE")] = pv;
        v[QStringLiteral("P_HA")] = pha;
        v[QStringLiteral("QT_ST")] = stock;
        if (!v.contains(QStringLiteral("VISIBLE"))) v[QStringLiteral("VISIBLE")] = 1;
        if (!v.contains(QStringLiteral("TVA"))) v[QStringLiteral("TVA")] = 0.0;
        rows::Article(conn(), id, desig, v);
    }
    void addClient(int id, const QString& name, const QMap<QString, QVariant>& more = {}) {
        rows::Client(conn(), id, name, more);
    }
    void addSupplier(int id, const QString& name) { rows::Supplier(conn(), id, name); }
    // A depot; its id comes from the table's generator (returned).
    int addDepot(const QString& name) { return rows::Depot(conn(), name); }
    void addQuota(int client, int art, double planned, double taken) {
        insert(QStringLiteral("T_QUOTA_CLT"),
               {{QStringLiteral("ID_CLIENT"), client},
                {QStringLiteral("ID_ART"), art},
                {QStringLiteral("QTE_C"), planned},
                {QStringLiteral("QTE_P"), taken}});
    }

    // ---- documents ----
    // A document header of `header` with id `idFact` (for the party `party`).
    void addDocument(const QString& header, int idFact, int party = 1) {
        const QDate today = QDate::currentDate();
        if (header == QLatin1String("FENT_CS")) {
            rows::Ticket(conn(), idFact, today, {{QStringLiteral("ID_CLIENT"), QString::number(party)}});
            return;
        }
        const bool supplier = header == QLatin1String("FENT_H") || header == QLatin1String("FENT_C") ||
            header == QLatin1String("FENT_DP") || header == QLatin1String("FENT_AF_FR");
        rows::Header(conn(), header, idFact, QString::number(idFact), today,
                     {{supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"), party}});
    }
    // A line written directly (the document's existing lines).
    void addLine(const QString& table, int idFact, int num, int art, double qte, double price,
                 const QMap<QString, QVariant>& more = {}) {
        QMap<QString, QVariant> v = more;
        v[QStringLiteral("ID_FACT")] = idFact;
        v[QStringLiteral("NUM")] = num;
        v[QStringLiteral("ID_ART")] = art;
        v[QStringLiteral("QTE")] = qte;
        if (table != QLatin1String("FDET_PC")) v[QStringLiteral("P_UNIT")] = price;
        insert(table, v);
    }

    std::unique_ptr<TDM> dm;

private:
    WorkingContext m_saved;
};

} // namespace docharness
