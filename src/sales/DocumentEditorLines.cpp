// The document frame's line commands: the common guard, add (the article
// picker, the quick entry, the barcodes), modify, delete and move, each line
// landing with the totals and the payment row in its writing step.
#include "sales/DocumentEditor.h"
#include "documents/LineChecks.h"

#include <QScopeGuard>

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "documents/LineStore.h"
#include "documents/LineWriter.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "sales/LineRowSearch.h"
#include "sales/UAddArt.h"
#include "sales/UAddArt_Quick.h"
#include "sales/UInsertLib.h"
#include "sales/UQte.h"
#include "sales/UQte_Code_B.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
// A grid value as an amount (NUMERIC columns come as Money, NULL as nothing).
Money gridLineMoney(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Money(0);
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}
} // namespace

bool DocumentEditor::lineWriteDenied() {
    if (!MayWrite) DenyWrite();
    if (!isOwnDocument() || !mayChangeSaved()) {
        InfoBox(QStringLiteral("Le document ne peut pas être modifié !"));
        return true;
    }
    return false;
}

void DocumentEditor::enableLineCommands() {
    // Lines change on a saved document shown in browse state only.
    const bool on = hasDocument() && IdFact > 0 && EditState == QLatin1String("B");
    const int rows = on ? Grid->queryModel()->rowCount() : 0;
    // A header being typed takes its first article as well: "+" saves it first.
    btnAddLine->setEnabled(on || (MayWrite && EditState != QLatin1String("B")));
    btnDelLine->setEnabled(on && rows > 0);
    btnModifLine->setEnabled(on && rows > 0);
    // At either end a move does nothing.
    btnDecal_Up->setEnabled(on && rows > 1);
    btnDecal_Down->setEnabled(on && rows > 1);
    if (btnSerie) btnSerie->setEnabled(on && rows > 0);
    for (QAction* a : {mnInsS_Tot, mnInsLabel, mnInsBlankLine, mnApplyTva, mnLastPrice})
        if (a) a->setEnabled(on);
    lineCommandsEnabled(on, rows);
}

int DocumentEditor::CurrentLineNum() const {
    if (Grid->currentRowIndex() < 0) return -1;
    const QVariant v = Grid->fieldValue(QStringLiteral("NUM"));
    return v.isNull() ? -1 : v.toInt();
}

void DocumentEditor::LocateLine(int num) {
    UQueryModel* m = Grid->queryModel();
    const int cNum = m->fieldIndex(QStringLiteral("NUM"));
    if (cNum >= 0 && m_lineOrder == QLatin1String("A.NUM, A.ID_ART")) {
        // The rows go by number: the line is found by halves.
        const int r = FirstRowAtOrAbove(*m, cNum, num);
        if (r < m->rowCount() && m->peek(r, cNum).toInt() == num) Grid->setCurrentRowIndex(r);
    } else {
        for (int r = 0; cNum >= 0 && r < m->rowCount(); ++r)
            if (m->peek(r, cNum).toInt() == num) {
                Grid->setCurrentRowIndex(r);
                break;
            }
    }
    enableLineCommands();
}

void DocumentEditor::lineStepFollowUp(int num) {
    // A line dialog writes one line: a new one or one it changes.
    if (num > 0) NoteChangedLines(num, num);
    reloadChangedLines();
    ComputeTotals();
    WriteTotalsAndPaymentRow();
}

bool DocumentEditor::RunLineStep(const std::function<void()>& op) {
    bool ok = false;
    try {
        // Another workstation writing the same article's stock meanwhile: the
        // step, rolled back, runs again on what is then stored.
        int attempt = 0;
        ok = dm().WriteStepRetried([&] {
            m_changedLines.reset();
            // The document as this window read it, for every write of the step.
            claimDocument();
            const bool held = m_claimHeld;
            m_claimHeld = true;
            const auto release = qScopeGuard([&] { m_claimHeld = held; });
            op();
            // A step run again may follow lines a rolled-back attempt showed:
            // every line is read then.
            if (++attempt > 1) m_changedLines.reset();
            reloadChangedLines();
            ComputeTotals();
            WriteTotalsAndPaymentRow();
        });
    } catch (const StaleRowError& e) {
        m_changedLines.reset();
        staleDocument(e);
        enableLineCommands();
        return false;
    } catch (...) {
        // Shown again as stored: the step was rolled back.
        m_changedLines.reset();
        ReloadLines();
        ComputeTotals();
        enableLineCommands();
        throw;
    }
    if (!ok) {
        m_changedLines.reset();
        ReloadLines();
        ComputeTotals();
    }
    ShowLineCount();
    enableLineCommands();
    return ok;
}

