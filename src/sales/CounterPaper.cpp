// The counter's papers: the 80 mm ticket, the till voucher (A4, A5 or A6),
// the .xlsx sheet of the sale and the exchange-file export.
#include "sales/UFact_V_Comptoir.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "core/UDM.h"
#include "core/USession.h"
#include "documents/SalesLine.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/DocValues.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "printing/RollTicket.h"
#include "printing/RunLayout.h"
#include "printing/URptFact2A4.h"
#include "printing/URptFact2A5.h"
#include "printing/URptFact2A6.h"
#include "sales/CounterParts.h"
#include "sales/CounterSheet.h"
#include "sales/SheetWriter.h"
#include "sales/UReglement.h"
#include "ui/UMsgBox.h"

void TfrmFact_V_Comptoir::TicketRows(VariantRows& rows) const {
    rows.rows.clear();
    if (!qDet->isOpen()) return;
    for (int r = 0; r < qDet->rowCount(); ++r) {
        QVariantMap m;
        m.insert(QStringLiteral("ID_ART"), qDet->fieldValue(r, QStringLiteral("ID_ART")).toLongLong());
        m.insert(QStringLiteral("QTE"),
                 QVariant::fromValue(CounterMoneyOf(qDet->fieldValue(r, QStringLiteral("QTE")))));
        // The ticket has no discount column: a line's price after its discount
        // (the one rule's net unit price), so that quantity x price is its amount.
        m.insert(QStringLiteral("P_UNIT"),
                 QVariant::fromValue(NetUnitPrice(CounterMoneyOf(qDet->fieldValue(r, QStringLiteral("P_UNIT"))),
                                                  CounterMoneyOf(qDet->fieldValue(r, QStringLiteral("REMISE"))))));
        m.insert(QStringLiteral("TOTAL"), QVariant::fromValue(qDet->lineAmount(r)));
        m.insert(QStringLiteral("DESIG"), qDet->fieldValue(r, QStringLiteral("DESIG")).toString().trimmed());
        rows.rows.push_back(m);
    }
}

void TfrmFact_V_Comptoir::PrintTicket(bool direct) {
    RunAction([this, direct] {
        if (!btnPrint->isEnabled()) return;
        if (direct && LineCount == 0) return;
        VariantRows rows;
        TicketRows(rows);
        PrintCounterTicket(this, IdFact, ShownNumber(), AmountToPay, rows, direct);
    });
}

void TfrmFact_V_Comptoir::PrintVoucher(bool ttc) {
    Q_UNUSED(ttc); // the lines already hold tax-inclusive prices: both entries print them as stored
    RunAction([this] {
        if (!btnPrint->isEnabled()) return;
        std::unique_ptr<TVoucherBase> v;
        switch (WC().SlipPaper) {
        case 0: v = std::make_unique<TfrmRptFact2A4>(); break;
        case 1: v = std::make_unique<TfrmRptFact2A5>(); break;
        case 2: v = std::make_unique<TfrmRptFact2A6>(); break;
        default: InfoBox(QStringLiteral("Veuillez sélectionner une format de Bon de caisse !")); return;
        }
        fb::Query h(DM()->NARDEX,
                    QStringLiteral("SELECT NOFACT, NOFACT1, DFACT, HFACT, NB, MTHT, MTTVA, MTREMISE, "
                                   "MT_TH, MTTMB FROM FENT WHERE ID_FACT=:ID_FACT"));
        h.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        h.Open();
        if (h.Eof()) return;
        auto m = [&](const char* n) { return h.FieldByName(QLatin1String(n)).AsDecimal(); };
        v->IdFact = IdFact;
        v->NoFact = h.FieldByName(WC().DocNumberFormat == 1 ? QStringLiteral("NOFACT1") : QStringLiteral("NOFACT"))
                        .AsString()
                        .trimmed();
        v->PricesTTC = false;
        v->DFact = h.FieldByName(QStringLiteral("DFACT")).AsDate();
        v->HFact = h.FieldByName(QStringLiteral("HFACT")).AsTime();
        v->IdClient = Client.id;
        v->ClientName = kCounterClientName;
        v->MP = 0;
        v->NB = h.FieldByName(QStringLiteral("NB")).AsString().trimmed();
        v->MtHT = m("MTHT");
        v->MtTVA = m("MTTVA");
        v->MtRemise = m("MTREMISE");
        v->MtTH = m("MT_TH");
        v->MtTmb = m("MTTMB");
        v->MtVerse = Money();
        v->Avoir = 1;
        h.Close();
        RunLayout(*v, this);
    });
}

QString TfrmFact_V_Comptoir::ExportSheet(const QString& dir, bool open) {
    QString file;
    RunAction([&] {
        if (!btnPrint->isEnabled()) return;
        file = ExportCounterSheet(*this, dir, open);
    });
    return file;
}

void TfrmFact_V_Comptoir::ExportSale() {
    RunAction([this] {
        if (!SaleShown() || !CounterExchangeExportReady()) return;
        const QString id = QString::number(IdFact);
        if (!ExportBasket.contains(id)) ExportBasket << id;
        RunCounterExchangeExport(this);
        ExportBasket.clear();
        grdFact_V_Cpt->viewport()->update();
    });
}

CounterSheet CounterSheetFromWindow(TfrmFact_V_Comptoir& w) {
    CounterSheet s;
    static_cast<SheetCompany&>(s) = SheetCompanyNow();
    s.number = w.ShownNumber();
    s.date = FormatDate(SessionToday());
    ReadShownGrid(w.grdFact_V_Cpt, s.columns, s.rows);
    static_cast<SheetTotals&>(s) = SheetTotalsOf(w.Totals, w.lTot->text());
    return s;
}

QString ExportCounterSheet(TfrmFact_V_Comptoir& w, const QString& dir, bool open) {
    BusyCursor busy;
    const QString file = NewSheetFileName(dir.isEmpty() ? UserTempDir() : dir, QStringLiteral("Vente"));
    QString error;
    if (!WriteCounterSheet(CounterSheetFromWindow(w), file, &error)) {
        MsgBox(error, mtError, MsgButtons(mbOK));
        return QString();
    }
    if (open) OpenSheetFile(file);
    return file;
}
