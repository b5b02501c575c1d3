// The purchase editor's import of purchase orders ("Importer des B.Cs").
#include "purchasing/UHA_ImportBC.h"

#include <QLabel>
#include <QLineEdit>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "purchasing/UGetBC.h"
#include "purchasing/UHA.h"
#include "documents/LineWriter.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "documents/ImportDiscount.h"
#include "documents/LineStore.h"
#include "ui/Modal.h"
#include "ui/MsgBoxDefault.h"
#include "ui/UMsgBox.h"

namespace {

using LineKey = std::tuple<qint64, int64_t, int64_t, int64_t>; // ID_ART, P_UNIT, TVA, REMISE (raw fixed-point)

// One import of purchase orders into a purchase: what is written is planned
// first from the order lines, so that a purchase that cannot take them is
// refused before anything is written; then written in a few statements.
struct OrderLinesImport {
    TDM& dm;
    const OrderImport& in;
    int sign;
    qint64 depot;
    QString orderLines; // the chosen orders' article lines (FROM and WHERE)
    int first = 0; // the number of the first new line
    int next = 0; // the number the next new line would take
    int written = 0; // order lines taken
    std::vector<int> blanks; // separated: the blank line before each order
    std::map<int, Money> added; // merged: quantity added to each matched purchase line

