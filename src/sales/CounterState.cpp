#include "sales/CounterState.h"

#include <QSet>
#include <QTime>

#include "core/RowAsRead.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"
#include "documents/DocValues.h"
#include "documents/LineStore.h"
#include "documents/PaymentRow.h"
#include "documents/SalesLine.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "sales/CounterParts.h"
#include "sales/LineRowSearch.h"

namespace {
// The lines as the grid shows them; a line's TOTAL is its amount by the sales
// lines' one rule (after its discount).
const QString CounterStateLinesSql =
    QStringLiteral(
        "SELECT ID_FACT, A.ID_ART, NUM, STK_AL, P_UNIT, A.TVA, REMISE, B.DESIG, REF, ID_DEPOT, ID_MARK, QTE, B.P_HA, "
        "UM, "
        "QT_ST, COND, EMBALLAGE, A.TX_HUILE, PV1, PV2, PV3, PV4, %1 AS TOTAL FROM FDET A LEFT JOIN FART B "
        "ON A.ID_ART=B.ID_ART WHERE ID_FACT=:ID_FACT ORDER BY A.NUM, A.ID_ART")
        .arg(sales_line_sql::Amount(QStringLiteral("A")));
} // namespace

NumberingRule CounterSaleNumbering() {
    NumberingRule r;
    r.headerTable = QStringLiteral("FENT");
    r.generator = QStringLiteral("GEN_ID_FENT");
    r.width = 6;
    r.daily = true; // a counter sale always takes its daily second number
    r.docWord = QStringLiteral("facture");
    return r;
}

CounterSaleState::CounterSaleState(QObject* owner) {
    if (owner) {
        m_lines = new TillLinesModel(DM()->NARDEX, CounterStateLinesSql, owner);
    } else {
        m_ownLines = std::make_unique<TillLinesModel>(DM()->NARDEX, CounterStateLinesSql);
        m_lines = m_ownLines.get();
    }
    m_lines->setFirstBatch(5000); // a sale's lines are read in one go, inside the model's reset
}

CounterSaleState::~CounterSaleState() = default;

// ------------------------------------------------------------------ reading

void CounterSaleState::Open() {
    const WorkingContext& wc = WC();
    canWrite = DM()->CanWrite(QString::fromLatin1(RightObject), wc.CurrentUserId);
    rightFactOldFV = DM()->HasDocRight(QStringLiteral("FACT_OLD_FV"), wc.CurrentUserId);
    rightFactOnceFV = DM()->HasDocRight(QStringLiteral("FACT_ONCE_FV"), wc.CurrentUserId);
    client = EnsureCounterClient(*DM());
    if (idFact <= 0) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST 1 ID_FACT FROM FENT WHERE ") + CounterSaleCondition() +
                        QStringLiteral(" ORDER BY NOFACT DESC"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client.id);
        q.Open();
        idFact = q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
    }
}

void CounterSaleState::clear() {
    isOwnLatest = true;
    idFact = -1;
    storedNumber.clear();
    storedDaily.clear();
    storedDate = QDate();
    storedTime = QTime();
    storedNote.clear();
}

