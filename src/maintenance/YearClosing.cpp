#include "maintenance/YearClosing.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <stdexcept>
#include <QFileInfo>
#include <QStringList>
#include <QTime>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <sched.h>
#include <set>
#include <thread>
#include <unordered_map>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/YearOpenings.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Attachments.h"
#include "fb/Query.h"
#include "fb/RowBlocks.h"
#include "maintenance/ClosingRecords.h"
#include "money/AverageCost.h"
#include "money/ExpiryBatches.h"
#include "money/Figures.h"
#include "money/Loans.h"
#include "platform/SafeFiles.h"
#include "reports/Costing.h"

namespace {

Money decimalOf(fb::Query& q, int field) { return q.FieldByIndex(field).AsDecimal(); }

using PartyPack = std::pair<qint64, qint64>; // party, packaging
struct PartyPackHash {
    size_t operator()(const PartyPack& p) const {
        return std::hash<quint64>()(quint64(p.first) * 0x9E3779B97F4A7C15ULL ^ quint64(p.second));
    }
};

// The terms of ArticleStocksSql and of DepotStocksSql (money/Figures.h) read
// once: rows ID_ART, ID_DEPOT, ART_Q, DEPOT_Q, one per source row. An
// article's ART_Q summed over its rows is its ArticleStocksSql figure; DEPOT_Q
// summed over the rows of an article and a depot is its DepotStocksSql figure.
QString articleAndDepotStocksSql() {
    // Each source row gives its share of the article's figure (ART_Q) and of
    // its depot's (DEPOT_Q). Transfers move stock between depots only; the till's
    // tickets leave the article's stock and the depot that sold them.
    const QString q = QStringLiteral("CAST(%1 AS NUMERIC(18,4))");
    auto term = [&](const char* select, const char* depot, const char* art, const char* dep, const char* from) {
        const QString a = art ? q.arg(QLatin1String(art)) : QStringLiteral("CAST(0 AS NUMERIC(18,4))");
        const QString d = dep ? q.arg(QLatin1String(dep)) : QStringLiteral("CAST(0 AS NUMERIC(18,4))");
        return QStringLiteral("SELECT %1 AS ID_ART, %2 AS ID_DEPOT, %3 AS ART_Q, %4 AS DEPOT_Q FROM %5")
            .arg(QLatin1String(select), QLatin1String(depot), a, d, QLatin1String(from));
    };
    const QStringList terms{
        term("ID_ART", "ID_DEPOT", "QTE", "QTE", "T_STK_INIT"),
        term("L.ID_ART", "L.ID_DEPOT", "L.QTE * L.AVOIR", "L.QTE * L.AVOIR",
             "FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("L.ID_ART", "E.ID_DEPOT_DST", nullptr, "L.QTE",
             "FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("ID_ART", "ID_DEPOT", "QTE", "QTE", "MVT_STK WHERE DATE_MVT <= :D"),
        term("L.ID_ART", "L.ID_DEPOT", "-L.QTE * L.AVOIR", "-L.QTE * L.AVOIR",
             "FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("L.ID_ART", "E.ID_DEPOT_SRC", nullptr, "-L.QTE",
             "FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
        term("L.ID_ART", "L.ID_DEPOT", "-L.QTE", "-L.QTE",
             "FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT WHERE E.DFACT <= :D"),
    };
    // Not grouped here: the engine would sort the year's million rows and
    // more through files of some 300 MB, where the reader adds them up in
    // memory.
    return terms.join(QStringLiteral(" UNION ALL "));
}

const QStringList kStockTriggers = {QStringLiteral("STK_INIT_AI0"), QStringLiteral("STK_INIT_AU0"),
                                    QStringLiteral("STK_INIT_BD0")};

} // namespace

YearClosing::YearClosing(fb::Connection& closedYear, fb::Connection& nextYear, int year)
    : m_src(closedYear),
      m_dst(nextYear),
      m_year(year),
      m_ownWrites(std::make_unique<ClosingWrites>(nextYear)),
      m_writes(*m_ownWrites) {
    if (m_src.InTransaction()) m_src.Commit();
    m_src.SetReadSnapshot(true);
}

YearClosing::YearClosing(fb::Connection& closedYear, fb::Connection& nextYear, int year, ClosingWrites& writes)
    : m_src(closedYear), m_dst(nextYear), m_year(year), m_writes(writes) {
    if (m_src.InTransaction()) m_src.Commit();
    m_src.SetReadSnapshot(true);
}

YearClosing::~YearClosing() {
    // A closing of its own ends here, its connection left open as it was.
    if (!m_ownWrites) return;
    try {
        m_ownWrites->End();
    } catch (...) {}
}

void YearClosing::Finish() { m_writes.End(); }

namespace {

// The next year's file when the engine is this process's own (embedded): its
// forced writes can be set and the file synced from here. Empty through a
// server.
QString localFileOf(const QString& database) {
    const QFileInfo file(database);
    return file.isAbsolute() && file.isFile() ? file.absoluteFilePath() : QString();
}

// The other attachments of users working in `c`'s database, each told by
// its user, its program and its process ("SYSDBA, nardex (1234)"); empty when
// `c` is alone.
QStringList otherAttachments(fb::Connection& c) {
    const bool started = !c.InTransaction();
    QStringList others;
    {
        fb::Query q(
            c,
            QStringLiteral("SELECT %1 FROM MON$ATTACHMENTS A WHERE %2")
                .arg(fb::AttachmentWhoColumns(QStringLiteral("A")), fb::OtherUserAttachments(QStringLiteral("A"))));
        for (q.Open(); !q.Eof(); q.Next()) others << fb::AttachmentWho(q, 0);
    }
    if (started) c.Commit();
    return others;
}

} // namespace

ClosingWrites::~ClosingWrites() {
    try {
        End(false);
    } catch (...) {}
}

void ClosingWrites::Lower() {
    if (m_held || Lowered() || !m_next.IsOpen()) return;
    const QString local = localFileOf(m_next.Database());
    if (local.isEmpty()) return;
    if (m_next.InTransaction()) m_next.Rollback();
    if (!ForcedWritesOn(m_next)) return;
    const QStringList others = otherAttachments(m_next);
    if (!others.isEmpty()) {
        keptOn(local, QStringLiteral("l'exercice est ouvert par ailleurs : ") + others.join(QStringLiteral("; ")));
        return;
    }
    m_next.Close();
    QString failure;
    if (LowerForcedWrites(local, &failure))
        m_file = local;
    else
        keptOn(local, failure.isEmpty() ? QStringLiteral("le moteur a refusé") : failure.simplified());
    m_next.Open(AttachName(local), WC().DbUser, WC().DbPassword);
}

void ClosingWrites::keptOn(const QString& file, const QString& reason) {
    // Told once a closing: each step tries again, and says it again only
    // when the reason changed.
    if (reason == m_keptOnReason) return;
    m_keptOnReason = reason;
    qWarning().noquote() << "Clôture : les écritures forcées de" << file
                         << "restent actives, la clôture sera plus lente :" << reason;
}

QString ClosingWrites::SlowerNote() const {
    if (m_keptOnReason.isEmpty() || Lowered()) return QString();
    return QStringLiteral("Écritures forcées maintenues (") + m_keptOnReason +
        QStringLiteral(") : la clôture sera plus lente.");
}

void ClosingWrites::End(bool reopen) {
    if (!Lowered()) return;
    const QString file = m_file;
    const bool wasOpen = m_next.IsOpen();
    if (wasOpen) {
        if (m_next.InTransaction()) m_next.Rollback();
        m_next.Close();
    }
    m_file.clear();
    // What the engine wrote is with the system since each commit (and the
    // close): forced writes on, the file synced, the mark removed.
    RestoreForcedWrites(file);
    if (wasOpen && reopen) m_next.Open(AttachName(file), WC().DbUser, WC().DbPassword);
}

void ClosingWrites::Sync() {
    if (!Lowered()) return;
    if (!SyncFile(m_file))
        throw fb::Error(QStringLiteral("Impossible d'écrire l'exercice suivant sur le disque : ") + m_file);
}

void YearClosing::OpenNextYear(fb::Connection& next, const QString& database, const QString& user,
                               const QString& password) {
    // A step cut off (a killed program) left forced writes off: they are set
    // on again, and what was written on the disk, before anything else.
    const QString file = localFileOf(database);
    if (!file.isEmpty()) RestoreForcedWrites(file);
    next.Open(AttachName(database), user, password);
}

bool YearClosing::readFigures(const Progress& progress, int statements, const std::function<void()>& read) {
    m_readDone = 0;
    if (!progress) {
        read();
        return false;
    }
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    std::thread reader([&] {
        try {
            read();
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
    });
    struct Joined {
        std::thread& t;
        ~Joined() {
            if (t.joinable()) t.join();
        }
    } joined{reader};
    // The caller's thread meanwhile tells the progress (a window paints and
    // hears Escape); a stop asked takes effect once the statement running ends.
    bool stop = false;
    while (!finished) {
        if (!stop) stop = progress(std::min(m_readDone.load(), statements), statements);
        for (int i = 0; i < 10 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    if (failure) std::rethrow_exception(failure);
    return stop || progress(statements, statements);
}

namespace {

// A step stopped by a failure that is not the database's (the system's or a
// library's, in their own words): the user reads a French sentence, the words
// go to the log.
QString unexpectedFailure(const std::exception& e) {
    // An amount beyond the range of amounts says so in French itself.
    if (dynamic_cast<const std::overflow_error*>(&e) || dynamic_cast<const std::domain_error*>(&e))
        return QString::fromUtf8(e.what());
    qWarning().noquote() << "Clôture : étape interrompue :" << QString::fromUtf8(e.what());
    return QStringLiteral(
        "une erreur inattendue a interrompu l'étape (le détail est noté dans le journal du "
        "programme) ; rien de cette étape n'a été transféré.");
}

} // namespace

namespace {

// A step that failed on a disk that filled up says so, naming the next year's
// folder (the engine's words are in the log); any other failure goes on as it
// came.
[[noreturn]] void sayFullDiskAsSuch(fb::Connection& next, int nextYear, const std::exception_ptr& failure) {
    QString said;
    try {
        std::rethrow_exception(failure);
    } catch (const fb::Error& e) {
        said = e.engineMessage() + QLatin1Char(' ') + e.message();
    } catch (const std::exception& e) {
        said = QString::fromUtf8(e.what());
    } catch (...) {}
    const QString file = localFileOf(next.Database());
    if (TellsOfFullDisk(said) || (!file.isEmpty() && NoRoomLeft(file))) {
        // Through a server, the folder as the server names it ("host:path").
        QString path = file.isEmpty() ? next.Database() : file;
        if (file.isEmpty() && path.indexOf(QLatin1Char(':')) > 0) path = path.mid(path.indexOf(QLatin1Char(':')) + 1);
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        throw fb::Error(QStringLiteral("Le disque est plein dans le dossier %1 : rien de cette étape n'a été "
                                       "transféré dans l'exercice %2.\rLibérez de la place sur ce disque, puis "
                                       "recommencez l'étape.")
                            .arg(slash > 0 ? path.left(slash) : path)
                            .arg(nextYear));
    }
    std::rethrow_exception(failure);
}

} // namespace

namespace {

// Who writes in a year's database, as its monitoring tables tell in the
// caller's transaction: the rows each other attachment has inserted, updated
// or deleted in the dossier's own tables so far, and the transactions of
// others that have written and not ended yet.
struct Writers {
    std::map<qint64, std::pair<QString, qint64>> attachments; // id: who, rows written
    std::set<qint64> pending;
};

const char* const kRowsWritten =
    "SELECT COALESCE(SUM(R.MON$RECORD_INSERTS + R.MON$RECORD_UPDATES + R.MON$RECORD_DELETES), 0) "
    "FROM MON$TABLE_STATS S JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = S.MON$RECORD_STAT_ID "
    "JOIN RDB$RELATIONS L ON L.RDB$RELATION_NAME = S.MON$TABLE_NAME "
    "WHERE S.MON$STAT_ID = %1.MON$STAT_ID AND COALESCE(L.RDB$SYSTEM_FLAG, 0) = 0 "
    "AND COALESCE(L.RDB$RELATION_TYPE, 0) = 0";

Writers writersOf(fb::Connection& c) {
    Writers w;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT A.MON$ATTACHMENT_ID, %1, (%2) FROM MON$ATTACHMENTS A WHERE %3")
                        .arg(fb::AttachmentWhoColumns(QStringLiteral("A")),
                             QString::fromLatin1(kRowsWritten).arg(QStringLiteral("A")),
                             fb::OtherUserAttachments(QStringLiteral("A"))));
        for (q.Open(); !q.Eof(); q.Next())
            w.attachments[q.FieldByIndex(0).AsInteger()] = {fb::AttachmentWho(q, 1), q.FieldByIndex(5).AsInteger()};
    }
    fb::Query q(c,
                QStringLiteral("SELECT T.MON$TRANSACTION_ID FROM MON$TRANSACTIONS T "
                               "WHERE T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND (%1) > 0")
                    .arg(QString::fromLatin1(kRowsWritten).arg(QStringLiteral("T"))));
    for (q.Open(); !q.Eof(); q.Next()) w.pending.insert(q.FieldByIndex(0).AsInteger());
    return w;
}

// Those who may have committed something `before` did not see: an attachment
// that wrote rows since, or that had written and went; a transaction that
// had written and has ended. Read in a transaction of its own.
QStringList savedSince(fb::Connection& c, const Writers& before) {
    const Writers now = writersOf(c);
    c.Commit();
    QStringList who;
    const auto add = [&who](const QString& w) {
        if (!who.contains(w)) who << w;
    };
    for (const auto& [id, a] : now.attachments) {
        const auto b = before.attachments.find(id);
        if (b == before.attachments.end() ? a.second > 0 : b->second.second != a.second) add(a.first);
    }
    for (const auto& [id, b] : before.attachments)
        if (b.second > 0 && now.attachments.count(id) == 0) add(b.first);
    for (const qint64 t : before.pending)
        if (now.pending.count(t) == 0) {
            who << QStringLiteral("une transaction terminée pendant la lecture");
            break;
        }
    return who;
}

} // namespace

ClosingRecords& YearClosing::records() { return *m_records; }

YearClosing::Outcome YearClosing::step(const std::function<Outcome()>& write) {
    // Each attempt reads the closed year in a fresh snapshot, and writes the
    // next year in one transaction; it commits only when nothing was saved in
    // the closed year meanwhile, else it reads again (what others saved
    // would be missing from the figures).
    for (int attempt = 1;; ++attempt) {
        if (m_src.InTransaction()) m_src.Commit();
        if (m_dst.InTransaction()) m_dst.Rollback();
        // The next year is written with forced writes off until the closing ends.
        m_writes.Lower();
        m_records = std::make_unique<ClosingRecords>(m_src, m_dst, m_year);
        try {
            // First in the snapshot: who has written so far.
            const Writers before = writersOf(m_src);
            const Outcome outcome = write();
            if (outcome != Outcome::Done) {
                m_dst.Rollback();
                m_src.Commit();
                m_records.reset();
                return outcome;
            }
            m_src.Commit();
            const QStringList savers = savedSince(m_src, before);
            if (!savers.isEmpty()) {
                m_dst.Rollback();
                if (attempt < kReadings) continue;
                throw fb::Error(
                    QStringLiteral("Des enregistrements ont été faits dans l'exercice %1 pendant le transfert, par : "
                                   "%2.\rRien n'a été transféré dans l'exercice %3 : demandez à ces postes de ne rien "
                                   "enregistrer dans l'exercice %1 le temps de la clôture, puis recommencez l'étape.")
                        .arg(m_year)
                        .arg(savers.join(QStringLiteral("; ")))
                        .arg(m_year + 1));
            }
            m_dst.Commit();
            m_writes.Sync();
            m_notes << m_records->Notes();
            m_records.reset();
            return outcome;
        } catch (...) {
            m_records.reset();
            try {
                if (m_dst.InTransaction()) m_dst.Rollback();
            } catch (...) {}
            try {
                if (m_src.InTransaction()) m_src.Rollback();
            } catch (...) {}
            sayFullDiskAsSuch(m_dst, m_year + 1, std::current_exception());
        }
    }
}

// ---------------------------------------------------------------- figures

std::map<qint64, Money> YearClosing::Balances(bool customers) {
    const PartySide side = customers ? PartySide::Customer : PartySide::Supplier;
    const PartyTables& t = TablesOf(side);
    std::map<qint64, Money> out;
    {
        fb::Query q(m_src, QStringLiteral("SELECT %1 FROM %2").arg(t.partyId, t.partyTable));
        for (q.Open(); !q.Eof(); q.Next()) out[q.FieldByIndex(0).AsInteger()] = Money();
    }
    fb::Query q(m_src, PartyBalancesSql(side, true));
    q.ParamByName(QStringLiteral("D")).AsDate(YearEnd());
    for (q.Open(); !q.Eof(); q.Next()) {
        auto it = out.find(q.FieldByIndex(0).AsInteger());
        if (it != out.end()) it->second = decimalOf(q, 1);
    }
    return out;
}

std::map<qint64, Money> YearClosing::LoyaltyPointsByClient() {
    Money caPoint, valPoint;
    {
        fb::Query q(m_src, QStringLiteral("SELECT FIRST 1 CA_POINT, VAL_POINT FROM T_PARAMS"));
        q.Open();
        if (!q.Eof()) {
            caPoint = decimalOf(q, 0);
            valPoint = decimalOf(q, 1);
        }
    }
    std::map<qint64, Money> oldPoints;
    {
        fb::Query q(m_src, QStringLiteral("SELECT ID_CLIENT, OLD_NB_POINT FROM FCL"));
        for (q.Open(); !q.Eof(); q.Next()) oldPoints[q.FieldByIndex(0).AsInteger()] = decimalOf(q, 1);
    }
    std::map<qint64, Money> out;
    if (caPoint.isZero() || valPoint.isZero()) {
        for (const auto& [id, old] : oldPoints) out[id] = Money();
        return out;
    }
    // Till tickets keep their customer as text: the customer whose id reads the
    // same. Each ticket's turnover is cut to 4 decimals, as every customer's
    // recalculation counts it.
    std::map<QString, Money> turnover;
    {
        fb::Query q(m_src,
                    QStringLiteral("SELECT E.ID_CLIENT, SUM(T.CA) FROM (%1) T "
                                   "JOIN FENT_CS E ON E.ID_FACT = T.ID_FACT GROUP BY E.ID_CLIENT")
                        .arg(TicketPointsTurnoverSql()));
        for (q.Open(); !q.Eof(); q.Next()) turnover[q.FieldByIndex(0).AsString().trimmed()] += decimalOf(q, 1);
    }
    std::map<qint64, Money> bonus;
    {
        fb::Query q(m_src, QStringLiteral("SELECT ID_CLIENT, SUM(MONTANT) FROM T_BONUS GROUP BY ID_CLIENT"));
        for (q.Open(); !q.Eof(); q.Next()) bonus[q.FieldByIndex(0).AsInteger()] = decimalOf(q, 1);
    }
    for (const auto& [id, old] : oldPoints) {
        const auto ca = turnover.find(QString::number(id));
        const auto b = bonus.find(id);
        out[id] = LoyaltyPoints(ca == turnover.end() ? Money() : ca->second, b == bonus.end() ? Money() : b->second,
                                caPoint, valPoint, old);
    }
    return out;
}

std::vector<YearClosing::Packaging> YearClosing::PackagingBalances(bool customers) {
    const PartySide side = customers ? PartySide::Customer : PartySide::Supplier;
    const PartyTables& t = TablesOf(side);
    std::vector<qint64> packagings;
    {
        fb::Query q(m_src, QStringLiteral("SELECT ID_EMB FROM FEMB ORDER BY ID_EMB"));
        for (q.Open(); !q.Eof(); q.Next()) packagings.push_back(q.FieldByIndex(0).AsInteger());
    }
    std::vector<qint64> parties;
    {
        fb::Query q(m_src, QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(t.partyId, t.partyTable));
        for (q.Open(); !q.Eof(); q.Next()) parties.push_back(q.FieldByIndex(0).AsInteger());
    }
    // The money services' balances at 31/12, whole packs line by line.
    const QHash<PartyPackaging, qint64> balance = PackagingBalancesAt(m_src, side, YearEnd());
    std::vector<Packaging> out;
    for (qint64 party : parties)
        for (qint64 packaging : packagings)
            if (const qint64 b = balance.value(PartyPackaging{party, packaging})) out.push_back({party, packaging, b});
    return out;
}

Money YearClosing::TillBalance() {
    Figures figures(m_src, m_year);
    return figures.TillBalanceAt(0, YearEnd(), QTime());
}

std::vector<YearClosing::StockRow> YearClosing::FinalStock(StockValuation valuation) {
    std::vector<qint64> depots;
    {
        fb::Query q(m_src, QStringLiteral("SELECT ID_DEPOT FROM FDEPOT ORDER BY ID_DEPOT"));
        for (q.Open(); !q.Eof(); q.Next()) depots.push_back(q.FieldByIndex(0).AsInteger());
    }
    // The money services' figures on 31/12, every article at once and the
    // year's rows read once: the article's stock, and each depot's (the
    // till's tickets out of the counter's depot), whatever the number of
    // depots.
    // Hashed: the rows come in the tables' order, a million and more.
    std::unordered_map<qint64, Money> articleStock;
    std::unordered_map<PartyPack, Money, PartyPackHash> depotStock; // (article, depot)
    {
        fb::Query q(m_src, articleAndDepotStocksSql());
        q.ParamByName(QStringLiteral("D")).AsDate(YearEnd());
        fb::Field& article = q.FieldByIndex(0);
        fb::Field& depot = q.FieldByIndex(1);
        fb::Field& articleQ = q.FieldByIndex(2);
        fb::Field& depotQ = q.FieldByIndex(3);
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 a = article.AsInteger();
            articleStock[a] += articleQ.AsDecimal();
            if (!article.IsNull() && !depot.IsNull()) depotStock[{a, depot.AsInteger()}] += depotQ.AsDecimal();
        }
    }
    ++m_readDone;
    // Prices from the year's purchases: the latest purchase line's price (a
    // purchase credit note returns stock, it buys none), or the
    // weighted average purchase cost at 31/12 (the one the valued listings
    // print, the opening stock at its carried price included), so that the
    // next year opens its stock at the value the closed year ended with.
    std::map<qint64, Money> bought;
    if (valuation == StockValuation::LastPrice) {
        for (const auto& [article, price] : costing::LastPurchasePrices(m_src)) bought[article] = price;
    } else if (valuation == StockValuation::AverageCost) {
        for (const auto& [article, average] : costing::AverageCosts(m_src, costing::AverageKind::Purchase, YearEnd()))
            bought[article] = average;
    }
    ++m_readDone;
    // The expiry dates the stock holds (the list of expired articles' rule):
    // each article's rows take its dated batches, depot after depot, so that
    // the next year lists the batches the closed year held.
    // (None to read in a year that never dated a batch.)
    bool dated = false;
    {
        fb::Query q(m_src,
                    QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM FDET_H WHERE DLC IS NOT "
                                   "NULL) OR EXISTS (SELECT 1 FROM T_STK_INIT WHERE DLC IS NOT NULL)"));
        q.Open();
        dated = !q.Eof();
    }
    const auto batches =
        dated ? ExpiryBatchesAt(m_src, YearEnd()) : std::unordered_map<qint64, std::vector<ExpiryBatch>>();
    ++m_readDone;
    std::vector<StockRow> out;
    const auto withDates = [&out](std::vector<StockRow>& rows, std::vector<ExpiryBatch>& held) {
        auto b = held.begin();
        for (StockRow& row : rows) {
            while (row.quantity > Money() && b != held.end()) {
                const Money part = std::min(row.quantity, b->quantity);
                out.push_back({row.article, row.depot, part, row.price, b->expiry});
                row.quantity -= part;
                b->quantity -= part;
                if (b->quantity <= Money()) ++b;
            }
            if (!row.quantity.isZero()) out.push_back(row);
        }
    };
    fb::Query q(m_src, QStringLiteral("SELECT ID_ART, P_HA FROM FART ORDER BY ID_ART"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const qint64 article = q.FieldByIndex(0).AsInteger();
        const Money cardPrice = decimalOf(q, 1);
        Money price = cardPrice;
        if (valuation != StockValuation::CardPrice) {
            const auto it = bought.find(article);
            if (it != bought.end() && !it->second.isZero()) price = it->second;
        }
        // One row per depot with stock; what no depot holds (lines without a
        // depot, tickets with no counter's depot) on depot -1, so that the
        // rows add up to the article's stock.
        const auto total = articleStock.find(article);
        Money rest = total == articleStock.end() ? Money() : total->second;
        std::vector<StockRow> rows;
        for (qint64 depot : depots) {
            const auto it = depotStock.find({article, depot});
            if (it == depotStock.end() || it->second.isZero()) continue;
            rows.push_back({article, depot, it->second, price, QDate()});
            rest -= it->second;
        }
        if (!rest.isZero()) rows.insert(rows.begin(), {article, -1, rest, price, QDate()});
        std::vector<ExpiryBatch> held;
        if (const auto b = batches.find(article); b != batches.end() && total != articleStock.end())
            for (const ExpiryBatch& batch : BatchesInStock(b->second, total->second))
                if (batch.expiry.isValid()) held.push_back(batch);
        withDates(rows, held);
    }
    return out;
}

std::vector<YearClosing::LoanRow> YearClosing::LoanBalances() {
    // What is outstanding by party and side, by the rule the recap and the
    // situation read (LoanOutstandingSql); the next year's opening movement
    // reads back as the same figure: the side's own lending (borrowing) type
    // for what is still due (owed), the repayment type for an overpayment.
    std::map<std::pair<qint64, int>, Money> balance;
    {
        fb::Query q(m_src,
                    QStringLiteral("SELECT ID_TIERS, PRET_EMPRUNT, %1 FROM T_PRET WHERE PRET_EMPRUNT IN (0, 1) "
                                   "GROUP BY ID_TIERS, PRET_EMPRUNT")
                        .arg(LoanOutstandingSql()));
        for (q.Open(); !q.Eof(); q.Next())
            balance[{q.FieldByIndex(0).AsInteger(), int(q.FieldByIndex(1).AsInteger())}] = decimalOf(q, 2);
    }
    std::vector<LoanRow> out;
    fb::Query q(m_src, QStringLiteral("SELECT ID_TIERS FROM T_TIERS ORDER BY ID_TIERS"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const qint64 party = q.FieldByIndex(0).AsInteger();
        for (int side : {0, 1}) {
            const auto it = balance.find({party, side});
            if (it == balance.end() || it->second.isZero()) continue;
            const bool due = it->second > Money();
            const int creditType = LoanTypeInCredit(side, 0) ? 0 : 1;
            out.push_back({party, side, due ? creditType : 1 - creditType, due ? it->second : -it->second});
        }
    }
    return out;
}

QStringList YearClosing::MissingStockTriggers() {
    QStringList missing;
    fb::Query q(m_dst,
                QStringLiteral("SELECT COALESCE(RDB$TRIGGER_INACTIVE, 0), "
                               "IIF(RDB$TRIGGER_SOURCE CONTAINING 'STK_INIT_SET', 1, 0) FROM RDB$TRIGGERS "
                               "WHERE RDB$TRIGGER_NAME = :NAME AND RDB$RELATION_NAME = 'T_STK_INIT'"));
    for (const QString& name : kStockTriggers) {
        q.ParamByName(QStringLiteral("NAME")).AsString(name);
        q.Open();
        if (q.Eof() || q.FieldByIndex(0).AsInteger() != 0 || q.FieldByIndex(1).AsInteger() != 1) missing << name;
        q.Close();
    }
    return missing;
}

// ---------------------------------------------------------------- steps

YearClosing::Outcome YearClosing::carryParties(bool customers, const Progress& progress) {
    return step([&] {
        const PartyTables& t = TablesOf(customers ? PartySide::Customer : PartySide::Supplier);
        std::map<qint64, Money> balances, points;
        std::multimap<qint64, Packaging> packs;
        if (readFigures(progress, 3, [&] {
                balances = Balances(customers);
                ++m_readDone;
                if (customers) points = LoyaltyPointsByClient();
                ++m_readDone;
                for (const Packaging& p : PackagingBalances(customers)) packs.insert({p.party, p});
            }))
            return Outcome::Stopped;
        const Money till = customers ? TillBalance() : Money();
        // Each party and packaging as the next year knows it (added there
        // when missing) before anything is written.
        {
            ClosingRecords& r = records();
            const auto kind = customers ? ClosingRecords::Customer : ClosingRecords::Supplier;
            r.Match(kind);
            r.Match(ClosingRecords::Packaging);
            std::map<qint64, Money> b, pts;
            for (const auto& [id, v] : balances) b[r.Id(kind, id)] = v;
            for (const auto& [id, v] : points) pts[r.Id(kind, id)] = v;
            std::multimap<qint64, Packaging> pk;
            for (const auto& [id, p] : packs) {
                Packaging q = p;
                q.party = r.Id(kind, p.party);
                q.packaging = r.Id(ClosingRecords::Packaging, p.packaging);
                pk.insert({q.party, q});
            }
            balances.swap(b);
            points.swap(pts);
            packs.swap(pk);
        }

        {
            fb::Query del(m_dst, QStringLiteral("DELETE FROM SLD_EMB WHERE TYPE_TIERS = :TYPE_TIERS"));
            del.ParamByName(QStringLiteral("TYPE_TIERS")).AsString(t.packagingType);
            del.ExecSQL();
        }
        // The points: the closed year's final figure, kept apart in
        // OLD_NB_POINT, plus what the next year has earned itself.
        fb::RowBlocks update(
            m_dst,
            customers ? QStringLiteral("UPDATE FCL SET OLDSOLDE = :OLDSOLDE, "
                                       "NB_POINT = COALESCE(NB_POINT, 0) - COALESCE(OLD_NB_POINT, 0) + :NB_POINT, "
                                       "OLD_NB_POINT = :NB_POINT WHERE ID_CLIENT = :ID;")
                      : QStringLiteral("UPDATE FFR SET OLDSOLDE = :OLDSOLDE WHERE ID_FOUR = :ID;"),
            customers ? std::vector<fb::RowBlocks::Value>{{"OLDSOLDE", "TYPE OF COLUMN FCL.OLDSOLDE"},
                                                          {"NB_POINT", "TYPE OF COLUMN FCL.OLD_NB_POINT"},
                                                          {"ID", "TYPE OF COLUMN FCL.ID_CLIENT"}}
                      : std::vector<fb::RowBlocks::Value>{{"OLDSOLDE", "TYPE OF COLUMN FFR.OLDSOLDE"},
                                                          {"ID", "TYPE OF COLUMN FFR.ID_FOUR"}});
        fb::RowBlocks insert(m_dst,
                             QStringLiteral("INSERT INTO SLD_EMB (TYPE_TIERS, ID_TIERS, ID_EMB, QTE) "
                                            "VALUES (:TYPE_TIERS, :ID_TIERS, :ID_EMB, :QTE);"),
                             {{"TYPE_TIERS", "TYPE OF COLUMN SLD_EMB.TYPE_TIERS"},
                              {"ID_TIERS", "TYPE OF COLUMN SLD_EMB.ID_TIERS"},
                              {"ID_EMB", "TYPE OF COLUMN SLD_EMB.ID_EMB"},
                              {"QTE", "TYPE OF COLUMN SLD_EMB.QTE"}});
        const int total = int(balances.size());
        int done = 0;
        for (const auto& [id, balance] : balances) {
            if (customers) {
                const auto p = points.find(id);
                update.add(
                    {QVariant::fromValue(balance), QVariant::fromValue(p == points.end() ? Money() : p->second), id});
            } else {
                update.add({QVariant::fromValue(balance), id});
            }
            const auto range = packs.equal_range(id);
            for (auto it = range.first; it != range.second; ++it)
                insert.add({t.packagingType, id, it->second.packaging, it->second.quantity});
            if (progress && progress(++done, total)) return Outcome::Stopped;
        }
        update.flush();
        insert.flush();
        if (customers) {
            // The till's closing balance opens the next year's till.
            m_dst.ExecuteImmediate(QStringLiteral("DELETE FROM SOLDE_CAISSE WHERE ID_CAISSE = 0"));
            fb::Query q(m_dst, QStringLiteral("INSERT INTO SOLDE_CAISSE (ID_CAISSE, MT_SOLDE) VALUES (0, :MT_SOLDE)"));
            q.ParamByName(QStringLiteral("MT_SOLDE")).AsDecimal(till);
            q.ExecSQL();
        }
        OpeningWritten(m_dst, customers ? OpeningCustomers : OpeningSuppliers);
        return Outcome::Done;
    });
}

YearClosing::Outcome YearClosing::CarryClients(const Progress& progress) { return carryParties(true, progress); }

YearClosing::Outcome YearClosing::CarrySuppliers(const Progress& progress) { return carryParties(false, progress); }

YearClosing::Outcome YearClosing::CarryStock(StockValuation valuation, const Progress& progress) {
    return step([&] {
        // The next year's opening-stock triggers must know the closing's way
        // of writing (STK_INIT_SET): older ones would move each row's stock
        // once more.
        const QStringList missing = MissingStockTriggers();
        if (!missing.isEmpty())
            throw fb::Error(QStringLiteral("Les déclencheurs du stock initial de l'exercice ") +
                            QString::number(m_year + 1) +
                            QStringLiteral(" sont absents, inactifs ou d'une version antérieure : ") +
                            missing.join(QStringLiteral(", ")) + QStringLiteral(".\rRien n'a été transféré."));
        std::vector<StockRow> rows;
        if (readFigures(progress, 5, [&] { rows = FinalStock(valuation); })) return Outcome::Stopped;
        {
            // Each article and depot as the next year knows it.
            ClosingRecords& r = records();
            r.Match(ClosingRecords::Article);
            r.Match(ClosingRecords::Depot);
            for (StockRow& row : rows) {
                row.article = r.Id(ClosingRecords::Article, row.article);
                row.depot = r.Id(ClosingRecords::Depot, row.depot);
            }
            // The serial numbers in stock at the end of the year, bought or
            // sold after the next year was made included.
            CarryStockSerials(m_src, m_dst);
        }
        // The rows are written as a whole: in this transaction their triggers
        // move nothing, and the stock they would have moved one row at a time
        // (MOVE_STOCK's rule: the article's stock and entries, the depot's
        // quantity) is moved here once per article and once per depot row,
        // from the sum of the rows written less the opening stock replaced.
        setWholeOpeningStock();
        std::map<qint64, Money> articleSums;
        // By (depot, article): the sum, and whether a row moved any (a depot
        // row missing is then made, at 0 when the moves cancel out, as the
        // rows' own moves would have made it).
        std::map<std::pair<qint64, qint64>, std::pair<Money, bool>> depotSums;
        const auto take = [&](qint64 article, qint64 depot, const Money& q) {
            if (q.isZero()) return;
            articleSums[article] += q;
            if (depot > 0 && article > 0) {
                auto& d = depotSums[{depot, article}];
                d.first += q;
                d.second = true;
            }
        };
        {
            fb::Query old(m_dst,
                          QStringLiteral("SELECT ID_ART, ID_DEPOT, SUM(COALESCE(QTE, 0)) FROM T_STK_INIT "
                                         "WHERE ID_ART IS NOT NULL GROUP BY ID_ART, ID_DEPOT"));
            for (old.Open(); !old.Eof(); old.Next())
                take(old.FieldByIndex(0).AsInteger(),
                     old.FieldByIndex(1).IsNull() ? -1 : old.FieldByIndex(1).AsInteger(),
                     -old.FieldByIndex(2).AsDecimal());
        }
        m_dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_STK_INIT"));
        fb::RowBlocks insert(m_dst,
                             QStringLiteral("INSERT INTO T_STK_INIT (ID_ART, ID_DEPOT, DLC, DATE_SLD, QTE, P_UNIT) "
                                            "VALUES (:ID_ART, :ID_DEPOT, :DLC, :DATE_SLD, :QTE, :P_UNIT);"),
                             {{"ID_ART", "TYPE OF COLUMN T_STK_INIT.ID_ART"},
                              {"ID_DEPOT", "TYPE OF COLUMN T_STK_INIT.ID_DEPOT"},
                              {"DLC", "TYPE OF COLUMN T_STK_INIT.DLC"},
                              {"DATE_SLD", "TYPE OF COLUMN T_STK_INIT.DATE_SLD"},
                              {"QTE", "TYPE OF COLUMN T_STK_INIT.QTE"},
                              {"P_UNIT", "TYPE OF COLUMN T_STK_INIT.P_UNIT"}},
                             256);
        const QDate opening(m_year + 1, 1, 1);
        const int total = int(rows.size());
        int done = 0;
        for (const StockRow& r : rows) {
            insert.add({r.article, r.depot, r.expiry.isValid() ? QVariant(r.expiry) : QVariant(), opening,
                        QVariant::fromValue(r.quantity), QVariant::fromValue(r.price)});
            take(r.article, r.depot, r.quantity);
            if (progress && progress(++done, total)) return Outcome::Stopped;
        }
        insert.flush();
        // The articles: stock and entries.
        fb::RowSetBlocks articles(m_dst,
                                  QStringLiteral("MERGE INTO FART A USING %ROWS% P ON A.ID_ART = P.ID_ART "
                                                 "WHEN MATCHED THEN UPDATE SET QT_ST = COALESCE(A.QT_ST, 0) + P.Q, "
                                                 "QTE_IN = COALESCE(A.QTE_IN, 0) + P.Q"),
                                  {{"ID_ART", "TYPE OF COLUMN FART.ID_ART"}, {"Q", "NUMERIC(18, 4)"}}, 128);
        for (const auto& [article, sum] : articleSums)
            if (!sum.isZero()) articles.add({article, QVariant::fromValue(sum)});
        articles.flush();
        // The depots: each row takes its sum (a row whose sum is 0 is left as
        // it is); a missing row is made when the depot and the article exist.
        fb::RowSetBlocks depots(
            m_dst,
            QStringLiteral(
                "MERGE INTO QTE_IN_DEPOT D USING %ROWS% P ON D.ID_DEPOT = P.ID_DEPOT AND D.ID_ART = P.ID_ART "
                "WHEN MATCHED AND P.Q <> 0 THEN UPDATE SET QT_ST = COALESCE(D.QT_ST, 0) + P.Q "
                "WHEN NOT MATCHED AND EXISTS (SELECT 1 FROM FDEPOT F WHERE F.ID_DEPOT = P.ID_DEPOT) "
                "AND EXISTS (SELECT 1 FROM FART A WHERE A.ID_ART = P.ID_ART) "
                "THEN INSERT (ID_DEPOT, ID_ART, QT_ST) VALUES (P.ID_DEPOT, P.ID_ART, P.Q)"),
            {{"ID_DEPOT", "TYPE OF COLUMN QTE_IN_DEPOT.ID_DEPOT"},
             {"ID_ART", "TYPE OF COLUMN QTE_IN_DEPOT.ID_ART"},
             {"Q", "NUMERIC(18, 4)"}},
            128);
        for (const auto& [key, sum] : depotSums) depots.add({key.first, key.second, QVariant::fromValue(sum.first)});
        depots.flush();
        OpeningWritten(m_dst, OpeningStock);
        return Outcome::Done;
    });
}

void YearClosing::setWholeOpeningStock() {
    // Set for this transaction only: its end, commit or rollback, clears it.
    fb::Query q(m_dst,
                QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'STK_INIT_SET', '1') FROM RDB$DATABASE"));
    q.Open();
    q.Close();
}

YearClosing::Outcome YearClosing::CarryLoans(const Progress& progress) {
    return step([&] {
        std::vector<LoanRow> rows;
        if (readFigures(progress, 1, [&] { rows = LoanBalances(); })) return Outcome::Stopped;
        records().Match(ClosingRecords::LoanParty);
        for (LoanRow& r : rows) r.party = records().Id(ClosingRecords::LoanParty, r.party);
        m_dst.ExecuteImmediate(QStringLiteral("DELETE FROM T_PRET WHERE ID_PRET = 0"));
        fb::RowBlocks insert(m_dst,
                             QStringLiteral("INSERT INTO T_PRET (ID_PRET, ID_TIERS, PRET_EMPRUNT, TYPE_PRET, "
                                            "DATE_P, MONTANT, NOTA) VALUES (0, :ID_TIERS, :PRET_EMPRUNT, "
                                            ":TYPE_PRET, :DATE_P, :MONTANT, :NOTA);"),
                             {{"ID_TIERS", "TYPE OF COLUMN T_PRET.ID_TIERS"},
                              {"PRET_EMPRUNT", "TYPE OF COLUMN T_PRET.PRET_EMPRUNT"},
                              {"TYPE_PRET", "TYPE OF COLUMN T_PRET.TYPE_PRET"},
                              {"DATE_P", "TYPE OF COLUMN T_PRET.DATE_P"},
                              {"MONTANT", "TYPE OF COLUMN T_PRET.MONTANT"},
                              {"NOTA", "TYPE OF COLUMN T_PRET.NOTA"}});
        const QString nota = QStringLiteral("SOLDE ANNEE ") + QString::number(m_year);
        const int total = int(rows.size());
        int done = 0;
        for (const LoanRow& r : rows) {
            insert.add({r.party, r.side, r.type, QDate(m_year, 1, 1), QVariant::fromValue(r.amount), nota});
            if (progress && progress(++done, total)) return Outcome::Stopped;
        }
        insert.flush();
        OpeningWritten(m_dst, OpeningLoans);
        return Outcome::Done;
    });
}

YearClosing::Outcome YearClosing::AddOldPoints(const Progress& progress) {
    return step([&] {
        std::map<qint64, Money> points;
        if (readFigures(progress, 1, [&] { points = LoyaltyPointsByClient(); })) return Outcome::Stopped;
        {
            std::map<qint64, Money> byNext;
            for (const auto& [id, p] : points) byNext[records().Id(ClosingRecords::Customer, id)] = p;
            points.swap(byNext);
        }
        // Many customers' rows at a time, joined to theirs by one statement;
        // a customer who has nothing to add keeps his row as it is (no new
        // record version, each one a page to write), unless he had no points
        // at all, which become 0.
        fb::RowSetBlocks update(m_dst,
                                QStringLiteral("MERGE INTO FCL C USING %ROWS% P ON C.ID_CLIENT = P.ID_CLIENT "
                                               "WHEN MATCHED AND (P.NB_POINT <> 0 OR C.NB_POINT IS NULL) "
                                               "THEN UPDATE SET NB_POINT = COALESCE(C.NB_POINT, 0) + P.NB_POINT"),
                                {{"ID_CLIENT", "TYPE OF COLUMN FCL.ID_CLIENT"}, {"NB_POINT", "BIGINT"}});
        const int total = int(points.size());
        int done = 0;
        for (const auto& [id, p] : points) {
            update.add({id, qlonglong(p.roundDecimals(0).integerPart())});
            if (progress && progress(++done, total)) return Outcome::Stopped;
        }
        update.flush();
        return Outcome::Done;
    });
}

namespace {

// Rows of `sql` (a key, a name, then the values compared) by key.
std::map<QString, std::pair<QString, QString>> keyedRows(fb::Connection& c, const QString& sql) {
    std::map<QString, std::pair<QString, QString>> out;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList values;
        for (int i = 2; i < q.FieldCount(); ++i)
            values << (q.FieldByIndex(i).IsNull() ? QStringLiteral("\x01") : q.FieldByIndex(i).AsString().trimmed());
        out[q.FieldByIndex(0).AsString()] = {q.FieldByIndex(1).AsString().trimmed(), values.join(QChar(0x1f))};
    }
    return out;
}

} // namespace

QStringList YearClosing::Differences() {
    if (m_src.InTransaction()) m_src.Commit();
    if (m_dst.InTransaction()) m_dst.Rollback();
    QStringList out;
    // A record the next year lacks is the closing's to add (articles), or
    // named as missing there (`missing`, users).
    const auto compare = [&](const QString& sql, const QString& what, const QString& missing = QString()) {
        const auto closed = keyedRows(m_src, sql);
        const auto next = keyedRows(m_dst, sql);
        QStringList names, absent;
        int count = 0;
        for (const auto& [key, row] : closed) {
            const auto it = next.find(key);
            if (it == next.end()) {
                if (!missing.isEmpty()) absent << QStringLiteral("« ") + row.first + QStringLiteral(" »");
                continue;
            }
            if (it->second.first != row.first || it->second.second == row.second) continue;
            if (++count <= 3) names << QStringLiteral("« ") + row.first + QStringLiteral(" »");
        }
        if (count > 0)
            out << what.arg(count) + QStringLiteral(" : ") + names.join(QStringLiteral(", ")) +
                    (count > 3 ? QStringLiteral("...") : QString());
        if (!absent.isEmpty())
            out << missing.arg(absent.size()) + QStringLiteral(" : ") + absent.mid(0, 3).join(QStringLiteral(", ")) +
                    (absent.size() > 3 ? QStringLiteral("...") : QString());
    };
    try {
        compare(QStringLiteral("SELECT ID_ART, DESIG, P_HA, P_VENTE, PV1, PV2, PV3, PV4, PV5, TVA, CODE_B FROM FART"),
                QStringLiteral("prix ou code-barres de %1 article(s)"));
        // Every article, its extra barcodes in their order (none: null), so
        // that a first one added in either year counts.
        compare(QStringLiteral("SELECT A.ID_ART, A.DESIG, (SELECT LIST(C, ' ') FROM (SELECT TRIM(B.CODE_B) AS C "
                               "FROM CODE_B B WHERE B.ID_ART = A.ID_ART ORDER BY 1)) FROM FART A"),
                QStringLiteral("codes-barres supplémentaires de %1 article(s)"));
        compare(QStringLiteral("SELECT ID_USER, USER_ID, ACCESS, IS_BLOQUED, PW, PW_HASH FROM T_USERS"),
                QStringLiteral("blocage, accès ou mot de passe de %1 utilisateur(s)"),
                QStringLiteral("%1 utilisateur(s) absent(s) de l'exercice suivant"));
        {
            // The settings, column by column (the day the year was opened aside).
            QStringList columns;
            fb::Query q(m_src,
                        QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                       "WHERE RDB$RELATION_NAME = 'T_PARAMS' AND RDB$FIELD_NAME <> 'DATE_OPENED' "
                                       "ORDER BY RDB$FIELD_POSITION"));
            for (q.Open(); !q.Eof(); q.Next()) columns << q.FieldByIndex(0).AsString();
            q.Close();
            const QStringList inNext = WritableColumns(m_dst, QStringLiteral("T_PARAMS"));
            QStringList common;
            for (const QString& c : columns)
                if (inNext.contains(c)) common << c;
            const auto values = [&common](fb::Connection& c) {
                QStringList v;
                if (common.isEmpty()) return v;
                fb::Query r(c,
                            QStringLiteral("SELECT FIRST 1 ") + common.join(QStringLiteral(", ")) +
                                QStringLiteral(" FROM T_PARAMS"));
                r.Open();
                for (int i = 0; !r.Eof() && i < common.size(); ++i)
                    v << (r.FieldByIndex(i).IsNull() ? QString() : r.FieldByIndex(i).AsString().trimmed());
                return v;
            };
            const QStringList a = values(m_src), b = values(m_dst);
            QStringList changed;
            for (int i = 0; i < common.size() && i < a.size() && i < b.size(); ++i)
                if (a[i] != b[i]) changed << common[i];
            if (!changed.isEmpty())
                out << QStringLiteral("paramètres du dossier : ") + changed.mid(0, 6).join(QStringLiteral(", ")) +
                        (changed.size() > 6 ? QStringLiteral("...") : QString());
        }
    } catch (...) {
        if (m_src.InTransaction()) m_src.Rollback();
        if (m_dst.InTransaction()) m_dst.Rollback();
        throw;
    }
    m_src.Commit();
    m_dst.Commit();
    return out;
}

YearClosing::Outcome YearClosing::MatchRecords(const Progress& progress) {
    return step([&] {
        ClosingRecords& r = records();
        for (int k = 0; k < ClosingRecords::KindCount; ++k) {
            r.Match(ClosingRecords::Kind(k));
            if (progress && progress(k + 1, ClosingRecords::KindCount)) return Outcome::Stopped;
        }
        return Outcome::Done;
    });
}

// ---------------------------------------------------------------- side by side

SideBySideClosing::SideBySideClosing(const QString& closedDatabase, const QString& nextDatabase, int year,
                                     ClosingWrites& writes)
    : m_closed(AttachName(closedDatabase)),
      m_next(AttachName(nextDatabase)),
      m_user(WC().DbUser),
      m_password(WC().DbPassword),
      m_year(year),
      m_writes(writes) {}

std::function<double()> SideBySideClosing::IdleCoresProbe;

int SideBySideClosing::StepsAtOnce(int steps, double idleCores) {
    if (steps <= 1 || !(idleCores > 2)) return 1;
    return std::min(steps, int(idleCores - 1));
}

namespace {

// Idle and total time of each core so far, by core number (/proc/stat's
// "cpuN" lines, in the system's ticks).
std::map<int, std::pair<quint64, quint64>> coreTimes() {
    std::map<int, std::pair<quint64, quint64>> out;
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return out;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int core = -1;
        unsigned long long v[8] = {};
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &core, &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7]) < 5 ||
            core < 0)
            continue;
        quint64 total = 0;
        for (unsigned long long x : v) total += x;
        out[core] = {v[3] + v[4], total}; // idle, waiting for the disk
    }
    std::fclose(f);
    return out;
}

} // namespace

