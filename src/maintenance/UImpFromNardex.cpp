#include "maintenance/UImpFromNardex.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <cstring>
#include <stdexcept>
#include "core/NumberedHeaderWriter.h"
#include "core/RightsObjects.h"
#include "core/USchemaUpgrade.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/ClientLimits.h"
#include "documents/DocTotals.h"
#include "documents/LineWriter.h"
#include "documents/PaymentRowWriter.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/RowBlocks.h"
#include "maintenance/ExchangeKinds.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/SafeFiles.h"
#include "platform/Win1252.h"
#include "ui/Modal.h"
#include "ui/MsgBoxDefault.h"
#include "ui/UMsgBox.h"
#include "masterdata/NewArticles.h"
#include "masterdata/PartyRules.h"

namespace exch {

namespace {

std::function<void(int)>& importDocumentHook() {
    static std::function<void(int)> hook;
    return hook;
}

// Names as a CHAR column compares them: trailing blanks do not count.
QString charKey(const QString& s) {
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
    return s.left(n);
}

// LIBELLE -> id of a code table (FFAM, FMARK, FEMB): the first row of a name.
QHash<QString, qint64> namesOf(fb::Connection& c, const QString& sql) {
    QHash<QString, qint64> map;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = charKey(q.FieldByIndex(1).AsString());
        if (!map.contains(name)) map.insert(name, q.FieldByIndex(0).AsInteger());
    }
    return map;
}

// FART.CODE_B and FART.DESIG: a longer key names no article.
constexpr int kCodeLength = 20, kDesigLength = 200;

// The rows of FART whose `column` is one of `keys` (keys as charKey gives
// them), read by blocks of keys: each key mapped to its first row's ID_ART.
// A key the column cannot hold (too long, outside its character set) names
// no row and is not asked. The empty key names the rows whose column is empty
// or NULL, as load() reads them.
void readKeys(fb::Connection& c, const char* column, int length, const QStringList& keys,
              QHash<QString, qint64>& into) {
    QStringList asked;
    for (const QString& k : keys) {
        if (k.isEmpty()) {
            fb::Query q(c,
                        QStringLiteral("SELECT FIRST 1 ID_ART FROM FART WHERE %1 IS NULL OR %1 = ''")
                            .arg(QLatin1String(column)));
            q.Open();
            if (!q.Eof()) into.insert(k, q.FieldByIndex(0).AsInteger());
        } else if (k.size() <= length && win1252::canEncode(k)) {
            asked << k;
        }
    }
    if (asked.isEmpty()) return;
    // In the index's order, the lookups walk its pages once; each key keeps
    // its own first row whatever the order it is asked in.
    std::sort(asked.begin(), asked.end());
    // One block of kBlock exact lookups, prepared once: each key reads its
    // own rows through the index, in record order, and no row is compared
    // with the other keys of the block. The last block repeats its first key
    // in the places left.
    constexpr qsizetype kBlock = 128;
    const qsizetype size = std::min(kBlock, asked.size());
    const QString type = QStringLiteral("TYPE OF COLUMN FART.") + QLatin1String(column);
    QStringList params;
    QString body;
    for (qsizetype i = 0; i < size; ++i) {
        params << QStringLiteral("K%1 %2 = :K%1").arg(i).arg(type);
        body += QStringLiteral("FOR SELECT ID_ART, %1 FROM FART WHERE %1 = :K%2 INTO :ID_ART, :V DO SUSPEND; ")
                    .arg(QLatin1String(column))
                    .arg(i);
    }
    fb::Query q(c,
                QStringLiteral("EXECUTE BLOCK (") + params.join(QStringLiteral(", ")) +
                    QStringLiteral(") RETURNS (ID_ART TYPE OF COLUMN FART.ID_ART, V ") + type +
                    QStringLiteral(") AS BEGIN ") + body + QStringLiteral("END"));
    for (qsizetype from = 0; from < asked.size(); from += size) {
        for (qsizetype i = 0; i < size; ++i)
            q.ParamByIndex(int(i)).AsString(asked[from + i < asked.size() ? from + i : from]);
        for (q.Open(); !q.Eof(); q.Next()) {
            const QString key = charKey(q.FieldByIndex(1).AsString());
            if (!into.contains(key)) into.insert(key, q.FieldByIndex(0).AsInteger());
        }
        q.Close();
    }
}

// The rows of FART in storage order, each of `keys` mapped to the first row
// of its value in `column`: a scan of that column alone.
void scanKeys(fb::Connection& c, const char* column, const QSet<QString>& keys, QHash<QString, qint64>& into) {
    fb::Query q(c, QStringLiteral("SELECT ID_ART, %1 FROM FART").arg(QLatin1String(column)));
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString key = charKey(q.FieldByIndex(1).AsString());
        if (keys.contains(key) && !into.contains(key)) into.insert(key, q.FieldByIndex(0).AsInteger());
    }
}

// What a key read by its lookup costs, in rows of the column's scan: past
// that many keys per row of the table, the scan is the cheaper read.
constexpr qint64 kCodeScanRows = 2, kDesigScanRows = 3;

// `keys` of `column` (`keySet` the same keys) read by lookups, or by a scan
// when they are many for the table's `rows`.
void readColumn(fb::Connection& c, const char* column, int length, const QStringList& keys, const QSet<QString>& keySet,
                qint64 rows, qint64 keyCost, QHash<QString, qint64>& into) {
    if (keys.isEmpty()) return;
    if (keyCost * keys.size() > rows)
        scanKeys(c, column, keySet, into);
    else
        readKeys(c, column, length, keys, into);
}

// The articles as the import finds them: by barcode, then by designation.
struct ArticleIndex {
    QHash<QString, qint64> byCode, byDesig;
    void load(fb::Connection& c) {
        fb::Query q(c, QStringLiteral("SELECT ID_ART, CODE_B, DESIG FROM FART"));
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 id = q.FieldByIndex(0).AsInteger();
            const QString code = charKey(q.FieldByIndex(1).AsString());
            const QString desig = charKey(q.FieldByIndex(2).AsString());
            if (!code.isEmpty() && !byCode.contains(code)) byCode.insert(code, id);
            if (!byDesig.contains(desig)) byDesig.insert(desig, id);
        }
    }
    // Only the articles the lines of `records` may name: the rows of their
    // codes, then those of the designations of the lines whose code is empty
    // or names no article. Each key keeps its first row in storage order, as
    // load() keeps it: a read through an index without ORDER BY gives its
    // rows in record order, the order of the full scan.
    // Each column's keys are read by exact lookups, or by a scan of that
    // column alone when the file names a good part of the table.
    void loadFor(fb::Connection& c, const std::vector<TExchangeDocRec>& records) {
        QStringList codes;
        QSet<QString> seen;
        for (const TExchangeDocRec& r : records) {
            if (r.RecType != 1) continue;
            const QString code = charKey(r.CodeB);
            if (!code.isEmpty() && !seen.contains(code)) {
                seen.insert(code);
                codes << code;
            }
        }
        qint64 rows = 0;
        {
            // The articles' generator: about the count of rows, cheaply.
            fb::Query q(c, QStringLiteral("SELECT GEN_ID(GEN_ID_ART, 0) FROM RDB$DATABASE"));
            q.Open();
            rows = q.FieldByIndex(0).AsInteger();
        }
        readColumn(c, "CODE_B", kCodeLength, codes, seen, rows, kCodeScanRows, byCode);
        QStringList desigs;
        seen.clear();
        for (const TExchangeDocRec& r : records) {
            if (r.RecType != 1) continue;
            const QString code = charKey(r.CodeB);
            if (!code.isEmpty() && byCode.contains(code)) continue;
            const QString desig = charKey(r.Desig);
            if (!seen.contains(desig)) {
                seen.insert(desig);
                desigs << desig;
            }
        }
        readColumn(c, "DESIG", kDesigLength, desigs, seen, rows, kDesigScanRows, byDesig);
    }
    qint64 find(const QString& code, const QString& desig) const {
        if (!charKey(code).isEmpty()) {
            const auto it = byCode.constFind(charKey(code));
            if (it != byCode.constEnd()) return *it;
        }
        const auto it = byDesig.constFind(charKey(desig));
        return it != byDesig.constEnd() ? *it : -1;
    }
    // An article record: by its barcode when it has one, else by designation.
    bool exists(const QString& code, const QString& desig) const {
        if (!charKey(code).isEmpty()) return byCode.contains(charKey(code));
        return byDesig.contains(charKey(desig));
    }
};

// A family, brand or packaging found by name, or created (the table's insert
// trigger gives the id, read back from the insert).
qint64 findOrCreateNamed(fb::Connection& c, QHash<QString, qint64>& names, const QString& name,
                         const QString& insertReturning, const std::function<void(fb::Query&)>& bindMore = {}) {
    const QString key = charKey(name);
    const auto it = names.constFind(key);
    if (it != names.constEnd()) return *it;
    fb::Query q(c, insertReturning);
    q.ParamByName(QStringLiteral("LIBELLE")).AsString(name);
    if (bindMore) bindMore(q);
    q.ExecSQL();
    const qint64 id = q.FieldByIndex(0).AsInteger();
    names.insert(key, id);
    return id;
}

