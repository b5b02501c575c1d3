/*
 * Follows the accounts of customers or suppliers: a party list on the left and, for the party
 * selected there, its figures, invoices and payments up to a chosen date. The first show runs
 * Prepare(), which builds the controls for one side, so the side must be set before that. From
 * then on a change of row or of date leads to ShowParty(), which recomputes the figures but
 * filters the two lists again only when m_shown differs from the selected party. Keys caught in
 * the party list, the search box or the window itself go through handleKey().
 */
#include "finance/USuivi_Tiers.h"

#include <QAction>
#include "ui/DateField.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/KeptPeriod.h"
#include "core/USession.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/YearOpenings.h"
#include "core/global.h"
#include "documents/DocOpeners.h"
#include "finance/PaymentViews.h"
#include "finance/UListVCR.h"
#include "finance/USitClient.h"
#include "money/DocTotalSql.h"
#include "money/Statement.h"
#include "money/TillFigures.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "printing/RunLayout.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

TfrmSuivi_Tiers::TfrmSuivi_Tiers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSuivi_Tiers"));
    setWindowTitle(QStringLiteral("Clients"));
    resize(980, 600);
}

TfrmSuivi_Tiers::~TfrmSuivi_Tiers() = default;

void TfrmSuivi_Tiers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_prepared) RunAction([this] { Prepare(); });
}