bool DocumentEditor::IsUsersLatestDocument(qint64 id) {
    const QString t = m_cfg.headerTable;
    fb::Query q(dm().NARDEX,
                QStringLiteral("SELECT (SELECT FIRST 1 1 FROM %1 WHERE USERID=:USERID), "
                               "(SELECT FIRST 1 1 FROM %1 WHERE ID_FACT>:ID_FACT AND USERID=:USERID) "
                               "FROM RDB$DATABASE")
                    .arg(t));
    q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName);
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.Open();
    return !q.FieldByIndex(0).IsNull() && q.FieldByIndex(1).IsNull();
}

Money DocumentEditor::LinesPartyBalance() {
    // Only a sale on credit to a customer with a ceiling is checked.
    if (m_cfg.kind != doc::KindSale || m_cfg.supplierSide || paymentModeForLines() != pmTerm ||
        !(ClientCreditMax > Money(0)) || partyId() <= 0)
        return Money(0);
    // The stored document is in the balance already; the dialogs add its
    // running total back, so it counts once.
    return PartyBalanceAt(dm().NARDEX, PartySide::Customer, partyId(), SessionToday(), QTime(), WC().ExerciseYear) -
        TotalToPay;
}

void DocumentEditor::finishAddedLines() {
    ReloadLines();
    ComputeTotals();
    ShowLineCount();
    enableLineCommands();
}

template <class Dialog>
void DocumentEditor::fillAddDialog(Dialog& dlg) {
    const int sign = doc::NormalizedSign(documentSign());
    // The running-total window starts from what the document already comes to.
    DocRunningTotal = TotalToPay;
    dlg.DocKind = m_cfg.kind;
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.DetailQuery = Grid->queryModel();
    dlg.IdFact = IdFact;
    dlg.IdParty = partyId();
    dlg.Avoir = sign;
    dlg.IsCreditNote = sign == -1;
    dlg.MP = paymentModeForLines();
    dlg.ClientCategory = ClientCategory;
    dlg.CreditMax = ClientCreditMax;
    dlg.PartyBalance = LinesPartyBalance();
}

void DocumentEditor::addLinesQuickly() {
    TfrmAddArt_Quick dlg(this);
    fillAddDialog(dlg);
    dlg.CheckStock = true;
    dlg.RunningTotal = TotalToPay;
    dlg.TotalLabel = lblTotAPayer;
    showLineDialog(&dlg);
}

void DocumentEditor::showLineDialog(QDialog* dlg) {
    // Each line the dialog writes lands with the totals and the payment row in
    // its one writing step; the lines are read again however the dialog ends.
    try {
        doc::LineStepScope step([this](const doc::LineWriteResult& r) { lineStepFollowUp(r.num); });
        ShowModal(dlg);
    } catch (...) {
        finishAddedLines();
        throw;
    }
    finishAddedLines();
}

void DocumentEditor::AddLinesByBarcode() {
    if (!headerSavedForLines()) return;
    if (lineWriteDenied()) return;
    UQueryModel* lines = Grid->queryModel();
    const bool open = lines->isOpen();
    // The credit ceiling starts from what the document already comes to.
    DocRunningTotal = open ? TotalToPay : Money(0);
    TfrmQte_Code_B dlg(this);
    dlg.Mode = QStringLiteral("I");
    dlg.DocKind = m_cfg.kind;
    dlg.DetailQuery = lines;
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.IdFact = IdFact;
    dlg.IdParty = partyId();
    dlg.ClientCategory = ClientCategory;
    dlg.PartyName = lClient->text();
    dlg.MPIndex = paymentModeForLines();
    dlg.CreditMax = ClientCreditMax;
    dlg.PartyBalance = LinesPartyBalance();
    dlg.Avoir = doc::NormalizedSign(documentSign());
    dlg.DocTotal = open ? TotalToPay : Money(0);
    dlg.LineCount = open ? lines->rowCount() : 0;
    dlg.IdArt = -1;
    dlg.OldQte = Money(0);
    dlg.PVente = Money(-1);
    prepareBarcodeDialog(dlg);
    showLineDialog(&dlg);
}

