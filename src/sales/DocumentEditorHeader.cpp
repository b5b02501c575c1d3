// The document frame's header: new, change, cancel, save with its checks in
// their fixed order, delete with its questions, and the aids of the header
// fields (the party picker, the calendar).
#include "sales/DocumentEditor.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"
#include "documents/DocModel.h"
#include "documents/DocStamp.h"
#include "documents/DocTotals.h"
#include "documents/HeaderChecks.h"
#include "documents/PaymentRow.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListFour.h"
#include "platform/Format.h"
#include "platform/SafeFiles.h"
#include "ui/DateField.h"
#include "ui/PaymentFields.h"
#include "ui/UDBGrid.h"
#include "ui/UQueryModel.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

// A save refused: the user is told, the field in question takes the focus.
bool refuseSave(const QString& message, QWidget* focus) {
    InfoBox(message);
    if (focus) focus->setFocus();
    return false;
}

} // namespace

NumberingRule DocumentEditor::numberingRule() const {
    NumberingRule rule{m_cfg.headerTable, m_cfg.generator, m_cfg.numberWidth, DailyNumbering(), m_cfg.words.docWord};
    rule.columnLength = m_numberColumn;
    return rule;
}

void DocumentEditor::btnNewClick() {
    // The new document's sign is the window's, whatever the shown one's.
    if (!mayWriteSign(newDocumentSign())) DenyWrite();
    followWriteRight(newDocumentSign());
    const NumberingRule rule = numberingRule();
    // A number the column no longer holds is never proposed: nothing starts.
    const QString next = NextDocNumberText(dm(), rule);
    if (next.isEmpty()) {
        InfoBox(NumbersExhaustedMessage(rule));
        return;
    }
    const QString daily = rule.daily ? DailyNumber(dm().NARDEX, m_cfg.headerTable, SessionToday()) : QString();
    if (rule.daily && daily.isEmpty()) {
        InfoBox(DailyNumbersExhaustedMessage(rule));
        return;
    }
    EditState = QStringLiteral("I");
    ApplyEditState();
    IdFact = -1;
    LoadedNoFact.clear();
    openLines(-1);
    LineCount = 0;
    ShowLineCount();
    ProposedNoFact = next;
    ProposedDaily = daily;
    edNoFact->setText(next);
    edNoFact1->setText(daily);
    edDFact->setText(FormatDate(SessionToday()));
    edCdClient->clear();
    lClient->clear();
    edNB->clear();
    clearExtraHeader();
    Totals = DocTotalsValue{};
    TotalToPay = Money(0);
    fillTotalsBand();
    publishTotals();
    newDocumentProposals();
    if (m_cfg.pickPartyOnNew && edCdClient->text().isEmpty()) btnFindClientClick();
    edDFact->setFocus();
}

void DocumentEditor::btnEditClick() {
    if (!MayWrite) DenyWrite();
    if (!hasDocument()) return;
    if (denyEdit()) return;
    EditState = QStringLiteral("E");
    ApplyEditState();
    edDFact->setFocus();
}

void DocumentEditor::btnCancelClick() {
    // The header as read: the typed values are dropped.
    if (hasDocument()) m_row = readHeader(m_row.value(QStringLiteral("ID_FACT")).toLongLong());
    ShowDocument();
}

bool DocumentEditor::btnSaveClick() {
    if (EditState == QLatin1String("B")) return false;
    if (!MayWrite) DenyWrite();
    const bool creating = EditState == QLatin1String("I");
    if (!creating && denyModifiedSave()) return false;
    const std::optional<QString> number = checkedSaveNumber(creating);
    if (!number) return false;
    // The day as typed: one that does not exist is told and kept for correction.
    const std::optional<QDate> date = CheckedDate(edDFact);
    if (!date) return false;
    if (!checkSaveHeader(creating, *number, *date)) return false;
    if (MsgBox(m_cfg.words.saveQuestion, mtConfirmation, mbYesNo) != mrYes) return false;

    if (!creating) return updateSavedHeader(*number, *date);
    ComputeTotals();
    return insertSavedHeader(savedHeaderValues(creating, *date), *number);
}