// The window is built once the side is known.
void TfrmSuivi_Tiers::build() {
    // The table and column names of the chosen side. They go into the SQL as text, while party ids
    // and dates are bound later by ShowParty().
    const PartyTables& t = TablesOf(side());
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Situation au : "), this));
    edDateF = PeriodEdit(this, "edDateF", YearPeriodEnd(WC().ExerciseYear, SessionToday()));
    top->addWidget(edDateF);
    top->addStretch();
    lay->addLayout(top);

    TListFrame::Config parties;
    parties.select = QStringLiteral("SELECT %1, NOM, OLDSOLDE FROM %2").arg(t.partyId, t.partyTable);
    parties.orderBy = QStringLiteral("NOM");
    parties.keyField = t.partyId;
    parties.columns = {{t.partyId, QStringLiteral("Ident.")}, {QStringLiteral("NOM"), QStringLiteral("Nom")}};
    // Names that begin with the typed text, whatever the case; the text is bound.
    parties.searchFields = {QStringLiteral("NOM")};
    parties.searchFromStart = true;
    parties.gridName = QStringLiteral("grdSuivi");
    grdSuivi = new TListFrame(&DM()->NARDEX, parties, this);
    // The search box shows once the user types in the list or presses F3.
    pnlSearch = grdSuivi->searchPanel();
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    if (auto* caption = pnlSearch->findChild<QLabel*>()) caption->setText(QStringLiteral("Rechercher ...."));
    pnlSearch->hide();
    edSearch = grdSuivi->searchEdit();
    // A focused child gets a key before the dialog does, so the list and the box are watched here.
    // Otherwise they could use up letters and arrows that handleKey() needs.
    grdSuivi->grid()->installEventFilter(this);
    edSearch->installEventFilter(this);

    TListFrame::Config docs;
    docs.select = QStringLiteral(
                      "SELECT ID_FACT, NOFACT, DFACT, HFACT, MP, AVOIR, %1 AS TOT, "
                      "DECODE(MP, 0, '%3', 1, '%4', 2, '%5', 3, '%6', 4, '%7', '%8') AS LMP FROM %2")
                      .arg(DocTotalSqlOf(t.docs), t.docs, PaymentModeNames[0], PaymentModeNames[1], PaymentModeNames[2],
                           PaymentModeNames[3], PaymentModeNames[4]);
    docs.orderBy = QStringLiteral("NOFACT DESC");
    docs.keyField = QStringLiteral("ID_FACT");
    // MP is selected without a column of its own: the text colour below reads it.
    docs.columns = {{QStringLiteral("NOFACT"), QStringLiteral("No Fact.")},
                    {QStringLiteral("DFACT"), QStringLiteral("Date")},
                    {QStringLiteral("TOT"), QStringLiteral("Total T.T.C")},
                    {QStringLiteral("LMP"), QStringLiteral("Paiement")}};
    docs.calculatedFields = {QStringLiteral("TOT"), QStringLiteral("LMP")};
    // Striped rows would blur the tint that rowColor gives to negative totals.
    docs.alternateRowColor = std::nullopt;
    docs.gridName = QStringLiteral("grdListFact");
    grdListFact = new TListFrame(&DM()->NARDEX, docs, this);
    grdListFact->model()->setDisplayGrouped(QStringLiteral("TOT"));
    // By payment mode: cash in black, cheque and transfer in green, others in red;
    // a negative total on light yellow.
    grdListFact->rowTextColor = [this](int row) -> std::optional<QColor> {
        const int mp = grdListFact->value(row, QStringLiteral("MP")).toInt();
        if (mp == 0) return QColor(Qt::black);
        if (mp == 1 || mp == 3) return QColor(0, 128, 0);
        return QColor(Qt::red);
    };
    grdListFact->rowColor = [this](int row) -> std::optional<QColor> {
        if (grdListFact->value(row, QStringLiteral("TOT")).value<Money>() < Money(0)) return QColor(0xFB, 0xE6, 0xAA);
        return std::nullopt;
    };

    TListFrame::Config pays;
    // A financial credit note's row under the note's caption: refunded, its
    // refund comes off the payments' column (the money went back); on credit
    // it is no money and stands in a column of its own. The payments' column
    // adds up to "Total Versements".
    const PartySide party = IsSupplier ? PartySide::Supplier : PartySide::Customer;
    // The alias A given to the three SQL helpers must be the one in the FROM clause. The markers
    // are filled by a single arg() call, which does not look for markers inside the text it has
    // just inserted.
    pays.select =
        QStringLiteral("SELECT A.%1 AS DATE_VRS, %3 AS LIBELLE, %4 AS MONTANT, %5 AS AVOIR FROM %2 A")
            .arg(t.paymentDate, t.payments, till::PaymentCaptionSql(party, QStringLiteral("A")),
                 till::NetPaidSql(party, QStringLiteral("A")), till::NoteAmountSql(party, QStringLiteral("A")));
    // Replaces the query above. The union sits in a subquery so that the filters of ShowParty()
    // act on payments and tickets alike; for that, the party and date columns are exposed again
    // under their own names, which the first half gives to both. The halves are matched by
    // position, so their columns and casts must change together. UNION ALL keeps equal rows, such
    // as two payments of 50.00 with the same caption on one day, where UNION would merge them into
    // one.
    if (t.tillTickets) {
        // A named customer's till ticket is a payment of his too (what he
        // handed over, cash and cheque): it is among the rows that make
        // "Total Versements", once, under its own caption. Tickets name their
        // customer as text.
        pays.select =
            QStringLiteral(
                "SELECT * FROM (SELECT A.%1 AS DATE_VRS, CAST(%3 AS VARCHAR(120)) AS LIBELLE, "
                "CAST(%4 AS NUMERIC(18, 2)) AS MONTANT, CAST(%5 AS NUMERIC(18, 2)) AS AVOIR, A.%6 AS %6, A.%1 AS %1 "
                "FROM %2 A UNION ALL SELECT S.DFACT, CAST('%7' || S.ID_FACT AS VARCHAR(120)), "
                "CAST(%8 AS NUMERIC(18, 2)), CAST(NULL AS NUMERIC(18, 2)), P.%6, S.DFACT FROM FENT_CS S "
                "JOIN %9 P ON S.ID_CLIENT = CAST(P.%6 AS VARCHAR(20))) PAYMENT_ROWS")
                .arg(t.paymentDate, t.payments, till::PaymentCaptionSql(party, QStringLiteral("A")),
                     till::NetPaidSql(party, QStringLiteral("A")), till::NoteAmountSql(party, QStringLiteral("A")),
                     t.partyId, kTicketLabel, TicketTotalSql(QStringLiteral("S")), t.partyTable);
    }
    pays.orderBy = QStringLiteral("1 DESC");
    pays.columns = {{QStringLiteral("DATE_VRS"), QStringLiteral("Date")},
                    {QStringLiteral("LIBELLE"), QStringLiteral("No Fact.")},
                    {QStringLiteral("MONTANT"), QStringLiteral("Total T.T.C")},
                    {QStringLiteral("AVOIR"), QStringLiteral("Avoir fin.")}};
    pays.alternateRowColor = std::nullopt;
    pays.gridName = QStringLiteral("grdVrs");
    grdVrs = new TListFrame(&DM()->NARDEX, pays, this);
    grdVrs->model()->setDisplayGrouped(QStringLiteral("MONTANT"));

    auto* split = new QSplitter(this);
    split->addWidget(grdSuivi);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* figs = new QGridLayout;
    auto figure = [&](int row, const char* name, const QString& caption) {
        auto* l = new QLabel(right);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figs->addWidget(new QLabel(caption, right), row, 0);
        figs->addWidget(l, row, 1);
        return l;
    };
    lOldSolde = figure(0, "lOldSolde", QStringLiteral("Solde antérieur : "));
    lOldSoldeNote = new QLabel(right);
    lOldSoldeNote->setObjectName(QStringLiteral("lOldSoldeNote"));
    lOldSoldeNote->setStyleSheet(QStringLiteral("color: #b00000"));
    figs->addWidget(lOldSoldeNote, 0, 2);
    lCA = figure(1, "lCA", QStringLiteral("Chiffre d'affaire : "));
    lVrs = figure(2, "lVrs", QStringLiteral("Total Versements (avoirs remboursés déduits) : "));
    lSolde = figure(3, "lSolde", QStringLiteral("Nouveau solde : "));
    lLastDate = figure(4, "lLastDate", QStringLiteral("Dernière livraison"));
    rl->addLayout(figs);
    rl->addWidget(grdListFact, 2);
    rl->addWidget(grdVrs, 1);
    split->addWidget(right);
    lay->addWidget(split, 1);

    mnShowFact = grdListFact->addCommand(QStringLiteral("ShowFact"), QStringLiteral("Voir le détail de la facture"),
                                         TListFrame::NeedsRow, [this] { OpenDocument(); });
    grdListFact->setOpenCommand(mnShowFact);
    grdListFact->button(mnShowFact)->hide();
    grdListFact->finishButtonRow({});
    grdVrs->finishButtonRow({});
    // The party's windows: on the supplier side, the supplier's own.
    mnVCR =
        grdSuivi->addCommand(QStringLiteral("VCR"),
                             IsSupplier ? QStringLiteral("Versement fournisseur") : QStringLiteral("Versement client"),
                             TListFrame::NeedsRow, [this] { OpenPayments(); });
    mnSitClient =
        grdSuivi->addCommand(QStringLiteral("SitClient"),
                             IsSupplier ? QStringLiteral("Situation Fournisseur") : QStringLiteral("Situation Client"),
                             TListFrame::NeedsRow, [this] { OpenStatement(); });
    // Printing from the party list goes to PrintList(), which prints the invoices of the selected
    // party and not the list of parties.
    grdSuivi->printGrid = [this](TDBGrid*, const QString&) { PrintList(); };
    mnPrintList =
        grdSuivi->addCommand(QStringLiteral("PrintList"), QStringLiteral("Imprimer"), 0, [this] { PrintList(); });
    grdSuivi->button(mnVCR)->hide();
    grdSuivi->button(mnSitClient)->hide();
    grdSuivi->button(mnPrintList)->setText(QStringLiteral("Imprimer le listing"));
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer cet écran"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* mnClose = grdSuivi->popupMenu()->addAction(QStringLiteral("Fermer"));
    mnClose->setObjectName(QStringLiteral("mnClose"));
    mnClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    grdSuivi->finishButtonRow({btnClose});

    // Connected last, when the labels and lists that ShowParty() writes to exist.
    connect(grdSuivi, &TListFrame::currentRowChanged, this, [this] { RunAction([this] { ShowParty(); }); });
    // Shown again at each whole date typed; a date not yet whole (or none)
    // leaves the figures of the last one.
    connect(edDateF, &DateField::dateChanged, this, [this](const QDate& d) {
        if (!d.isValid()) return;
        RunAction([this] {
            // Marks the lists as out of date; -1 is taken, as it stands for no selection. With
            // party 12 shown and only the date changed, 12 would equal m_shown and both lists
            // would keep the old date. Against -2 it differs, and they are filtered again.
            m_shown = -2;
            grdSuivi->reload();
            ShowParty();
        });
    });
}

