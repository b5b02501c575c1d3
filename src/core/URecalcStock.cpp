#include "core/URecalcStock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <memory>

#include "core/UDM.h"
#include "core/UInfos.h"
#include "ui/UMsgBox.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Busy.h"

namespace {

// Message and progress of the information window, when there is one. Window
// messages run at every call, user input excepted: nothing else may start on
// the connection while the step is under way.
class Progress {
public:
    explicit Progress(TfrmInfos* w) : m_w(w) {}
    void message(const QString& text) {
        if (m_w) {
            m_w->lInfos->setText(text);
            if (!m_w->isVisible()) m_w->show();
        }
        pump();
    }
    void start(int steps) {
        if (m_w) {
            m_w->pBar->setRange(0, steps);
            m_w->pBar->setValue(0);
            m_w->pBar->setVisible(true);
        }
        pump();
    }
    void step() {
        if (m_w) m_w->pBar->setValue(m_w->pBar->value() + 1);
        pump();
    }

private:
    static void pump() { ProcessMessages(UserInput::Held); }
    TfrmInfos* m_w;
};

qint64 exec(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    return q.ExecSQL();
}

QList<NegativeOpeningStock> negativeOpeningStock(fb::Connection& c) {
    QList<NegativeOpeningStock> rows;
    fb::Query q(c,
                QStringLiteral("SELECT S.ID_ART, MAX(A.CODE_B) AS CODE_B, MAX(A.DESIG) AS DESIG, SUM(S.QTE) AS QTE "
                               "FROM T_STK_INIT S LEFT JOIN FART A ON A.ID_ART = S.ID_ART "
                               "WHERE S.QTE < 0 GROUP BY S.ID_ART ORDER BY S.ID_ART"));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        NegativeOpeningStock n;
        n.articleId = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        n.code = q.FieldByName(QStringLiteral("CODE_B")).AsString();
        n.designation = q.FieldByName(QStringLiteral("DESIG")).AsString();
        n.quantity = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
        rows.append(n);
    }
    return rows;
}

// Quantities by article, with the triggers' signs.
QString articleMovementsSQL() {
    return QStringLiteral(
        "SELECT ID_ART, SUM(Q) AS QT FROM ("
        " SELECT ID_ART, QTE AS Q FROM T_STK_INIT"
        " UNION ALL SELECT ID_ART, QTE * AVOIR FROM FDET_H"
        " UNION ALL SELECT ID_ART, QTE FROM MVT_STK"
        " UNION ALL SELECT ID_ART, -(QTE * AVOIR) FROM FDET WHERE ID_ART > 0"
        " UNION ALL SELECT ID_ART, -QTE FROM FDET_CS WHERE ID_ART > 0"
        ") X WHERE ID_ART IS NOT NULL GROUP BY ID_ART");
}

// Every row of `sums` (ID, ID_DEPOT, QT) moved through the stock triggers'
// procedure, with `how` (see MOVE_STOCK): the one rule that writes a stock.
qint64 moveEach(fb::Connection& c, const QString& sums, const QString& how) {
    return exec(c,
                QStringLiteral("EXECUTE BLOCK AS DECLARE A INTEGER; DECLARE D INTEGER; DECLARE Q NUMERIC(18,4); "
                               "BEGIN FOR %1 INTO :A, :D, :Q DO EXECUTE PROCEDURE MOVE_STOCK(:A, :D, :Q, %2); END")
                    .arg(sums, how));
}

qint64 depotRows(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM QTE_IN_DEPOT"));
    q.Open();
    return q.FieldByIndex(0).AsInteger();
}

// Quantities by depot and article, with the triggers' signs. A transfer line
// moves stock only through its header (source out, destination in); till
// tickets leave the depot that sold them, recorded on their line.
QString depotMovementsSQL() {
    return QStringLiteral(
        "SELECT ID_DEPOT, ID_ART, SUM(Q) AS QT FROM ("
        " SELECT ID_DEPOT, ID_ART, QTE AS Q FROM T_STK_INIT"
        " UNION ALL SELECT ID_DEPOT, ID_ART, QTE * AVOIR FROM FDET_H"
        " UNION ALL SELECT ID_DEPOT, ID_ART, QTE FROM MVT_STK"
        " UNION ALL SELECT ID_DEPOT, ID_ART, -(QTE * AVOIR) FROM FDET WHERE ID_ART > 0 AND ID_DEPOT > 0"
        " UNION ALL SELECT ID_DEPOT, ID_ART, -QTE FROM FDET_CS WHERE ID_ART > 0 AND ID_DEPOT > 0"
        " UNION ALL SELECT T.ID_DEPOT_SRC, L.ID_ART, -L.QTE FROM FDET_TR L"
        "   JOIN FENT_TR T ON T.ID_FACT = L.ID_FACT"
        " UNION ALL SELECT T.ID_DEPOT_DST, L.ID_ART, L.QTE FROM FDET_TR L"
        "   JOIN FENT_TR T ON T.ID_FACT = L.ID_FACT"
        ") X WHERE ID_DEPOT IS NOT NULL AND ID_ART IS NOT NULL GROUP BY ID_DEPOT, ID_ART");
}