// Number. A new document keeps the number shown: the proposal, which moves on
// to the next free number when another workstation stored it meanwhile (so it
// is not refused here), or the number typed, refused when used. Nothing when
// refused (the user is told).
std::optional<QString> DocumentEditor::checkedSaveNumber(bool creating) {
    const DocKindWords& w = m_cfg.words;
    if (DailyNumbering()) {
        const bool keptDaily = creating && edNoFact1->text().trimmed() == ProposedDaily;
        const doc::DocNumberCheck daily = doc::CheckDocNumber(dm().NARDEX, m_cfg.headerTable, QStringLiteral("NOFACT1"),
                                                              edNoFact1->text(), 0, IdFact, w, !keptDaily);
        if (!daily.refusal.isEmpty()) {
            refuseSave(daily.refusal, edNoFact1);
            return std::nullopt;
        }
        return PadDocNumber(edNoFact->text(), m_cfg.numberWidth);
    }
    const bool keptProposal = creating && PadDocNumber(edNoFact->text().trimmed(), m_cfg.numberWidth) == ProposedNoFact;
    const doc::DocNumberCheck typed =
        doc::CheckDocNumber(dm().NARDEX, m_cfg.headerTable, QStringLiteral("NOFACT"), edNoFact->text(),
                            m_cfg.numberWidth, IdFact, w, !keptProposal);
    if (typed.number.isEmpty()) {
        refuseSave(typed.refusal, edNoFact);
        return std::nullopt;
    }
    edNoFact->setText(typed.number);
    if (!typed.refusal.isEmpty()) {
        refuseSave(typed.refusal, edNoFact);
        return std::nullopt;
    }
    return typed.number;
}

// The date, the number's order, the party, the kind's own fields and the typed
// payment: false when one is refused (the user is told, the field has focus).
bool DocumentEditor::checkSaveHeader(bool creating, const QString& number, const QDate& date) {
    const DocKindWords& w = m_cfg.words;
    const QString dateRefusal = doc::DocDateRefusal(date, WC().ExerciseYear, w);
    if (!dateRefusal.isEmpty()) return refuseSave(dateRefusal, edDFact);
    if (!checkExtraDates()) return false;
    if (creating && m_cfg.askMonthQuestion && date.month() != SessionToday().month()) {
        if (MsgBox(w.monthQuestion, mtWarning, mbYesNo) != mrYes) {
            edDFact->setFocus();
            return false;
        }
    }
    if (m_cfg.checkNumberOrder && !DailyNumbering() &&
        !doc::ConfirmNumberOrder(dm().NARDEX, m_cfg.headerTable, number, date, w)) {
        numberField()->setFocus();
        return false;
    }
    if (edCdClient->text().trimmed().isEmpty()) return refuseSave(w.partyMissing, btnFindClient);
    if (!checkExtraHeader()) return false;
    // The typed discount and amount paid of the kind's payment block, read as
    // every typed number is.
    if (auto* payment = findChild<PaymentFields*>()) {
        ComputeTotals();
        // An amount discount is bounded by the lines' total, a document
        // without lines yet (a new header saved before its lines) included.
        const std::optional<Money> limit =
            AmountDiscountLimit(Totals, totalsDiscount(), doc::NormalizedSign(documentSign()));
        if (!payment->checkTyped(discountAsAmount(), TotalToPay, limit)) return false;
    }
    return true;
}

// The header's columns as the window shows them, totals computed.
QVariantMap DocumentEditor::savedHeaderValues(bool creating, const QDate& date) {
    QVariantMap v;
    v[QStringLiteral("DFACT")] = date;
    v[QStringLiteral("HFACT")] = WholeSeconds(SessionNow().time());
    v[partyColumn()] = edCdClient->text().trimmed().toLongLong();
    v[QStringLiteral("NB")] = edNB->text();
    v[QStringLiteral("MTHT")] = QVariant::fromValue(Totals.amountHT);
    v[QStringLiteral("MTTVA")] = QVariant::fromValue(Totals.amountTVA);
    if (m_cfg.oilTax) v[QStringLiteral("MT_TH")] = QVariant::fromValue(Totals.oilTax);
    if (m_cfg.quantitiesOnly)
        for (const char* col : {"MTHT", "MTTVA", "MT_TH"}) v.remove(QLatin1String(col));
    if (creating || !m_cfg.writeCreator) {
        v[QStringLiteral("DATEM")] = SessionToday();
        v[QStringLiteral("USERID")] = WC().CurrentUserName.left(20);
    }
    extraHeaderValues(v, creating);
    return v;
}

// A new document: the header stored under its number, then opened.
bool DocumentEditor::insertSavedHeader(const QVariantMap& v, const QString& number) {
    const NumberingRule rule = numberingRule();
    NumberChoice choice;
    if (rule.daily) {
        // The number itself is not shown: the next free one.
        choice.daily = edNoFact1->text().trimmed();
        choice.dailyTyped = choice.daily != ProposedDaily;
    } else {
        choice.number = number;
        choice.typed = number != ProposedNoFact;
    }
    QString refusal;
    bool taken = false;
    std::optional<NumberedHeader> h;
    // The party is read in the step that stores the header: one deleted
    // meanwhile is told, nothing stored.
    bool stored = false;
    try {
        stored = dm().WriteStep([&] {
            doc::CheckPartyExists(dm().NARDEX, m_cfg.supplierSide, v.value(partyColumn()).toLongLong());
            h = InsertNumberedDocHeader(dm(), rule, v, SessionToday(), &refusal, choice, &taken);
            StopPoint("document-header-written");
        });
    } catch (const doc::GoneError& e) {
        return refuseSave(e.message(), btnFindClient);
    }
    if (!stored) h.reset();
    if (!h) {
        // The window stays as typed, ready for another try.
        if (taken) return refuseSave(m_cfg.words.numberTaken, numberField());
        if (!refusal.isEmpty()) InfoBox(refusal);
        return false;
    }
    // A workstation that ends here (killed, cut off) leaves a saved document
    // without lines, as any document saved before its first line: listed with
    // its number, opened, filled in or deleted as any other.
    StopPoint("document-header-saved");
    Modified = true;
    OpenDocument(h->id);
    return true;
}