// The order matters: m_followUp must exist before ShowParty() does anything, the commands before
// their rights are applied, and the party list must be loaded before the last line shows its
// current row. The flag is set at the start, so a second call returns at once.
void TfrmSuivi_Tiers::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    m_followUp = std::make_unique<FollowUp>(DM()->NARDEX, side(), WC().ExerciseYear);
    build();
    mnSitClient->setVisible(
        DM()->CanRead(IsSupplier ? QStringLiteral("mnSitFour") : QStringLiteral("mnSitClient"), WC().CurrentUserId));
    mnVCR->setVisible(
        DM()->CanRead(IsSupplier ? QStringLiteral("mnListVFR") : QStringLiteral("mnListVCR"), WC().CurrentUserId));
    grdSuivi->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    grdSuivi->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
    RestoreFormPosition(this);
    grdSuivi->refresh();
    // Without a layout of the user's, the code column is as wide as a code
    // and its title: the name takes the rest.
    if (const int id = grdSuivi->grid()->columnOfField(TablesOf(side()).partyId);
        id >= 0 && grdSuivi->layoutFields().isEmpty())
        grdSuivi->grid()->setColumnWidth(
            id,
            qMax(GridTitleWidth(grdSuivi->grid(), id), GridCellWidth(grdSuivi->grid(), id, QStringLiteral("000000"))));
    ShowParty();
}

