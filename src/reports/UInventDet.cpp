/*
 * Builds and shows the stock card of one article over a period: each entry and exit with a running
 * balance. BuildStockCard gathers the rows of every source in memory through StockCardRows, sorts
 * them by date and time, and writes them to a work table with the balance already computed. The
 * dialog then reads that table back into its grid, so the card must be built before it is shown.
 * Choosing an article empties the grid and enables OK; a computed card with rows enables printing.
 * A double click turns a row's piece number and id back into the document it came from.
 */
#include "reports/UInventDet.h"
#include "ui/DateField.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <QCalendarWidget>
#include "core/KeptPeriod.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/DocOpeners.h"
#include "fb/Connection.h"
#include "documents/SalesLine.h"
#include "fb/Query.h"
#include "masterdata/UListArticle.h"
#include "masterdata/UMvtStk.h"
#include "masterdata/UTransfert.h"
#include "money/Figures.h"
#include "platform/Busy.h"
#include "reports/ListingFormat.h"
#include "reports/URptInventDet.h"
#include "reports/WorkTable.h"
#include "sales/UListFact_CS.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

// One line of the card before it is written. Columns ending in Db hold what comes in and those in
// Cr what goes out, as positive figures; a source that sets no amount leaves mtDb and mtCr at
// zero.
struct CardRow {
    int idInv = 0;
    QDate date;
    QTime time;
    QString noPiece, libelle;
    Money mtDb, mtCr, qtDb, qtCr;
    // Stays -1 only on the opening stock row, which comes from no document; the other sources set
    // the key of their record.
    qint64 idPiece = -1;
};

QString first99(const QString& s) { return s.left(99); }

// A quantity as the card's totals show it.
QString cardQuantity(Money q) {
    // The padding FormatAmount may leave is trimmed, as the text goes into labels and cells that
    // align it themselves.
    if (WC().AmountDecimals > 2) return FormatAmount(1, q).trimmed();
    return listing::MoneyText(q);
}

// The card's rows of one source, read from `sql` (parameters :ID_ART, :DATE_D,
// :DATE_F and :ID_DEPOT when present).
void readSource(fb::Connection& c, const QString& sql, const StockCardRequest& r,
                const std::function<void(fb::Query&)>& row) {
    fb::Query q(c, sql);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(r.idArt);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(r.from);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(r.to);
    // The depot condition is left out of the SQL when all depots are asked for, so the parameter
    // is set only if the text holds it.
    if (q.HasParam(QStringLiteral("ID_DEPOT"))) q.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(r.depot);
    q.Open();
    // The callback reads the current record only; moving on is done here, so a callback that
    // called Next itself would skip rows.
    for (; !q.Eof(); q.Next()) row(q);
    q.Close();
}

// The card's rows, read source by source: each source's rows take ids after a
// gap, in the order they are read.
struct StockCardRows {
    // Both references are kept, not copied: the connection and the request must outlive this
    // object, as they do inside BuildStockCard.
    fb::Connection& c;
    const StockCardRequest& r;
    // One time for the rows whose source gives none (opening stock and typed moves), taken once so
    // that they all compare equal within a day.
    QTime now;
    // Must stay declared before depotLine: members are initialised in declaration order, and
    // depotLine is chosen from this flag.
    bool oneDepot;
    QString depotLine; // the depot condition of the document lines
    std::vector<CardRow> rows;
    // The next id to give. It only grows, so ids follow the order of reading, which is what
    // settles ties when the card is read back.
    int idInv = 0;

    StockCardRows(fb::Connection& conn, const StockCardRequest& request)
        : c(conn),
          r(request),
          now(request.now.isValid() ? request.now : SessionNow().time()),
          oneDepot(request.depot != -1),
          depotLine(oneDepot ? QStringLiteral(" AND L.ID_DEPOT = :ID_DEPOT") : QString()) {}

