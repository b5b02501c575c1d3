/*
 * Exports commercial documents, or the articles flagged TO_EXPORT, as encoded records into an
 * exchange file, and provides the dialog that starts the export. When the dialog is first shown,
 * it reads DocKind and ExportBasket, fills the matching grid and keeps the ids of the documents
 * found; the export button then asks for a path and passes those ids to WriteExchangeFile. DocKind
 * and the basket therefore have to be set before the window is shown. The kind's letter decides
 * which tables and columns are read, and kind "A" takes a separate path that ignores the ids.
 * Documents are read in chunks, headers first and then lines, and written as a header record
 * followed by its line records. A failure travels as an exception whose French text the dialog
 * wraps into its own message.
 */
#include "maintenance/UExpToNardex.h"

#include <QApplication>
#include <QDate>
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
#include "platform/SafeFiles.h"
#include <QStatusBar>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/DocValues.h"
#include "fb/Query.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/ExchangeRecords.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace exch {

namespace {

// A write into the exchange file that failed, in French: a full disk is said
// as such, naming the folder (Qt's text for it was "Unknown error").
[[noreturn]] void writeFailed(const QFileDevice& out) {
    // The text is stored as UTF-8 by toStdString, which is why btnToNardexClick reads it back with
    // fromUtf8.
    throw std::runtime_error(WriteFailureReason(out.fileName(), out.errorString()).toStdString());
}

// A function-local static gives both writers the same hook without depending on the order of
// static initialisation. It starts empty, and calling an empty std::function throws, so the
// writers test it first.
std::function<void(int)>& exportRowHook() {
    static std::function<void(int)> hook;
    return hook;
}

// One document of the selection, as its header record and the grid show it.
struct ExportHeader {
    // The document's ID_FACT; writeDocuments uses it to join the header to the line records
    // collected separately.
    qint64 id = 0;
    TExchangeDocRec rec;
    QString tel;
    Money total;
};

// Builds the SELECT up to the point where IdChunkReader adds its WHERE. The party id comes back
// under the alias PARTY whichever column holds it, so readHeaders needs one name. The kind must be
// one ExchangeKindOf knows, since its result is dereferenced here; WriteExchangeFile checks that
// beforehand.
QString headerSelect(const QString& kind) {
    // Columns by kind; every table and column name is a constant of this unit.
    const QString party = (kind == QLatin1String("H") || kind == QLatin1String("C")) ? QStringLiteral("A.ID_FOUR")
                                                                                     : QStringLiteral("A.ID_CLIENT");
    QString cols =
        QStringLiteral("A.ID_FACT, A.NOFACT, A.DFACT, ") + party + QStringLiteral(" AS PARTY, B.NOM, B.TEL, ");
    // Kind L has neither MTTMB nor MTREMISE in its total. With MTHT 100, MTTVA 19 and MT_TH 1 it
    // gives 120; another kind with MTTMB 5 and MTREMISE 10 besides gives 115. FormShow repeats
    // both formulas for its grid, so they have to change together.
    if (kind == QLatin1String("L")) {
        cols += QStringLiteral("A.MTHT, A.MTTVA, A.MT_TH, (A.MTHT + A.MTTVA + A.MT_TH) AS TOT");
    } else {
        cols += QStringLiteral(
            "A.MTHT, A.MTTVA, A.MTTMB, A.MTREMISE, A.MT_TH, "
            "(A.MTHT + A.MTTVA + A.MTTMB - A.MTREMISE + A.MT_TH) AS TOT");
        // These optional columns must stay in step with the flags in readHeaders: AVOIR for V and
        // H, MT_VERSE for V, and MP, BNQ and CHQ for kinds other than L and C.
        if (kind == QLatin1String("V") || kind == QLatin1String("H")) cols += QStringLiteral(", A.AVOIR");
        if (kind == QLatin1String("V")) cols += QStringLiteral(", A.MT_VERSE");
        if (kind != QLatin1String("C")) cols += QStringLiteral(", A.MP, A.BNQ, A.CHQ");
    }
    const ExchangeKind* k = ExchangeKindOf(kind);
    // A left join keeps a document whose party row is gone; it is exported with an empty name. The
    // joined table follows k->supplier while the PARTY column above follows the kind's letter, so
    // a new supplier kind has to be handled in both places.
    const QString partyTable = k->supplier ? QStringLiteral(" A LEFT JOIN FFR B ON A.ID_FOUR=B.ID_FOUR ")
                                           : QStringLiteral(" A LEFT JOIN FCL B ON A.ID_CLIENT=B.ID_CLIENT ");
    return QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM ") + Str(k->headerTable) + partyTable;
}

// Ids bound per statement.
constexpr size_t kIdChunk = 200;

// The rows of a chunk of ids: ids lying close together (a month's documents)
// are read by their range, one index scan, and the rows of other ids in it
// skipped; scattered ids by their list. Both statements are prepared once.
class IdChunkReader {
public:
    // `select` ends where the WHERE on `column` goes; `tail` follows it.
    IdChunkReader(fb::Connection& c, QString select, QString column, QString tail)
        : m_c(c), m_select(std::move(select)), m_column(std::move(column)), m_tail(std::move(tail)) {}