    OrderLinesImport(TDM& d, const OrderImport& import)
        : dm(d), in(import), sign(doc::NormalizedSign(import.sign)), depot(import.depotId > 0 ? import.depotId : -1) {
        QStringList marks;
        for (int i = 0; i < in.orderIds.size(); ++i) marks << QStringLiteral(":ID%1").arg(i);
        orderLines = QStringLiteral(" FROM FDET_C A WHERE A.CTL='1' AND A.ID_ART > 0 AND A.ID_FACT IN (") +
            marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    void bindIds(fb::Query& q) const {
        for (int i = 0; i < in.orderIds.size(); ++i)
            q.ParamByName(QStringLiteral("ID%1").arg(i)).AsInteger(in.orderIds.at(i));
    }

    void plan() {
        first = doc::LastLineNumber(dm, QStringLiteral("FDET_H"), in.idFact) + 1;
        next = first;
        if (in.separated)
            planSeparated();
        else
            planMerged();
    }

    // Separated: each order's lines after a blank line.
    void planSeparated() {
        fb::Query q(dm.NARDEX,
                    QStringLiteral("SELECT A.ID_FACT, COUNT(*)") + orderLines +
                        QStringLiteral(" GROUP BY A.ID_FACT ORDER BY A.ID_FACT"));
        bindIds(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int n = int(q.FieldByIndex(1).AsInteger());
            blanks.push_back(next);
            next += 1 + n;
            written += n;
        }
    }

    // Merged: an order line of an article, price and rate the purchase holds
    // adds to that line; the others become new lines.
    void planMerged() {
        // The purchase's article lines before the import: the first line of
        // each article, price and rate receives the merged quantity.
        std::map<LineKey, int> held;
        {
            fb::Query q(
                dm.NARDEX,
                QStringLiteral("SELECT NUM, ID_ART, COALESCE(P_UNIT, 0), COALESCE(TVA, 0), COALESCE(REMISE, "
                               "0) FROM FDET_H WHERE ID_FACT=:ID_FACT AND CTL='1' AND ID_ART > 0 ORDER BY NUM"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(in.idFact);
            for (q.Open(); !q.Eof(); q.Next())
                held.emplace(LineKey{q.FieldByIndex(1).AsInteger(), q.FieldByIndex(2).AsDecimal().raw(),
                                     q.FieldByIndex(3).AsDecimal().raw(), q.FieldByIndex(4).AsDecimal().raw()},
                             int(q.FieldByIndex(0).AsInteger()));
        }
        if (held.empty()) {
            fb::Query q(dm.NARDEX, QStringLiteral("SELECT COUNT(*)") + orderLines);
            bindIds(q);
            q.Open();
            written = int(q.FieldByIndex(0).AsInteger());
            next += written;
        } else {
            // The order lines by article, price, rate and discount.
            fb::Query q(dm.NARDEX,
                        QStringLiteral("SELECT A.ID_ART, COALESCE(A.P_UNIT, 0), COALESCE(A.TVA, 0), "
                                       "COALESCE(A.REMISE, 0), SUM(COALESCE(A.QTE, 0)), COUNT(*)") +
                            orderLines +
                            QStringLiteral(" GROUP BY A.ID_ART, COALESCE(A.P_UNIT, 0), COALESCE(A.TVA, 0), "
                                           "COALESCE(A.REMISE, 0)"));
            bindIds(q);
            for (q.Open(); !q.Eof(); q.Next()) {
                const int n = int(q.FieldByIndex(5).AsInteger());
                written += n;
                const auto found =
                    held.find(LineKey{q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsDecimal().raw(),
                                      q.FieldByIndex(2).AsDecimal().raw(), q.FieldByIndex(3).AsDecimal().raw()});
                if (found != held.end())
                    added[found->second] += q.FieldByIndex(4).AsDecimal();
                else
                    next += n;
            }
        }
    }

    bool newLines() const { return next - first > int(blanks.size()); }

    // The depot's stock rows of the new lines' articles, where missing, so
    // that the depots' stocks keep summing to the article's.
    void addDepotRows() {
        fb::Query d(dm.NARDEX,
                    QStringLiteral("INSERT INTO QTE_IN_DEPOT (ID_DEPOT, ID_ART, QT_ST) SELECT DISTINCT "
                                   "CAST(:DEP AS INTEGER), A.ID_ART, 0") +
                        orderLines +
                        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM QTE_IN_DEPOT Q WHERE "
                                       "Q.ID_ART=A.ID_ART AND Q.ID_DEPOT=CAST(:DEP AS INTEGER))"));
        d.ParamByName(QStringLiteral("DEP")).AsInteger(depot);
        bindIds(d);
        d.ExecSQL();
    }

    // Merged quantities: each to its one line, in that line's own depot.
    void addMergedQuantities() {
        fb::Query add(dm.NARDEX, QStringLiteral("UPDATE FDET_H SET QTE=QTE+:QTE WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
        for (const auto& [num, qte] : added) {
            add.ParamByName(QStringLiteral("QTE")).AsDecimal(qte * Money(sign));
            add.ParamByName(QStringLiteral("ID_FACT")).AsInteger(in.idFact);
            add.ParamByName(QStringLiteral("NUM")).AsInteger(num);
            add.ExecSQL();
        }
    }

    // The new lines through the documents' line writer, numbered as planned.
    // Separated: each order's blank line (its number the one planned), then
    // its lines by article and order line. Merged: by article, price, rate
    // and discount, leaving out those a line held before takes (only lines
    // below the first new number were there before). Each keeps its discount.
    void insertNewLines() {
        doc::LineRows rows(
            dm.NARDEX, doc::KindPurchase, QStringLiteral("FDET_H"),
            {QStringLiteral("ID_FACT"), QStringLiteral("NUM"), QStringLiteral("ID_ART"), QStringLiteral("QTE"),
             QStringLiteral("P_UNIT"), QStringLiteral("TVA"), QStringLiteral("REMISE"), QStringLiteral("AVOIR"),
             QStringLiteral("CTL"), QStringLiteral("ID_DEPOT"), QStringLiteral("TX_HUILE")});
        QString sql = QStringLiteral(
                          "SELECT A.ID_FACT, A.ID_ART, COALESCE(A.QTE, 0), COALESCE(A.P_UNIT, 0), COALESCE(A.TVA, 0), "
                          "COALESCE(A.REMISE, 0)") +
            orderLines;
        if (in.separated)
            sql += QStringLiteral(" ORDER BY A.ID_FACT, A.ID_ART, A.NUM");
        else
            sql += QStringLiteral(
                " AND NOT EXISTS (SELECT 1 FROM FDET_H H WHERE H.ID_FACT=:ID_FACT AND H.NUM < :FIRST_NUM AND "
                "H.CTL='1' AND H.ID_ART=A.ID_ART AND COALESCE(H.P_UNIT, 0)=COALESCE(A.P_UNIT, 0) AND "
                "COALESCE(H.TVA, 0)=COALESCE(A.TVA, 0) AND COALESCE(H.REMISE, 0)=COALESCE(A.REMISE, 0)) "
                "ORDER BY A.ID_ART, A.P_UNIT, A.TVA, A.REMISE, A.ID_FACT, A.NUM");
        fb::Query q(dm.NARDEX, sql);
        bindIds(q);
        if (!in.separated) {
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(in.idFact);
            q.ParamByName(QStringLiteral("FIRST_NUM")).AsInteger(first);
        }
        int n = first;
        std::optional<qint64> lastOrder;
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 order = q.FieldByIndex(0).AsInteger();
            if (in.separated && lastOrder != order) {
                // A blank line holds no article, no quantity and no price, in no depot.
                doc::LineWrite blank;
                blank.idFact = in.idFact;
                blank.ctl = QString();
                rows.insert(blank, n++);
                lastOrder = order;
            }
            doc::LineWrite w;
            w.kind = doc::KindPurchase;
            w.table = QStringLiteral("FDET_H");
            w.idFact = in.idFact;
            w.idArt = q.FieldByIndex(1).AsInteger();
            w.qte = q.FieldByIndex(2).AsDecimal() * Money(sign);
            w.pUnit = q.FieldByIndex(3).AsDecimal();
            w.tva = q.FieldByIndex(4).AsDecimal();
            w.remise = q.FieldByIndex(5).AsDecimal();
            w.idDepot = int(depot);
            rows.insert(w, n++);
        }
        // The writing and the plan must agree on what they write.
        if (n != next)
            throw fb::Error(QStringLiteral("Import des bons de commande : %1 lignes écrites au lieu de %2 !")
                                .arg(n - first)
                                .arg(next - first));
    }
};

} // namespace

int ImportOrderLines(TDM& dm, const OrderImport& in) {
    if (in.idFact <= 0 || in.orderIds.isEmpty()) return 0;
    OrderLinesImport run(dm, in);
    run.plan();
    if (run.written == 0) return 0;
    if (run.next - 1 > doc::MaxLineNumber)
        throw fb::Error(QStringLiteral("Le document ne peut pas contenir plus de %1 lignes !").arg(doc::MaxLineNumber));

    const bool newLines = run.newLines();
    if (run.depot > 0 && newLines) run.addDepotRows();
    if (!run.added.empty()) run.addMergedQuantities();
    if (newLines || !run.blanks.empty()) run.insertNewLines();
    return run.written + int(run.blanks.size());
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

    return ImportOrders(ids, separated);
}

int TFrmHA::ImportOrders(const QList<int>& orderIds, bool separated) {
    if (lineWriteDenied()) return 0;
    if (!importBCAllowed() || orderIds.isEmpty()) return 0;
    OrderImport in;
    in.idFact = IdFact;
    in.orderIds = orderIds;
    in.separated = separated;
    in.sign = documentSign();
    // The depot the documents' line writer gives a line that names none.
    in.depotId = doc::LineDepot(DM()->NARDEX, -1);
    // The orders' own discount comes with them when they agree; else the user
    // hears which carried which before anything is written.
    const doc::ImportedDiscount discount =
        doc::ImportedDiscountOf(doc::SourceDiscounts(DM()->NARDEX, QStringLiteral("FENT_C"), orderIds),
                                doc::ImportDiscount{Payment->discount()}, LineCount > 0, LoadedNoFact,
                                QStringLiteral("Bon de Commande n° "), QStringLiteral("Facture n° "));
    if (!discount.question.isEmpty() && MsgBoxDefault(discount.question, mtConfirmation, mbYesNo, mbNo) != mrYes)
        return 0;
    const QVariantMap header = m_row;
    int written = 0;
    BusyCursor busy;
    // The window is drawn again once, after the import.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    try {
        // Lines, the header's totals and the payment row in one writing step.
        if (!RunLineStep([&] {
                if (discount.set) {
                    fb::Query q(dm().NARDEX, QStringLiteral("UPDATE FENT_H SET REMISE=:REMISE WHERE ID_FACT=:ID_FACT"));
                    q.ParamByName(QStringLiteral("REMISE")).AsDecimal(discount.set->value);
                    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                    q.ExecSQL();
                    // The totals written with the lines take it.
                    m_row[QStringLiteral("REMISE")] = QVariant::fromValue(discount.set->value);
                    Payment->load(m_row);
                }
                written = ImportOrderLines(dm(), in);
            })) {
            written = 0;
            if (discount.set) {
                m_row = header;
                Payment->load(m_row);
                ComputeTotals();
            }
        }
    } catch (...) {
        if (discount.set) {
            m_row = header;
            Payment->load(m_row);
            ComputeTotals();
        }
        setUpdatesEnabled(updates);
        syncScrollBar();
        throw;
    }
    setUpdatesEnabled(updates);
    syncScrollBar();
    return written;
}