    // Takes the row by value and numbers it here, so a source never sets idInv itself. With an
    // opening row the ids run 0, then 2 for the first move, as movements() skips one before it
    // reads.
    void add(CardRow row) {
        row.idInv = idInv++;
        rows.push_back(std::move(row));
    }
    // A quantity in (positive) or out (negative) as the row's two columns.
    static void inOut(CardRow& row, Money signedIn) {
        // The figure goes to one column and zero to the other: 5 gives 5 in and 0 out, -3 gives 0
        // in and 3 out, and zero leaves both at zero.
        row.qtDb = signedIn > Money() ? signedIn : Money();
        row.qtCr = signedIn > Money() ? Money() : signedIn.abs();
    }

    // The stock the day before the period.
    void opening() {
        Figures f(c);
        // Taken at the end of the day before, because the moves of the first day are listed on
        // their own and would otherwise count twice. A period from 1 March starts with the stock
        // of the last day of February.
        const Money stock = f.DepotStockAt(r.idArt, r.depot, r.from.addDays(-1));
        // No row is written for a zero stock; the balance starts from zero anyway. A negative
        // stock does get a row, in the out column.
        if (!stock.isZero()) {
            CardRow o;
            // Dated before the period, so the sort puts it first whatever its time, and the
            // running balance begins with it.
            o.date = r.from.addDays(-1);
            o.time = now;
            o.libelle = QStringLiteral("Stock au ") + listing::DateText(o.date);
            inOut(o, stock);
            add(o);
        }
    }

    // The stock moves typed by hand.
    void movements() {
        ++idInv;
        readSource(c,
                   QStringLiteral("SELECT ID_MVT, DATE_MVT, QTE, LIBELLE FROM MVT_STK WHERE ID_ART = :ID_ART") +
                       (oneDepot ? QStringLiteral(" AND ID_DEPOT = :ID_DEPOT") : QString()) +
                       QStringLiteral(" AND DATE_MVT BETWEEN :DATE_D AND :DATE_F ORDER BY DATE_MVT, ID_MVT"),
                   r, [&](fb::Query& q) {
                       CardRow m;
                       m.date = q.FieldByName(QStringLiteral("DATE_MVT")).AsDate();
                       // The query reads no time for a move, so it takes the card's own time: it
                       // falls after that day's documents with an earlier hour and before those
                       // with a later one.
                       m.time = now;
                       m.idPiece = q.FieldByName(QStringLiteral("ID_MVT")).AsInteger();
                       // The leading letter is what CardSourceOf and the grid's shades go by; each
                       // source has its own, and changing one here means changing it there too.
                       m.noPiece = QStringLiteral("M") + QString::number(m.idPiece);
                       m.libelle = first99(q.FieldByName(QStringLiteral("LIBELLE")).AsString());
                       // QTE is signed here: a positive move is an entry, a negative one an exit.
                       inOut(m, q.FieldByName(QStringLiteral("QTE")).AsDecimal());
                       add(m);
                   });
    }

    // Purchases. Document lines count QTE x AVOIR, as the stock does.
    void purchases() {
        ++idInv;
        readSource(c,
                   QStringLiteral("SELECT L.ID_FACT, E.NOFACT, E.DFACT, E.HFACT, F.NOM, L.QTE * L.AVOIR AS Q "
                                  "FROM FDET_H L JOIN FENT_H E ON E.ID_FACT = L.ID_FACT "
                                  "LEFT JOIN FFR F ON F.ID_FOUR = E.ID_FOUR "
                                  "WHERE L.ID_ART = :ID_ART AND E.DFACT BETWEEN :DATE_D AND :DATE_F") +
                       depotLine + QStringLiteral(" ORDER BY E.DFACT, E.HFACT, L.ID_FACT, L.NUM"),
                   r, [&](fb::Query& q) {
                       CardRow h;
                       h.date = q.FieldByName(QStringLiteral("DFACT")).AsDate();
                       h.time = q.FieldByName(QStringLiteral("HFACT")).AsTime();
                       h.idPiece = q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
                       h.noPiece = QStringLiteral("H") + q.FieldByName(QStringLiteral("NOFACT")).AsString();
                       const bool found = !q.FieldByName(QStringLiteral("NOM")).IsNull();
                       h.libelle =
                           found ? first99(q.FieldByName(QStringLiteral("NOM")).AsString()) : QStringLiteral("????");
                       // Q carries the sign of AVOIR, so a line whose product is negative moves to
                       // the out column. Purchases set no amounts on the card.
                       inOut(h, q.FieldByName(QStringLiteral("Q")).AsDecimal());
                       add(h);
                   });
    }