const QString kInsertFamily =
    QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, :LIBELLE) RETURNING ID_FAM");
const QString kInsertBrand =
    QStringLiteral("INSERT INTO FMARK (ID_MARK, LIBELLE) VALUES (0, :LIBELLE) RETURNING ID_MARK");
const QString kInsertPackaging = QStringLiteral(
    "INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE, PRIX) VALUES "
    "(0, 10, :DIMINUTIF, :LIBELLE, 0) RETURNING ID_EMB");

// The customer payment row of an imported sales invoice: amount and text by
// the mode the sender gave.
PaymentRowValue importedPaymentRow(const TExchangeDocRec& h) {
    PaymentRowValue r;
    if (h.MP == 2) {
        r.amount = h.MtVerse;
        r.text = QStringLiteral("Espèces");
        return r;
    }
    r.amount = h.MtHt + h.MtTva + h.MtTmb - h.MtRemise;
    switch (h.MP) {
    case 0: r.text = QStringLiteral("Paiement du ") + FormatDate(h.DFact.date()); break;
    case 1:
        r.text = (QStringLiteral("Chq ") + h.Bnq).left(24);
        r.text = (r.text + QStringLiteral(" N° ")).left(28);
        r.text = (r.text + h.Chq).left(48);
        r.chq = 1;
        break;
    case 3:
        r.text = (QStringLiteral("Vir. ") + h.Bnq).left(25);
        r.text = (r.text + QStringLiteral(" N° ")).left(29);
        r.text = (r.text + h.Chq).left(49);
        break;
    default: break;
    }
    return r;
}

// A line of an article (CTL "1"), not of a text, a sub-total or a blank.
bool IsArticleLine(const TExchangeDocRec& l) { return l.Ctl.trimmed() == QLatin1String("1"); }

// The refusal of the line at `index`, naming its record and `field`.
QString LineRefusal(const std::vector<TExchangeDocRec>& records, size_t index, const QString& field) {
    size_t header = index;
    while (header > 0 && records[header].RecType != 0) --header;
    const TExchangeDocRec& l = records[index];
    return QStringLiteral(
               "Fichier d'échange refusé, rien n'a été importé.\rEnregistrement n° %1 (ligne %2 de la pièce N° %3), "
               "champ %4")
        .arg(index + 1)
        .arg(l.Num)
        .arg(records[header].RecType == 0 ? records[header].NoFact.trimmed() : QString(), field);
}

} // namespace

void SetImportDocumentHook(std::function<void(int)> hook) { importDocumentHook() = std::move(hook); }

QString HeadersOnlyText(const QString& fileName) {
    return (fileName.isEmpty() ? QStringLiteral("Le fichier") : QStringLiteral("Le fichier ") + fileName) +
        QStringLiteral(" ne contient que des en-têtes de pièces, sans aucune ligne : rien à importer.");
}

namespace {

// What the import keeps in memory of the database: the parties, articles and
// families it holds (those of the committed documents included) and the
// header table's latest date. Copies share their content until one changes.
struct ImportState {
    QHash<qint64, QString> parties; // id -> name (charKey)
    QHash<QString, qint64> partyByName; // name (charKey) -> the lowest id of that name
    ArticleIndex articles;
    QHash<QString, qint64> families;
    QDate latest;
    // The dossier's depots (empty: it keeps none), and the one every imported
    // article line leaves or enters: a depot id of the file names a depot of
    // the sender's dossier, never one of this one, so the lines take the depot
    // the line writer gives a line that names none (the only depot, else the
    // default one).
    QSet<qint64> depots;
    qint64 defaultDepot = -1;
    qint64 depotOf(qint64) const { return depots.isEmpty() ? -1 : defaultDepot; }
};

// One document of the file: its header record and the line records after it.
struct FileDocument {
    size_t head = 0, end = 0;
};

// What the user chose for the documents whose party's id the dossier holds
// under another name.
enum class PartyChoice { Local, Sender, Skip };

// A party's name as two workstations' users would tell it the same: blanks
// and case aside.
QString partyNameKey(const QString& s) { return s.simplified().toUpper(); }

// The key of a sender's party: its id and its name.
QString senderKey(const TExchangeDocRec& h) {
    return QString::number(h.PartyId) + QLatin1Char('|') + partyNameKey(h.PartyName);
}

// What one document's writing gave.
struct WrittenDocument {
    qint64 idFact = -1;
    QString number;
    QDate date;
    bool partyAdded = false;
    QString partyNote; // where a party of another name was booked, for the report
    int articlesCreated = 0;
};

// Rows of one block of the headers, payment rows or lines. A block's
// preparation costs about what running its rows costs: a batch's rows left
// after the full blocks go in a full block, its other places skipped, so that
// an import prepares one block of each whatever its counts.
constexpr int kBlockRows = 64;

// A column of an insert: its name, and the block parameter's declaration;
// a text column of character set WIN1252 takes its values as their bytes
// (textLength: the column's characters, -1 for the other columns).
struct BlockColumn {
    QByteArray name, type;
    int textLength = -1;
};

// Writes documents of a file into the current transaction: a batch of them
// draws its ids in one call, numbers them from one reading of the greatest
// number and gives the engine its headers, payment rows and lines many rows
// at a time. A batch of one document numbers it as the editors do, taking the
// next number when another workstation stored the one it read.
class DocumentWriter {
public:
    DocumentWriter(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records,
                   QHash<QString, PartyChoice> choices)
        : m_choices(std::move(choices)),
          m_dm(dm),
          m_c(dm.NARDEX),
          m_records(records),
          m_kind(Str(target.kind)),
          m_headerTable(Str(target.headerTable)),
          m_lineTable(Str(target.lineTable)),
          m_generator(Str(target.generator)),
          m_width(target.numberWidth),
          m_supplier(target.supplier),
          m_invoice(m_kind == QLatin1String("V") || m_kind == QLatin1String("H")),
          m_keepsDiscountKind(HeaderKeepsDiscountKind(m_headerTable)),
          m_user(WC().CurrentUserName.left(20)),
          m_year(WC().ExerciseYear),
          m_single(dm, m_headerTable, target.numberWidth) {
        for (const char* col :
             {"ID_FACT", "NUM", "ID_ART", "QTE", "TX_HUILE", "DESIG", "P_UNIT", "TVA", "REMISE", "AVOIR", "CTL"})
            m_lineColumns.push_back(column(m_lineTable, col));
        if (m_invoice) m_lineColumns.push_back(column(m_lineTable, "ID_DEPOT"));
        // The header's columns, the number first: which ones a kind writes is
        // fixed, so each header is a row of values in this order.
        m_headerNames = {QStringLiteral("NOFACT"),
                         QStringLiteral("ID_FACT"),
                         QStringLiteral("DFACT"),
                         QStringLiteral("HFACT"),
                         m_supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"),
                         QStringLiteral("NB"),
                         QStringLiteral("MTHT"),
                         QStringLiteral("MTTVA"),
                         QStringLiteral("DATEM"),
                         QStringLiteral("USERID")};
        if (m_kind == QLatin1String("L")) {
            m_headerNames << QStringLiteral("MT_TH");
        } else if (m_kind == QLatin1String("C")) {
            m_headerNames << QStringLiteral("MTREMISE") << QStringLiteral("ID_CHAUF");
        } else {
            m_headerNames << QStringLiteral("MTREMISE") << QStringLiteral("MTTMB") << QStringLiteral("MT_TH")
                          << QStringLiteral("BNQ") << QStringLiteral("CHQ") << QStringLiteral("MP")
                          << QStringLiteral("AVOIR") << QStringLiteral("REMISE");
            if (m_keepsDiscountKind) m_headerNames << QStringLiteral("TYPE_REM");
            if (m_kind == QLatin1String("V")) m_headerNames << QStringLiteral("MT_VERSE");
        }
    }