void CounterSaleState::Load() {
    m_stepSale = -1;
    lineCount = 0;
    totals = DocTotalsValue();
    m_lines->close();
    m_loaded = false;
    {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_FACT, NOFACT, NOFACT1, DFACT, HFACT, ID_CLIENT, NB, CPT_MODIF FROM FENT "
                                   "WHERE ID_FACT=:ID_FACT AND ") +
                        CounterSaleCondition());
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client.id);
        q.Open();
        m_stamp = doc::DocStamp();
        m_stampRow.clear();
        if (!q.Eof() && !q.FieldByName(doc::kStampColumn).IsNull())
            m_stampRow.insert(doc::kStampColumn, q.FieldByName(doc::kStampColumn).AsInteger());
        if (q.Eof()) {
            clear();
        } else {
            m_loaded = true;
            storedNumber = q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed();
            storedDaily = q.FieldByName(QStringLiteral("NOFACT1")).AsString().trimmed();
            storedDate = q.FieldByName(QStringLiteral("DFACT")).AsDate();
            storedTime = q.FieldByName(QStringLiteral("HFACT")).IsNull()
                ? QTime()
                : q.FieldByName(QStringLiteral("HFACT")).AsTime();
            storedNote = q.FieldByName(QStringLiteral("NB")).AsString().trimmed();
        }
    }
    paid = false;
    paidAmount = Money();
    if (m_loaded) {
        // The depot of the sale's scanned lines, read once per sale shown: a
        // depot created or chosen meanwhile serves from the next sale on.
        m_saleDepot = CounterDepot(DM()->NARDEX);
        RefreshLines();
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT MAX(ID_FACT) FROM FENT WHERE USERID=:USERID"));
        q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName);
        q.Open();
        const qint64 latest = q.Eof() || q.FieldByIndex(0).IsNull() ? 0 : q.FieldByIndex(0).AsInteger();
        isOwnLatest = latest != 0 && idFact >= latest;
        q.Close();
        readPaid();
    }
    ComputeTotals();
    // A sale the till has whole, without its mark (written before the
    // tender recorded it), is paid.
    if (m_loaded && !paid && !paidAmount.isZero() && paidAmount == amountToPay) paid = true;
    state = QStringLiteral("B");
}

void CounterSaleState::readPaid() {
    fb::Query p(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM T_VENTE_REGLEE WHERE ID_FACT=:ID_FACT"));
    p.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    p.Open();
    paid = p.FieldByIndex(0).AsInteger() > 0;
    p.Close();
    paidAmount = CounterPaidAmount(DM()->NARDEX, storedNumber, client.id);
}

bool CounterSaleState::neighbour(bool before) {
    const bool shown = Shown();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 ID_FACT FROM FENT WHERE ") + CounterSaleCondition() +
                    (!before     ? QStringLiteral(" AND NOFACT>:NOFACT ORDER BY NOFACT")
                         : shown ? QStringLiteral(" AND NOFACT<:NOFACT ORDER BY NOFACT DESC")
                                 : QStringLiteral(" ORDER BY NOFACT DESC")));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client.id);
    if (shown) q.ParamByName(QStringLiteral("NOFACT")).AsString(storedNumber);
    q.Open();
    if (q.Eof()) return false;
    idFact = q.FieldByIndex(0).AsInteger();
    q.Close();
    Load();
    return true;
}

bool CounterSaleState::Prior() { return neighbour(true); }

bool CounterSaleState::Next() { return Shown() && neighbour(false); }

bool CounterSaleState::FindByNumber(const QString& number, bool byUser, const QString& user) {
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT FIRST 1 ID_FACT, ID_CLIENT FROM FENT WHERE COALESCE(PRIX_TTC, 0)=1 AND ") +
            (byUser ? QStringLiteral("(USERID=:USERID) AND (NOFACT=:NOFACT) ") : QStringLiteral(" (NOFACT=:NOFACT) ")));
    q.ParamByName(QStringLiteral("NOFACT")).AsString(number);
    if (byUser) q.ParamByName(QStringLiteral("USERID")).AsString(user);
    q.Open();
    if (q.Eof() || q.FieldByName(QStringLiteral("ID_CLIENT")).AsInteger() != client.id) return false;
    idFact = q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
    q.Close();
    Load();
    return true;
}

void CounterSaleState::RefreshLines() {
    if (!m_loaded) {
        m_lines->close();
        lineCount = 0;
        return;
    }
    m_lines->ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    m_lines->open();
    m_lines->fetchAll();
    lineCount = m_lines->rowCount();
}

void CounterSaleState::ComputeTotals() { SetTotals(m_loaded ? CounterTotals(DM()->NARDEX, idFact) : DocTotalsValue()); }