    // Sales invoices, valued at their pre-tax amounts.
    void sales() {
        ++idInv;
        readSource(c,
                   QStringLiteral("SELECT L.ID_FACT, E.NOFACT1 AS NOFACT, E.DFACT, E.HFACT, C.NOM, "
                                  "L.QTE * L.AVOIR AS Q, L.QTE, L.P_UNIT, L.TVA, E.PRIX_TTC "
                                  "FROM FDET L JOIN FENT E ON E.ID_FACT = L.ID_FACT "
                                  "LEFT JOIN FCL C ON C.ID_CLIENT = E.ID_CLIENT "
                                  "WHERE L.ID_ART = :ID_ART AND E.DFACT BETWEEN :DATE_D AND :DATE_F") +
                       depotLine + QStringLiteral(" ORDER BY E.DFACT, E.HFACT, L.ID_FACT, L.NUM"),
                   r, [&](fb::Query& q) {
                       CardRow v;
                       v.date = q.FieldByName(QStringLiteral("DFACT")).AsDate();
                       v.time = q.FieldByName(QStringLiteral("HFACT")).AsTime();
                       v.idPiece = q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
                       v.noPiece = QStringLiteral("V") + q.FieldByName(QStringLiteral("NOFACT")).AsString();
                       const bool found = !q.FieldByName(QStringLiteral("NOM")).IsNull();
                       v.libelle =
                           found ? first99(q.FieldByName(QStringLiteral("NOM")).AsString()) : QStringLiteral("????");
                       // Q is what leaves the stock, hence the minus sign given to inOut below.
                       // With Q = 3 the row shows 3 out and its amount in mtCr; with Q = -3 it
                       // shows 3 in and the amount in mtDb.
                       const Money out = q.FieldByName(QStringLiteral("Q")).AsDecimal();
                       const Money unit = q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
                       // The amount is worked out from the unsigned quantity; the direction is
                       // told by the column it lands in, not by a sign.
                       const Money qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal().abs();
                       // A counter sale's price holds the tax: its pre-tax part.
                       const Money amount = q.FieldByName(QStringLiteral("PRIX_TTC")).AsInteger() == 1
                           ? SalesLineOf(LinePrices::TaxInclusive, qte, unit, Money(),
                                         q.FieldByName(QStringLiteral("TVA")).AsDecimal())
                                 .ht
                           : (unit * qte).roundDecimals(2);
                       inOut(v, -out);
                       (out > Money() ? v.mtCr : v.mtDb) = amount;
                       add(v);
                   });
    }