    // The documents docs[from, to) written, each one's outcome appended to `out`.
    void write(const std::vector<FileDocument>& docs, size_t from, size_t to, ImportState& st,
               std::vector<WrittenDocument>& out) {
        const size_t count = to - from;
        // Rows an earlier batch left when it failed went with its rollback.
        for (fb::RowBlocks* b : {m_headerInsert.get(), m_paymentWrite.get(), m_lineInsert.get()})
            if (b) b->discard();
        m_purchasePrices.clear();
        // The clock is read once for the batch and followed by the time
        // elapsed: each reading of the local time looks at the time zone's
        // file again.
        const QDateTime start = SessionNow();
        QElapsedTimer elapsed;
        elapsed.start();
        // A date outside the open year refuses the import before any id is drawn.
        dateOf(start.date(), st);
        // The ids of the batch, drawn at once: the generator ends where
        // drawing them one by one would have left it.
        qint64 nextId = 0;
        {
            fb::Query q(m_c, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(m_generator).arg(count));
            q.Open();
            nextId = q.FieldByIndex(0).AsInteger() - qint64(count) + 1;
        }
        qint64 nextNumber = count > 1 ? greatestNumber() + 1 : 0;

        std::vector<QVariantList> headers, payments, lines;
        for (size_t d = from; d < to; ++d) {
            const TExchangeDocRec& h = m_records[docs[d].head];
            // Each document takes the day and time it is written at, as the
            // editors stamp theirs: the later of today and the table's latest
            // date (every document imported is of that date or later).
            constexpr qint64 kDay = 86400000;
            const qint64 ms = start.time().msecsSinceStartOfDay() + elapsed.elapsed();
            const QDate today = start.date().addDays(ms / kDay);
            const QTime now = QTime::fromMSecsSinceStartOfDay(int(ms % kDay));
            const QDate date = dateOf(today, st);
            st.latest = date;
            WrittenDocument done;
            done.idFact = nextId++;
            done.date = date;
            const qint64 party = partyOf(h, today, st, done);
            QVariantList v = headerValues(docs[d].head, party, done.idFact, date, today, now);
            if (count > 1) {
                done.number = padded(nextNumber++);
                v[0] = done.number;
                headers.push_back(std::move(v));
            } else {
                QVariantMap named;
                for (qsizetype i = 1; i < v.size(); ++i) named.insert(m_headerNames[i], v[i]);
                done.number = m_single.insert(named);
                if (done.number.isEmpty())
                    throw fb::Error(QStringLiteral("Le numéro de la pièce n'a pas pu être donné."));
            }
            if (m_kind == QLatin1String("V")) {
                // Its customer payment row (its number and its customer's),
                // deleted and written again as an editor writes it.
                const PaymentRowValue row = importedPaymentRow(h);
                payments.push_back({PaymentRowId(QStringLiteral("F"), done.number),
                                    row.amount.isZero() ? QVariant() : QVariant(qint64(0)), party, date,
                                    PaymentRowTime(now), row.text.left(kPaymentTextLength),
                                    QVariant::fromValue(row.amount), row.chq, m_user, today});
            }
            done.articlesCreated = lineRows(docs[d], done.idFact, st, today, lines);
            if (importDocumentHook()) importDocumentHook()(int(d));
            out.push_back(done);
        }

        if (!headers.empty()) {
            if (!m_headerInsert) {
                for (const QString& n : m_headerNames)
                    m_headerColumns.push_back(column(m_headerTable, n.toLatin1().constData()));
                m_headerInsert =
                    std::make_unique<fb::RowBlocks>(m_c, insertText(m_headerTable, m_headerColumns),
                                                    values(m_headerColumns), kBlockRows, fb::RowBlocks::Tail::Padded);
            }
            for (QVariantList& v : headers) addRow(*m_headerInsert, m_headerColumns, v);
            m_headerInsert->flush();
        }
        if (!payments.empty()) {
            qint64 rowsToWrite = 0;
            for (const QVariantList& p : payments)
                if (!p[1].isNull()) ++rowsToWrite;
            qint64 nextRow = 0;
            if (rowsToWrite > 0) {
                fb::Query q(m_c, QStringLiteral("SELECT GEN_ID(GEN_ID_VCR, %1) FROM RDB$DATABASE").arg(rowsToWrite));
                q.Open();
                nextRow = q.FieldByIndex(0).AsInteger() - rowsToWrite + 1;
            }
            if (!m_paymentWrite) {
                for (const char* name : {"ID", "ID_VCR", "ID_CLIENT", "DATE_VCR", "TIME_VCR", "LIBELLE", "MONTANT",
                                         "CHQ", "USERID", "DATEM"})
                    m_paymentColumns.push_back(column(QStringLiteral("FVCR"), name, std::strcmp(name, "ID") != 0));
                m_paymentWrite = std::make_unique<fb::RowBlocks>(
                    m_c,
                    QStringLiteral("DELETE FROM FVCR WHERE ID = :ID AND ID_CLIENT = :ID_CLIENT; IF (:ID_VCR IS NOT "
                                   "NULL) THEN "
                                   "INSERT INTO FVCR (ID_VCR, ID_CLIENT, ID, DATE_VCR, TIME_VCR, LIBELLE, "
                                   "MONTANT, CHQ, USERID, DATEM) VALUES (:ID_VCR, :ID_CLIENT, :ID, "
                                   ":DATE_VCR, :TIME_VCR, :LIBELLE, :MONTANT, :CHQ, :USERID, :DATEM);"),
                    values(m_paymentColumns), kBlockRows, fb::RowBlocks::Tail::Padded);
            }
            for (QVariantList& p : payments) {
                if (!p[1].isNull()) p[1] = nextRow++;
                addRow(*m_paymentWrite, m_paymentColumns, p);
            }
            m_paymentWrite->flush();
        }
        if (!lines.empty()) {
            if (!m_lineInsert)
                m_lineInsert =
                    std::make_unique<fb::RowBlocks>(m_c, insertText(m_lineTable, m_lineColumns), values(m_lineColumns),
                                                    kBlockRows, fb::RowBlocks::Tail::Padded);
            for (QVariantList& l : lines) addRow(*m_lineInsert, m_lineColumns, l);
            m_lineInsert->flush();
        }
        // A purchase's article lines leave their articles' last purchase price
        // at their unit price, as every purchase line does (the latest line
        // of the batch for an article bought twice).
        if (!m_purchasePrices.empty()) {
            fb::Query q(m_c, QStringLiteral("UPDATE FART SET P_HA=:P_HA WHERE ID_ART=:ID_ART"));
            for (const auto& [article, price] : m_purchasePrices) {
                q.ParamByName(QStringLiteral("P_HA")).AsDecimal(price);
                q.ParamByName(QStringLiteral("ID_ART")).AsInteger(article);
                q.ExecSQL();
            }
            m_purchasePrices.clear();
        }
        // The file does not tell a counter sale's tax-inclusive lines: they
        // are told as the upgrade tells them in an earlier dossier, by the
        // counter customer and the stored totals. The batch's ids are its own;
        // the headers were written with the column's default 0, so only those
        // that turn 1 are written again.
        if (m_kind == QLatin1String("V") && count > 0) {
            fb::Query prices(m_c,
                             QStringLiteral("UPDATE FENT SET PRIX_TTC = 1 WHERE ID_FACT BETWEEN :D AND :F AND %1 = 1")
                                 .arg(CounterPricesOfStoredSale()));
            prices.ParamByName(QStringLiteral("D")).AsInteger(out[out.size() - count].idFact);
            prices.ParamByName(QStringLiteral("F")).AsInteger(out.back().idFact);
            prices.ExecSQL();
            // The sales count against their customers' quotas as every sale does.
            doc::CountSalesQuotaBetween(m_c, out[out.size() - count].idFact, out.back().idFact);
        }
    }

private:
    // The local party a document is booked to: the one of its id when the
    // names agree (or a new one under that id when the dossier has none),
    // else as the user chose: the local party of that id, or the sender's
    // party (the dossier's party of that name, or one created under a free id).
    qint64 partyOf(const TExchangeDocRec& h, const QDate& today, ImportState& st, WrittenDocument& done) {
        const QString name = partyNameKey(h.PartyName);
        const auto local = st.parties.constFind(h.PartyId);
        if (local == st.parties.constEnd()) {
            addParty(h.PartyId, h.PartyName, today, st);
            done.partyAdded = true;
            return h.PartyId;
        }
        if (*local == name) return h.PartyId;
        const QString side = m_supplier ? QStringLiteral("fournisseur") : QStringLiteral("client");
        const QString sender = QStringLiteral("« %1 » (code %2)").arg(h.PartyName.trimmed()).arg(h.PartyId);
        if (m_choices.value(senderKey(h), PartyChoice::Skip) == PartyChoice::Local) {
            done.partyNote = QStringLiteral("Pièces de %1 : imputées au %2 %3 du dossier.")
                                 .arg(sender, side, QString::number(h.PartyId));
            return h.PartyId;
        }
        qint64 id = st.partyByName.value(name, -1);
        if (id < 0) {
            do id = m_dm.GenId(m_supplier ? QStringLiteral("GEN_ID_FOUR") : QStringLiteral("GEN_ID_CLIENT"));
            while (st.parties.contains(id));
            addParty(id, h.PartyName, today, st);
            done.partyAdded = true;
        }
        done.partyNote = QStringLiteral("Pièces de %1 : imputées au %2 « %3 » (code %4).")
                             .arg(sender, side, h.PartyName.trimmed())
                             .arg(id);
        return id;
    }

    void addParty(qint64 id, const QString& name, const QDate& today, ImportState& st) {
        if (!m_partyWriter)
            m_partyWriter =
                std::make_unique<NewPartyWriter>(m_c, m_supplier ? PartySide::Supplier : PartySide::Customer, m_user);
        m_partyWriter->Write(id, name, today);
        st.parties.insert(id, partyNameKey(name));
        if (!st.partyByName.contains(partyNameKey(name))) st.partyByName.insert(partyNameKey(name), id);
    }