// Lines go on a saved document. A header being typed is saved first, with the
// checks and the question of "Valider"; nothing is added when it is not saved.
bool DocumentEditor::headerSavedForLines() {
    if (EditState != QLatin1String("B") && !btnSaveClick()) return false;
    if (IdFact > 0 && EditState == QLatin1String("B")) return true;
    InfoBox(
        QStringLiteral("Aucune pièce n'est ouverte : créez-la d'abord (Nouvelle - F7), puis ajoutez-y des "
                       "articles."));
    return false;
}

void DocumentEditor::btnAddLineClick() {
    if (!headerSavedForLines()) return;
    if (lineWriteDenied()) return;
    // The sales invoice's quick entry, when the dossier asks for it.
    if (WC().QuickArticleEntry && m_cfg.kind == doc::KindSale) {
        addLinesQuickly();
        return;
    }
    TfrmAddArt dlg(this);
    fillAddDialog(dlg);
    dlg.PartyName = lClient->text();
    dlg.DocTotal = TotalToPay;
    TotalsInput totals;
    totals.strategy = totalsStrategy();
    totals.discount = totalsDiscount();
    totals.discountAsAmount = discountAsAmount();
    totals.sign = doc::NormalizedSign(documentSign());
    totals.paymentMode = totalsPaymentMode();
    totals.stamp = WC().Stamp();
    dlg.Totals = totals;
    showLineDialog(&dlg);
}

void DocumentEditor::btnModifLineClick() {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    const int num = CurrentLineNum();
    if (num < 0) {
        InfoBox(QStringLiteral("Aucune ligne à modifier !"));
        return;
    }
    const QString ctl = Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed();
    if (ctl == doc::ctlText) {
        TfrmInsertLib dlg(this);
        dlg.Mode = QStringLiteral("E");
        dlg.IdFact = IdFact;
        dlg.Num = num;
        dlg.IdArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
        dlg.DetailTable = m_cfg.detailTable;
        dlg.RightObject = m_cfg.rightsObject;
        dlg.DetailQuery = Grid->queryModel();
        dlg.mmLib->setPlainText(Grid->fieldValue(QStringLiteral("DESIG_DET")).toString().trimmed());
        ShowModal(&dlg);
        ReloadLines();
        LocateLine(num);
        return;
    }
    if (ctl != doc::ctlArticle) return; // sub-totals and blank lines have nothing to change
    const int sign = doc::NormalizedSign(documentSign());
    auto money = [this](const char* f) { return gridLineMoney(Grid->fieldValue(QLatin1String(f))); };
    TfrmQte dlg(this);
    dlg.Mode = QStringLiteral("E");
    dlg.DocKind = m_cfg.kind;
    dlg.DetailTable = m_cfg.detailTable;
    dlg.RightObject = m_cfg.rightsObject;
    dlg.DetailQuery = Grid->queryModel();
    dlg.IdFact = IdFact;
    dlg.Num = num;
    dlg.IdArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    dlg.Desig = Grid->fieldValue(QStringLiteral("LIB_DESIG")).toString().trimmed();
    dlg.IdParty = partyId();
    dlg.PartyName = lClient->text();
    dlg.MP = paymentModeForLines();
    dlg.Avoir = sign;
    // The dialog takes quantities as typed: the stored quantity times the sign.
    dlg.Qte = money("QTE") * Money(sign);
    dlg.OldQte = dlg.Qte;
    const Money cond = money("COND");
    dlg.Cond = cond > Money(0) ? cond : Money(1);
    // The packs the line holds, whole ones: a step of the pack box then
    // moves the quantity by one pack from where it stands.
    dlg.NbPack = cond > Money(0) ? int((dlg.Qte.abs() / cond).integerPart()) : 1;
    dlg.Emballage = Grid->fieldValue(QStringLiteral("EMBALLAGE")).toString();
    dlg.Tva = money("TVA");
    dlg.Remise = money("REMISE");
    dlg.TxHuile = money("TX_HUILE");
    dlg.QtSt = money("QT_ST");
    dlg.CreditMax = ClientCreditMax;
    dlg.PartyBalance = LinesPartyBalance();
    dlg.DocTotal = TotalToPay;
    DocRunningTotal = TotalToPay;
    dlg.lDesig->setText(Grid->fieldValue(QStringLiteral("ID_ART")).toString() + QStringLiteral(" - ") + dlg.Desig);
    dlg.edDesig->setText(dlg.Desig);
    // The stored price as the line column keeps it (a purchase at 60.125
    // stays 60.125 when only its quantity changes), as a new line takes it.
    const int priceDecimals =
        doc::IsLineTable(m_cfg.detailTable) ? doc::LinePriceFormat(m_cfg.detailTable).decimals : 2;
    dlg.cmbPrix->addItem(FormatAmount(1, money("P_UNIT"), priceDecimals));
    dlg.cmbPrix->setCurrentIndex(0);
    dlg.TakeLineDepot(LineDepotOf(num));
    prepareLineDialog(dlg);
    int r = QDialog::Rejected;
    {
        doc::LineStepScope step([this](const doc::LineWriteResult& r) { lineStepFollowUp(r.num); });
        r = ShowModal(&dlg);
    }
    ReloadLines();
    ComputeTotals();
    LocateLine(dlg.Num > 0 ? dlg.Num : num);
    if (r == QDialog::Accepted && WC().UseSerialNumbers) CheckSerialNumbers();
}