    // Till tickets leave the depot that sold them (recorded on the line):
    // outputs of all depots together and of that depot only. Their customer is a text; the
    // names are read once.
    void tickets() {
        ++idInv;
        // Names already looked up, by customer id. A customer not found is kept as an empty name,
        // so it too is asked for only once.
        QHash<qint64, QString> names;
        // One query serves every lookup, closed after each so that it can be opened again with the
        // next id. It is separate from the ticket query, which is still open while the rows are
        // read.
        fb::Query n(c, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = :ID"));
        auto nameOf = [&](qint64 id) -> QString {
            const auto it = names.constFind(id);
            if (it != names.constEnd()) return *it;
            n.ParamByName(QStringLiteral("ID")).AsInteger(id);
            n.Open();
            const QString name = n.Eof() ? QString() : n.FieldByIndex(0).AsString();
            n.Close();
            names.insert(id, name);
            return name;
        };
        // A line without its own tax rate takes the article's current one, since the pre-tax part
        // below cannot be worked out without a rate.
        readSource(c,
                   QStringLiteral("SELECT L.ID_FACT, E.DFACT, E.HFACT, E.ID_CLIENT, L.QTE, L.P_UNIT, "
                                  "COALESCE(L.TVA, (SELECT A.TVA FROM FART A WHERE A.ID_ART = L.ID_ART)) AS TVA "
                                  "FROM FDET_CS L JOIN FENT_CS E ON E.ID_FACT = L.ID_FACT "
                                  "WHERE L.ID_ART = :ID_ART AND E.DFACT BETWEEN :DATE_D AND :DATE_F") +
                       (oneDepot ? QStringLiteral(" AND L.ID_DEPOT = :ID_DEPOT") : QString()) +
                       QStringLiteral(" ORDER BY E.DFACT, E.HFACT, L.ID_FACT, L.NUM"),
                   r, [&](fb::Query& q) {
                       CardRow t;
                       t.date = q.FieldByName(QStringLiteral("DFACT")).AsDate();
                       t.time = q.FieldByName(QStringLiteral("HFACT")).AsTime();
                       t.idPiece = q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
                       t.noPiece = QStringLiteral("CS") + QString::number(t.idPiece);
                       bool isNumber = false;
                       const QString client = q.FieldByName(QStringLiteral("ID_CLIENT")).AsString().trimmed();
                       const qint64 id = client.toLongLong(&isNumber);
                       // Only a text that reads wholly as a number is taken as a customer id. With
                       // any other text, or an id that gives no name, the row is labelled "Ticket
                       // de caisse".
                       const QString name = isNumber ? nameOf(id) : QString();
                       t.libelle = name.isEmpty() ? QStringLiteral("Ticket de caisse") : first99(name);
                       const Money qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal().abs();
                       t.qtCr = qte;
                       // a ticket's price holds the tax: its pre-tax part
                       t.mtCr = SalesLineOf(LinePrices::TaxInclusive, qte,
                                            q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal(), Money(),
                                            q.FieldByName(QStringLiteral("TVA")).AsDecimal())
                                    .ht;
                       add(t);
                   });
    }

    // Transfers out of (outgoing) or into the depot.
    void transfers(bool outgoing) {
        // Called only for a single depot, which the SQL requires in both directions. Over all
        // depots a transfer changes nothing: it leaves one and enters another.
        ++idInv;
        readSource(c,
                   QStringLiteral("SELECT L.ID_FACT, E.NOFACT, E.DFACT, E.HFACT, L.QTE "
                                  "FROM FDET_TR L JOIN FENT_TR E ON E.ID_FACT = L.ID_FACT "
                                  "WHERE %1 = :ID_DEPOT AND L.ID_ART = :ID_ART "
                                  "AND E.DFACT BETWEEN :DATE_D AND :DATE_F "
                                  "ORDER BY E.DFACT, E.HFACT, L.ID_FACT, L.NUM")
                       .arg(outgoing ? QStringLiteral("E.ID_DEPOT_SRC") : QStringLiteral("E.ID_DEPOT_DST")),
                   r, [&](fb::Query& q) {
                       CardRow t;
                       t.date = q.FieldByName(QStringLiteral("DFACT")).AsDate();
                       t.time = q.FieldByName(QStringLiteral("HFACT")).AsTime();
                       t.idPiece = q.FieldByName(QStringLiteral("ID_FACT")).AsInteger();
                       t.noPiece = (outgoing ? QStringLiteral("S") : QStringLiteral("E")) +
                           q.FieldByName(QStringLiteral("NOFACT")).AsString();
                       t.libelle = outgoing ? QStringLiteral("***** Transfert sortant")
                                            : QStringLiteral("***** Transfert entrant");
                       const Money qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
                       // The stored quantity is turned negative on the way out, so a transfer of 4
                       // shows 4 out on the source depot's card and 4 in on the destination's.
                       inOut(t, outgoing ? -qte : qte);
                       add(t);
                   });
    }
};

} // namespace

// ---------------------------------------------------------------- the card