    // A document's date: the later of `today` and the table's latest date,
    // refused outside the open year.
    QDate dateOf(const QDate& today, const ImportState& st) const {
        QDate date = today;
        if (st.latest.isValid() && st.latest > date) date = st.latest;
        if (date.year() != m_year)
            throw std::runtime_error(QStringLiteral("La date des pièces importées serait le %1, hors de "
                                                    "l'exercice %2 ouvert : importation refusée.")
                                         .arg(FormatDate(date))
                                         .arg(m_year)
                                         .toStdString());
        return date;
    }
    // A column of `table`; `bytes`: a WIN1252 text column is given as its
    // bytes (only where the row text inserts the value, never compares it).
    BlockColumn column(const QString& table, const char* name, bool bytes = true) {
        if (bytes) {
            auto it = m_textColumns.find(table);
            if (it == m_textColumns.end()) {
                // The table's WIN1252 text columns and their lengths.
                QHash<QByteArray, int> texts;
                fb::Query q(m_c,
                            QStringLiteral("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH FROM "
                                           "RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                                           "R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = :T AND F.RDB$FIELD_TYPE "
                                           "IN (14, 37) AND F.RDB$CHARACTER_SET_ID = 53"));
                q.ParamByName(QStringLiteral("T")).AsString(table);
                for (q.Open(); !q.Eof(); q.Next())
                    texts.insert(q.FieldByIndex(0).AsString().toLatin1(), int(q.FieldByIndex(1).AsInteger()));
                it = m_textColumns.insert(table, texts);
            }
            const auto text = it->constFind(QByteArray(name));
            if (text != it->constEnd() && *text > 0) return {QByteArray(name), fb::Win1252TextType(*text), *text};
        }
        return {QByteArray(name), QByteArrayLiteral("TYPE OF COLUMN ") + table.toLatin1() + '.' + QByteArray(name)};
    }
    // A row of values given to `block` in the order of `cols`.
    static void addRow(fb::RowBlocks& block, const std::vector<BlockColumn>& cols, QVariantList& row) {
        for (size_t i = 0; i < cols.size() && i < size_t(row.size()); ++i)
            if (cols[i].textLength >= 0) row[qsizetype(i)] = fb::Win1252Text(row[qsizetype(i)], cols[i].textLength);
        block.add(row);
    }
    // The declarations RowBlocks reads; they point into the columns given.
    static std::vector<fb::RowBlocks::Value> values(const std::vector<BlockColumn>& cols) {
        std::vector<fb::RowBlocks::Value> v;
        for (const BlockColumn& c : cols) v.push_back({c.name.constData(), c.type.constData()});
        return v;
    }
    static QString insertText(const QString& table, const std::vector<BlockColumn>& cols) {
        QStringList names, params;
        for (const BlockColumn& c : cols) {
            names << QString::fromLatin1(c.name);
            params << QLatin1Char(':') + QString::fromLatin1(c.name);
        }
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
            QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QStringLiteral(");");
    }

    QString padded(qint64 number) const {
        const QString n = QString::number(number);
        return n.size() < m_width ? QString(m_width - n.size(), QLatin1Char('0')) + n : n;
    }

    // As TDM::NextDocNumber reads it.
    qint64 greatestNumber() {
        fb::Query q(m_c, QStringLiteral("SELECT MAX(%1) FROM %2").arg(DocNumberValueExpression(), m_headerTable));
        q.Open();
        return q.Eof() || q.FieldByIndex(0).IsNull() ? 0 : q.FieldByIndex(0).AsInteger();
    }

    // A header's values in the order of m_headerNames, the number left
    // empty.
    QVariantList headerValues(size_t head, qint64 party, qint64 idFact, const QDate& date, const QDate& today,
                              const QTime& now) const {
        const TExchangeDocRec& h = m_records[head];
        // A cross-kind import into invoices: the pro-formas, delivery notes and
        // orders carry AVOIR 0, an invoice is 1.
        const int avoir = (m_invoice && h.Avoir == 0) ? 1 : h.Avoir;
        QVariantList v;
        v.reserve(m_headerNames.size());
        v << QVariant() << idFact << date << WholeSeconds(now) << party << QString() << QVariant::fromValue(h.MtHt)
          << QVariant::fromValue(h.MtTva) << today << m_user;
        if (m_kind == QLatin1String("L")) {
            v << QVariant::fromValue(h.MtTh);
        } else if (m_kind == QLatin1String("C")) {
            v << QVariant::fromValue(h.MtRemise) << -1; // the order's driver: required, none given
        } else {
            v << QVariant::fromValue(h.MtRemise) << QVariant::fromValue(h.MtTmb) << QVariant::fromValue(h.MtTh) << h.Bnq
              << h.Chq << ((h.MP == -1 && m_kind != QLatin1String("H")) ? 2 : h.MP)
              << (m_kind == QLatin1String("P") ? QVariant() : QVariant(avoir));
            // The document's own discount, as its totals hold it beyond its
            // lines' discounts, so that its first save in the editor keeps
            // the total it was imported with: a percentage, or an amount
            // (typed positive, the document's sign applied by the totals).
            const auto discount = RecordDocumentDiscount(m_records, head, m_keepsDiscountKind);
            Money value = discount ? discount->value : Money();
            const bool amount = discount && discount->asAmount;
            if (amount) value = SignedAmountDiscount(value, avoir == -1 ? -1 : 1);
            v << QVariant::fromValue(value);
            if (m_keepsDiscountKind) v << DiscountKindOf(amount);
            if (m_kind == QLatin1String("V")) v << QVariant::fromValue(h.MtVerse);
        }
        return v;
    }

    // The line rows of one document, its missing articles and families
    // created on the way; returns the count of articles created.
    int lineRows(const FileDocument& doc, qint64 idFact, ImportState& st, const QDate& today,
                 std::vector<QVariantList>& out) {
        struct NewArticle {
            QString code, desig;
            qint64 id;
        };
        std::vector<NewArticle> newArticles;
        for (size_t j = doc.head + 1; j < doc.end; ++j) {
            const TExchangeDocRec& l = m_records[j];
            // The family of the line's article, by name.
            qint64 idFam = -1;
            if (!charKey(l.FamLibelle).isEmpty())
                idFam = findOrCreateNamed(m_c, st.families, l.FamLibelle, kInsertFamily);
            qint64 idArt = st.articles.find(l.CodeB, l.Desig);
            if (idArt < 0)
                for (const NewArticle& a : newArticles)
                    if ((!charKey(l.CodeB).isEmpty() && charKey(a.code) == charKey(l.CodeB)) ||
                        charKey(a.desig) == charKey(l.Desig)) {
                        idArt = a.id;
                        break;
                    }
            // A text, sub-total or blank line names no article: it creates
            // none. An article line's missing article is created under its
            // family, or without one when the line names none, as the
            // sender's dossier holds it.
            if (idArt < 0 && IsArticleLine(l)) {
                idArt = m_dm.GenId(QStringLiteral("GEN_ID_ART"));
                const QString code = m_dm.NewBarcode(idArt);
                // The line's texts fit the article's columns whole.
                const QString desig = l.Desig.trimmed();
                if (!m_articleWriter) m_articleWriter = std::make_unique<NewArticleWriter>(m_c, m_user);
                // No stock alert for an article met on a line.
                m_articleWriter->Write(idArt, today,
                                       {{QStringLiteral("CODE_B"), code},
                                        {QStringLiteral("REF"), l.Ref},
                                        {QStringLiteral("DESIG"), desig},
                                        {QStringLiteral("UM"), l.Um},
                                        {QStringLiteral("ID_FAM"), idFam},
                                        {QStringLiteral("P_HA"), QVariant::fromValue(l.PrixAchat)},
                                        {QStringLiteral("P_VENTE"), QVariant::fromValue(l.PrixVente)},
                                        {QStringLiteral("COND"), qint64(l.Cond)},
                                        {QStringLiteral("EMBALLAGE"), l.Emballage},
                                        {QStringLiteral("TVA"), QVariant::fromValue(l.Tva)},
                                        {QStringLiteral("STK_AL"), qint64(0)}});
                // Found again by its new barcode and its shortened designation.
                newArticles.push_back({code, desig, idArt});
            }
            QVariantList row{idFact,
                             l.Num,
                             idArt,
                             QVariant::fromValue(l.Qte),
                             QVariant::fromValue(l.TxHuile),
                             l.Desig,
                             QVariant::fromValue(m_supplier ? l.PrixAchat : l.PrixVente),
                             QVariant::fromValue(l.Tva),
                             QVariant::fromValue(l.Remise),
                             (m_invoice && l.Avoir == 0) ? 1 : l.Avoir,
                             l.Ctl};
            if (m_invoice) row << (IsArticleLine(l) ? st.depotOf(l.IdDepot) : qint64(-1));
            if (m_lineTable == QLatin1String("FDET_H") && IsArticleLine(l) && idArt > 0 && WC().EditPurchasePrice)
                m_purchasePrices[idArt] = l.PrixAchat;
            out.push_back(std::move(row));
        }
        // The later documents find the new articles as the database then
        // holds them.
        for (const NewArticle& a : newArticles) {
            if (!st.articles.byCode.contains(charKey(a.code))) st.articles.byCode.insert(charKey(a.code), a.id);
            if (!st.articles.byDesig.contains(charKey(a.desig))) st.articles.byDesig.insert(charKey(a.desig), a.id);
        }
        return int(newArticles.size());
    }