void DocumentEditor::btnDelLineClick() {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    const int num = CurrentLineNum();
    if (num < 0) return;
    const qint64 idArt = Grid->fieldValue(QStringLiteral("ID_ART")).toLongLong();
    const bool article = Grid->fieldValue(QStringLiteral("CTL")).toString().trimmed() == doc::ctlArticle;
    if (denyLineDelete(num, idArt)) return;
    DeleteMarkNum = num;
    Grid->viewport()->update();
    const int answer =
        MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation, mbYesNo);
    DeleteMarkNum = -100;
    Grid->viewport()->update();
    if (answer != mrYes) return;
    const int row = Grid->currentRowIndex();
    // The article's serial numbers go with its only line; when another line
    // holds the article too, the user chooses which serials go.
    // (A purchase handles its own serials in its lineDeleting hook.)
    bool dropSerials = false;
    if (article && WC().UseSerialNumbers && serialTypeId() >= 0 && m_cfg.kind != doc::KindPurchase) {
        fb::Query q(dm().NARDEX,
                    QStringLiteral("SELECT COUNT(*) AS N FROM ") + doc::CheckedLineTable(m_cfg.detailTable).name +
                        QStringLiteral(" WHERE ID_FACT=:ID_FACT AND ID_ART=:ID_ART AND NUM<>:NUM"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        q.Open();
        const bool shared = q.FieldByName(QStringLiteral("N")).AsInteger() > 0;
        q.Close();
        if (shared)
            ShowLineSerials();
        else
            dropSerials = true;
    }
    RunLineStep([&] {
        if (dropSerials) {
            fb::Query q(dm().NARDEX,
                        QStringLiteral("DELETE FROM T_NO_SERIE WHERE (ID_FACT=:ID_FACT) AND "
                                       "(TYPE_ID=:TYPE_ID) AND (ID_ART=:ID_ART)"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            q.ParamByName(QStringLiteral("TYPE_ID")).AsInteger(serialTypeId());
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
            q.ExecSQL();
        }
        lineDeleting(num, idArt);
        doc::DeleteLineClosingGap(dm(), m_cfg.detailTable, IdFact, num);
        NoteChangedLines(num);
    });
    if (LineCount > 0) Grid->setCurrentRowIndex(std::min(row, LineCount - 1));
    enableLineCommands();
}

void DocumentEditor::MoveLine(bool up) {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    const int num = CurrentLineNum();
    const int row = Grid->currentRowIndex();
    const int rows = Grid->queryModel()->rowCount();
    if (num < 0 || rows < 2 || (up && row <= 0) || (!up && row >= rows - 1)) return;
    const int other = Grid->queryModel()->fieldValue(up ? row - 1 : row + 1, QStringLiteral("NUM")).toInt();
    RunLineStep([&] {
        doc::SwapLines(dm(), m_cfg.detailTable, IdFact, num, other);
        NoteChangedLines(std::min(num, other), std::max(num, other));
    });
    LocateLine(other);
}