void CounterSaleState::SetTotals(const DocTotalsValue& t) {
    totals = t;
    DocAmountHT = totals.amountHT;
    DocDiscount = totals.discount;
    DocAmountTVA = totals.amountTVA;
    DocStampDuty = totals.stampDuty;
    DocOilTax = totals.oilTax;
    amountToPay = totals.totalToPay();
}

int CounterSaleState::rowAtOrAbove(int num) const {
    return FirstRowAtOrAbove(*m_lines, m_lines->fieldIndex(QStringLiteral("NUM")), num);
}

int CounterSaleState::RowOfNum(int num) const {
    const int r = rowAtOrAbove(num);
    return r < m_lines->rowCount() && m_lines->fieldValue(r, QStringLiteral("NUM")).toInt() == num ? r : -1;
}

bool CounterSaleState::Unsettled() const {
    if (!Shown() || paid) return false;
    // Never paid: its lines wait for the tender. Paid, reopened and changed:
    // the difference does.
    if (paidAmount.isZero()) return lineCount > 0;
    return paidAmount != amountToPay;
}

// ------------------------------------------------------------------ the header

bool CounterSaleState::Insert(const CounterHeader& h, QString* refusal) {
    const WorkingContext& wc = WC();
    const QDate today = SessionToday();
    QVariantMap v;
    v[QStringLiteral("DFACT")] = h.date;
    v[QStringLiteral("HFACT")] = QTime::currentTime();
    v[QStringLiteral("REMISE")] = QVariant::fromValue(Money());
    v[QStringLiteral("ID_CLIENT")] = client.id;
    v[QStringLiteral("ID_CHAUF")] = -1;
    v[QStringLiteral("MP")] = 0;
    v[QStringLiteral("BNQ")] = QString();
    v[QStringLiteral("CHQ")] = QString();
    v[QStringLiteral("NB")] = h.note;
    v[QStringLiteral("AVOIR")] = 1;
    v[QStringLiteral("PRIX_TTC")] = 1; // its lines hold the labels' tax-inclusive prices
    for (const char* c : {"MTHT", "MTTVA", "MTREMISE", "MTTMB", "MT_VERSE", "MT_TH"})
        v[QLatin1String(c)] = QVariant::fromValue(Money());
    v[QStringLiteral("DATE_ECH")] = QVariant();
    v[QStringLiteral("DATEM")] = today;
    v[QStringLiteral("USERID")] = wc.CurrentUserName.left(20);
    const std::optional<NumberedHeader> header =
        InsertNumberedDocHeader(*DM(), CounterSaleNumbering(), v, today, refusal);
    if (!header) return false;
    idFact = header->id;
    modified = true;
    return true;
}

void CounterSaleState::BeginNewSale() {
    state = QStringLiteral("I");
    m_lines->close();
    lineCount = 0;
    totals = DocTotalsValue();
    amountToPay = Money();
}

QString CounterSaleState::NextNumbers(const QDate& day, QString* number, QString* daily) {
    const QString noDepot = CounterDepotRefusal(DM()->NARDEX);
    if (!noDepot.isEmpty()) return noDepot;
    const NumberingRule rule = CounterSaleNumbering();
    *number = NextDocNumberText(*DM(), rule);
    if (number->isEmpty()) return NumbersExhaustedMessage(rule);
    *daily = DailyNumber(DM()->NARDEX, QStringLiteral("FENT"), day);
    if (daily->isEmpty()) return DailyNumbersExhaustedMessage(rule);
    return QString();
}

