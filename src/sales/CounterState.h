#pragma once
// The counter sale being entered, apart from its window: which sale is shown,
// its header as stored, its lines (the model the window's grid shows), its
// totals, whether the till has it (paid, what it received), the rights it is
// worked under and the mode of its header. Every read and write of the sale
// goes through here and the documents layer; the window shows this state,
// asks the cashier's questions and tells the refusals.
//
// The operations that write run their own writing step. A step refused
// because the sale was changed or deleted elsewhere since it was read throws
// StaleRowError (nothing written); the caller tells the user and calls
// AfterStale. Other failures roll the step back, read the sale's lines and
// totals again and propagate.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "documents/DocModel.h"
#include "documents/DocStamp.h"
#include "documents/DocTotals.h"
#include "documents/LineWriter.h"
#include "platform/Money.h"
#include "sales/CounterSale.h"
#include "sales/TillLinesModel.h"

class QObject;
class TVoucherBase;
class VariantRows;
namespace fb {
class Query;
}

// A line of the sale as its quantity changes read it.
struct CounterLine {
    int num = -1;
    qint64 idArt = -1;
    Money qte;
    Money pUnit;
    int depot = -1;
    QString desig;
    QString title; // "id - designation", as the refusals name it
};

// A sale put aside, as "Reprendre une vente en attente" offers it.
struct HeldCounterSale {
    qint64 id = -1;
    QString number;
    QDateTime since;
    int lines = 0;
    Money toPay;
};

// The header values a new sale is written with, or a changed header.
struct CounterHeader {
    QString number; // NOFACT (a new sale's is taken at the insert)
    QString daily; // NOFACT1, empty for none
    QDate date;
    QString note; // NB
};

// How counter sales are numbered (six digits, with the daily second number).
NumberingRule CounterSaleNumbering();

class CounterSaleState {
public:
    // The lines' model is a child of `owner` when given (the window whose
    // grid shows it), else the state's own.
    explicit CounterSaleState(QObject* owner = nullptr);
    ~CounterSaleState();
    CounterSaleState(const CounterSaleState&) = delete;
    CounterSaleState& operator=(const CounterSaleState&) = delete;

    // ---- the sale shown ----
    qint64 idFact = -1; // 0 or below: none (at opening: the last counter sale)
    QString state = QStringLiteral("B"); // "B" browse, "I" new sale, "E" header edited
    CounterClient client;
    QString storedNumber; // NOFACT as loaded or last saved
    QString storedDaily; // NOFACT1 as loaded
    QDate storedDate; // DFACT as loaded
    QTime storedTime; // HFACT as loaded
    QString storedNote; // NB as loaded
    int lineCount = 0;
    // The sale was paid at the tender (its ticket printed): it is closed,
    // the next scan starts the next sale and its lines change only after
    // Reopen.
    bool paid = false;
    // What the till received for the sale (its payment row): the tender asks
    // for the rest. A paid sale reopened and changed (a return) owes or is
    // owed the difference.
    Money paidAmount;
    DocTotalsValue totals;
    Money amountToPay;
    bool modified = false; // something was written or deleted
    // The line the last step wrote or that the next step aims at.
    int lastNum = -1;

    // ---- rights ----
    bool canWrite = false;
    bool rightFactOldFV = true; // FACT_OLD_FV: older sales may be changed
    bool rightFactOnceFV = true; // FACT_ONCE_FV: a saved sale may be changed
    bool isOwnLatest = true;

    // The lines as the grid shows them (TOTAL: the amounts the totals count).
    TillLinesModel* lines() const { return m_lines; }

    bool Shown() const { return idFact > 0 && m_loaded; }
    // The sale the scans go to: started here, taken up again or reopened.
    bool IsCurrent() const { return Shown() && idFact == m_current; }
    void MakeCurrent() { m_current = idFact; }
    // Not paid (or owing the difference since it was reopened): neither in
    // the till nor closed.
    bool Unsettled() const;
    // The sale may change (its header, its deletion; its lines while not
    // paid): a sale browsed, and the rights to change it.
    bool MayChange() const { return state == QLatin1String("B") && Shown() && (rightFactOldFV || isOwnLatest); }

    // ---- reading ----
    // The rights of the session's user and the counter customer (created
    // when missing); with no sale asked for, the last counter sale.
    void Open();
    // Reads the sale `idFact` whole (header, lines, totals, till); none when
    // it is not a counter sale.
    void Load();
    // The sale before or after the one shown by number (none shown: the
    // last); false when there is none.
    bool Prior();
    bool Next();
    // The counter sale of that number (the session's own only when documents
    // go by user); false when there is none.
    bool FindByNumber(const QString& number, bool byUser, const QString& user);
    // Reads the sale's lines again.
    void RefreshLines();
    // The totals from the lines as stored.
    void ComputeTotals();
    // The totals shown and what is to pay.
    void SetTotals(const DocTotalsValue& t);
    // The model row of the line numbered `num`, -1 when there is none.
    int RowOfNum(int num) const;
    // The line numbered `num` as stored (nullopt when gone).
    std::optional<CounterLine> Line(int num);
    // The lines as the 80 mm ticket prints them (tax-inclusive prices, line
    // amounts).
    void TicketRows(VariantRows& rows) const;
    // The new lines after the line numbered `before` whose articles are
    // followed by serial number.
    std::vector<CounterLine> SerialLinesAfter(int before);
    // The greatest line number of the sale (0 without lines).
    int LastLineNumber();
    // The till voucher's header values, read from the sale's header as
    // stored; false when it is gone.
    bool FillVoucher(TVoucherBase& v);
    // The numbers a new sale of `day` would take (six digits, then the
    // day's second number); why none may start (no depot to sell from, the
    // numbers used up), empty when one may.
    QString NextNumbers(const QDate& day, QString* number, QString* daily);
    // Why no line may be written now for want of a depot (empty: it may).
    QString DepotRefusal();
    // The depot the sale's scanned lines leave (-1: none).
    int SaleDepot() const { return m_saleDepot; }