void TfrmSuivi_Tiers::ShowParty() {
    if (!m_followUp) return;
    const QVariant key = grdSuivi->currentKey();
    // -1 means that no party is selected. The figures then come from an empty FollowUpFigures, and
    // both lists are filtered on an id of -1 instead of keeping the rows of the previous party.
    const qint64 id = key.isValid() ? key.toLongLong() : -1;
    const QDate d = edDateF->date();
    if (!d.isValid()) return;
    BusyCursor busy;
    m_figures = id == -1 ? FollowUpFigures() : m_followUp->At(id, d);
    if (id != m_shown) {
        const PartyTables& t = TablesOf(side());
        grdListFact->setFilter({{t.partyId + QStringLiteral(" = :ID_TIERS"), {{QStringLiteral("ID_TIERS"), id}}},
                                {QStringLiteral("DFACT <= :DATE_F"), {{QStringLiteral("DATE_F"), d}}}});
        grdVrs->setFilter({{t.partyId + QStringLiteral(" = :ID_TIERS"), {{QStringLiteral("ID_TIERS"), id}}},
                           {t.paymentDate + QStringLiteral(" <= :DATE_F"), {{QStringLiteral("DATE_F"), d}}}});
        m_shown = id;
    }
    mnShowFact->setEnabled(grdListFact->rowCount() > 0);
    grdSuivi->statusPanel(QStringLiteral("pnlDocs"))
        ->setText(QString::number(m_figures.documents) + QStringLiteral(" Facture(s)"));
    lOldSolde->setText(FormatCurrency(m_figures.opening).trimmed());
    // Until the year before is closed into this one, the openings are
    // provisional.
    lOldSoldeNote->setText((PendingOpenings(DM()->NARDEX) & (IsSupplier ? OpeningSuppliers : OpeningCustomers))
                               ? ProvisionalOpeningNote(WC().ExerciseYear)
                               : QString());
    lCA->setText(FormatCurrency(m_figures.turnover).trimmed());
    lVrs->setText(FormatCurrency(m_figures.paid).trimmed());
    lSolde->setText(FormatCurrency(m_figures.balance).trimmed());
    lLastDate->setText(DateInWords(m_figures.lastDocument));
}

void TfrmSuivi_Tiers::OpenDocument() {
    const QVariant id = grdListFact->currentKey();
    if (!id.isValid()) return;
    OpenDocumentOf(TablesOf(side()).docs, this, id.toLongLong());
}

void TfrmSuivi_Tiers::OpenPayments() {
    const QVariant id = grdSuivi->currentKey();
    if (!id.isValid()) return;
    OpenPaymentList(!IsSupplier, this, id.toLongLong(),
                    grdSuivi->currentValue(QStringLiteral("NOM")).toString().trimmed());
}

// The double colon in the call below is needed: inside the class the plain name means this very
// method, which hides the free function.
void TfrmSuivi_Tiers::OpenStatement() {
    const QVariant id = grdSuivi->currentKey();
    if (!id.isValid()) return;
    ::OpenStatement(!IsSupplier, this, id.toLongLong(),
                    grdSuivi->currentValue(QStringLiteral("NOM")).toString().trimmed());
}

