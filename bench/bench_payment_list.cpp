// The all-customers payment list on the year's dossier (200,000 payments on
// each side): its first screen with the count and total of the year, beside
// the statements a careful engineer would write for the same rows, run bare on
// the same connection with the same period (target: within 1.3 times the bare
// SQL). The list's count and total arrive in the background: each run waits
// for them, and they are checked against the bare ones.
//
//   bench_payment_list [runs]      (default 15 runs of each measure; medians)
#include <QApplication>
#include <QDate>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchUtil.h"
#include "YearDossier.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Background.h"
#include "fb/Query.h"
#include "finance/PaymentSide.h"
#include "finance/UListVRS_Glob.h"
#include "ui/DateField.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include <QDateEdit>

using namespace bench;

namespace {

struct Figures {
    qint64 screen = 0, count = 0;
    QString total;
};

// What a careful engineer would write for the same screen: the first rows of
// the period, newest first, each with its party's name, then the count and
// total of the period; independent of the list's own statement.
Figures bare(const PaymentSide& s, int batch, const QDate& from, const QDate& to) {
    Figures f;
    {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST %1 A.%2, A.%3, A.%4, A.LIBELLE, A.MONTANT, A.ID, A.CHQ, B.NOM "
                                   "FROM %5 A LEFT JOIN %6 B ON B.%3 = A.%3 WHERE A.%4 BETWEEN :D AND :F "
                                   "ORDER BY A.%4 DESC")
                        .arg(batch)
                        .arg(s.idField, s.partyField, s.dateField, s.table, s.partyTable));
        q.ParamByName(QStringLiteral("D")).AsDate(from);
        q.ParamByName(QStringLiteral("F")).AsDate(to);
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) q.FieldByIndex(i).AsVariant();
            ++f.screen;
        }
    }
    fb::Query t(
        DM()->NARDEX,
        QStringLiteral("SELECT COUNT(*), SUM(MONTANT) FROM %1 WHERE %2 BETWEEN :D AND :F").arg(s.table, s.dateField));
    t.ParamByName(QStringLiteral("D")).AsDate(from);
    t.ParamByName(QStringLiteral("F")).AsDate(to);
    t.Open();
    f.count = t.FieldByIndex(0).AsInteger();
    f.total = t.FieldByIndex(1).AsDecimal().toString(2);
    return f;
}

// The list run again, until its count and total, read in the background, have arrived.
Figures program(TfrmListVRS_Glob& w) {
    w.RunList();
    while (w.FiguresPending()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return {w.List->rowCount(), w.Count(), w.Total().toString(2)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = runsArg(argc, argv, 15);
    managerSession();
    QTemporaryDir dir;
    WC().AppDir = dir.path() + QLatin1Char('/');
    SetMsgBoxResponder([](const MsgBoxCall&) { return mrOk; });
    const QString path = yearDossierPath();
    auto dm = std::make_unique<TDM>(nullptr, false);
    dm->NARDEX.Open(path, WC().DbUser, WC().DbPassword);
    SetDM(dm.get());
    // As the session at its start: the lists' workers keep their connections.
    fb::BackgroundWork::KeepWhileOpen(dm->NARDEX);
    fb::BackgroundWork::Warm(path, WC().DbUser, WC().DbPassword);
    requireForcedWrites(dm->NARDEX);
    std::printf("The payment list of the whole year, first screen with count and total (median of %d)\n", runs);
    bool ok = true;
    for (const PaymentSide* s : {&CustomerPayments(), &SupplierPayments()}) {
        TfrmListVRS_Glob w;
        w.Side = s->code;
        w.Prepare();
        const QDate from = w.edDateD->date(), to = w.edDateF->date();
        const int batch = w.List->model()->firstBatch();
        const Figures p = program(w), b = bare(*s, batch, from, to);
        std::printf("  %s: %lld payments, total %s; first screen %lld rows\n", qPrintable(s->table), p.count,
                    qPrintable(p.total), p.screen);
        sameCount(s->table + QStringLiteral(": the count"), p.count, b.count);
        sameCount(s->table + QStringLiteral(": the first screen"), p.screen, b.screen);
        check(s->table + QStringLiteral(": the total"), p.total == b.total,
              QStringLiteral("the list %1, the bare SUM %2").arg(p.total, b.total));
        const PairTimes t = timeAlternating(
            runs, [&] { program(w); }, [&] { bare(*s, batch, from, to); });
        std::printf("  %s list %.1f ms, bare SQL %.1f ms\n", qPrintable(s->table), t.a, t.b);
        ok = verdict(qPrintable(s->table + QStringLiteral(": list / bare SQL")), t.ratio(), 1.3) && ok;
    }
    SetDM(nullptr);
    return bench::exitCode(ok);
}