    // ---- writing: the header ----
    // A new sale being entered (state "I"): no lines, nothing to pay yet.
    void BeginNewSale();
    // A new sale with its numbers; false with *refusal when it was not written.
    bool Insert(const CounterHeader& h, QString* refusal);
    // The shown sale's header changed (number, daily number, date, note).
    bool UpdateHeader(const CounterHeader& h);
    // The shown sale deleted, with its payment row, quota and serials.
    bool Delete();

    // ---- writing: the lines ----
    // The price a scanned article's new line proposes (tax-inclusive, one unit).
    Money ScanPrice(const ScannedArticle& art);
    // One unit of a scanned article at `price` (a rescan adds to its line).
    bool Scan(const ScannedArticle& art, Money price);
    // The price a line takes at a new quantity (follows the brackets while
    // it is the rule's).
    Money PriceAt(const CounterLine& line, Money qte);
    // The line's quantity and price.
    bool SetQuantity(const CounterLine& line, Money qte, Money price);
    // The line deleted (the lines below move up), its serials with it unless
    // another line carries the article.
    bool DeleteLine(int num);
    // A line change with its header totals, in one writing step; the lines
    // it wrote are read again into the model.
    bool LineStep(const std::function<void()>& change);
    // For a dialog that writes a line in its own step: the follow-up its
    // step writes (header totals), the header then this state's own.
    void FollowUpInStep();
    // Inside LineStep's change: the lines written are first..last (-1: every
    // line from first on).
    void NoteChangedLines(int first, int last);

    // ---- writing: the till ----
    // The shown unpaid sale put aside: its lines kept apart, out of the
    // documents, the stock and the till; the sale goes.
    bool PutAside();
    // The sales put aside, oldest first.
    static std::vector<HeldCounterSale> HeldSales(fb::Connection& c);
    // A sale put aside cancelled.
    static void CancelHeld(qint64 idAtt);
    // The lines put aside under `idAtt` written into the shown (new, empty)
    // sale; the sale put aside is gone.
    bool TakeUpHeld(qint64 idAtt);
    // The shown unpaid sale cancelled: header and lines gone, its serials free.
    bool Cancel();
    // The tender printed its ticket: the sale is paid at what it comes to.
    bool Pay(Money handed);
    // A paid sale may change again.
    bool Reopen();

    // ---- steps ----
    // A writing step on the shown sale that claims it first (StaleRowError
    // when it changed elsewhere); false when it was not written.
    bool SaleStep(const std::function<void()>& step);
    // After a StaleRowError: a deleted sale is none.
    void AfterStale(bool deleted);
    CounterSaleRef Ref() const;
    // What every line write of the sale shares: kind, table, rights, document.
    doc::LineWrite LineWrite() const;

    static constexpr const char* RightObject = "mnV_Comptoir";

private:
    void clear();
    void claim();
    void readPaid();
    // Inside LineStep: the header row taken; whether it is still as this
    // state's last step left it.
    bool headerAsLeft(qint64* transaction);
    bool patchChangedLines();
    bool readLinesInto(int first, int last, int row, int count);
    bool gridHoldsLines(const std::vector<int>& nums, const std::vector<TotalsLine>& lines) const;
    std::vector<TotalsLine> gridLines() const;
    int rowAtOrAbove(int num) const;
    // The sale's rows deleted: its payment row, its serials, its mark, lines and header.
    void deleteSaleRows();
    bool neighbour(bool before);

    std::unique_ptr<TillLinesModel> m_ownLines;
    TillLinesModel* m_lines = nullptr;
    qint64 m_current = -1;
    bool m_loaded = false;
    int m_saleDepot = -1; // the depot of the sale's scanned lines (CounterDepot)
    std::optional<std::pair<int, int>> m_changedLines;
    std::unique_ptr<fb::Query> m_qLineRange;
    std::unique_ptr<fb::Query> m_qStoredLines;
    std::unique_ptr<fb::Query> m_qHeaderAsLeft;
    // The sale and the transaction of the last line step committed.
    qint64 m_stepSale = -1;
    qint64 m_stepTransaction = 0;
    doc::DocStamp m_stamp;
    QVariantMap m_stampRow;
};