    // The query opened on `ids` (at most kIdChunk); `wanted` tells the rows to keep.
    fb::Query& open(const std::vector<qint64>& ids) {
        // The list must not be empty, because the minimum and maximum are dereferenced just below.
        // Both callers loop while documents remain, so a chunk holds at least one id.
        m_ids = QSet<qint64>(ids.begin(), ids.end());
        const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
        fb::Query* q = nullptr;
        // The limit is 4 * 200 = 800: ids from 1000 to 1799 differ by 799 and are read by range,
        // while 1000 to 1800 differ by 800 and go by list. This bounds how many unrelated ids a
        // range can drag in.
        if (*hi - *lo < qint64(4 * kIdChunk)) {
            if (!m_range)
                m_range = std::make_unique<fb::Query>(
                    m_c,
                    m_select + QStringLiteral(" WHERE ") + m_column + QStringLiteral(" BETWEEN :LO AND :HI") + m_tail);
            // The bounds are the chunk's own lowest and highest ids, so rows of other documents
            // may lie between them; m_filter makes wanted() reject those.
            q = m_range.get();
            q->ParamByName(QStringLiteral("LO")).AsInteger(*lo);
            q->ParamByName(QStringLiteral("HI")).AsInteger(*hi);
            m_filter = true;
        } else {
            // Full chunks and shorter ones have separate statements, so a short chunk does not
            // displace the full one. For 450 scattered ids the chunks are 200, 200 and 50: the
            // first two share m_list, the last uses m_part, which is prepared again when its
            // number of parameters differs.
            std::unique_ptr<fb::Query>& list = ids.size() == kIdChunk ? m_list : m_part;
            if (!list || list->ParamCount() != int(ids.size())) {
                QStringList params;
                for (size_t i = 0; i < ids.size(); ++i) params << QStringLiteral(":I%1").arg(i);
                list = std::make_unique<fb::Query>(m_c,
                                                   m_select + QStringLiteral(" WHERE ") + m_column +
                                                       QStringLiteral(" IN (") + params.join(QStringLiteral(", ")) +
                                                       QLatin1Char(')') + m_tail);
            }
            q = list.get();
            for (size_t i = 0; i < ids.size(); ++i) q->ParamByName(QStringLiteral("I%1").arg(i)).AsInteger(ids[i]);
            m_filter = false;
        }
        // The query still belongs to the reader, and a later open may reuse or replace it. Callers
        // have to finish with its rows and close it before opening the next chunk.
        q->Open();
        return *q;
    }
    // Answers for the ids of the latest open. After a list read there is nothing to filter, so the
    // set is not consulted.
    bool wanted(qint64 id) const { return !m_filter || m_ids.contains(id); }

private:
    // Held by reference: the connection has to outlive the reader and its prepared statements.
    fb::Connection& m_c;
    const QString m_select, m_column, m_tail;
    std::unique_ptr<fb::Query> m_range, m_list, m_part;
    QSet<qint64> m_ids;
    bool m_filter = false;
};

// Reads the headers chunk by chunk, then sorts the whole result, so the order does not depend on
// the chunks. An id without a header row gives no entry, and the result can be shorter than the
// selection. Numbers are compared as text: "9" comes before "10" in this descending order.
// FormShow sorts its grid the same way.
std::vector<ExportHeader> readHeaders(fb::Connection& c, const QString& kind, const std::vector<qint64>& ids) {
    std::vector<ExportHeader> out;
    IdChunkReader reader(c, headerSelect(kind), QStringLiteral("A.ID_FACT"), QString());
    for (size_t from = 0; from < ids.size(); from += kIdChunk) {
        const size_t to = std::min(ids.size(), from + kIdChunk);
        fb::Query& q = reader.open(std::vector<qint64>(ids.begin() + from, ids.begin() + to));
        // The fields found once for the chunk's statement.
        const auto field = [&q](const char* name) { return &q.FieldByName(QLatin1String(name)); };
        // Gives a null pointer for a column headerSelect leaves out for this kind, so such a field
        // may be read only under the same condition that fetched it.
        const auto fieldIf = [&q](bool has, const char* name) {
            return has ? &q.FieldByName(QLatin1String(name)) : nullptr;
        };
        // These flags mirror the optional columns of headerSelect; a column added there needs its
        // flag here.
        const bool notL = kind != QLatin1String("L");
        const bool withAvoir = kind == QLatin1String("V") || kind == QLatin1String("H");
        const bool sale = kind == QLatin1String("V");
        const fb::Field *fId = field("ID_FACT"), *fNo = field("NOFACT"), *fParty = field("PARTY"), *fNom = field("NOM"),
                        *fDate = field("DFACT"), *fHt = field("MTHT"), *fTva = field("MTTVA"), *fTh = field("MT_TH"),
                        *fTmb = fieldIf(notL, "MTTMB"), *fRemise = fieldIf(notL, "MTREMISE"),
                        *fAvoir = fieldIf(withAvoir, "AVOIR"), *fVerse = fieldIf(sale, "MT_VERSE"),
                        *fMp = fieldIf(q.HasField(QStringLiteral("MP")), "MP"), *fBnq = fieldIf(fMp != nullptr, "BNQ"),
                        *fChq = fieldIf(fMp != nullptr, "CHQ"), *fTel = field("TEL"), *fTot = field("TOT");
        for (; !q.Eof(); q.Next()) {
            ExportHeader h;
            h.id = fId->AsInteger();
            // A range read also returns documents outside the selection; without this test they
            // would be exported too.
            if (!reader.wanted(h.id)) continue;
            TExchangeDocRec& r = h.rec;
            r.Kind = kind;
            r.NoFact = fNo->AsString();
            // 0 marks a header record; lineRecord sets 1 for a line.
            r.RecType = 0;
            r.PartyId = qint32(fParty->AsInteger());
            r.PartyName = fNom->AsString();
            // A missing date stays an invalid QDateTime instead of being combined with midnight.
            const QDate d = fDate->AsDate();
            r.DFact = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
            r.MtHt = fHt->AsDecimal();
            r.MtTva = fTva->AsDecimal();
            r.MtTh = fTh->AsDecimal();
            // -1 remains for kinds L and C, whose SELECT has no MP column; the others overwrite it
            // below.
            r.MP = -1;
            if (notL) {
                r.MtTmb = fTmb->AsDecimal();
                r.MtRemise = fRemise->AsDecimal();
            }
            if (withAvoir) r.Avoir = int(fAvoir->AsInteger());
            if (sale) r.MtVerse = fVerse->AsDecimal();
            if (fMp) {
                r.MP = int(fMp->AsInteger());
                r.Bnq = fBnq->AsString();
                r.Chq = fChq->AsString();
            }
            h.tel = fTel->AsString();
            h.total = fTot->AsDecimal();
            out.push_back(std::move(h));
        }
        q.Close();
    }
    // The window's order: by number, greatest first.
    std::stable_sort(out.begin(), out.end(),
                     [](const ExportHeader& a, const ExportHeader& b) { return a.rec.NoFact > b.rec.NoFact; });
    return out;
}

// The lines of many documents at once (IdChunkReader puts the WHERE on
// their document's id), in the order of their documents' ids, then of their
// numbers (lines of one number as stored).
QString lineSelect(const QString& kind, const QString& table) {
    // ART_FOUND repeats the article's key from the joined table: it is null when the article no
    // longer exists, which lineRecord has to tell apart from an article without a family. FIRST 1
    // keeps the subselect to a single value even if a family id occurs twice, as a scalar
    // subselect with several rows would fail.
    QString cols = QStringLiteral(
        "A.ID_FACT, A.ID_ART, A.QTE, A.P_UNIT, A.TVA, A.CTL, A.AVOIR, A.DESIG, A.TX_HUILE, "
        "B.ID_ART AS ART_FOUND, B.UM, B.COND, B.EMBALLAGE, B.REF, B.DESIG AS DESIG_ART, "
        "B.CODE_B, B.ID_FAM, B.P_HA, B.P_VENTE, "
        "(SELECT FIRST 1 F.LIBELLE FROM FFAM F WHERE F.ID_FAM = B.ID_FAM) AS FAM_LIBELLE");
    // REMISE and ID_DEPOT are selected under the same conditions that LineFields uses to look them
    // up; change both together.
    if (kind != QLatin1String("L")) cols += QStringLiteral(", A.REMISE");
    if (kind == QLatin1String("V") || kind == QLatin1String("H")) cols += QStringLiteral(", A.ID_DEPOT");
    return QStringLiteral("SELECT ") + cols + QStringLiteral(" FROM ") + table +
        QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART");
}

qint32 wholeCond(const fb::Field& f) {
    if (f.IsNull()) return 1;
    const qint64 v = f.AsDecimal().roundDecimals(0).integerPart();
    return qint32(std::clamp<qint64>(v, INT32_MIN, INT32_MAX));
}

// The fields of lineSelect, found once for a statement.
struct LineFields {
    // The pointers refer to the fields of one statement. IdChunkReader may hand back another query
    // for the next chunk, so writeDocuments builds a new LineFields after each open.
    LineFields(fb::Query& q, const QString& kind) {
        const auto field = [&q](const char* name) { return &q.FieldByName(QLatin1String(name)); };
        idArt = field("ID_ART");
        avoir = field("AVOIR");
        desig = field("DESIG");
        desigArt = field("DESIG_ART");
        ctl = field("CTL");
        tva = field("TVA");
        // Null for kind L, which has no line discount in its SELECT; lineRecord tests the pointer
        // before reading.
        remise = kind != QLatin1String("L") ? field("REMISE") : nullptr;
        um = field("UM");
        ref = field("REF");
        cond = field("COND");
        emballage = field("EMBALLAGE");
        qte = field("QTE");
        unit = field("P_UNIT");
        pHa = field("P_HA");
        pVente = field("P_VENTE");
        // Null for kinds other than V and H; lineRecord then chooses a fixed depot value.
        depot = (kind == QLatin1String("V") || kind == QLatin1String("H")) ? field("ID_DEPOT") : nullptr;
        txHuile = field("TX_HUILE");
        found = field("ART_FOUND");
        idFam = field("ID_FAM");
        famLibelle = field("FAM_LIBELLE");
        codeB = field("CODE_B");
    }
    const fb::Field *idArt, *avoir, *desig, *desigArt, *ctl, *tva, *remise, *um, *ref, *cond, *emballage, *qte, *unit,
        *pHa, *pVente, *depot, *txHuile, *found, *idFam, *famLibelle, *codeB;
};

// One line record of a document, from a row of lineSelect.
TExchangeDocRec lineRecord(const LineFields& f, const QString& kind, bool purchase, const QString& noFact, int num) {
    TExchangeDocRec l;
    l.Kind = kind;
    l.NoFact = noFact;
    l.RecType = 1;
    // Taken from the line, not from the joined article, so the id survives when the article has
    // been deleted.
    l.IdArt = qint32(f.idArt->AsInteger());
    l.Num = num;
    l.Avoir = int(f.avoir->AsInteger());
    // The line's own wording wins over the article's. One holding nothing but spaces counts as
    // empty and falls back to the article's DESIG.
    const QString text = f.desig->AsString().trimmed();
    l.Desig = text.isEmpty() ? f.desigArt->AsString() : text;
    l.Ctl = f.ctl->AsString();
    l.Tva = f.tva->AsDecimal();
    if (f.remise) l.Remise = f.remise->AsDecimal();
    l.Um = f.um->AsString();
    l.Ref = f.ref->AsString();
    l.Cond = wholeCond(*f.cond);
    l.Emballage = f.emballage->AsString();
    l.Qte = f.qte->AsDecimal();
    const Money unit = f.unit->AsDecimal();
    // The line's unit price is the purchase price on a supplier document and the sale price on the
    // others; the opposite price comes from the article. With a line at 80 and an article at P_HA
    // 60 and P_VENTE 90, a purchase gives 80 and 90, a sale 60 and 80.
    l.PrixAchat = purchase ? unit : f.pHa->AsDecimal();
    l.PrixVente = purchase ? f.pVente->AsDecimal() : unit;
    if (f.depot) {
        // -1 stands for no depot on the line.
        l.IdDepot = f.depot->IsNull() ? -1 : qint32(f.depot->AsInteger());
    } else {
        // Without a depot column, kind L is written with 0 and the remaining kinds with -1.
        l.IdDepot = kind == QLatin1String("L") ? 0 : -1;
    }
    l.TxHuile = f.txHuile->AsDecimal();
    // With no article row, the family is -1 and the label and barcode keep their defaults. An
    // existing article without a family also gets -1 but still carries its barcode.
    if (f.found->IsNull()) {
        l.IdFam = -1;
    } else {
        l.IdFam = f.idFam->IsNull() ? -1 : qint32(f.idFam->AsInteger());
        l.FamLibelle = f.famLibelle->AsString();
        l.CodeB = f.codeB->AsString();
    }
    return l;
}

// Lines arrive in the order of document ids, whereas headers are in the order of their numbers.
// The encoded lines are therefore gathered per document first, then written behind their header in
// the second loop. Memory use stays at one chunk of documents at a time. Passing a null cut leaves
// shortened texts unreported.
void writeDocuments(fb::Connection& c, const ExchangeKind& k, const std::vector<qint64>& ids, QFileDevice& out,
                    const std::function<void()>& progress, int& count, QStringList* cut) {
    const QString kind = Str(k.kind);
    const bool purchase = k.supplier;
    const std::vector<ExportHeader> headers = readHeaders(c, kind, ids);
    // Sorting by ID_FACT first is required: the loop below detects a new document by the change of
    // id. RDB$DB_KEY, Firebird's own row key, settles lines sharing a number.
    IdChunkReader reader(c, lineSelect(kind, Str(k.lineTable)), QStringLiteral("A.ID_FACT"),
                         QStringLiteral(" ORDER BY A.ID_FACT, A.NUM, A.RDB$DB_KEY"));
    for (size_t from = 0; from < headers.size(); from += kIdChunk) {
        const size_t to = std::min(headers.size(), from + kIdChunk);
        // The chunk's documents by id (an id twice in the selection is one
        // document written twice), and their line records read at once.
        QHash<qint64, QByteArray> linesOf;
        // The line rows do not carry NOFACT, so it is kept here for their records and for the
        // messages about shortened texts.
        QHash<qint64, QString> noFact;
        // Holds distinct ids, so it can be shorter than the slice of headers it comes from.
        std::vector<qint64> chunk;
        for (size_t i = from; i < to; ++i)
            if (!linesOf.contains(headers[i].id)) {
                linesOf.insert(headers[i].id, QByteArray());
                noFact.insert(headers[i].id, headers[i].rec.NoFact);
                chunk.push_back(headers[i].id);
            }
        fb::Query& lines = reader.open(chunk);
        const fb::Field& idField = lines.FieldByName(QStringLiteral("ID_FACT"));
        const LineFields fields(lines, kind);
        qint64 current = -1;
        int num = 0;
        QByteArray* bytes = nullptr;
        for (; !lines.Eof(); lines.Next()) {
            const qint64 id = idField.AsInteger();
            // Line numbers are counted afresh rather than copied, so stored numbers 1, 3, 7 become
            // 1, 2, 3. The pointer into linesOf stays valid because the wanted keys were inserted
            // beforehand and the loop adds none. It is null for a foreign document inside a range,
            // whose rows are then skipped.
            if (id != current) {
                current = id;
                num = 0;
                bytes = reader.wanted(id) ? &linesOf[id] : nullptr;
            }
            if (!bytes) continue;
            QStringList lineCut;
            *bytes +=
                EncodeDocRec(lineRecord(fields, kind, purchase, noFact.value(id), ++num), cut ? &lineCut : nullptr);
            for (const QString& t : lineCut)
                *cut << QStringLiteral("Pièce N° %1, ligne %2 : %3").arg(noFact.value(id).trimmed()).arg(num).arg(t);
        }
        lines.Close();
        // Walks the headers, not the distinct ids, which restores the order by number and writes a
        // repeated document again.
        for (size_t i = from; i < to; ++i) {
            const ExportHeader& h = headers[i];
            // Called before the document is written, with the number already written: 0 for the
            // first one. An exception thrown by the hook abandons the export.
            if (exportRowHook()) exportRowHook()(count);
            QStringList headerCut;
            QByteArray bytes = EncodeDocRec(h.rec, cut ? &headerCut : nullptr);
            for (const QString& t : headerCut)
                *cut << QStringLiteral("Pièce N° %1 : %2").arg(h.rec.NoFact.trimmed(), t);
            bytes += linesOf.value(h.id);
            // A short write counts as a failure just as an error does. The file is buffered, so a
            // full disk may show up later, at the flush in WriteExchangeFile.
            if (out.write(bytes) != bytes.size()) writeFailed(out);
            // Counts documents; their line records are not added.
            ++count;
            if (progress) progress();
        }
    }
}

// A null id becomes -1, the same mark for "none" that lineRecord uses for a family.
qint16 smallId(const fb::Field& f) { return f.IsNull() ? qint16(-1) : qint16(f.AsInteger()); }

// Loads the families, brands, packagings and barcodes into maps first, so that no further query is
// needed for an article. The selection is the TO_EXPORT flag in the database, not a list of ids.
void writeArticles(fb::Connection& c, QFileDevice& out, const std::function<void()>& progress, int& count,
                   QStringList* cut) {
    // One shape for the three lookups; families and brands fill just libelle and leave the rest at
    // its default.
    struct Named {
        QString libelle, diminutif;
        int noOrd = 0;
        Money prix;
    };
    // Fields are read by position, so a statement must give the id and the label first. If it has
    // more than two columns, it must go on with DIMINUTIF, NO_ORD and PRIX in that order.
    auto names = [&c](const QString& sql) {
        QHash<qint64, Named> map;
        fb::Query q(c, sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 id = q.FieldByIndex(0).AsInteger();
            if (map.contains(id)) continue; // the first row of an id, as a lookup finds it
            Named n;
            n.libelle = q.FieldByIndex(1).AsString();
            if (q.FieldCount() > 2) {
                n.diminutif = q.FieldByIndex(2).AsString();
                n.noOrd = int(q.FieldByIndex(3).AsInteger());
                n.prix = q.FieldByIndex(4).AsDecimal();
            }
            map.insert(id, n);
        }
        return map;
    };
    const auto families = names(QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM"));
    const auto brands = names(QStringLiteral("SELECT ID_MARK, LIBELLE FROM FMARK"));
    const auto packagings = names(QStringLiteral("SELECT ID_EMB, LIBELLE, DIMINUTIF, NO_ORD, PRIX FROM FEMB"));
    // The extra barcodes of an article, joined in ID_CODE_B order with a semicolon after each: 111
    // and 222 become "111;222;". A reader splitting the text meets an empty last part.
    QHash<qint64, QString> barcodes;
    {
        fb::Query q(c,
                    QStringLiteral("SELECT C.ID_ART, C.CODE_B FROM CODE_B C WHERE C.ID_ART IN "
                                   "(SELECT ID_ART FROM FART WHERE TO_EXPORT=1) ORDER BY C.ID_CODE_B"));
        for (q.Open(); !q.Eof(); q.Next())
            barcodes[q.FieldByIndex(0).AsInteger()] += q.FieldByIndex(1).AsString() + QLatin1Char(';');
    }
    // FormShow lists the articles with the same filter and order, so its row count can serve as
    // the length of the progress bar.
    fb::Query q(c,
                QStringLiteral("SELECT ID_ART, CODE_B, IS_PERISSABLE, REF, ID_FAM, ID_MARK, DESIG, RAYON, COND, "
                               "EMBALLAGE, ID_EMBALLAGE, UM, P_VENTE, STK_AL, QT_ST, P_HA, TVA, PV1, PV2, PV3, "
                               "PV4, PV5, TX_HUILE FROM FART WHERE TO_EXPORT=1 ORDER BY DESIG"));
    for (q.Open(); !q.Eof(); q.Next()) {
        if (exportRowHook()) exportRowHook()(count);
        TExchangeArtRec a;
        a.IdArt = qint32(q.FieldByName(QStringLiteral("ID_ART")).AsInteger());
        a.CodeB = q.FieldByName(QStringLiteral("CODE_B")).AsString();
        a.IsPerissable = int(q.FieldByName(QStringLiteral("IS_PERISSABLE")).AsInteger());
        a.Ref = q.FieldByName(QStringLiteral("REF")).AsString();
        a.IdFam = smallId(q.FieldByName(QStringLiteral("ID_FAM")));
        // An id absent from the map yields a default Named, so the article is still exported, with
        // an empty label. The brand and the packaging behave alike.
        a.FamLibelle = families.value(a.IdFam).libelle;
        a.IdMark = smallId(q.FieldByName(QStringLiteral("ID_MARK")));
        a.MarkLibelle = brands.value(a.IdMark).libelle;
        a.Desig = q.FieldByName(QStringLiteral("DESIG")).AsString();
        a.Rayon = q.FieldByName(QStringLiteral("RAYON")).AsString();
        a.Cond = q.FieldByName(QStringLiteral("COND")).AsDecimal();
        a.Emballage = q.FieldByName(QStringLiteral("EMBALLAGE")).AsString();
        a.IdEmballage = smallId(q.FieldByName(QStringLiteral("ID_EMBALLAGE")));
        const Named emb = packagings.value(a.IdEmballage);
        a.EmbLibelle = emb.libelle;
        a.EmbNoOrd = qint16(emb.noOrd);
        a.EmbDiminutif = emb.diminutif;
        a.EmbPrix = emb.prix;
        a.Um = q.FieldByName(QStringLiteral("UM")).AsString();
        a.PVente = q.FieldByName(QStringLiteral("P_VENTE")).AsDecimal();
        a.StkAl = q.FieldByName(QStringLiteral("STK_AL")).AsDecimal();
        a.QtSt = q.FieldByName(QStringLiteral("QT_ST")).AsDecimal();
        a.PHa = q.FieldByName(QStringLiteral("P_HA")).AsDecimal();
        a.Tva = q.FieldByName(QStringLiteral("TVA")).AsDecimal();
        a.Pv1 = q.FieldByName(QStringLiteral("PV1")).AsDecimal();
        a.Pv2 = q.FieldByName(QStringLiteral("PV2")).AsDecimal();
        a.Pv3 = q.FieldByName(QStringLiteral("PV3")).AsDecimal();
        a.Pv4 = q.FieldByName(QStringLiteral("PV4")).AsDecimal();
        a.Pv5 = q.FieldByName(QStringLiteral("PV5")).AsDecimal();
        a.TxHuile = q.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal();
        // Empty when the article has no row in CODE_B; the article's own CODE_B column travels
        // separately in a.CodeB.
        a.BarcodeList = barcodes.value(a.IdArt);
        QStringList artCut;
        const QByteArray bytes = EncodeArtRec(a, cut ? &artCut : nullptr);
        // Articles are named by their designation in the messages, as they have no document
        // number.
        for (const QString& t : artCut) *cut << QStringLiteral("Article « %1 » : %2").arg(a.Desig.trimmed(), t);
        if (out.write(bytes) != bytes.size()) writeFailed(out);
        ++count;
        if (progress) progress();
    }
}

} // namespace

// The hook stays in place for later exports until it is replaced; an empty function switches it
// off.
void SetExportRowHook(std::function<void(int)> hook) { exportRowHook() = std::move(hook); }

// Keeps the first occurrence of each number, in basket order, and drops what is not a whole
// number: " 12 ", "abc", "7", "12" gives 12 and 7.
std::vector<qint64> BasketIds(const QStringList& basket) {
    std::vector<qint64> ids;
    for (const QString& s : basket) {
        bool ok = false;
        const qint64 id = s.trimmed().toLongLong(&ok);
        if (ok && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// Returns the number of documents or articles written. For kind "A" the ids are ignored. progress
// is called after each of them and may be empty, and cut may be null.
int WriteExchangeFile(fb::Connection& c, const QString& kind, const std::vector<qint64>& ids, const QString& path,
                      bool append, const std::function<void()>& progress, QStringList* cut) {
    const ExchangeKind* k = ExchangeKindOf(kind);
    if (!k) throw std::runtime_error("Type de pièce inconnu.");
    int count = 0;
    // The file holds the dossier's data: its owner's only, whatever the umask,
    // and whole or not at all. Anything thrown leaves the target with what it
    // held.
    const bool written = WritePrivateFile(path, [&](const QString& partial) {
        // Writing goes to the partial file that WritePrivateFile supplies, but the message below
        // names the path the user chose.
        QFile out(partial);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                                         .arg(path, SystemErrorInFrench(out.errorString()))
                                         .toStdString());
        // The finished file takes the place of the target, so appending means copying the old
        // content in first and adding the new records behind it. If the target does not exist,
        // append makes no difference.
        if (append && QFile::exists(path)) {
            QFile old(path);
            if (!old.open(QIODevice::ReadOnly))
                throw std::runtime_error(QStringLiteral("Impossible de lire le fichier %1 : %2")
                                             .arg(path, SystemErrorInFrench(old.errorString()))
                                             .toStdString());
            const QByteArray before = old.readAll();
            if (out.write(before) != before.size()) writeFailed(out);
        }
        if (kind == QLatin1String("A"))
            writeArticles(c, out, progress, count, cut);
        else
            writeDocuments(c, *k, ids, out, progress, count, cut);
        // Buffered bytes can still fail to reach the disk here. Checking before returning true
        // keeps an incomplete file from replacing the target.
        if (!out.flush() || out.error() != QFileDevice::NoError) writeFailed(out);
        // Closed before returning, so that WritePrivateFile takes over a file no longer held open
        // here.
        out.close();
        return true;
    });
    // Covers a failure that WritePrivateFile reports by its result rather than by an exception.
    if (!written)
        throw std::runtime_error(QStringLiteral("Impossible d'écrire le fichier %1.").arg(path).toStdString());
    return count;
}

} // namespace exch

// ---------------------------------------------------------------- the window

namespace {
QTableWidget* exportGrid(QWidget* parent, const char* name, const QStringList& titles) {
    auto* g = new QTableWidget(0, titles.size(), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

// The item has no parent yet; the table takes ownership when setItem receives it.
QTableWidgetItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(align);
    return it;
}

// "### ### ##0.00"
QString gridAmount(Money m) { return FormatAmount(1, m, 2); }
} // namespace

// Builds the widgets and connections only. What depends on DocKind and the basket waits for
// FormShow, because the caller sets them after construction.
TfrmExpToNardex::TfrmExpToNardex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExpToNardex"));
    setWindowTitle(QStringLiteral("Exporter vers Nardex"));
    resize(640, 420);
    auto* lay = new QVBoxLayout(this);
    grdFact = exportGrid(
        this, "grdFact",
        {QStringLiteral("N° Fact"), QStringLiteral("Date"), QStringLiteral("Client"), QStringLiteral("Montant")});
    grdArt = exportGrid(this, "grdArt",
                        {QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Px de vente")});
    lay->addWidget(grdFact);
    lay->addWidget(grdArt);
    auto* buttons = new QHBoxLayout;
    btnToNardex = new QPushButton(QStringLiteral("Exporter"), this);
    btnToNardex->setObjectName(QStringLiteral("btnToNardex"));
    btnToNardex->setToolTip(QStringLiteral("Exporter vers Nardex"));
    btnMenu = new QPushButton(QStringLiteral("&Menu"), this);
    btnMenu->setObjectName(QStringLiteral("btnMenu"));
    pmMenu = new QMenu(this);
    pmMenu->setObjectName(QStringLiteral("pmMenu"));
    QAction* mnExport = pmMenu->addAction(QStringLiteral("Exporter"));
    mnExport->setObjectName(QStringLiteral("mnExport"));
    QAction* mnClose = pmMenu->addAction(QStringLiteral("Fermer"));
    mnClose->setObjectName(QStringLiteral("mnClose"));
    btnMenu->setMenu(pmMenu);
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnMenu);
    buttons->addStretch();
    buttons->addWidget(btnToNardex);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    // FormShow finds these two labels by the names stPanel0 and stPanel1, so the names must not
    // change on one side alone. The second takes the remaining width.
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(stBar);
        panel->setObjectName(QStringLiteral("stPanel%1").arg(i));
        stBar->addWidget(panel, i == 1 ? 1 : 0);
    }
    lay->addWidget(stBar);

    connect(btnToNardex, &QPushButton::clicked, this, [this] { RunAction([this] { btnToNardexClick(); }); });
    connect(mnExport, &QAction::triggered, this, [this] { RunAction([this] { btnToNardexClick(); }); });
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Day and month are joined without leading zeros: 5 March gives Nardex_53. As there is no
// separator or year, a name can recur, and the question about an existing file then decides.
QString TfrmExpToNardex::ProposedName(const QDate& day) {
    return QStringLiteral("Nardex_") + QString::number(day.day()) + QString::number(day.month());
}

// Qt sends a show event each time the window appears, and the flag limits loading to the first. It
// is set before FormShow runs, so a load that fails is not started again by a later show.
void TfrmExpToNardex::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RunAction([this] { FormShow(); });
}

void TfrmExpToNardex::FormShow() {
    const exch::ExchangeKind* k = exch::ExchangeKindOf(DocKind);
    // Checked before k is dereferenced for the caption and the table names.
    if (!k) throw std::runtime_error("Type de pièce inconnu.");
    setWindowTitle(exch::Str(k->exportCaption));
    const bool articles = DocKind == QLatin1String("A");
    grdFact->setVisible(!articles);
    grdArt->setVisible(articles);
    stBar->findChild<QLabel*>(QStringLiteral("stPanel0"))->setText(WC().CurrentUserName);
    stBar->findChild<QLabel*>(QStringLiteral("stPanel1"))->setText(QString::number(WC().ExerciseYear));
    fb::Connection& c = DM()->NARDEX;
    if (articles) {
        fb::Query q(c, QStringLiteral("SELECT ID_ART, DESIG, P_VENTE FROM FART WHERE TO_EXPORT=1 ORDER BY DESIG"));
        grdArt->setRowCount(0);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int r = grdArt->rowCount();
            grdArt->insertRow(r);
            grdArt->setItem(r, 0, cell(q.FieldByIndex(0).AsString()));
            grdArt->setItem(r, 1, cell(q.FieldByIndex(1).AsString()));
            grdArt->setItem(r, 2, cell(gridAmount(q.FieldByIndex(2).AsDecimal()), Qt::AlignRight | Qt::AlignVCenter));
        }
        // m_ids is not filled for articles, since writeArticles selects them by their flag.
        return;
    }
    // The documents of the basket, read with their ids bound as integers.
    const std::vector<qint64> ids = exch::BasketIds(ExportBasket);
    grdFact->setRowCount(0);
    m_ids.clear();
    const QString headerTable = exch::Str(k->headerTable);
    const QString partyJoin = k->supplier ? QStringLiteral(" A LEFT JOIN FFR B ON A.ID_FOUR=B.ID_FOUR ")
                                          : QStringLiteral(" A LEFT JOIN FCL B ON A.ID_CLIENT=B.ID_CLIENT ");
    // The same two totals as in headerSelect, so that the grid shows the amounts belonging to the
    // exported records.
    const QString total = DocKind == QLatin1String("L")
        ? QStringLiteral("(A.MTHT + A.MTTVA + A.MT_TH)")
        : QStringLiteral("(A.MTHT + A.MTTVA + A.MTTMB - A.MTREMISE + A.MT_TH)");
    struct Row {
        qint64 id;
        QString no, nom;
        QDate d;
        Money tot;
    };
    std::vector<Row> rows;
    fb::Query q(c,
                QStringLiteral("SELECT A.ID_FACT, A.NOFACT, A.DFACT, B.NOM, ") + total +
                    QStringLiteral(" AS TOT FROM ") + headerTable + partyJoin +
                    QStringLiteral("WHERE A.ID_FACT = :ID_FACT"));
    // One statement serves for the whole basket: it is closed after each id, then bound to the
    // next. An id whose document no longer exists adds no row and so drops out of the export.
    for (qint64 id : ids) {
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
        for (q.Open(); !q.Eof(); q.Next())
            rows.push_back({id, q.FieldByIndex(1).AsString(), q.FieldByIndex(3).AsString(), q.FieldByIndex(2).AsDate(),
                            q.FieldByIndex(4).AsDecimal()});
        q.Close();
    }
    // Same text comparison as in readHeaders, so the grid shows the documents in the order the
    // file will have.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.no > b.no; });
    for (const Row& row : rows) {
        const int r = grdFact->rowCount();
        grdFact->insertRow(r);
        grdFact->setItem(r, 0, cell(row.no, Qt::AlignCenter));
        grdFact->setItem(r, 1, cell(FormatDate(row.d), Qt::AlignCenter));
        grdFact->setItem(r, 2, cell(row.nom));
        grdFact->setItem(r, 3, cell(gridAmount(row.tot), Qt::AlignRight | Qt::AlignVCenter));
        // This list, not the basket, is what the export button passes on, so the file matches what
        // the grid shows.
        m_ids.push_back(row.id);
    }
}

// The constructor calls resize before grdFact exists. That does no harm, because Qt holds back the
// resize event of a hidden widget until it is shown.
void TfrmExpToNardex::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The "Client" column takes what the other columns leave.
    grdFact->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

void TfrmExpToNardex::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F6) {
        // F6 does nothing while another modal window is in front of this one.
        if (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == this) {
            // Searches the whole application, so a calendar already opened from another window
            // also prevents a second one.
            bool open = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TfrmCalendar*>(w) && w->isVisible()) open = true;
            if (!open) {
                auto* cal = new TfrmCalendar(this);
                // show() returns at once, so nobody is left to delete the calendar; without this
                // attribute closed ones would pile up as children of the dialog.
                cal->setAttribute(Qt::WA_DeleteOnClose);
                cal->show();
            }
        }
        // F6 stops here even when no calendar was opened.
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmExpToNardex::btnToNardexClick() {
    const bool articles = DocKind == QLatin1String("A");
    const QString ext = articles ? QStringLiteral("art") : QStringLiteral("ndx");
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's own overwrite question is turned off because the method asks one below with a
    // third choice, appending.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDirectory(WC().DossierSettingsDir);
    dlg.setNameFilter(articles ? QStringLiteral("Fichiers d'articles Nardex (*.art)")
                               : QStringLiteral("Fichiers d'échange Nardex (*.ndx)"));
    dlg.setDefaultSuffix(ext);
    dlg.selectFile(ProposedName(SessionToday()));
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    QString path = dlg.selectedFiles().value(0);
    if (path.isEmpty()) return;
    // Completes a name that still has no suffix: Nardex_53 becomes Nardex_53.ndx, or .art for
    // articles. A suffix typed by the user is kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + ext;

    bool append = false;
    // Yes replaces the file, No adds the new records behind its content, and Cancel leaves without
    // touching it.
    if (QFile::exists(path)) {
        const int answer = MsgBox(QStringLiteral("Le fichier Import/Export Existe déjà sur le support.\rVoulez-vous "
                                                 "l'ecraser ?"),
                                  mtConfirmation, mbYesNoCancel);
        if (answer == mrCancel) {
            InfoBox(QStringLiteral("Opération interrompue par l'utilisateur !"));
            return;
        }
        append = answer == mrNo;
    }

    BusyCursor busy;
    TfrmInfos infos(this);
    infos.lInfos->setText(QStringLiteral("Exportation vers Nardex en cours ... Patientez "));
    const int rows = articles ? grdArt->rowCount() : grdFact->rowCount();
    // At least 1, because a QProgressBar whose minimum and maximum are both 0 shows an endless
    // busy animation.
    infos.pBar->setMaximum(std::max(1, rows));
    infos.pBar->setValue(0);
    infos.pBar->setVisible(true);
    infos.show();
    // Events are processed during the export, so the visible grid's signals are blocked meanwhile;
    // the blocker lifts this when the method returns.
    const QSignalBlocker freeze(articles ? grdArt : grdFact);
    QStringList cut;
    try {
        exch::WriteExchangeFile(
            DM()->NARDEX, DocKind, m_ids, path, append,
            [&infos] {
                infos.pBar->setValue(infos.pBar->value() + 1);
                // The export runs in this same thread, so the bar can redraw only if events are
                // handled between two records.
                ProcessMessages(UserInput::Held);
            },
            &cut);
        DM()->NARDEX.Commit(); // the reads' transaction
    } catch (const std::exception& e) {
        // The progress window is hidden before the error leaves the method, so it does not stay
        // over the message.
        infos.hide();
        throw std::runtime_error(QStringLiteral("L'exportation a échoué : %1\rLe fichier %2 est resté tel qu'il était.")
                                     .arg(QString::fromUtf8(e.what()), QFileInfo(path).fileName())
                                     .toStdString());
    }
    // Reached only after a completed export; a cancelled or failed one leaves the flag as it was.
    Confirmed = true;
    infos.hide();
    if (cut.isEmpty()) {
        InfoBox(QStringLiteral("Exportation terminée !"));
        return;
    }
    // The receiving installation gets these texts shortened: the user is told which.
    constexpr qsizetype kShown = 15;
    QString text = QStringLiteral(
                       "Exportation terminée !\r\rLe fichier d'échange ne garde pas ces textes en entier ; ils "
                       "y ont été coupés à la taille de leur champ :\r") +
        cut.mid(0, kShown).join(QStringLiteral("\r"));
    // With 18 shortened texts, 15 are listed and this line announces the other 3, which keeps the
    // message box to a readable height.
    if (cut.size() > kShown) text += QStringLiteral("\r... et %1 autre(s).").arg(cut.size() - kShown);
    InfoBox(text);
}