// A changed header: the header and the payment row in one step, written only
// while the document is as this window read it, its totals from the lines as
// stored, its party still there.
bool DocumentEditor::updateSavedHeader(const QString& number, const QDate& date) {
    const QString oldNumber = LoadedNoFact;
    // On its own day the document keeps the moment it was first given, as its
    // payment row does: a paper that prints a balance around it, or around a
    // later document of the day, prints on reprint what it printed first.
    QTime kept;
    if (date == m_row.value(QStringLiteral("DFACT")).toDate() && !m_row.value(QStringLiteral("HFACT")).isNull())
        kept = m_row.value(QStringLiteral("HFACT")).toTime();
    {
        // The customer's ceiling and quotas, on the header as typed.
        QVariantMap typed = savedHeaderValues(false, date);
        typed[QStringLiteral("NOFACT")] = number;
        if (!headerChangeWithinLimits(typed)) return false;
    }
    bool numberClash = false;
    bool ok = false;
    try {
        ok = dm().WriteStepRetried([&] {
            numberClash = false;
            claimDocument();
            // The totals of the lines as stored now, in the step that writes them.
            ReloadLines();
            ComputeTotals();
            QVariantMap v = savedHeaderValues(false, date);
            if (kept.isValid()) v.remove(QStringLiteral("HFACT"));
            v[QStringLiteral("NOFACT")] = number;
            if (DailyNumbering()) v[QStringLiteral("NOFACT1")] = edNoFact1->text().trimmed();
            doc::CheckPartyExists(dm().NARDEX, m_cfg.supplierSide, v.value(partyColumn()).toLongLong());
            // What the lines counted for the customer follows the document.
            const qint64 storedClient = doc::DocumentClient(dm().NARDEX, m_cfg.detailTable, IdFact);
            QStringList sets;
            for (auto it = v.begin(); it != v.end(); ++it) sets << it.key() + QStringLiteral("=:") + it.key();
            fb::Query q(dm().NARDEX,
                        QStringLiteral("UPDATE ") + m_cfg.headerTable + QStringLiteral(" SET ") +
                            sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
            for (auto it = v.begin(); it != v.end(); ++it) q.ParamByName(it.key()).AsVariant(it.value());
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
            try {
                q.ExecSQL();
            } catch (const fb::Error& e) {
                // Another workstation stored the number since it was checked: the
                // kind's refusal, nothing written (the statement undid itself).
                if (!e.IsDuplicateKey() || !e.engineMessage().contains(QLatin1String("_NOFACT"))) throw;
                numberClash = true;
                return;
            }
            if (storedClient >= 0)
                doc::MoveDocumentQuota(dm().NARDEX, m_cfg.detailTable, IdFact, storedClient,
                                       v.value(partyColumn()).toLongLong());
            headerWritten(v);
            if (!m_cfg.paymentRowPrefix.isEmpty()) {
                PaymentRowWrite pw;
                pw.prefix = m_cfg.paymentRowPrefix;
                pw.loadedNumber = oldNumber;
                pw.number = number;
                pw.partyId = v.value(partyColumn()).toLongLong();
                pw.loadedPartyId = storedPartyId();
                pw.supplier = m_cfg.supplierSide;
                pw.docDate = date;
                // A row written now stands right after its document.
                pw.time = PaymentRowTime(kept.isValid() ? kept : SessionNow().time());
                pw.userName = WC().CurrentUserName;
                pw.today = SessionToday();
                PaymentInput in = paymentInput();
                in.number = number;
                pw.row = paymentRow(in);
                replacePaymentRow(pw);
            }
            noteOwnWrite();
        });
    } catch (const StaleRowError& e) {
        staleDocument(e);
        return false;
    } catch (const doc::GoneError& e) {
        return refuseSave(e.message(), btnFindClient);
    }
    if (numberClash) return refuseSave(m_cfg.words.numberTaken, numberField());
    if (!ok) return false; // the typed values stay, in the entry state
    Modified = true;
    m_row = readHeader(IdFact);
    LoadedNoFact = number;
    EditState = QStringLiteral("B");
    ApplyEditState();
    return true;
}

void DocumentEditor::claimDocument() {
    if (m_claimHeld || IdFact <= 0) return;
    m_stamp.claim(dm().NARDEX, m_cfg.headerTable, IdFact, m_row);
}

void DocumentEditor::noteOwnWrite() {
    if (IdFact > 0) m_stamp.wrote(dm().NARDEX, m_cfg.headerTable, IdFact);
}

void DocumentEditor::staleDocument(const StaleRowError& e) {
    const bool reload = TellStaleRow(e);
    if (e.deleted()) {
        OpenDocument(-1);
        return;
    }
    if (reload) {
        OpenDocument(IdFact);
        return;
    }
    // Kept on screen as typed; the lines as stored.
    ReloadLines();
    ComputeTotals();
}

// A saved sale whose customer now owes it all (cash changed to "Terme",
// another customer named) is held to his credit ceiling, and its lines to his
// quotas, before anything is written.
bool DocumentEditor::headerChangeWithinLimits(const QVariantMap& v) {
    if (!doc::CountsQuota(m_cfg.detailTable) || !v.contains(QStringLiteral("MP"))) return true;
    fb::Query q(
        dm().NARDEX,
        QStringLiteral("SELECT MP, ID_CLIENT FROM ") + m_cfg.headerTable + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    if (q.Eof()) return true;
    const int storedMp = q.FieldByIndex(0).IsNull() ? -1 : int(q.FieldByIndex(0).AsInteger());
    const qint64 storedClient = q.FieldByIndex(1).IsNull() ? -1 : q.FieldByIndex(1).AsInteger();
    q.Close();
    const qint64 client = v.value(partyColumn()).toLongLong();
    const int mp = v.value(QStringLiteral("MP")).toInt();
    const int sign = doc::NormalizedSign(documentSign());
    if (client != storedClient && sign == 1 &&
        !doc::QuotasAllow(client, doc::DocumentQuotaQuantities(dm().NARDEX, m_cfg.detailTable, IdFact)))
        return false;
    // What he owed for it before: the whole document when it was already his
    // on credit (a lower discount may still make it grow).
    const Money owedBefore = storedMp == pmTerm && storedClient == client
        ? doc::StoredDocumentTotal(dm().NARDEX, m_cfg.detailTable, IdFact)
        : Money(0);
    return doc::CustomerCeilingAllows(dm().NARDEX, client, mp, sign, TotalToPay - owedBefore);
}

void DocumentEditor::btnDelFactClick() {
    if (!MayWrite) DenyWrite();
    if (!hasDocument()) return;
    if (denyDelete()) return;
    if (MsgBox(m_cfg.words.deleteQuestion, mtWarning, mbYesNo) != mrYes) return;
    if (MsgBox(m_cfg.words.deleteConfirm, mtConfirmation, mbYesNo) != mrYes) return;
    bool ok = false;
    try {
        // Only the document as shown: its payment row is the one of the
        // number the header holds.
        ok = dm().WriteStepRetried([&] {
            claimDocument();
            // The customer's quotas take back what the lines counted.
            doc::CountDocumentQuota(dm().NARDEX, m_cfg.detailTable, IdFact, -1);
            deleteDependents();
            if (!m_cfg.paymentRowPrefix.isEmpty()) deletePaymentRow(LoadedNoFact, storedPartyId());
            for (const QString& t : {m_cfg.detailTable, m_cfg.headerTable}) {
                fb::Query q(dm().NARDEX,
                            QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
                q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                q.ExecSQL();
            }
        });
    } catch (const StaleRowError& e) {
        staleDocument(e);
        return;
    }
    Modified = true;
    if (!ok) return;
    OpenDocument(-1);
}

void DocumentEditor::btnFindClientClick() {
    if (EditState == QLatin1String("B")) return;
    int id = IsNumber(edCdClient->text().trimmed()) ? edCdClient->text().trimmed().toInt() : -1;
    QString name;
    if (!pickParty(id, name)) return;
    edCdClient->setText(QString::number(id));
    lClient->setText(name);
}

bool DocumentEditor::pickParty(int& id, QString& name) {
    if (m_cfg.supplierSide) {
        TfrmListFour dlg(this);
        dlg.PickMode = true;
        dlg.IdFour = id;
        if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdFour < 0) return false;
        id = dlg.IdFour;
        name = dlg.FourName;
    } else {
        TfrmListClient dlg(this);
        dlg.PickMode = true;
        dlg.IdClient = id;
        if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdClient < 0) return false;
        id = dlg.IdClient;
        name = dlg.ClientName;
    }
    return acceptParty(id, name);
}

void DocumentEditor::btnCalendClick() {
    if (EditState == QLatin1String("B")) return;
    TfrmCalendar dlg(this);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    edDFact->setText(FormatDate(dlg.myCalend->selectedDate()));
}