// The invoices come from the grid and the figures from the labels as shown, so nothing is computed
// again. Without a valid date it returns before the report is made.
void TfrmSuivi_Tiers::PrintList() {
    const std::optional<QDate> dateF = CheckedDate(edDateF);
    if (!dateF) return;
    TfrmRptDyn_List rpt;
    rpt.Grid = grdListFact->grid();
    const QString name = grdSuivi->currentValue(QStringLiteral("NOM")).toString().trimmed();
    rpt.lTitle =
        (IsSupplier ? QStringLiteral("Facture du Fournisseur : ") : QStringLiteral("Factures du client : ")) + name;
    rpt.lPeriode = QStringLiteral("Au ") + FormatDate(*dateF);
    rpt.SummaryHeight = 56;
    rpt.dbLastDate = lLastDate->text();
    rpt.dbCA = lCA->text();
    rpt.dbOldSld = lOldSolde->text();
    rpt.dbVrs = lVrs->text();
    rpt.dbNwSld = lSolde->text();
    RunLayout(rpt, this);
}

// Accept and reject both end here, so the position is saved on either way out. A window that was
// never prepared never had its position restored, and saving it would replace the stored one.
void TfrmSuivi_Tiers::done(int r) {
    if (m_prepared) SaveFormPosition(this);
    QDialog::done(r);
}

// The panel is shown before the focus is asked for, since a hidden box cannot take it. F3 passes
// an empty text, which drops an earlier search.
void TfrmSuivi_Tiers::openSearch(const QString& typed) {
    pnlSearch->show();
    edSearch->setFocus();
    if (grdSuivi->searchText() != typed || edSearch->text() != typed)
        RunAction([this, &typed] { grdSuivi->setSearchText(typed); });
    // The cursor goes behind the first letter, so that typing D then U gives DU and not UD.
    edSearch->setCursorPosition(int(edSearch->text().size()));
}

// The search is cleared before the panel goes, or the list would stay filtered with nothing on
// screen to show why.
void TfrmSuivi_Tiers::cancelSearch() {
    if (!grdSuivi->searchText().isEmpty() || !edSearch->text().isEmpty())
        RunAction([this] { grdSuivi->setSearchText(QString()); });
    pnlSearch->hide();
    grdSuivi->grid()->setFocus();
}

// Returns true when the key is used up. inPartyGrid matters only for starting a search by typing,
// so that a letter typed elsewhere in the window does not open the box.
bool TfrmSuivi_Tiers::handleKey(QKeyEvent* e, bool inPartyGrid) {
    const bool searching = !pnlSearch->isHidden();
    // Keypad keys carry a modifier of their own; unless it is removed, an arrow from the keypad
    // would count as modified and be refused below.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier) return false;
        // Escape goes back one step at a time. With a search open and the focus in the list, the
        // first press returns to the box, the second clears and hides the search, and the third
        // closes the window.
        if (searching && grdSuivi->grid()->hasFocus())
            edSearch->setFocus();
        else if (searching)
            cancelSearch();
        else
            reject();
        return true;
    case Qt::Key_F3:
        if (mods != Qt::NoModifier) return false;
        openSearch(QString());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!searching || !edSearch->hasFocus() || mods != Qt::NoModifier) return false;
        // At either end the selection stays put: Up from row 0 gives -1, which is refused, but the
        // focus still moves to the list.
        const int row = grdSuivi->currentRow() + (e->key() == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < grdSuivi->rowCount()) grdSuivi->setCurrentRow(row);
        grdSuivi->grid()->setFocus();
        return true;
    }
    default: break;
    }
    // A printable character typed in the party list starts a search with it.
    const QString text = e->text();
    // Codes up to 31 are control characters: Enter sends 13 and Tab 9, which must not open a
    // search. Shift is allowed, for capitals, while Ctrl, Alt and Meta are left to the shortcuts.
    if (inPartyGrid && !searching && text.size() == 1 && text.at(0).unicode() > 31 && text.at(0).isPrint() &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        openSearch(text);
        return true;
    }
    return false;
}

// True keeps the key from the watched widget. A key not used here goes on to that widget and, if
// ignored there, can come up to keyPressEvent(), where handleKey() sees it again with inPartyGrid
// false.
bool TfrmSuivi_Tiers::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && grdSuivi && (watched == grdSuivi->grid() || watched == edSearch) &&
        handleKey(static_cast<QKeyEvent*>(event), watched == grdSuivi->grid()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Catches keys that the other controls leave unused. handleKey() goes first because QDialog closes
// on Escape at once, without the steps of the search.
void TfrmSuivi_Tiers::keyPressEvent(QKeyEvent* e) {
    if (grdSuivi && handleKey(e, false)) return;
    QDialog::keyPressEvent(e);
}