StockCardTotals BuildStockCard(fb::Connection& c, const StockCardRequest& r, bool quiet, QWidget* parent) {
    StockCardRows card(c, r);
    // The order of these calls is part of the result: rows with the same date and time stay in it,
    // so at one moment purchases come before sales, and sales before tickets.
    card.opening();
    card.movements();
    card.purchases();
    card.sales();
    card.tickets();
    if (card.oneDepot)
        for (const bool outgoing : {true, false}) card.transfers(outgoing);
    std::vector<CardRow>& rows = card.rows;

    // Date and time order; rows of one moment keep the order they were written.
    std::stable_sort(rows.begin(), rows.end(), [](const CardRow& a, const CardRow& b) {
        if (a.date != b.date) return a.date < b.date;
        return a.time < b.time;
    });
    // Filled by the callback below as the rows are written, so the totals are complete only once
    // FillWorkTable has returned.
    StockCardTotals totals;
    FillOptions o;
    o.message = QStringLiteral("Inventaire détaillé ... Patientez SVP");
    // The rows are all in memory by now, so the exact number is known before the fill starts.
    o.expectedRows = int(rows.size());
    o.quiet = quiet;
    o.parent = parent;
    o.donePauseMs = 0;
    o.doneText.clear();
    FillWorkTable(c, StockCardTable(), o, [&](WorkTableFill& fill) {
        // The running balance holds only if rows are written in sorted order. The opening stock
        // counts in the totals as well: opening 10, then 5 in and 3 out, gives 15 in, 3 out and a
        // last balance of 12.
        Money balance;
        for (const CardRow& row : rows) {
            totals.in += row.qtDb;
            totals.out += row.qtCr;
            balance += row.qtDb - row.qtCr;
            // Thirteen values given by position, so their order must match the columns of the work
            // table. The two empty ones are left without a value.
            fill.add({row.idInv, row.date, row.time, row.noPiece, row.libelle, QVariant::fromValue(row.mtDb),
                      QVariant::fromValue(row.mtCr), QVariant(), QVariant(), QVariant::fromValue(row.qtDb),
                      QVariant::fromValue(row.qtCr), QVariant::fromValue(balance), row.idPiece});
        }
    });
    totals.rows = int(rows.size());
    return totals;
}

// Splits a piece number into its source and the key to open. "V1204" with idPiece 87 gives V and
// 87, as the printed number is not the key; "CS45" gives CS and 45, as a ticket's number is its
// key. An empty number, the opening row's, gives an empty kind.
CardSource CardSourceOf(const QString& noPiece, qint64 idPiece) {
    const QString t = noPiece.trimmed();
    if (t.isEmpty()) return {};
    const QChar k = t.at(0);
    // The one-letter prefixes are tested first; what is left is read as two letters and a number.
    // A new two-letter prefix must therefore not begin with one of these five letters.
    if (QStringLiteral("EHMSV").contains(k)) return {QString(k), idPiece};
    bool ok = false;
    const qint64 id = t.mid(2).toLongLong(&ok);
    // Text after the prefix that is not a number gives the id 0.
    return {t.left(2), ok ? id : 0};
}

QString CardPackText(Money finalStock, Money cond, const QString& pack) {
    if (cond.isZero()) return QStringLiteral("???  ") + pack;
    return (finalStock / cond).toString() + QStringLiteral("  ") + pack;
}

// ---------------------------------------------------------------- window

TfrmInventDet::TfrmInventDet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInventDet"));
    setWindowTitle(QStringLiteral("Inventaire détaillé par article"));
    // Creates the widgets that the lines below fill in, so it has to come first.
    build();
    DateDeb->setText(QStringLiteral("01/01/") + QString::number(WC().ExerciseYear));
    DateFin->setText(listing::DateText(YearPeriodEnd(WC().ExerciseYear, SessionToday())));
    lDesig->clear();
    lPack->clear();
    // The blank first entry stands for all depots and, being added first, is the one selected at
    // the start.
    cmbDepot->addItem(QString(), qint64(-1));
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_DEPOT, LIBELLE FROM FDEPOT ORDER BY LIBELLE"));
    q.Open();
    for (; !q.Eof(); q.Next()) cmbDepot->addItem(q.FieldByIndex(1).AsString(), q.FieldByIndex(0).AsInteger());
    q.Close();
    // The blank entry plus at most one depot leaves nothing to choose. The emptied list has no
    // current entry, so DepotId answers -1 and the card covers all depots.
    if (cmbDepot->count() <= 2) {
        cmbDepot->clear();
        cmbDepot->setVisible(false);
        lDepot->setVisible(false);
    }
    // OK waits for SetArticle, and printing for a card that has at least one row.
    btnOk->setEnabled(false);
    btnPrint->setEnabled(false);
    // Double clicks go through this member, so a caller can put its own handler in place of the
    // window's.
    OpenSource = [this](const QString& kind, qint64 id) { openSource(kind, id); };
}

