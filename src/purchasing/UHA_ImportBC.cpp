// The purchase editor's import of purchase orders ("Importer des B.Cs").
#include "purchasing/UHA_ImportBC.h"

#include <QLabel>
#include <QLineEdit>
#include <map>
#include <tuple>
#include <vector>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "purchasing/UGetBC.h"
#include "purchasing/UHA.h"
#include "sales/DocKinds.h"
#include "sales/DocValues.h"
#include "sales/LineStore.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

using LineKey = std::tuple<qint64, int64_t, int64_t>; // ID_ART, P_UNIT, TVA (raw fixed-point)

struct OrderLine {
    qint64 order = -1;
    qint64 idArt = -1;
    Money pUnit, tva, qte;
};

// One line to write: added to line `num` (merge) or inserted at `num`.
struct Write {
    bool merge = false;
    bool blank = false;
    int num = 0;
    const OrderLine* line = nullptr;
};

} // namespace

int ImportOrderLines(TDM& dm, const OrderImport& in) {
    if (in.idFact <= 0 || in.orderIds.isEmpty()) return 0;
    const Money sign(doc::NormalizedSign(in.sign));
    QStringList marks;
    for (int i = 0; i < in.orderIds.size(); ++i) marks << QStringLiteral(":ID%1").arg(i);
    const QString idList = marks.join(QStringLiteral(", "));
    auto bindIds = [&in](fb::Query& q) {
        for (int i = 0; i < in.orderIds.size(); ++i)
            q.ParamByName(QStringLiteral("ID%1").arg(i)).AsInteger(in.orderIds.at(i));
    };

    std::vector<OrderLine> lines;
    {
        fb::Query src(dm.NARDEX,
                      QStringLiteral("SELECT A.ID_FACT, A.ID_ART, COALESCE(A.P_UNIT, 0), COALESCE(A.TVA, 0), "
                                     "COALESCE(A.QTE, 0) FROM FDET_C A WHERE A.CTL=:CTL AND A.ID_ART > 0 AND "
                                     "A.ID_FACT IN (") +
                          idList +
                          (in.separated ? QStringLiteral(") ORDER BY A.ID_FACT, A.ID_ART, A.NUM")
                                        : QStringLiteral(") ORDER BY A.ID_ART, A.P_UNIT, A.TVA, A.ID_FACT, A.NUM")));
        src.ParamByName(QStringLiteral("CTL")).AsString(doc::ctlArticle);
        bindIds(src);
        for (src.Open(); !src.Eof(); src.Next())
            lines.push_back({src.FieldByIndex(0).AsInteger(), src.FieldByIndex(1).AsInteger(),
                             src.FieldByIndex(2).AsDecimal(), src.FieldByIndex(3).AsDecimal(),
                             src.FieldByIndex(4).AsDecimal()});
    }
    if (lines.empty()) return 0;

    // What is written, planned first: a purchase that cannot take the lines
    // is refused before anything is written.
    std::vector<Write> plan;
    plan.reserve(lines.size() + 2 * size_t(in.orderIds.size()));
    int next = doc::LastLineNumber(dm, QStringLiteral("FDET_H"), in.idFact) + 1;
    if (in.separated) {
        qint64 order = -1;
        for (const OrderLine& l : lines) {
            if (l.order != order) {
                Write blank;
                blank.blank = true;
                blank.num = next++;
                plan.push_back(blank);
                order = l.order;
            }
            plan.push_back({false, false, next++, &l});
        }
    } else {
        // The purchase's article lines before the import: the first line of
        // each article, price and rate receives the merged quantity.
        std::map<LineKey, int> held;
        fb::Query q(dm.NARDEX,
                    QStringLiteral("SELECT NUM, ID_ART, COALESCE(P_UNIT, 0), COALESCE(TVA, 0) FROM FDET_H WHERE "
                                   "ID_FACT=:ID_FACT AND CTL=:CTL AND ID_ART > 0 ORDER BY NUM"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(in.idFact);
        q.ParamByName(QStringLiteral("CTL")).AsString(doc::ctlArticle);
        for (q.Open(); !q.Eof(); q.Next())
            held.emplace(LineKey{q.FieldByIndex(1).AsInteger(), q.FieldByIndex(2).AsDecimal().raw(),
                                 q.FieldByIndex(3).AsDecimal().raw()},
                         int(q.FieldByIndex(0).AsInteger()));
        for (const OrderLine& l : lines) {
            const auto found = held.find(LineKey{l.idArt, l.pUnit.raw(), l.tva.raw()});
            if (found != held.end())
                plan.push_back({true, false, found->second, &l});
            else
                plan.push_back({false, false, next++, &l});
        }
    }
    if (next - 1 > doc::MaxLineNumber)
        throw fb::Error(QStringLiteral("Le document ne peut pas contenir plus de %1 lignes !").arg(doc::MaxLineNumber));

    if (in.depotId > 0) {
        // The depot's stock rows of the new lines' articles, where missing, so
        // that the depots' stocks keep summing to the article's.
        fb::Query d(dm.NARDEX,
                    QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) SELECT DISTINCT CAST(:DEP AS "
                                   "INTEGER), C.ID_ART, 0 FROM FDET_C C WHERE C.CTL=:CTL AND C.ID_ART > 0 AND "
                                   "C.ID_FACT IN (") +
                        idList +
                        QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM QTE_IN_DEPOT Q WHERE Q.ID_ART=C.ID_ART AND "
                                       "Q.ID_DEPOT=CAST(:DEP AS INTEGER))"));
        d.ParamByName(QStringLiteral("DEP")).AsInteger(in.depotId);
        d.ParamByName(QStringLiteral("CTL")).AsString(doc::ctlArticle);
        bindIds(d);
        d.ExecSQL();
    }

    fb::Query add(dm.NARDEX, QStringLiteral("UPDATE FDET_H SET QTE=QTE+:QTE WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
    fb::Query ins(dm.NARDEX,
                  QStringLiteral("INSERT INTO FDET_H (ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA, REMISE, AVOIR, CTL, "
                                 "ID_DEPOT, TX_HUILE) VALUES (:ID_FACT, :NUM, :ID_ART, :QTE, :P_UNIT, :TVA, 0, 1, "
                                 ":CTL, :ID_DEPOT, 0)"));
    for (const Write& w : plan) {
        if (w.merge) {
            add.ParamByName(QStringLiteral("QTE")).AsDecimal(w.line->qte * sign);
            add.ParamByName(QStringLiteral("ID_FACT")).AsInteger(in.idFact);
            add.ParamByName(QStringLiteral("NUM")).AsInteger(w.num);
            add.ExecSQL();
            continue;
        }
        ins.ParamByName(QStringLiteral("ID_FACT")).AsInteger(in.idFact);
        ins.ParamByName(QStringLiteral("NUM")).AsInteger(w.num);
        if (w.blank) {
            ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(-1);
            ins.ParamByName(QStringLiteral("QTE")).AsDecimal(Money(0));
            ins.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(Money(0));
            ins.ParamByName(QStringLiteral("TVA")).AsDecimal(Money(0));
            ins.ParamByName(QStringLiteral("CTL")).AsString(QString());
            ins.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(-1);
        } else {
            ins.ParamByName(QStringLiteral("ID_ART")).AsInteger(w.line->idArt);
            ins.ParamByName(QStringLiteral("QTE")).AsDecimal(w.line->qte * sign);
            ins.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(w.line->pUnit);
            ins.ParamByName(QStringLiteral("TVA")).AsDecimal(w.line->tva);
            ins.ParamByName(QStringLiteral("CTL")).AsString(doc::ctlArticle);
            ins.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(in.depotId > 0 ? in.depotId : -1);
        }
        ins.ExecSQL();
    }
    return int(plan.size());
}

// ------------------------------------------------------------------ the command

bool TFrmHA::importBCAllowed() const {
    // A saved purchase shown in browse state, for a supplier with a number, that
    // this user may change.
    if (!hasDocument() || IdFact <= 0 || EditState != QLatin1String("B")) return false;
    if (!MayWrite || !isOwnDocument()) return false;
    bool ok = false;
    const qint64 supplier = edCdClient->text().trimmed().toLongLong(&ok);
    return ok && supplier > 0;
}

int TFrmHA::mnImportBCClick() {
    // The write right (denied with its message), the document and its rights.
    if (lineWriteDenied()) return 0;
    if (!importBCAllowed()) return 0;
    PickedDocIds.clear();
    {
        TfrmGetBC picker(this);
        picker.IdFour = edCdClient->text().trimmed().toLongLong();
        picker.lNomFour->setText(lClient->text());
        ShowModal(&picker);
    }
    const QList<int> ids = PickedDocIds;
    if (ids.isEmpty()) return 0;
    if (MsgBox(ids.size() > 1 ? QStringLiteral("Etes-vous sûr de vouloir importer ces Bons de Commande ?")
                              : QStringLiteral("Etes-vous sûr de vouloir importer ce Bon de Commande ?"),
               mtConfirmation, mbYesNo) != mrYes)
        return 0;
    // One order into a purchase without lines: merged without asking.
    bool separated = false;
    if (ids.size() > 1 || LineCount > 0)
        separated =
            MsgBox(QStringLiteral("Voulez-vous séparer les Bons de Commande ?"), mtConfirmation, mbYesNo) == mrYes;

    OrderImport in;
    in.idFact = IdFact;
    in.orderIds = ids;
    in.separated = separated;
    in.sign = documentSign();
    in.depotId = WC().DefaultDepotId > 0 ? WC().DefaultDepotId : -1;
    int written = 0;
    {
        BusyCursor busy;
        // Lines, the header's totals and the payment row in one writing step.
        const bool ok = RunLineStep([&] { written = ImportOrderLines(dm(), in); });
        if (!ok) written = 0;
    }
    syncScrollBar();
    return written;
}