bool CounterSaleState::UpdateHeader(const CounterHeader& h) {
    const QString oldNumber = storedNumber;
    const bool ok = SaleStep([&] {
        fb::Query u(DM()->NARDEX,
                    QStringLiteral("UPDATE FENT SET NOFACT=:NOFACT, NOFACT1=:NOFACT1, DFACT=:DFACT, HFACT=:HFACT, "
                                   "REMISE=0, ID_CHAUF=-1, MP=0, BNQ='', CHQ='', NB=:NB, MT_VERSE=0, "
                                   "DATE_ECH=NULL WHERE ID_FACT=:ID_FACT"));
        u.ParamByName(QStringLiteral("NOFACT")).AsString(h.number);
        if (h.daily.isEmpty())
            u.ParamByName(QStringLiteral("NOFACT1")).SetNull();
        else
            u.ParamByName(QStringLiteral("NOFACT1")).AsString(h.daily);
        u.ParamByName(QStringLiteral("DFACT")).AsDate(h.date);
        u.ParamByName(QStringLiteral("HFACT")).AsTime(QTime::currentTime());
        u.ParamByName(QStringLiteral("NB")).AsString(h.note);
        u.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        u.ExecSQL();
        CounterSaleRef r = Ref();
        r.loadedNumber = oldNumber;
        r.number = h.number;
        r.date = h.date;
        WriteCounterFollowUp(*DM(), r);
    });
    if (ok) modified = true;
    return ok;
}

void CounterSaleState::deleteSaleRows() {
    fb::Connection& c = DM()->NARDEX;
    DeletePaymentRow(c, QStringLiteral("F"), storedNumber, client.id, false);
    // Its sold serials are free again.
    serials::FreeSaleSerials(c, idFact);
    for (const char* t : {"T_VENTE_REGLEE", "FDET", "FENT"}) {
        fb::Query q(c, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(QLatin1String(t)));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        q.ExecSQL();
    }
}

bool CounterSaleState::Delete() {
    const bool ok = SaleStep([&] {
        doc::CountDocumentQuota(DM()->NARDEX, QStringLiteral("FDET"), idFact, -1);
        deleteSaleRows();
    });
    if (!ok) return false;
    modified = true;
    idFact = -1;
    Load();
    return true;
}

// ------------------------------------------------------------------ steps

CounterSaleRef CounterSaleState::Ref() const {
    CounterSaleRef r;
    r.idFact = idFact;
    r.number = storedNumber;
    r.date = storedDate;
    r.time = storedTime;
    r.idClient = client.id;
    return r;
}

doc::LineWrite CounterSaleState::LineWrite() const {
    doc::LineWrite w;
    w.kind = doc::KindSale;
    w.table = QStringLiteral("FDET");
    w.rightObject = QString::fromLatin1(RightObject);
    w.idFact = idFact;
    return w;
}

void CounterSaleState::claim() {
    if (idFact > 0) m_stamp.claim(DM()->NARDEX, QStringLiteral("FENT"), idFact, m_stampRow);
}

bool CounterSaleState::SaleStep(const std::function<void()>& step) {
    return DM()->WriteStep([&] {
        claim();
        step();
        m_stamp.wrote(DM()->NARDEX, QStringLiteral("FENT"), idFact);
    });
}

void CounterSaleState::AfterStale(bool deleted) {
    m_stepSale = -1;
    m_changedLines.reset();
    if (deleted) {
        idFact = -1;
        m_current = -1;
    }
}

void CounterSaleState::FollowUpInStep() {
    WriteCounterFollowUp(*DM(), Ref());
    // The header as this step leaves it is this state's own.
    m_stamp.wrote(DM()->NARDEX, QStringLiteral("FENT"), idFact);
}

void CounterSaleState::NoteChangedLines(int first, int last) { NoteChangedLineRange(m_changedLines, first, last); }