TfrmInventDet::~TfrmInventDet() = default;

void TfrmInventDet::build() {
    // The dialog is still hidden, so Qt delays the resize event until it is shown. resizeEvent
    // uses grdInv, which exists by then.
    resize(900, 560);
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    edCd_Prod = new QLineEdit(this);
    edCd_Prod->setObjectName(QStringLiteral("edCd_Prod"));
    edCd_Prod->setReadOnly(true);
    edCd_Prod->setFixedWidth(90);
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    btnFindArt = new QPushButton(QStringLiteral("..."), this);
    btnFindArt->setObjectName(QStringLiteral("btnFindArt"));
    DateDeb = new QLineEdit(this);
    DateDeb->setObjectName(QStringLiteral("DateDeb"));
    DateFin = new QLineEdit(this);
    DateFin->setObjectName(QStringLiteral("DateFin"));
    for (QLineEdit* ed : {DateDeb, DateFin}) {
        ed->setFixedWidth(100);
        CalendarOnDoubleClick(ed);
        DigitsBecomeDate(ed);
    }
    cmbDepot = new QComboBox(this);
    cmbDepot->setObjectName(QStringLiteral("cmbDepot"));
    lDepot = new QLabel(QStringLiteral("Dépôt : "), this);
    lDepot->setObjectName(QStringLiteral("lDepot"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnPrint = new QPushButton(QStringLiteral("Imprimer"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Imprimer l'inventaire"));
    g->addWidget(new QLabel(QStringLiteral("Article"), this), 0, 0);
    g->addWidget(edCd_Prod, 0, 1);
    g->addWidget(btnFindArt, 0, 2);
    g->addWidget(lDesig, 0, 3, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Du"), this), 1, 0);
    g->addWidget(DateDeb, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Au"), this), 1, 2);
    g->addWidget(DateFin, 1, 3);
    g->addWidget(lDepot, 1, 4);
    g->addWidget(cmbDepot, 1, 5);
    g->addWidget(btnOk, 0, 6);
    g->addWidget(btnPrint, 1, 6);
    top->addLayout(g);

    grdInv = new QTableWidget(0, 6, this);
    grdInv->setObjectName(QStringLiteral("grdInv"));
    grdInv->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("N° Pièce"), QStringLiteral("Libellé"),
                                       QStringLiteral("Entrée"), QStringLiteral("Sortie"), QStringLiteral("Solde")});
    grdInv->verticalHeader()->setVisible(false);
    grdInv->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdInv->setSelectionMode(QAbstractItemView::SingleSelection);
    grdInv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {90, 90, 300, 110, 110, 110};
    for (int c = 0; c < 6; ++c) grdInv->setColumnWidth(c, widths[c]);
    top->addWidget(grdInv, 1);

    auto* totals = new QHBoxLayout;
    // Makes the three totals alike; the name given becomes the object name the widget can be found
    // by.
    auto panel = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(110);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    pnlIN = panel("pnlIN");
    pnlOUT = panel("pnlOUT");
    pnlSF = panel("pnlSF");
    lPack = new QLabel(this);
    lPack->setObjectName(QStringLiteral("lPack"));
    totals->addWidget(lPack, 1);
    totals->addWidget(new QLabel(QStringLiteral("Entrées"), this));
    totals->addWidget(pnlIN);
    totals->addWidget(new QLabel(QStringLiteral("Sorties"), this));
    totals->addWidget(pnlOUT);
    totals->addWidget(new QLabel(QStringLiteral("Stock final"), this));
    totals->addWidget(pnlSF);
    top->addLayout(totals);

    connect(btnFindArt, &QPushButton::clicked, this, [this] { RunAction([this] { btnFindArtClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { btnOkClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { btnPrintClick(); }); });
    connect(grdInv, &QTableWidget::cellDoubleClicked, this, [this] { RunAction([this] { grdInvDblClick(); }); });
}

// The depot for the request, -1 meaning all: returned for the blank entry and for the emptied list
// alike.
qint64 TfrmInventDet::DepotId() const {
    if (cmbDepot->currentIndex() < 0) return -1;
    const QVariant v = cmbDepot->currentData();
    return v.isValid() ? v.toLongLong() : -1;
}

void TfrmInventDet::SetArticle(qint64 idArt, const QString& desig) {
    edCd_Prod->setText(QString::number(idArt));
    lDesig->setText(desig);
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COND, EMBALLAGE FROM FART WHERE ID_ART = :ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    m_cond = q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
    m_pack = q.Eof() ? QString() : q.FieldByIndex(1).AsString();
    q.Close();
    // The card shown belongs to another article.
    grdInv->setRowCount(0);
    // Emptied together with the grid, since the two are matched by row number.
    m_idPiece.clear();
    btnPrint->setEnabled(false);
    btnOk->setEnabled(true);
}

void TfrmInventDet::btnFindArtClick() {
    TfrmListArticle pick(this);
    pick.PickMode = true;
    // Set to -1 beforehand so that a dialog accepted without a choice can be told from one that
    // picked an article.
    pick.IdArt = -1;
    if (ShowModal(&pick) == 1 && pick.IdArt != -1) SetArticle(pick.IdArt, pick.Desig);
}

// Checks the article, then each date, then their order; the first failure shows its message, moves
// the focus and returns false before anything is computed, so the card on screen stays. A period
// of a single day is accepted.
bool TfrmInventDet::btnOkClick() {
    if (edCd_Prod->text().trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Veuillez sélectionner un article SVP !"));
        edCd_Prod->setFocus();
        return false;
    }
    const QDate from = ReadDayText(DateDeb->text());
    if (!from.isValid()) {
        ErrorBox(QStringLiteral("La date de début période est incorrecte !"));
        DateDeb->setFocus();
        return false;
    }
    const QDate to = ReadDayText(DateFin->text());
    if (!to.isValid()) {
        ErrorBox(QStringLiteral("La date de fin période est incorrecte !"));
        DateFin->setFocus();
        return false;
    }
    if (to < from) {
        ErrorBox(QStringLiteral("La date de fin est inférieure à la date de début !"));
        DateDeb->setFocus();
        return false;
    }
    StockCardRequest r;
    r.idArt = edCd_Prod->text().trimmed().toLongLong();
    r.from = from;
    r.to = to;
    r.depot = DepotId();
    BusyCursor busy;
    // Fills the work table that showCard reads further down, so it must run before it. The
    // arguments false and this ask for a fill that is not quiet, with this window as its parent.
    const StockCardTotals t = BuildStockCard(DM()->NARDEX, r, false, this);
    pnlIN->setText(cardQuantity(t.in));
    pnlOUT->setText(cardQuantity(t.out));
    pnlSF->setText(cardQuantity(t.final()));
    lPack->setText(WC().UsePack ? CardPackText(t.final(), m_cond, m_pack) : QString());
    showCard();
    btnPrint->setEnabled(grdInv->rowCount() > 0);
    // Buttons in a QDialog are auto-default, so with the focus here Enter presses this button
    // rather than computing the card again.
    if (btnPrint->isEnabled()) btnPrint->setFocus();
    return true;
}

// Reads the card back in the order it was written: date, time, then id for ties. Any other order
// would put the stored balances out of step with their rows.
void TfrmInventDet::showCard() {
    grdInv->setRowCount(0);
    m_idPiece.clear();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT DATE_INV, NO_PIECE, LIBELLE, QT_DB, QT_CR, QT_SLD, ID_PIECE FROM W_INVENT "
                               "ORDER BY DATE_INV, TIME_INV, ID_INV"));
    q.Open();
    // Only the in and out columns show a dash for zero; the balance is written as a figure even
    // then.
    const auto quantity = [](Money m) { return m.isZero() ? QStringLiteral(" - ") : cardQuantity(m); };
    for (; !q.Eof(); q.Next()) {
        const int row = grdInv->rowCount();
        grdInv->insertRow(row);
        const QString no = q.FieldByIndex(1).AsString();
        const QStringList cells{listing::DateText(q.FieldByIndex(0).AsDate()),
                                no,
                                q.FieldByIndex(2).AsString(),
                                quantity(q.FieldByIndex(3).AsDecimal()),
                                quantity(q.FieldByIndex(4).AsDecimal()),
                                listing::MoneyText(q.FieldByIndex(5).AsDecimal())};
        const QString k = no.trimmed();
        // Typed moves are grey and purchases pale green; every other row, the opening one
        // included, is white.
        const QColor shade = k.startsWith(QLatin1Char('M')) ? QColor(0xF5, 0xF5, 0xF5)
            : k.startsWith(QLatin1Char('H'))                ? QColor(0xF5, 0xFF, 0xE2)
                                                            : QColor(Qt::white);
        for (int c = 0; c < 6; ++c) {
            auto* it = new QTableWidgetItem(cells[c]);
            it->setTextAlignment(c == 0       ? Qt::AlignCenter
                                     : c >= 3 ? Qt::AlignRight | Qt::AlignVCenter
                                              : Qt::AlignLeft | Qt::AlignVCenter);
            it->setBackground(shade);
            // The table takes ownership of the item and deletes it when the rows are cleared.
            grdInv->setItem(row, c, it);
        }
        // One id for each grid row, at the same index; grdInvDblClick relies on this.
        m_idPiece.push_back(q.FieldByIndex(6).AsInteger());
    }
    q.Close();
}

void TfrmInventDet::grdInvDblClick() {
    const int row = grdInv->currentRow();
    // Covers no current row, and a row without an id or a piece number cell.
    if (row < 0 || row >= int(m_idPiece.size()) || !grdInv->item(row, 1)) return;
    const CardSource s = CardSourceOf(grdInv->item(row, 1)->text(), m_idPiece[size_t(row)]);
    if (s.kind.isEmpty()) return; // the opening row
    if (OpenSource) OpenSource(s.kind, s.id);
}

// Opens the document behind a row by its kind and key. Both transfer directions lead to the same
// window, since the two rows come from one record; an unknown kind does nothing.
void TfrmInventDet::openSource(const QString& kind, qint64 id) {
    if (kind == QLatin1String("V")) {
        OpenDocumentOf(QStringLiteral("FENT"), this, id);
    } else if (kind == QLatin1String("H")) {
        OpenDocumentOf(QStringLiteral("FENT_H"), this, id);
    } else if (kind == QLatin1String("CS")) {
        OpenTicketEditor(this, id);
    } else if (kind == QLatin1String("S") || kind == QLatin1String("E")) {
        TfrmTransfert dlg(this);
        dlg.IdFact = id;
        ShowModal(&dlg);
    } else if (kind == QLatin1String("M")) {
        TfrmMvtStk dlg(this);
        // The record and the mode are set before the window is shown.
        dlg.IdMvt = id;
        dlg.Mode = QStringLiteral("L");
        ShowModal(&dlg);
    }
}

void TfrmInventDet::btnPrintClick() {
    TFrmrptInventDet rpt;
    rpt.ProductText = edCd_Prod->text() + QStringLiteral(" : ") + lDesig->text();
    rpt.PeriodText = QStringLiteral("Période du ") + DateDeb->text() + QStringLiteral("  au ") + DateFin->text();
    RunListing(rpt, this);
}

void TfrmInventDet::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The label column takes the width left by the others: they add up to 510, and 8 more are kept
    // free. At 900 wide it gets 382, and it never goes below 120.
    grdInv->setColumnWidth(2, std::max(120, width() - 518));
}

// F3 picks an article, F10 prints and Enter computes. The last two are used up even when their
// button is disabled, so QDialog does not act on Enter by pressing a default button; other keys,
// Escape among them, go on to it.
void TfrmInventDet::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F3: RunAction([this] { btnFindArtClick(); }); return;
    case Qt::Key_F10:
        if (btnPrint->isEnabled()) RunAction([this] { btnPrintClick(); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (btnOk->isEnabled()) RunAction([this] { btnOkClick(); });
        return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

void OpenInventDet(QWidget* parent) {
    RunAction([parent] {
        // Lives on the stack for the length of the modal call, so the window and its card are gone
        // once it closes.
        TfrmInventDet dlg(parent);
        ShowModal(&dlg);
    });
}
