#pragma once
// The till tickets of a period ("Listing des Tickets"): the tickets the counter
// program records in FENT_CS with their net amounts (MT_CHQ + MT_ESP - MT_REM)
// and the total of the period; filter by period, customer and net amount, sort,
// find by number, open a ticket in the ticket editor, open the customer.
#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include "platform/Money.h"
#include "ui/UListFrame.h"

class QAction;
class QLabel;
class TListTotal;
class QLineEdit;
class QPushButton;

// Opens the till ticket `idFact` in the ticket editor, modally, and returns
// whether the ticket was changed (the editor's Modified). The editor's unit
// sets it when it registers; until then opening a ticket does nothing.
using TicketEditorFn = std::function<bool(QWidget* parent, qint64 idFact)>;
void SetTicketEditor(TicketEditorFn editor);
bool HasTicketEditor();
// False (nothing opened) without an editor.
bool OpenTicketEditor(QWidget* parent, qint64 idFact);

// The conditions of a ticket list or recap as fixed fragments with bound
// values, and their count and sum of net amounts in one reading.
struct TicketTotals {
    qint64 count = 0;
    Money total;
};
TicketTotals ReadTicketTotals(const std::vector<TListFrame::FilterTerm>& terms);
// The lowest ticket number dated from `from` to `to`; none when no ticket is.
std::optional<qint64> ReadLowestTicketId(const QDate& from, const QDate& to);

class TfrmListFact_CS : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListFact_CS(QWidget* parent = nullptr);
    ~TfrmListFact_CS() override;

    // The filter state (reset with every window).
    int IdClient = -1; // -1 none
    QString ClientName;
    QDate DateD, DateF;
    Money MtMin, MtMax; // 0 none

    TListFrame* List = nullptr;
    QLineEdit* edSearch = nullptr; // "Chercher": a ticket number's first digits
    QLabel* lTotFact = nullptr; // "Total : " + the net total
    QPushButton* btnClose = nullptr;
    QAction *mnEdit = nullptr, *mnFilter = nullptr, *mnCancelFilter = nullptr, *mnClient = nullptr;

    // Filter dialog's answers applied: the list and the total follow.
    void ApplyFilter();
    // Back to the period alone (customer and amounts stay in the filter state).
    void CancelFilter();
    // Stands on the first ticket whose number starts with `text`.
    void SearchNumber(const QString& text);
    void OpenTicket();
    void ShowClient();
    void reject() override;
    // The count and the total are being read (in the background).
    bool TotalPending() const;
    // The conditions of the count and total shown (the list's rows may be read
    // under an equivalent form of them: List->filter()).
    const std::vector<TListFrame::FilterTerm>& TotalTerms() const { return m_terms; }

private:
    // The list and its total under `terms`; `periodAlone`: they are the
    // period's terms alone.
    void openList(const std::vector<TListFrame::FilterTerm>& terms, bool periodAlone);
    std::vector<TListFrame::FilterTerm> periodTerms() const;
    std::vector<TListFrame::FilterTerm> filterTerms() const;
    bool ticketsAfterPeriod() const;
    // The count and the total of m_terms, read in the background.
    void showTotal();
    std::vector<TListFrame::FilterTerm> m_terms;
    qint64 m_rows = 0; // the tickets counted (the rows shown until they are)
    std::unique_ptr<TListTotal> m_total;
};