bool CounterSaleState::headerAsLeft(qint64* transaction) {
    // Whoever writes a document's lines writes its header row in the same
    // transaction (its lock, its totals), and a row keeps the number of the
    // transaction that wrote it last. The sale's header still bearing the
    // last step's number: nobody wrote the sale since. The row is taken only
    // when so; the line writer takes it otherwise. A workstation writing it
    // meanwhile makes the lock fail, and the step is run again.
    if (m_stepSale == idFact && m_stepTransaction > 0) {
        if (!m_qHeaderAsLeft)
            m_qHeaderAsLeft = std::make_unique<fb::Query>(
                DM()->NARDEX,
                QStringLiteral("SELECT CURRENT_TRANSACTION FROM FENT WHERE ID_FACT=:ID_FACT AND "
                               "RDB$RECORD_VERSION=:VERSION WITH LOCK"));
        fb::Query& q = *m_qHeaderAsLeft;
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        q.ParamByName(QStringLiteral("VERSION")).AsInteger(m_stepTransaction);
        q.Open();
        const bool asLeft = !q.Eof();
        if (asLeft) *transaction = q.FieldByIndex(0).AsInteger();
        q.Close();
        if (asLeft) return true;
    }
    fb::Query t(DM()->NARDEX, QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
    t.Open();
    *transaction = t.FieldByIndex(0).AsInteger();
    return false;
}

bool CounterSaleState::readLinesInto(int first, int last, int row, int count) {
    if (!m_qLineRange) {
        static const QString byDocument = QStringLiteral(" WHERE ID_FACT=:ID_FACT ORDER BY ");
        static const QString byRange =
            QStringLiteral(" WHERE ID_FACT=:ID_FACT AND A.NUM BETWEEN :NUM_FIRST AND :NUM_LAST ORDER BY ");
        if (CounterStateLinesSql.count(byDocument) != 1) return false;
        m_qLineRange =
            std::make_unique<fb::Query>(DM()->NARDEX, QString(CounterStateLinesSql).replace(byDocument, byRange));
    }
    fb::Query& q = *m_qLineRange;
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("NUM_FIRST")).AsInteger(first);
    q.ParamByName(QStringLiteral("NUM_LAST")).AsInteger(last);
    return m_lines->replaceRows(row, count, q);
}

bool CounterSaleState::patchChangedLines() {
    const std::optional<std::pair<int, int>> noted = std::exchange(m_changedLines, std::nullopt);
    TillLinesModel& m = *m_lines;
    const int cNum = m.fieldIndex(QStringLiteral("NUM")), cArt = m.fieldIndex(QStringLiteral("ID_ART"));
    if (!noted || !m_loaded || !m.isOpen() || !m.atEnd() || cNum < 0 || cArt < 0) return false;
    const int first = std::max(noted->first, 1);
    const int last = noted->second < 0 ? doc::MaxLineNumber : std::max(noted->second, first);
    // The articles of the lines before and after the change: their other
    // lines show the stock the step moved.
    QSet<qint64> articles;
    auto noteArticles = [&](int from, int to) {
        for (int r = from; r < to; ++r) {
            const qint64 a = m.cell(r, cArt).toLongLong();
            if (a > 0) articles.insert(a);
        }
    };
    const int r0 = rowAtOrAbove(first);
    const int r1 = rowAtOrAbove(last + 1);
    noteArticles(r0, r1);
    const int before = m.rowCount();
    if (!readLinesInto(first, last, r0, r1 - r0)) return false;
    const int r2 = r1 + m.rowCount() - before;
    noteArticles(r0, r2);
    QList<int> others;
    for (int r = 0; r < m.rowCount(); ++r)
        if ((r < r0 || r >= r2) && articles.contains(m.peek(r, cArt).toLongLong())) others << m.peek(r, cNum).toInt();
    // Many lines of those articles: reading the whole grid costs less.
    if (others.size() > 32) return false;
    for (const int num : others)
        if (!readLinesInto(num, num, rowAtOrAbove(num), 1)) return false;
    lineCount = m.rowCount();
    return true;
}