QStringList cleanUpStatements(bool tillProgram) {
    QStringList sql;
    auto doc = [&sql](const QString& head, const QString& lines) {
        sql << QStringLiteral("DELETE FROM %1 WHERE ID_FACT < 0").arg(head)
            << QStringLiteral("DELETE FROM %1 WHERE ID_FACT < 0").arg(lines)
            << QStringLiteral("DELETE FROM %1 WHERE ID_FACT NOT IN (SELECT ID_FACT FROM %2)").arg(lines, head);
    };
    doc(QStringLiteral("FENT"), QStringLiteral("FDET"));
    if (tillProgram) doc(QStringLiteral("FENT_CS"), QStringLiteral("FDET_CS"));
    doc(QStringLiteral("FENT_H"), QStringLiteral("FDET_H"));
    return sql;
}

} // namespace

StockRecalcResult RecalcStockSteps(fb::Connection& c, const StockRecalcOptions& options, TfrmInfos* infos) {
    Progress progress(infos);
    StockRecalcResult result;
    progress.message(QStringLiteral("Ouverture des requêtes ..."));
    {
        const QStringList cleanUp = cleanUpStatements(options.tillProgram);
        const int steps = int(cleanUp.size()) + 4;

        progress.message(QStringLiteral("Mise à jour en cours ..."));
        progress.start(steps);

        // Lines left without their document, and the temporary ones.
        for (const QString& sql : cleanUp) {
            exec(c, sql);
            progress.step();
        }

        // Negative opening stock is kept as it stands (the triggers counted it)
        // and reported afterwards.
        result.negativeOpening = negativeOpeningStock(c);
        progress.step();

        // Articles: every one to 0, then the sums of those that moved. The first
        // statement also holds every article row until the commit, so that a
        // line written meanwhile by another workstation waits and then applies
        // its own change on top of the recomputed stock.
        result.articles = exec(c, QStringLiteral("UPDATE FART SET QT_ST = 0"));
        progress.step();
        moveEach(c, QStringLiteral("SELECT ID_ART, -1, QT FROM (%1) S").arg(articleMovementsSQL()),
                 QStringLiteral("'S'"));
        progress.step();

        result.depotRows = RebuildDepotStock(c, options.multiDepot);
        progress.step();
    }
    return result;
}

qint64 RebuildDepotStock(fb::Connection& c, bool everyPair) {
    const QString moved =
        QStringLiteral("SELECT ID_ART, ID_DEPOT, QT FROM (%1) S WHERE QT <> 0").arg(depotMovementsSQL());
    // The rows there are, to 0 (a removed depot's rows too: the triggers keep
    // them), then, with several depots, a row of 0 for every depot and
    // article still missing one, then the sums: a pair that moved and has no
    // row yet gets one (its depot and article still existing), as the
    // triggers give it. Both ways keep what the triggers keep.
    const qint64 before = depotRows(c);
    const qint64 zeroed = exec(c, QStringLiteral("UPDATE QTE_IN_DEPOT SET QT_ST = 0"));
    if (everyPair)
        exec(c,
             QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) "
                            "SELECT D.ID_DEPOT, A.ID_ART, 0 FROM FDEPOT D CROSS JOIN FART A WHERE NOT EXISTS "
                            "(SELECT 1 FROM QTE_IN_DEPOT Q WHERE Q.ID_DEPOT = D.ID_DEPOT AND Q.ID_ART = A.ID_ART)"));
    moveEach(c, moved, QStringLiteral("NULL"));
    return zeroed + depotRows(c) - before;
}

StockRecalcResult RecalcStockQuantities(fb::Connection& c, const StockRecalcOptions& options, TfrmInfos* infos) {
    try {
        StockRecalcResult result = RecalcStockSteps(c, options, infos);
        c.Commit();
        return result;
    } catch (...) {
        try {
            if (c.InTransaction()) c.Rollback();
        } catch (...) {}
        throw;
    }
}

IndexActivationResult ActivateAllIndices(fb::Connection& c, TfrmInfos* infos) {
    Progress progress(infos);
    IndexActivationResult result;

    QStringList names;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) AS NAME FROM RDB$INDICES "
                                   "WHERE RDB$SYSTEM_FLAG IS NULL OR RDB$SYSTEM_FLAG = 0 "
                                   "ORDER BY RDB$FOREIGN_KEY NULLS FIRST, RDB$INDEX_NAME"));
        q.Open();
        for (; !q.Eof(); q.Next()) names << q.FieldByName(QStringLiteral("NAME")).AsString();
    }
    if (c.InTransaction()) c.Commit();

    progress.message(QStringLiteral("Activation en cours, patientez ..."));
    progress.start(int(names.size()));
    for (const QString& name : names) {
        // The name comes from the system table; quoted as an identifier.
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        try {
            c.ExecuteImmediate(QStringLiteral("ALTER INDEX \"%1\" ACTIVE").arg(quoted));
            c.Commit(); // the index is rebuilt at the commit
            ++result.activated;
        } catch (const fb::Error&) {
            try {
                if (c.InTransaction()) c.Rollback();
            } catch (...) {}
            result.skipped << name;
        }
        progress.step();
    }
    return result;
}