double SideBySideClosing::IdleCores() {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    const bool known = sched_getaffinity(0, sizeof mine, &mine) == 0;
    const int allowed = known ? CPU_COUNT(&mine) : int(std::thread::hardware_concurrency());
    const auto before = coreTimes();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto after = coreTimes();
    double idle = 0;
    int counted = 0;
    for (const auto& [core, t] : after) {
        const auto b = before.find(core);
        if (b == before.end() || (known && (core >= CPU_SETSIZE || !CPU_ISSET(core, &mine)))) continue;
        const quint64 total = t.second - b->second.second;
        if (total == 0) continue;
        idle += double(t.first - b->second.first) / double(total);
        ++counted;
    }
    return counted > 0 ? idle : double(std::max(1, allowed));
}

std::vector<SideBySideClosing::Result> SideBySideClosing::Run(const std::vector<Step>& steps, const Told& told) {
    std::vector<Result> results(steps.size());
    m_stop = false;
    // Lowered here, while the closing's connection is the next year's only
    // attachment; the steps' own attachments then find them as they are.
    m_writes.Lower();
    m_writes.Hold(true);
    struct Released {
        ClosingWrites& w;
        ~Released() { w.Hold(false); }
    } released{m_writes};
    m_notes.clear();
    {
        // The records first, once: two steps side by side never add the same
        // packaging type to the next year.
        QString failed;
        try {
            fb::Connection closed, next;
            closed.Open(m_closed, m_user, m_password);
            next.Open(m_next, m_user, m_password);
            YearClosing matching(closed, next, m_year, m_writes);
            matching.MatchRecords();
            m_notes = matching.Notes();
        } catch (const fb::Error& e) {
            failed = e.message().isEmpty() ? e.engineMessage() : e.message();
        } catch (const std::exception& e) {
            failed = unexpectedFailure(e);
        }
        if (!failed.isEmpty()) {
            for (Result& r : results) r.error = failed;
            return results;
        }
    }
    m_width = StepsAtOnce(int(steps.size()), IdleCoresProbe ? IdleCoresProbe() : IdleCores());
    const auto runStep = [this, &steps, &results, &told](size_t i) {
        Result& r = results[i];
        try {
            if (m_stop) return; // another step failed or a stop was asked: not started
            if (told) told(int(i), 0, 0); // started, no figures yet
            fb::Connection closed, next;
            closed.Open(m_closed, m_user, m_password);
            // Opened as it is: its forced writes are the closing's.
            next.Open(m_next, m_user, m_password);
            YearClosing closing(closed, next, m_year, m_writes);
            const YearClosing::Progress progress = [this, i, &told](int done, int total) {
                if (told) told(int(i), done, total);
                return m_stop.load();
            };
            r.outcome = m_stop ? YearClosing::Outcome::Stopped : steps[i](closing, progress);
            r.notes = closing.Notes();
        } catch (const fb::Error& e) {
            r.error = e.message().isEmpty() ? e.engineMessage() : e.message();
        } catch (const std::exception& e) {
            r.error = unexpectedFailure(e);
        } catch (...) {
            r.error = unexpectedFailure(std::runtime_error("?"));
        }
        if (r.Failed()) {
            r.outcome = YearClosing::Outcome::Stopped;
            m_stop = true;
        }
    };
    // Each thread takes the next step not started yet, in the steps' order.
    std::atomic<size_t> nextStep{0};
    std::vector<std::thread> threads;
    threads.reserve(size_t(m_width));
    for (int t = 0; t < m_width; ++t)
        threads.emplace_back([&] {
            for (size_t i = nextStep++; i < steps.size(); i = nextStep++) runStep(i);
        });
    for (std::thread& t : threads) t.join();
    return results;
}

std::vector<SideBySideClosing::Result> SideBySideClosing::RunBeside(const std::vector<Step>& steps, const Told& told,
                                                                    const std::function<void()>& watch) {
    std::vector<Result> results;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    QEventLoop loop;
    std::thread runner([&] {
        try {
            results = Run(steps, told);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    struct Joined {
        std::thread& t;
        ~Joined() {
            if (t.joinable()) t.join();
        }
    } joined{runner};
    QTimer timer;
    timer.setInterval(30);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&timer, &watch] {
        if (!watch) return;
        // A question asked there runs an event loop of its own: not asked twice.
        timer.stop();
        watch();
        timer.start();
    });
    timer.start();
    while (!finished) loop.exec();
    timer.stop();
    runner.join();
    // The steps' last words, queued before the end.
    QCoreApplication::sendPostedEvents();
    if (failure) std::rethrow_exception(failure);
    return results;
}