    const QHash<QString, PartyChoice> m_choices;
    TDM& m_dm;
    fb::Connection& m_c;
    const std::vector<TExchangeDocRec>& m_records;
    const QString m_kind, m_headerTable, m_lineTable, m_generator;
    const int m_width;
    const bool m_supplier, m_invoice;
    const bool m_keepsDiscountKind; // TYPE_REM: an amount or a percentage; else a percentage only
    const QString m_user;
    const int m_year;
    NumberedHeaderWriter m_single;
    std::vector<BlockColumn> m_lineColumns;
    QStringList m_headerNames;
    std::unique_ptr<NewArticleWriter> m_articleWriter;
    std::unique_ptr<NewPartyWriter> m_partyWriter;
    // Kept from one batch to the next: their blocks are prepared once.
    std::vector<BlockColumn> m_headerColumns, m_paymentColumns;
    std::unique_ptr<fb::RowBlocks> m_headerInsert, m_paymentWrite, m_lineInsert;
    // The last purchase price of each article the batch's purchase lines bought.
    std::map<qint64, Money> m_purchasePrices;
    QHash<QString, QHash<QByteArray, int>> m_textColumns;
};

// Documents written in one transaction, at most.
constexpr size_t kDocumentBatch = 1000;

// A customer, supplier or article the import creates is written under its own
// right, as its record window writes it: refused, the import ends before it
// writes.
void requireCreationRight(TDM& dm, const QString& right) {
    if (dm.CanWrite(right, WC().CurrentUserId)) return;
    if (dm.NARDEX.InTransaction()) dm.NARDEX.Commit();
    DenyWrite();
}

QString partyRightOf(const ExchangeKind& target) { return QString(target.supplier ? kObjSuppliers : kObjClients); }

// The dossier's parties by id and by name.
void loadParties(fb::Connection& c, const ExchangeKind& target, ImportState& state) {
    fb::Query q(c,
                target.supplier ? QStringLiteral("SELECT ID_FOUR, NOM FROM FFR ORDER BY ID_FOUR")
                                : QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL ORDER BY ID_CLIENT"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = partyNameKey(q.FieldByIndex(1).AsString());
        state.parties.insert(q.FieldByIndex(0).AsInteger(), name);
        if (!state.partyByName.contains(name)) state.partyByName.insert(name, q.FieldByIndex(0).AsInteger());
    }
}

// The lines take this dossier's depot by the line writer's rule
// (ImportState::depotOf): in a dossier of several depots none of which is the
// default one, a line would not know which depot its stock leaves, and the
// import is refused before anything is written.
void loadDepots(fb::Connection& c, const std::vector<TExchangeDocRec>& records, ImportState& state) {
    QSet<qint64>& depots = state.depots;
    fb::Query q(c, QStringLiteral("SELECT ID_DEPOT FROM FDEPOT"));
    for (q.Open(); !q.Eof(); q.Next()) depots.insert(q.FieldByIndex(0).AsInteger());
    q.Close();
    const int counter = doc::CounterDepotOf(c);
    if (depots.contains(counter)) state.defaultDepot = counter;
    for (size_t i = 0; !depots.isEmpty() && state.defaultDepot < 0 && i < records.size(); ++i) {
        const TExchangeDocRec& r = records[i];
        if (r.RecType != 1 || !IsArticleLine(r)) continue;
        c.Commit();
        throw std::runtime_error(
            LineRefusal(records, i,
                        QStringLiteral("Dépôt : plusieurs dépôts existent dans ce dossier et aucun dépôt par défaut "
                                       "n'est choisi (« Dépôt » de l'onglet « Facturation » des paramètres) : la "
                                       "ligne ne sait pas de quel dépôt sortir ou dans quel dépôt entrer le "
                                       "stock !"))
                .toStdString());
    }
}

// What the database holds, looked up in memory; the additions of a batch
// join it once the batch is committed.
ImportState loadImportState(fb::Connection& c, const ExchangeKind& target,
                            const std::vector<TExchangeDocRec>& records) {
    ImportState state;
    loadParties(c, target, state);
    state.articles.loadFor(c, records);
    state.families = namesOf(c, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM"));
    if (QLatin1String(target.kind) == QLatin1String("V") || QLatin1String(target.kind) == QLatin1String("H"))
        loadDepots(c, records, state);
    return state;
}

// The rights of what the file's documents create as they stand: an article
// line whose article neither the dossier nor an earlier line of the file gives
// creates it, a header whose party's id the dossier does not hold creates it.
void requireFileCreationRights(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records,
                               const ImportState& state) {
    for (const TExchangeDocRec& l : records)
        if (l.RecType == 1 && IsArticleLine(l) && state.articles.find(l.CodeB, l.Desig) < 0) {
            requireCreationRight(dm, QString(kObjArticles));
            break;
        }
    for (const TExchangeDocRec& h : records)
        if (h.RecType == 0 && !state.parties.contains(h.PartyId)) {
            requireCreationRight(dm, partyRightOf(target));
            break;
        }
}

QDate latestDocumentDate(fb::Connection& c, const ExchangeKind& target) {
    fb::Query q(c, QStringLiteral("SELECT MAX(DFACT) FROM ") + Str(target.headerTable));
    q.Open();
    return q.FieldByIndex(0).AsDate();
}

// A document whose party's id the dossier holds under another name is booked
// to nobody before the user says where: once per sender's party, asked before
// anything is written (Cancel, the default: not imported).
QHash<QString, PartyChoice> askPartyChoices(TDM& dm, const ExchangeKind& target,
                                            const std::vector<TExchangeDocRec>& records, const ImportState& state,
                                            ImportOutcome& outcome) {
    QHash<QString, PartyChoice> choices;
    for (const TExchangeDocRec& h : records) {
        if (h.RecType != 0) continue;
        const auto local = state.parties.constFind(h.PartyId);
        if (local == state.parties.constEnd() || *local == partyNameKey(h.PartyName) || choices.contains(senderKey(h)))
            continue;
        const QString side = target.supplier ? QStringLiteral("fournisseur") : QStringLiteral("client");
        const QString localName = dm.PartyName(target.supplier, h.PartyId).trimmed();
        const qint64 sameName = state.partyByName.value(partyNameKey(h.PartyName), -1);
        const QString text =
            QStringLiteral(
                "La pièce N° %1 du fichier est au nom de « %2 » (code %3), mais le %4 %3 de ce dossier est "
                "« %5 ».\r\rOui : l'imputer à « %5 ».\rNon : l'imputer à « %2 » ")
                .arg(h.NoFact.trimmed(), h.PartyName.trimmed())
                .arg(h.PartyId)
                .arg(side, localName) +
            (sameName >= 0 ? QStringLiteral("(code %1 de ce dossier).").arg(sameName)
                           : QStringLiteral("(créé dans ce dossier sous un code libre).")) +
            QStringLiteral("\rAnnuler : ne pas importer les pièces de « %1 ».").arg(h.PartyName.trimmed());
        const int answer = MsgBoxDefault(text, mtConfirmation, mbYesNoCancel, mbCancel);
        const PartyChoice choice = answer == mrYes ? PartyChoice::Local
            : answer == mrNo                       ? PartyChoice::Sender
                                                   : PartyChoice::Skip;
        choices.insert(senderKey(h), choice);
        if (choice == PartyChoice::Skip)
            outcome.partyNotes << QStringLiteral("Pièces de « %1 » (code %2) : non importées.")
                                      .arg(h.PartyName.trimmed())
                                      .arg(h.PartyId);
    }
    return choices;
}

// A party booked under the sender's name the dossier does not hold is created
// too.
void requireSenderPartyRight(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records,
                             const ImportState& state, const QHash<QString, PartyChoice>& choices) {
    for (const TExchangeDocRec& h : records)
        if (h.RecType == 0 && choices.value(senderKey(h), PartyChoice::Local) == PartyChoice::Sender &&
            !state.partyByName.contains(partyNameKey(h.PartyName))) {
            requireCreationRight(dm, partyRightOf(target));
            break;
        }
}

// The file's documents the import writes: those of a party the user chose not
// to import are counted as skipped.
std::vector<FileDocument> documentsToWrite(const std::vector<TExchangeDocRec>& records,
                                           const QHash<QString, PartyChoice>& choices, ImportOutcome& outcome) {
    std::vector<FileDocument> docs;
    for (size_t i = 0; i < records.size();) {
        FileDocument d;
        d.head = i;
        d.end = i + 1;
        while (d.end < records.size() && records[d.end].RecType == 1) ++d.end;
        i = d.end;
        const TExchangeDocRec& h = records[d.head];
        if (h.RecType == 0 && choices.value(senderKey(h), PartyChoice::Local) == PartyChoice::Skip) {
            ++outcome.skipped;
            continue;
        }
        docs.push_back(d);
    }
    return docs;
}

void countWritten(const std::vector<WrittenDocument>& written, ImportOutcome& outcome) {
    for (const WrittenDocument& w : written) {
        ++outcome.count;
        outcome.lastId = w.idFact;
        if (outcome.firstNumber.isEmpty()) outcome.firstNumber = w.number;
        outcome.lastNumber = w.number;
        outcome.lastDate = w.date;
        if (w.partyAdded) ++outcome.partiesCreated;
        if (!w.partyNote.isEmpty() && !outcome.partyNotes.contains(w.partyNote)) outcome.partyNotes << w.partyNote;
        outcome.articlesCreated += w.articlesCreated;
    }
}

// Writes the documents in batches, each in one transaction; what is written
// joins the state the next batch starts from.
class DocumentSteps {
public:
    DocumentSteps(TDM& dm, DocumentWriter& writer, const std::vector<FileDocument>& docs, ImportState& state,
                  ImportOutcome& outcome, const std::function<void()>& progress)
        : m_dm(dm), m_writer(writer), m_docs(docs), m_state(state), m_outcome(outcome), m_progress(progress) {}

    void writeAll() {
        for (size_t from = 0; from < m_docs.size();) {
            const size_t to = std::min(m_docs.size(), from + kDocumentBatch);
            // A batch that fails is written again one document per step, as
            // the import writes them when one fails: the documents before the
            // failing one stay, the failing one leaves nothing and its error
            // ends the import.
            if (!write(from, to, to - from == 1))
                for (size_t d = from; d < to; ++d) write(d, d + 1, true);
            from = to;
        }
    }

private:
    // docs[from, to) in one writing step; false when it failed, the step
    // rolled back.
    // A single document is one writing step as the editors write theirs: an
    // error, or a commit that failed (the user was told), ends the import.
    // A batch that fails anywhere, its commit included, is rolled back
    // quietly and false returned.
    bool write(size_t from, size_t to, bool single) {
        fb::Connection& c = m_dm.NARDEX;
        ImportState work;
        std::vector<WrittenDocument> written;
        auto step = [&] {
            work = m_state;
            written.clear();
            m_writer.write(m_docs, from, to, work, written);
        };
        if (single) {
            if (!m_dm.WriteStep(step)) throw SilentAbort();
        } else {
            try {
                step();
                c.Commit();
            } catch (...) {
                try {
                    if (c.IsOpen() && c.InTransaction()) c.Rollback();
                } catch (...) {}
                return false;
            }
        }
        m_state = work;
        countWritten(written, m_outcome);
        if (m_progress)
            for (size_t j = m_docs[from].head; j < m_docs[to - 1].end; ++j) m_progress();
        return true;
    }

    TDM& m_dm;
    DocumentWriter& m_writer;
    const std::vector<FileDocument>& m_docs;
    ImportState& m_state;
    ImportOutcome& m_outcome;
    const std::function<void()>& m_progress;
};

} // namespace

void RequireDocumentRights(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records) {
    const QString kind = Str(target.kind);
    QSet<QString> rights;
    for (const TExchangeDocRec& h : records) {
        if (h.RecType != 0) continue;
        // A credit note is written under its own menu item, as its editor
        // writes it; every other document under its kind's.
        if (h.Avoir == -1 && kind == QLatin1String("V"))
            rights.insert(QString(kObjSalesCreditNote));
        else if (h.Avoir == -1 && kind == QLatin1String("H"))
            rights.insert(QString(kObjPurchaseCreditNote));
        else
            rights.insert(Str(target.rightObject));
    }
    for (const QString& right : rights)
        if (!dm.CanWrite(right, WC().CurrentUserId)) DenyWrite();
}

void ImportDocuments(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records,
                     ImportOutcome& outcome, const std::function<void()>& progress) {
    // Every value is checked before anything is written.
    QString refusal;
    if (!CheckDocRecords(records, &refusal, &target)) throw std::runtime_error(refusal.toStdString());
    RequireDocumentRights(dm, target, records);
    fb::Connection& c = dm.NARDEX;
    ImportState state = loadImportState(c, target, records);
    requireFileCreationRights(dm, target, records, state);
    state.latest = latestDocumentDate(c, target);
    c.Commit();
    const QHash<QString, PartyChoice> choices = askPartyChoices(dm, target, records, state, outcome);
    requireSenderPartyRight(dm, target, records, state, choices);
    const std::vector<FileDocument> docs = documentsToWrite(records, choices, outcome);
    DocumentWriter writer(dm, target, records, choices);
    DocumentSteps(dm, writer, docs, state, outcome, progress).writeAll();
}

void ImportArticles(TDM& dm, const std::vector<TExchangeArtRec>& records, ImportOutcome& outcome,
                    const std::function<void()>& progress) {
    QString refusal;
    if (!CheckArtRecords(records, &refusal)) throw std::runtime_error(refusal.toStdString());
    fb::Connection& c = dm.NARDEX;
    const QString user = WC().CurrentUserName.left(20);
    // The table as it was before the import: an article twice in the file is
    // created twice.
    ArticleIndex before;
    before.load(c);
    QHash<QString, qint64> families = namesOf(c, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM"));
    QHash<QString, qint64> brands = namesOf(c, QStringLiteral("SELECT ID_MARK, LIBELLE FROM FMARK"));
    QHash<QString, qint64> packagings = namesOf(c, QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB"));
    c.Commit();

    ImportOutcome result;
    const bool ok = dm.WriteStep([&] {
        result = ImportOutcome();
        const QDate today = SessionToday();
        qint64 nextCodeB = 1;
        {
            fb::Query q(c, QStringLiteral("SELECT MAX(ID_CODE_B) FROM CODE_B"));
            q.Open();
            if (!q.FieldByIndex(0).IsNull()) nextCodeB = q.FieldByIndex(0).AsInteger() + 1;
        }
        fb::Query codeB(c,
                        QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (:ID_CODE_B, "
                                       ":ID_ART, :CODE_B)"));
        fb::Query art(
            c,
            QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, ID_FAM, REF, ID_MARK, RAYON, COND, "
                           "EMBALLAGE, ID_EMBALLAGE, UM, QT_ST, STK_AL, P_HA, P_VENTE, IS_PERISSABLE, TVA, PV1, "
                           "PV2, PV3, PV4, PV5, TX_HUILE, ID_USER, DATEC, DATEM) VALUES (:ID_ART, :CODE_B, :DESIG, "
                           ":ID_FAM, :REF, :ID_MARK, :RAYON, :COND, :EMBALLAGE, :ID_EMBALLAGE, :UM, 0, :STK_AL, "
                           ":P_HA, :P_VENTE, :IS_PERISSABLE, :TVA, :PV1, :PV2, :PV3, :PV4, :PV5, :TX_HUILE, :ID_USER, "
                           ":DATEC, :DATEM)"));
        QHash<QString, qint64> fam = families, mark = brands, emb = packagings;
        for (const TExchangeArtRec& r : records) {
            if (progress) progress();
            if (before.exists(r.CodeB, r.Desig)) continue;
            const qint64 id = dm.GenId(QStringLiteral("GEN_ID_ART"));
            const QString list = r.BarcodeList.trimmed();
            if (!list.isEmpty()) {
                // Every code ended by ";"; what follows the last one is left out.
                const QStringList parts = list.split(QLatin1Char(';'));
                for (int p = 0; p + 1 < parts.size(); ++p) {
                    codeB.ParamByName(QStringLiteral("ID_CODE_B")).AsInteger(nextCodeB++);
                    codeB.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
                    codeB.ParamByName(QStringLiteral("CODE_B")).AsString(parts[p]);
                    codeB.ExecSQL();
                }
            }
            auto named = [&](qint16 senderId, const QString& name, QHash<QString, qint64>& names, const QString& sql,
                             const std::function<void(fb::Query&)>& more = {}) -> qint64 {
                if (senderId < 0) return senderId;
                if (charKey(name).isEmpty()) return -1;
                return findOrCreateNamed(c, names, name, sql, more);
            };
            const qint64 idFam = named(r.IdFam, r.FamLibelle, fam, kInsertFamily);
            const qint64 idMark = named(r.IdMark, r.MarkLibelle, mark, kInsertBrand);
            const qint64 idEmb = named(r.IdEmballage, r.EmbLibelle, emb, kInsertPackaging, [&r](fb::Query& q) {
                q.ParamByName(QStringLiteral("DIMINUTIF")).AsString(r.EmbLibelle.left(8));
            });
            art.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
            art.ParamByName(QStringLiteral("CODE_B")).AsString(r.CodeB);
            art.ParamByName(QStringLiteral("DESIG")).AsString(r.Desig);
            art.ParamByName(QStringLiteral("ID_FAM")).AsInteger(idFam);
            art.ParamByName(QStringLiteral("REF")).AsString(r.Ref);
            art.ParamByName(QStringLiteral("ID_MARK")).AsInteger(idMark);
            art.ParamByName(QStringLiteral("RAYON")).AsString(r.Rayon);
            art.ParamByName(QStringLiteral("COND")).AsDecimal(r.Cond);
            art.ParamByName(QStringLiteral("EMBALLAGE")).AsString(r.Emballage);
            art.ParamByName(QStringLiteral("ID_EMBALLAGE")).AsInteger(idEmb);
            art.ParamByName(QStringLiteral("UM")).AsString(r.Um);
            art.ParamByName(QStringLiteral("STK_AL")).AsDecimal(r.StkAl);
            art.ParamByName(QStringLiteral("P_HA")).AsDecimal(r.PHa);
            art.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(r.PVente);
            art.ParamByName(QStringLiteral("IS_PERISSABLE")).AsInteger(r.IsPerissable);
            art.ParamByName(QStringLiteral("TVA")).AsDecimal(r.Tva);
            art.ParamByName(QStringLiteral("PV1")).AsDecimal(r.Pv1);
            art.ParamByName(QStringLiteral("PV2")).AsDecimal(r.Pv2);
            art.ParamByName(QStringLiteral("PV3")).AsDecimal(r.Pv3);
            art.ParamByName(QStringLiteral("PV4")).AsDecimal(r.Pv4);
            art.ParamByName(QStringLiteral("PV5")).AsDecimal(r.Pv5);
            art.ParamByName(QStringLiteral("TX_HUILE")).AsDecimal(r.TxHuile);
            art.ParamByName(QStringLiteral("ID_USER")).AsString(user);
            art.ParamByName(QStringLiteral("DATEC")).AsDate(today);
            art.ParamByName(QStringLiteral("DATEM")).AsDate(today);
            art.ExecSQL();
            ++result.count;
            result.lastId = id;
        }
    });
    if (!ok) throw SilentAbort();
    outcome = result;
}

} // namespace exch

// ---------------------------------------------------------------- the window

TfrmImpFromNardex::TfrmImpFromNardex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImpFromNardex"));
    resize(680, 460);
    auto* lay = new QVBoxLayout(this);
    myTV = new QTreeWidget(this);
    myTV->setObjectName(QStringLiteral("myTV"));
    myTV->setHeaderHidden(true);
    grdArt = new QTableWidget(0, 4, this);
    grdArt->setObjectName(QStringLiteral("grdArt"));
    grdArt->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Px de vente")});
    grdArt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdArt->verticalHeader()->hide();
    grdArt->setAlternatingRowColors(true);
    lRule = new QLabel(this);
    lRule->setObjectName(QStringLiteral("lRule"));
    lRule->setWordWrap(true);
    lRule->setFrameShape(QFrame::StyledPanel);
    lRule->setMargin(6);
    lay->addWidget(lRule);
    lay->addWidget(myTV);
    lay->addWidget(grdArt);
    auto* buttons = new QHBoxLayout;
    btnImport = new QPushButton(QStringLiteral("Importer"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnApply = new QPushButton(QStringLiteral("Appliquer"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnImport);
    buttons->addWidget(btnApply);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(stBar);
        p->setObjectName(QStringLiteral("stPanel%1").arg(i));
        stBar->addWidget(p, i == 3 ? 1 : 0);
    }
    lay->addWidget(stBar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* mnClose = new QAction(QStringLiteral("Fermer"), this);
    mnClose->setObjectName(QStringLiteral("mnClose"));
    addAction(mnClose);
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImport, &QPushButton::clicked, this, [this] { RunAction([this] { btnImportClick(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] { RunAction([this] { btnApplyClick(); }); });
}

QLabel* TfrmImpFromNardex::panel(int i) const { return stBar->findChild<QLabel*>(QStringLiteral("stPanel%1").arg(i)); }

void TfrmImpFromNardex::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TfrmImpFromNardex::FormShow() {
    ImportedId = -1;
    const exch::ExchangeKind* k = exch::ExchangeKindOf(DocKind);
    setWindowTitle(k ? exch::Str(k->importCaption) : QString());
    const bool articles = DocKind == QLatin1String("A");
    myTV->setVisible(!articles);
    grdArt->setVisible(articles);
    if (articles)
        lRule->setText(QStringLiteral(
            "A l'importation, seuls les articles absents de ce dossier (reconnus par leur code-barres, sinon "
            "par leur désignation) sont créés ; les articles déjà présents ne sont pas modifiés."));
    else if (k)
        lRule->setText(QStringLiteral("A l'importation, chaque pièce du fichier devient une nouvelle pièce des ") +
                       exch::Str(k->label) +
                       QStringLiteral(" de ce dossier : elle reçoit le numéro suivant du dossier et la date du jour "
                                      "(ou celle de la dernière pièce du dossier, si elle est plus récente). Les "
                                      "numéros et dates du fichier, affichés ci-dessous, ne sont pas repris. Les ") +
                       (k->supplier ? QStringLiteral("fournisseurs") : QStringLiteral("clients")) +
                       QStringLiteral(" et articles absents du dossier sont créés."));
    panel(0)->setText(WC().CurrentUserName);
    panel(1)->setText(QString::number(WC().ExerciseYear));
}

void TfrmImpFromNardex::btnImportClick() {
    const bool articles = DocKind == QLatin1String("A");
    myTV->setVisible(!articles);
    grdArt->setVisible(articles);
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDirectory(WC().DossierSettingsDir);
    dlg.setNameFilter(articles ? QStringLiteral("Fichiers d'articles Nardex (*.art)")
                               : QStringLiteral("Fichiers d'échange Nardex (*.ndx)"));
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QString file = dlg.selectedFiles().value(0);
    if (file.isEmpty()) return;
    btnApply->setEnabled(false);
    FileName.clear();
    if (!QFile::exists(file)) {
        InfoBox(QStringLiteral("Le fichier import est introuvable à l'endroit indiqué !"));
        return;
    }
    FileName = file;
    const bool ok = articles ? LoadArtFile() : LoadDocFile();
    if (!ok) FileName.clear();
}

namespace {
QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossible de lire le fichier %1 : %2")
                                     .arg(QFileInfo(path).fileName(), SystemErrorInFrench(f.errorString()))
                                     .toStdString());
    return f.readAll();
}
QString money(Money m) { return FormatAmount(1, m, 2); }
} // namespace

bool TfrmImpFromNardex::LoadArtFile() {
    grdArt->setRowCount(0);
    std::vector<exch::TExchangeArtRec> recs;
    QString error;
    if (!exch::ReadArtFile(readWhole(FileName), recs, &error) || !exch::CheckArtRecords(recs, &error)) {
        ErrorBox(error);
        return false;
    }
    if (recs.empty()) {
        InfoBox(
            QStringLiteral("Le fichier %1 est vide : aucun article à importer.").arg(QFileInfo(FileName).fileName()));
        return false;
    }
    QFont bold = grdArt->font();
    bold.setBold(true);
    for (const auto& r : recs) {
        const int row = grdArt->rowCount();
        grdArt->insertRow(row);
        grdArt->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        grdArt->setItem(row, 1, new QTableWidgetItem(QString::number(r.IdArt)));
        grdArt->setItem(row, 2, new QTableWidgetItem(r.Desig));
        auto* price = new QTableWidgetItem(money(r.PVente));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        price->setFont(bold);
        grdArt->setItem(row, 3, price);
    }
    btnApply->setEnabled(grdArt->rowCount() > 0);
    return true;
}

bool TfrmImpFromNardex::LoadDocFile() {
    BusyCursor busy;
    myTV->clear();
    std::vector<exch::TExchangeDocRec> recs;
    QString error;
    m_leftOut.clear();
    if (!exch::ReadDocFile(readWhole(FileName), recs, &error) || !acceptedRecords(recs, error)) {
        panel(3)->clear();
        if (!error.isEmpty()) ErrorBox(error);
        return false;
    }
    if (recs.empty()) {
        panel(3)->clear();
        InfoBox(
            QStringLiteral("Le fichier %1 est vide : aucune pièce à importer.").arg(QFileInfo(FileName).fileName()));
        return false;
    }
    if (std::none_of(recs.begin(), recs.end(), [](const exch::TExchangeDocRec& r) { return r.RecType == 1; })) {
        panel(3)->clear();
        InfoBox(exch::HeadersOnlyText(QFileInfo(FileName).fileName()));
        return false;
    }
    QFont headerFont(QStringLiteral("Arial"), 9);
    headerFont.setBold(true);
    const QFont lineFont(QStringLiteral("Courier New"), 8);
    QTreeWidgetItem* header = nullptr;
    int docs = 0, nodes = 0;
    for (const auto& r : recs) {
        if (r.RecType == 0) {
            header = new QTreeWidgetItem(myTV);
            // The document's amount to pay, as its header states it.
            const Money toPay = r.MtHt + r.MtTva + r.MtTh + r.MtTmb - r.MtRemise;
            header->setText(0,
                            r.NoFact + QStringLiteral("  -  ") + FormatDate(r.DFact.date()) + QStringLiteral("   ") +
                                PadLeft(money(toPay), QStringLiteral(" "), 15) + QStringLiteral(" -  ") + r.PartyName);
            header->setFont(0, headerFont);
            header->setBackground(0, QColor(0xE0, 0xE0, 0xE0));
            ++docs;
        } else {
            auto* line = new QTreeWidgetItem(header);
            line->setText(0,
                          PadLeft(QString::number(r.Num), QStringLiteral(" "), 3) + QStringLiteral(" - ") +
                              PadRight(r.Desig.left(30).trimmed(), QStringLiteral("."), 30) + QStringLiteral(" -  ") +
                              PadLeft(money(r.Qte), QStringLiteral(" "), 9) + QStringLiteral(" - ") +
                              PadLeft(money(r.PrixVente), QStringLiteral(" "), 10));
            line->setFont(0, lineFont);
        }
        ++nodes;
    }
    myTV->expandAll();
    panel(3)->setText(QString::number(docs) + QStringLiteral(" Pièces"));
    btnApply->setEnabled(nodes > 1);
    return true;
}

void TfrmImpFromNardex::btnApplyClick() {
    const exch::ExchangeKind* k = exch::ExchangeKindOf(DocKind);
    const bool articles = DocKind == QLatin1String("A");
    // Only the kind's own tables and generator are written.
    if (!k || HeaderTable != exch::Str(k->headerTable) || GenName != exch::Str(k->generator) ||
        (!articles && DetailTable != exch::Str(k->lineTable))) {
        ErrorBox(QStringLiteral("Importation refusée : les tables demandées ne correspondent pas au type de pièce."));
        return;
    }
    if (FileName.isEmpty()) return;
    TDM& dm = *DM();
    // Articles under the articles' right; documents under the right of their
    // kind and sign, once the file tells them.
    if (articles && !dm.CanWrite(exch::Str(k->rightObject), WC().CurrentUserId)) DenyWrite();

    if (articles) {
        if (MsgBox(QStringLiteral("Transférer ces articles dans la base de données ?"), mtConfirmation, mbYesNo) !=
            mrYes)
            return;
        std::vector<exch::TExchangeArtRec> recs;
        QString error;
        if (!exch::ReadArtFile(readWhole(FileName), recs, &error)) {
            ErrorBox(error);
            return;
        }
        BusyCursor busy;
        TfrmInfos infos(this);
        infos.lInfos->setText(QStringLiteral("Transfert en cours ... Patientez "));
        infos.pBar->setMaximum(std::max<int>(1, int(recs.size())));
        infos.pBar->setVisible(true);
        infos.show();
        exch::ImportOutcome outcome;
        btnApply->setEnabled(false); // the file is imported once; "Importer" previews it again
        try {
            exch::ImportArticles(dm, recs, outcome, [&infos] {
                infos.pBar->setValue(infos.pBar->value() + 1);
                ProcessMessages(UserInput::Held);
            });
        } catch (...) {
            infos.hide();
            InfoBox(QStringLiteral("0 article(s) importé(s)"));
            throw;
        }
        infos.hide();
        if (outcome.lastId > 0) ImportedId = outcome.lastId;
        const int present = int(recs.size()) - outcome.count;
        InfoBox(QString::number(outcome.count) + QStringLiteral(" article(s) importé(s)") +
                (present > 0 ? QStringLiteral(" ; ") + QString::number(present) +
                         QStringLiteral(" déjà présent(s) dans le dossier, laissé(s) tel(s) quel(s).")
                             : QStringLiteral(".")));
        return;
    }

    if (MsgBox(QStringLiteral("Transférer ces bons dans la base de données ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    std::vector<exch::TExchangeDocRec> recs;
    QString error;
    if (!exch::ReadDocFile(readWhole(FileName), recs, &error)) {
        ErrorBox(error);
        return;
    }
    if (recs.empty()) {
        InfoBox(
            QStringLiteral("Le fichier %1 est vide : aucune pièce à importer.").arg(QFileInfo(FileName).fileName()));
        return;
    }
    // A kind no window writes is refused before any question names it.
    if (!acceptedRecords(recs, error)) {
        if (!error.isEmpty()) ErrorBox(error);
        return;
    }
    exch::RequireDocumentRights(dm, *k, recs);
    const exch::ExchangeKind* fileKind = exch::ExchangeKindOf(recs.front().Kind);
    if (fileKind != k) {
        const QString fileLabel = fileKind ? exch::Str(fileKind->label) : recs.front().Kind;
        const QString targetLabel = exch::Str(k->label);
        if (MsgBox(QStringLiteral("Vous êtes sur le point d'importer des ") + fileLabel + QStringLiteral(" vers des ") +
                       targetLabel + QStringLiteral(" !\rContinuer ?"),
                   mtWarning, mbYesNo) != mrYes ||
            MsgBox(QStringLiteral("Confirmez l'importation des ") + fileLabel + QStringLiteral(" vers les ") +
                       targetLabel + QStringLiteral(" ?"),
                   mtConfirmation, mbYesNo) != mrYes) {
            InfoBox(QStringLiteral("Importation abandonnée !"));
            return;
        }
    }
    BusyCursor busy;
    TfrmInfos infos(this);
    infos.lInfos->setText(QStringLiteral("Transfert en cours ... Patientez "));
    infos.pBar->setMaximum(std::max<int>(1, int(recs.size())));
    infos.pBar->setVisible(true);
    infos.show();
    exch::ImportOutcome outcome;
    btnApply->setEnabled(false); // the file is imported once; "Importer" previews it again
    auto imported = [&outcome] { return QStringLiteral("%1 pièce(s) importée(s)").arg(outcome.count); };
    auto report = [k, &outcome] { return ImportedDocumentsText(*k, outcome); };
    try {
        exch::ImportDocuments(dm, *k, recs, outcome, [&infos] {
            infos.pBar->setValue(infos.pBar->value() + 1);
            ProcessMessages(UserInput::Held);
        });
    } catch (const SilentAbort&) {
        if (outcome.lastId > 0) ImportedId = outcome.lastId;
        infos.hide();
        InfoBox(report());
        throw;
    } catch (const std::exception& e) {
        if (outcome.lastId > 0) ImportedId = outcome.lastId;
        infos.hide();
        // The documents before the failing one stay; the failing one left
        // nothing. The engine's own text goes to the log.
        QString why = QString::fromUtf8(e.what());
        if (const auto* fe = dynamic_cast<const fb::Error*>(&e)) {
            qWarning().noquote() << "Importation d'un fichier d'échange : erreur du moteur" << fe->sqlCode() << ":"
                                 << fe->engineMessage();
            why = QStringLiteral("La base de données a refusé une des valeurs de la pièce n° %1 du fichier.")
                      .arg(outcome.count + 1);
        }
        ErrorBox(why + QStringLiteral("\r") +
                 (outcome.count == 0 ? QStringLiteral("Aucune pièce n'a été importée.")
                                     : imported() +
                          QStringLiteral(" ; l'importation s'est arrêtée à la suivante, "
                                         "qui n'a rien laissé.\r") +
                          report()));
        return;
    }
    if (outcome.lastId > 0) ImportedId = outcome.lastId;
    infos.hide();
    InfoBox(report());
}

bool TfrmImpFromNardex::acceptedRecords(std::vector<exch::TExchangeDocRec>& records, QString& error) {
    error.clear();
    std::vector<exch::RefusedDocument> refused;
    if (!exch::CheckDocRecordsEach(records, &error, exch::ExchangeKindOf(DocKind), refused)) return false;
    if (refused.empty()) return true;
    QStringList numbers, whys;
    for (const exch::RefusedDocument& r : refused) {
        numbers << r.number;
        whys << r.why;
    }
    const qint64 documents =
        std::count_if(records.begin(), records.end(), [](const exch::TExchangeDocRec& r) { return r.RecType == 0; });
    const qint64 others = documents - qint64(refused.size());
    if (others <= 0) {
        error = exch::FileRefusedText(whys.join(QStringLiteral("\r")));
        return false;
    }
    // A refused document is named, and the others go in only when the user
    // says so (No by default: nothing is imported).
    if (numbers != m_leftOut) {
        const QString text = (refused.size() == 1 ? QStringLiteral("La pièce N° %1 du fichier est refusée :\r")
                                                  : QStringLiteral("Les pièces N° %1 du fichier sont refusées :\r"))
                                 .arg(numbers.join(QStringLiteral(", "))) +
            whys.join(QStringLiteral("\r")) +
            (others == 1 ? QStringLiteral("\r\rImporter l'autre pièce du fichier, sans ")
                         : QStringLiteral("\r\rImporter les %1 autres pièces du fichier, sans ").arg(others)) +
            (refused.size() == 1 ? QStringLiteral("celle-ci ?") : QStringLiteral("celles-ci ?"));
        if (MsgBoxDefault(text, mtConfirmation, mbYesNo, mbNo) != mrYes) {
            m_leftOut.clear();
            InfoBox(QStringLiteral("Importation abandonnée : rien n'a été importé."));
            return false;
        }
        m_leftOut = numbers;
    }
    records = exch::WithoutRefused(records, refused);
    return true;
}

QString ImportedDocumentsText(const exch::ExchangeKind& kind, const exch::ImportOutcome& outcome) {
    QString text = QStringLiteral("%1 pièce(s) importée(s)").arg(outcome.count);
    const QString notes =
        outcome.partyNotes.isEmpty() ? QString() : QStringLiteral("\r") + outcome.partyNotes.join(QStringLiteral("\r"));
    if (outcome.count == 0) return text + QStringLiteral(".") + notes;
    text += QStringLiteral(" dans les ") + exch::Str(kind.label) +
        (outcome.firstNumber == outcome.lastNumber
             ? QStringLiteral(" : n° ") + outcome.firstNumber
             : QStringLiteral(" : n° ") + outcome.firstNumber + QStringLiteral(" à ") + outcome.lastNumber);
    if (outcome.lastDate.isValid()) text += QStringLiteral(", datée(s) du ") + FormatDate(outcome.lastDate);
    text += QLatin1Char('.');
    QStringList created;
    if (outcome.partiesCreated > 0)
        created << QString::number(outcome.partiesCreated) +
                (kind.supplier ? QStringLiteral(" fournisseur(s)") : QStringLiteral(" client(s)"));
    if (outcome.articlesCreated > 0)
        created << QString::number(outcome.articlesCreated) + QStringLiteral(" article(s)");
    if (!created.isEmpty())
        text += QStringLiteral("\rCréé(s) dans le dossier : ") + created.join(QStringLiteral(", ")) + QLatin1Char('.');
    return text + notes;
}