QString NegativeOpeningStockMessage(const QList<NegativeOpeningStock>& rows) {
    if (rows.isEmpty()) return QString();
    QString text = QStringLiteral(
                       "Attention : le stock initial est négatif pour %1 article(s).\r"
                       "Ces quantités ont été comptées telles quelles, à vérifier :")
                       .arg(rows.size());
    const int shown = 15;
    for (int i = 0; i < rows.size() && i < shown; ++i) {
        const NegativeOpeningStock& n = rows.at(i);
        QString who = n.code.isEmpty() ? QString::number(n.articleId) : n.code;
        if (!n.designation.isEmpty()) who += QStringLiteral(" - ") + n.designation;
        text += QStringLiteral("\r") + who + QStringLiteral(" : ") + n.quantity.toString();
    }
    if (rows.size() > shown) text += QStringLiteral("\r... (%1 autre(s))").arg(rows.size() - shown);
    return text;
}

QString StockRecalcDoneMessage(const StockRecalcResult& result) {
    QString text = QStringLiteral("Mise à jour terminée : les quantités en stock de %1 article(s) ont été recalculées.")
                       .arg(result.articles);
    if (result.depotRows > 0)
        text += QStringLiteral("\r%1 quantité(s) par dépôt ont été réécrites.").arg(result.depotRows);
    return text;
}

QString IndexActivationDoneMessage(const IndexActivationResult& result) {
    QString text = QStringLiteral("Activation des index terminée : %1 index activé(s).").arg(result.activated);
    if (!result.skipped.isEmpty())
        text += QStringLiteral("\r%1 index n'ont pas pu être activés (index de contrainte ou en cours d'usage).")
                    .arg(result.skipped.size());
    return text;
}

bool RunStockRecalc(QWidget* owner) {
    TDM* dm = DM();
    if (!dm || !dm->NARDEX.IsOpen()) {
        ErrorBox(QStringLiteral("Aucune base de données n'est ouverte."));
        return false;
    }
    StockRecalcResult result;
    {
        BusyCursor busy;
        std::unique_ptr<TfrmInfos> infos(new TfrmInfos(owner));
        StockRecalcOptions options;
        options.tillProgram = WC().OptTarvo;
        try {
            fb::Query q(dm->NARDEX, QStringLiteral("SELECT COUNT(*) AS N FROM FDEPOT"));
            q.Open();
            options.multiDepot = WC().MultiDepot || q.FieldByName(QStringLiteral("N")).AsInteger() > 1;
            q.Close();
            // The data module's writing step: all or nothing, and no event
            // handler writes on the connection while it runs.
            if (!dm->WriteStep([&] { result = RecalcStockSteps(dm->NARDEX, options, infos.get()); }))
                return false; // the failed commit has been reported and rolled back
        } catch (const SilentAbort&) {
            return false;
        } catch (const std::exception& e) {
            infos.reset();
            const auto* fe = dynamic_cast<const fb::Error*>(&e);
            const QString why = fe ? fe->message() : QString::fromUtf8(e.what());
            try {
                if (dm->NARDEX.InTransaction()) dm->NARDEX.Rollback();
            } catch (...) {}
            ErrorBox(why +
                     QStringLiteral("\rLa mise à jour a été annulée : aucune quantité en stock n'a été modifiée."));
            return false;
        }
    }
    // What was done, with the warning about negative opening stock when there is some.
    const QString warning = NegativeOpeningStockMessage(result.negativeOpening);
    if (warning.isEmpty())
        InfoBox(StockRecalcDoneMessage(result));
    else
        MsgBox(StockRecalcDoneMessage(result) + QStringLiteral("\r\r") + warning, mtWarning, mbOK);
    return true;
}

void TDM::ActivateIndices() {
    if (!NARDEX.IsOpen()) return;
    BusyCursor busy;
    std::unique_ptr<TfrmInfos> infos(new TfrmInfos(nullptr));
    try {
        const IndexActivationResult result = ActivateAllIndices(NARDEX, infos.get());
        infos.reset();
        InfoBox(IndexActivationDoneMessage(result));
    } catch (const std::exception& e) {
        infos.reset();
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        try {
            if (NARDEX.InTransaction()) NARDEX.Rollback();
        } catch (...) {}
        ErrorBox(fe ? fe->message() : QString::fromUtf8(e.what()));
    }
}
