// The all-customers payment list on the year's dossier (200,000 payments on
// each side): its first screen with the count and total of the year, beside
// the same statements run bare on the same connection with the same values
// (target: within 1.3 times the bare SQL). Both sides are measured.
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
#include "fb/Query.h"
#include "finance/PaymentSide.h"
#include "finance/UListVRS_Glob.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

using namespace bench;

namespace {

// The list's statement, bound, its first screen read, then the count and total.
void bare(TfrmListVRS_Glob& w, const PaymentSide& s) {
    const QString sql = w.List->currentSql();
    const int batch = w.List->model()->firstBatch();
    {
        fb::Query q(DM()->NARDEX, sql);
        for (const auto& t : w.List->filter())
            for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
        q.Open();
        for (int i = 0; i < batch && !q.Eof(); ++i, q.Next())
            for (int f = 0; f < q.FieldCount(); ++f) q.FieldByIndex(f).AsVariant();
    }
    fb::Query t(
        DM()->NARDEX,
        QStringLiteral("SELECT COUNT(*), SUM(MONTANT) FROM %1 WHERE %2 BETWEEN :D AND :F").arg(s.table, s.dateField));
    t.ParamByName(QStringLiteral("D")).AsDate(QDate(WC().ExerciseYear, 1, 1));
    t.ParamByName(QStringLiteral("F")).AsDate(QDate(WC().ExerciseYear, 12, 31));
    t.Open();
    t.FieldByIndex(0).AsVariant();
    t.FieldByIndex(1).AsVariant();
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
    std::printf("The payment list of the whole year, first screen with count and total (median of %d)\n", runs);
    bool ok = true;
    for (const PaymentSide* s : {&CustomerPayments(), &SupplierPayments()}) {
        TfrmListVRS_Glob w;
        w.Side = s->code;
        w.Prepare();
        std::printf("  %s: %d payments, total %s\n", qPrintable(s->table), w.Count(),
                    qPrintable(w.Total().toString(2)));
        const PairTimes t = timeAlternating(
            runs, [&] { w.RunList(); }, [&] { bare(w, *s); });
        std::printf("  %s list %.1f ms, bare SQL %.1f ms\n", qPrintable(s->table), t.a, t.b);
        ok = verdict(qPrintable(s->table + QStringLiteral(": list / bare SQL")), t.ratio(), 1.3) && ok;
    }
    SetDM(nullptr);
    return ok ? 0 : 1;
}