bool CounterSaleState::gridHoldsLines(const std::vector<int>& nums, const std::vector<TotalsLine>& stored) const {
    const TillLinesModel& m = *m_lines;
    if (int(nums.size()) != m.rowCount() || stored.size() != nums.size()) return false;
    const int cNum = m.fieldIndex(QStringLiteral("NUM")), cQte = m.fieldIndex(QStringLiteral("QTE")),
              cPu = m.fieldIndex(QStringLiteral("P_UNIT"));
    for (int r = 0; r < m.rowCount(); ++r) {
        const size_t i = size_t(r);
        if (m.peek(r, cNum).toInt() != nums[i] || CounterMoneyOf(m.peek(r, cQte)) != stored[i].qte ||
            CounterMoneyOf(m.peek(r, cPu)) != stored[i].pUnit)
            return false;
    }
    return true;
}

std::vector<TotalsLine> CounterSaleState::gridLines() const {
    const TillLinesModel& m = *m_lines;
    const int cQte = m.fieldIndex(QStringLiteral("QTE")), cPu = m.fieldIndex(QStringLiteral("P_UNIT")),
              cRem = m.fieldIndex(QStringLiteral("REMISE")), cTva = m.fieldIndex(QStringLiteral("TVA")),
              cOil = m.fieldIndex(QStringLiteral("TX_HUILE"));
    std::vector<TotalsLine> out;
    out.reserve(size_t(m.rowCount()));
    for (int r = 0; r < m.rowCount(); ++r)
        out.push_back(TotalsLine{CounterMoneyOf(m.peek(r, cQte)), CounterMoneyOf(m.peek(r, cPu)),
                                 CounterMoneyOf(m.peek(r, cRem)), CounterMoneyOf(m.peek(r, cTva)),
                                 CounterMoneyOf(m.peek(r, cOil))});
    return out;
}

bool CounterSaleState::LineStep(const std::function<void()>& change) {
    bool ok = false;
    bool patched = false;
    int attempts = 0;
    qint64 transaction = 0;
    DocTotalsValue written;
    // The window is painted after the step, once.
    const TDM::MessagesHeldAtCommit held(*DM());
    try {
        // Another till selling the same article holds its stock row for a
        // moment: the step, rolled back, is run again on what is then stored.
        ok = DM()->WriteStepRetried([&] {
            const bool again = attempts++ > 0;
            m_changedLines.reset();
            // The header row taken first: a step run again after a conflict
            // reads the stored lines whatever it finds. A header not as the
            // last step left it is claimed: another workstation's change or
            // deletion since the sale was read refuses the step.
            const bool asLeft = headerAsLeft(&transaction) && !again;
            if (!asLeft) claim();
            change();
            // The lines the change wrote are read again into the model
            // within the step, and the totals come from its rows. A step run
            // again after a conflict reads the stored lines: the model may
            // hold the rolled-back attempt's rows.
            patched = !again && patchChangedLines();
            if (asLeft && patched) {
                // No other workstation wrote the sale since the last step:
                // the model holds the stored lines.
                written = CounterTotalsOf(gridLines());
            } else {
                // The totals come from the lines as stored: a line another
                // workstation wrote counts too, and the model is then read whole.
                std::vector<int> nums;
                if (!m_qStoredLines) m_qStoredLines = std::make_unique<fb::Query>(DM()->NARDEX, CounterLinesSql());
                std::vector<TotalsLine> stored = StoredCounterLines(*m_qStoredLines, idFact, &nums);
                if (patched) patched = gridHoldsLines(nums, stored);
                written = CounterTotalsOf(std::move(stored));
            }
            // The stamp the header's write gives is the one this state now holds.
            if (const std::optional<qint64> stamp = WriteCounterFollowUp(*DM(), Ref(), written)) m_stamp.wrote(*stamp);
        });
    } catch (const StaleRowError&) {
        AfterStale(false);
        throw;
    } catch (...) {
        AfterStale(false);
        RefreshLines();
        ComputeTotals();
        throw;
    }
    if (!(ok && patched)) RefreshLines();
    m_stepSale = ok ? idFact : -1;
    m_stepTransaction = transaction;
    if (ok) {
        modified = true;
        SetTotals(written); // what the step stored, computed from the lines it wrote
    } else {
        ComputeTotals();
    }
    return ok;
}
