/*
 * Shows and edits one customer of the FCL table, with its balance, loyalty points and a history of
 * invoices and till tickets. moveTo chooses the customer from a list in name order, and ShowClient
 * fills the controls and puts the record frame back in browse state, which also closes the
 * history. IdClient is shared by nearly all of it: -1 means no customer, or one being entered and
 * not yet stored. The record frame drives new, modify, delete and save through the callbacks set
 * in connectRecord and setupSaving, so the frame and the fields must be built before those two
 * run. Data is first read when the window shows, and a database event then refreshes it while
 * nothing is being entered.
 */
#include "masterdata/UClient.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <vector>

#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "core/YearOpenings.h"
#include "core/UInfos.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/EventListener.h"
#include "fb/Query.h"
#include "masterdata/PartyRules.h"
#include "money/DocTotalSql.h"
#include "money/Figures.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "printing/URptEtiqNomClt.h"
#include "printing/RunLayout.h"
#include "ui/Modal.h"
#include "ui/PartyBlock.h"
#include "ui/UFormHelpers.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {

// The right that decides whether this window may write; showEvent reads it once into m_canWrite.
const QString kClientRight = QStringLiteral("mnListClient");
// The listener compares the received event with this exact text, so it must stay equal to the name
// posted in the database.
const QString kTransEvent = QStringLiteral("TRANS UPDATED");

// The field each history column sorts by, in the grids' column order.
const QStringList kFactFields{QStringLiteral("NOFACT"), QStringLiteral("DFACT"), QStringLiteral("MP"),
                              QStringLiteral("TOTAL")};
// SortHistory puts these names straight into ORDER BY, so each has to be a column or an alias of
// the select in LoadTickets; TOT_BRUT and TOTAL exist there only as aliases.
const QStringList kTicketFields{QStringLiteral("ID_FACT"), QStringLiteral("DFACT"), QStringLiteral("TOT_BRUT"),
                                QStringLiteral("MT_REM"), QStringLiteral("TOTAL")};

// The order clause after a click on a field's title: the field, or the field
// downwards when the clause was exactly that field.
QString NextOrder(const QString& current, const QString& field) {
    // Repeated clicks alternate: "DFACT" becomes "DFACT DESCENDING", and the next click gives
    // "DFACT" again because the longer clause no longer equals the bare field. A click on another
    // title starts upwards.
    return current == field ? field + QStringLiteral(" DESCENDING") : field;
}

// The key of the grid's current row (column 0's stored id), -1 when none.
qint64 CurrentKey(const QTableWidget* g) {
    // The row is tested first because currentRow is -1 when nothing is selected, and the cell
    // itself may be null.
    const QTableWidgetItem* it = g->currentRow() >= 0 ? g->item(g->currentRow(), 0) : nullptr;
    return it ? it->data(Qt::UserRole).toLongLong() : -1;
}

// Makes the row with that key current so that a reload keeps the user's place. A key that is gone,
// or -1, falls back to the first row, and an empty grid is left alone.
void SelectKeyRow(QTableWidget* g, qint64 key) {
    if (g->rowCount() == 0) return;
    int row = 0;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->data(Qt::UserRole).toLongLong() == key) row = r;
    g->setCurrentCell(row, 0);
}

// A drop-down whose opening clears its own choice: the way to leave it empty.
class ClearingCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The choice is dropped before the list opens, so closing the list without picking leaves the
    // field empty instead of restoring the former value.
    void showPopup() override {
        setCurrentIndex(-1);
        QComboBox::showPopup();
    }
};

// A maxLength of 0 or less keeps Qt's own limit. The object name lets the control be found by
// name.
QLineEdit* clientEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QComboBox* Combo(QWidget* parent, const char* name, bool clearing) {
    QComboBox* c = clearing ? new ClearingCombo(parent) : new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The chosen key of a lookup, -1 when nothing is chosen.
int KeyOf(const QComboBox* c) {
    const QVariant v = c->currentData();
    // Entries added without item data also give -1. cmbCat is filled that way, which is why the
    // save reads its index and not this key.
    return c->currentIndex() < 0 || !v.isValid() ? -1 : v.toInt();
}

// A key absent from the list gives -1 from findData, which empties the choice. The cast to int
// matches the type FillLookup stores as item data.
void SelectKey(QComboBox* c, qint64 key) { c->setCurrentIndex(key < 0 ? -1 : c->findData(int(key))); }

// Refills a drop-down while keeping the chosen key, so a refresh in the middle of an entry doesn't
// lose it. The statement must return the key first and the text second.
void FillLookup(QComboBox* c, const QString& sql) {
    const int keep = KeyOf(c);
    c->clear();
    fb::Query q(DM()->NARDEX, sql);
    for (q.Open(); !q.Eof(); q.Next())
        c->addItem(q.FieldByIndex(1).AsString().trimmed(), int(q.FieldByIndex(0).AsInteger()));
    // Needed even when nothing was chosen: Qt selects the first item added to an empty drop-down,
    // and this puts the choice back to the kept key or to none.
    SelectKey(c, keep);
}

// Shared by the save check and by AmountOf, so the text is checked and stored under the same
// number rules.
NumericFormat creditFormat() { return PriceFormat(QStringLiteral("Crédit maximum")); }
// Text that can't be read counts as zero. The first save step runs CheckedNumber on the same
// field, so a mistyped amount stops the save there and isn't stored as zero.
Money AmountOf(const QLineEdit* e) { return ReadTypedNumber(e->text(), creditFormat()).value.value_or(Money()); }

QString Points(Money m) { return m.toString(2); }

// Reads one setting from the first T_PARAMS row. The column name is pasted into the statement, so
// pass a fixed name and never typed text. An empty table gives zero, which the callers treat as
// points not being configured.
Money ParamMoney(const char* column) {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT FIRST 1 %1 FROM T_PARAMS").arg(QString::fromLatin1(column)));
    q.Open();
    return q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(align);
    // Leaving out the editable flag keeps the history read-only while its rows can still be
    // selected.
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

} // namespace

// The order of the build calls matters: buildMenu connects btnMenu, which buildRecordButtons
// creates, and connectRecord and setupSaving hang their callbacks on Record, created there too.
TfrmClient::TfrmClient(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmClient"));
    setWindowTitle(QStringLiteral("Fiche Client"));
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(buildNavigation());
    lay->addLayout(buildFields());
    // The history over the lower part of the window.
    lay->addWidget(buildHistory());
    lay->addLayout(buildRecordButtons());
    buildMenu();
    lay->addWidget(buildStatusBar());
    connectCommands();
    connectRecord();
    setupSaving();
    // Comes last because the state callback touches the fields, the navigation buttons,
    // btnFactures and mnRecalcPointOfAll, which must all exist by then.
    Record->setState(RecordState::Browse);
}

// Prior, next and the history's switch.
QHBoxLayout* TfrmClient::buildNavigation() {
    auto* nav = new QHBoxLayout;
    btnPrior = FormButton(this, "btnPrior", QStringLiteral("<"));
    btnPrior->setToolTip(QStringLiteral("Client précédent"));
    btnNext = FormButton(this, "btnNext", QStringLiteral(">"));
    btnNext->setToolTip(QStringLiteral("Client suivant"));
    btnFactures = FormButton(this, "btnFactures", QStringLiteral("Factures"));
    btnFactures->setToolTip(QStringLiteral("Factures du client"));
    // The checked state of this button is the record of whether the history is open; code opens
    // and closes the history by changing it.
    btnFactures->setCheckable(true);
    nav->addWidget(btnPrior);
    nav->addWidget(btnNext);
    nav->addStretch();
    nav->addWidget(btnFactures);
    return nav;
}

// The customer's fields, in the shared party block.
QGridLayout* TfrmClient::buildFields() {
    auto* grid = new QGridLayout;
    Party = new PartyBlock(this, grid);
    edNom = Party->addName(300);
    edCode = clientEdit(this, "edCode", 20);
    edActivite = Party->addActivity(60);
    cmbFam = Combo(this, "cmbFam", true);
    cmbCom = Combo(this, "cmbCom", true);
    cmbCat = Combo(this, "cmbCat", false);
    // The position in this list is what is stored in ID_CAT: the blank entry is 0 and "Prix de
    // vente 3" is 3. Inserting or reordering entries would change the meaning of the rows already
    // stored.
    cmbCat->addItems({QString(), QStringLiteral("Prix de vente 1"), QStringLiteral("Prix de vente 2"),
                      QStringLiteral("Prix de vente 3"), QStringLiteral("Prix de vente 4"),
                      QStringLiteral("Prix d'achat de la fiche article"), QStringLiteral("Dernier prix d'achat")});
    edAdr = Party->addAddress();
    cmbWil = Party->addWilaya();
    Party->addPhoneAndFax();
    // The party block creates these edits and the window keeps its own pointers to the same
    // widgets, so the pointers can be copied only after the matching add call.
    edTel = Party->edTel;
    edFax = Party->edFax;
    Party->addFiscalIds();
    edRC = Party->edRC;
    edMF = Party->edMF;
    edAI = Party->edAI;
    edNIS = clientEdit(this, "edNIS", 20);
    edCreditMax = clientEdit(this, "edCreditMax", 20);
    Party->addBalances(QStringLiteral("Double-cliquer pour afficher le solde du client"));
    edOldSolde = Party->edOldSolde;
    edCurSolde = Party->edCurSolde;
    lPoints = new QLabel(QStringLiteral("0.00"), this);
    lPoints->setObjectName(QStringLiteral("lPoints"));
    lIdClient = new QLabel(this);
    lIdClient->setObjectName(QStringLiteral("lIdClient"));
    lIdClient->setStyleSheet(QStringLiteral("color: grey"));
    btnFam = FormButton(this, "btnFam", QStringLiteral("..."));
    btnCom = FormButton(this, "btnCom", QStringLiteral("..."));
    btnWil = Party->addWilayaButton();

    PartyBlock& p = *Party;
    p.row(QStringLiteral("Code : "), edCode, lIdClient);
    p.row(QStringLiteral("Nom/R.Soc.: "), edNom);
    p.row(QStringLiteral("Activité : "), edActivite);
    p.row(QStringLiteral("Famille : "), cmbFam, btnFam);
    p.row(QStringLiteral("Commercial : "), cmbCom, btnCom);
    p.row(QStringLiteral("Catégorie prix : "), cmbCat);
    p.row(QStringLiteral("Adresse : "), edAdr);
    p.row(QStringLiteral("Wilaya : "), cmbWil, btnWil);
    p.row(QStringLiteral("Tél : "), edTel);
    p.row(QStringLiteral("Fax : "), edFax);
    p.row(QStringLiteral("R.C : "), edRC);
    p.row(QStringLiteral("M.F : "), edMF);
    p.row(QStringLiteral("A.I : "), edAI);
    p.row(QStringLiteral("NIS : "), edNIS);
    p.row(QStringLiteral("Crédit Max. : "), edCreditMax);
    p.row(QStringLiteral("Antérieur : "), edOldSolde, Party->lOldSoldeNote);
    p.row(QStringLiteral("Actuel : "), edCurSolde);
    p.row(QStringLiteral("Nb Points : "), lPoints);
    return grid;
}

// The invoices and till tickets of the customer, each tab with its total.
QWidget* TfrmClient::buildHistory() {
    pnlHistory = new QWidget(this);
    pnlHistory->setObjectName(QStringLiteral("pnlHistory"));
    auto* hl = new QVBoxLayout(pnlHistory);
    pcHistory = new QTabWidget(pnlHistory);
    pcHistory->setObjectName(QStringLiteral("pcHistory"));
    grdFact = ListGrid(pcHistory, "grdFact",
                       {QStringLiteral("No Facture"), QStringLiteral("Date"), QStringLiteral("Paiement"),
                        QStringLiteral("Total Facture")});
    grdTickets = ListGrid(pcHistory, "grdTickets",
                          {QStringLiteral("No Ticket"), QStringLiteral("Date"), QStringLiteral("Total Brut"),
                           QStringLiteral("Remise"), QStringLiteral("Total Ticket ")});
    grdTickets->setStyleSheet(QStringLiteral("QTableWidget { background: black; color: lightgreen; }"));
    auto* factPage = new QWidget(pcHistory);
    auto* fl = new QVBoxLayout(factPage);
    lTotFact = new QLabel(QStringLiteral("Total : 0.00"), factPage);
    lTotFact->setObjectName(QStringLiteral("lTotFact"));
    fl->addWidget(grdFact);
    fl->addWidget(lTotFact);
    auto* tickPage = new QWidget(pcHistory);
    auto* tl = new QVBoxLayout(tickPage);
    lTotTickets = new QLabel(tickPage);
    lTotTickets->setObjectName(QStringLiteral("lTotTickets"));
    tl->addWidget(grdTickets);
    tl->addWidget(lTotTickets);
    // One handler serves both grids; the grid is captured so that SortHistory knows which order
    // clause to change.
    for (QTableWidget* g : {grdFact, grdTickets})
        connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, g](int section) { RunAction([this, g, section] { SortHistory(g, section); }); });
    pcHistory->addTab(factPage, QStringLiteral("Factures"));
    pcHistory->addTab(tickPage, QStringLiteral("Tickets de caisse"));
    hl->addWidget(pcHistory);
    // Hidden until SetHistoryShown opens it, so the customer's fields are what the window shows
    // first.
    pnlHistory->hide();
    return pnlHistory;
}

// The record's buttons, with the menu's button among them.
QHBoxLayout* TfrmClient::buildRecordButtons() {
    Record = new TRecordFrame(this);
    Record->btnNew->setToolTip(QStringLiteral("Ajouter un nouveau client"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnDelete->setToolTip(QStringLiteral("Retirer le client"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->btnCancel->setToolTip(QStringLiteral("Annuler les modifications"));
    Record->btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    auto* buttons = Record->buttonRow();
    btnMenu = FormButton(this, "btnMenu", QStringLiteral("&Menu..."));
    // Positions count from zero, so the menu button becomes the sixth item of the frame's row.
    // Adding or removing a button in that row shifts where it lands.
    buttons->insertWidget(5, btnMenu);
    return buttons;
}

// The menu: the loyalty points and the name label.
void TfrmClient::buildMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnRecalcPoint = PopupMenu1->addAction(QStringLiteral("Recalculer les point du client"));
    mnRecalcPoint->setObjectName(QStringLiteral("mnRecalcPoint"));
    mnRecalcPointOfAll = PopupMenu1->addAction(QStringLiteral("Recalculer les point de tous les clients"));
    mnRecalcPointOfAll->setObjectName(QStringLiteral("mnRecalcPointOfAll"));
    mnPrintName = PopupMenu1->addAction(QStringLiteral("Imprimer le nom client sur etiquette"));
    mnPrintName->setObjectName(QStringLiteral("mnPrintName"));
    connect(mnPrintName, &QAction::triggered, this, [this] {
        // the name being edited, on one label
        TfrmRptEtiqNomClt frm;
        // Takes the text of the field and not the stored row, so a name changed but not yet saved
        // is what gets printed.
        frm.ClientName = edNom->text();
        const QString error = frm.CheckBeforePrint();
        if (!error.isEmpty()) {
            ErrorBox(error);
            return;
        }
        // frm is a local object, so RunLayout has to be finished with it before this handler
        // returns.
        RunLayout(frm, this);
    });
    // The text and the enabled state are worked out each time the menu opens, since the name and
    // the record state change in between. Recalculating for one customer needs a stored row and no
    // entry in progress.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        mnRecalcPoint->setText(QStringLiteral("Recalculer les point de ") + edNom->text());
        mnRecalcPoint->setEnabled(IdClient != -1 && Record->state() == RecordState::Browse);
    });
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position received is relative to the window and must be turned into a screen position
    // before the menu can open there.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
    connect(mnRecalcPoint, &QAction::triggered, this, [this] { RunAction([this] { mnRecalcPointClick(); }); });
    connect(mnRecalcPointOfAll, &QAction::triggered, this,
            [this] { RunAction([this] { mnRecalcPointOfAllClick(); }); });
}

// No pointers to the two labels are kept: showEvent finds them by the object names given here, so
// the names must change in both places together.
QStatusBar* TfrmClient::buildStatusBar() {
    StatusBar1 = FormStatusBar(this);
    auto* pnlUser = new QLabel(StatusBar1);
    pnlUser->setObjectName(QStringLiteral("pnlUser"));
    auto* pnlYear = new QLabel(StatusBar1);
    pnlYear->setObjectName(QStringLiteral("pnlYear"));
    StatusBar1->addWidget(pnlUser);
    StatusBar1->addWidget(pnlYear);
    return StatusBar1;
}

// The navigation, history and reference-list buttons.
void TfrmClient::connectCommands() {
    connect(btnPrior, &QPushButton::clicked, this, [this] { RunAction([this] { Prior(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { RunAction([this] { Next(); }); });
    // Connected to toggled and not to clicked, so that a setChecked from code opens or closes the
    // history just as the user's click does.
    connect(btnFactures, &QPushButton::toggled, this,
            [this](bool on) { RunAction([this, on] { SetHistoryShown(on); }); });
    connect(Party, &PartyBlock::balanceAsked, this, [this] { RunAction([this] { ShowBalance(); }); });
    // The three reference buttons name a menu entry, so the list opened is the one registered for
    // the main menu.
    connect(btnFam, &QPushButton::clicked, this, [this] { openReferenceList(QStringLiteral("mnFam_Fcl")); });
    connect(btnCom, &QPushButton::clicked, this, [this] { openReferenceList(QStringLiteral("mnComm")); });
    connect(btnWil, &QPushButton::clicked, this, [this] { openReferenceList(QStringLiteral("mnWilaya")); });
}

// The record frame's keys, rights and states.
void TfrmClient::connectRecord() {
    Record->installBrowseKeys([this](RecordMove to) { moveTo(to); });

    // These two callbacks read the members at the time they are called, so the right that
    // showEvent loads later still takes effect.
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return IdClient != -1; };
    // Remembers the customer on screen for onCancel before IdClient becomes -1, the mark of a new
    // entry. Swapping the two assignments would lose the way back.
    Record->onNew = [this] {
        m_beforeNewId = IdClient;
        IdClient = -1;
        clearFields();
        edNom->setFocus();
    };
    Record->onEdit = [this] {
        // The counter customer keeps its name.
        edNom->setReadOnly(edNom->text().trimmed() == kCounterClientName);
        edNom->setFocus();
    };
    Record->onCancel = [this] {
        // A cancelled new entry goes back to the customer shown before it.
        if (IdClient == -1) IdClient = int(m_beforeNewId);
        // Reads the row again from the database, which discards whatever was typed.
        moveTo(RecordMove::Stay);
    };
    // When the customer was deleted, its id is no longer in the list and the move lands on the
    // first customer. If nothing was deleted, the window stays as it is.
    Record->onDelete = [this] {
        if (!AskAndDeleteParty(PartySide::Customer, IdClient)) return;
        moveTo(RecordMove::Stay);
    };
    // Switches the controls between reading and entry. Moving to another customer is blocked
    // during entry, as it would replace the typed text with another row.
    Record->onStateChanged = [this](RecordState s) {
        const bool entry = s != RecordState::Browse;
        Party->setEntry(entry);
        for (QWidget* w :
             std::initializer_list<QWidget*>{edCode, cmbFam, cmbCom, cmbCat, edNIS, edCreditMax, btnFam, btnCom})
            w->setEnabled(entry);
        // Lifts the lock that onEdit puts on the counter customer's name; otherwise the next
        // customer edited would have a read-only name.
        if (!entry) edNom->setReadOnly(false);
        btnPrior->setEnabled(!entry);
        btnNext->setEnabled(!entry);
        // The history follows the modify button and closes with any change of state.
        btnFactures->setEnabled(Record->btnEdit->isEnabled());
        // Unchecking fires toggled, so SetHistoryShown(false) hides the panel and empties both
        // grids.
        if (btnFactures->isChecked()) btnFactures->setChecked(false);
        mnRecalcPointOfAll->setEnabled(!entry);
    };
}

TfrmClient::~TfrmClient() = default;

QString TfrmClient::State() const { return Record->stateCode(); }

// Registers the checks before a save; each returns true to go on, or puts the focus on the field
// at fault and returns false. Their order matters: the duplicate check and the address check
// compare the name that the second step has trimmed and put in upper case.
void TfrmClient::setupSaving() {
    Record->addStep([this] { return CheckedNumber(edCreditMax->text(), creditFormat(), edCreditMax).has_value(); });
    Record->addStep([this] {
        edNom->setText(edNom->text().trimmed().toUpper());
        if (!edNom->text().isEmpty()) return true;
        InfoBox(QStringLiteral("Le nom du client est manquant !"));
        edNom->setFocus();
        return false;
    });
    Record->addStep([this] {
        const QString name = edNom->text();
        // The counter customer's name may not be used twice, so there is no question for it, just
        // a refusal. For another name the user may accept a duplicate; answering no goes back to
        // the name field.
        if (!PartyNameExists(DM()->NARDEX, PartySide::Customer, IdClient, name)) return true;
        if (name == kCounterClientName) {
            InfoBox(QStringLiteral("Ce client existe déjà !"));
        } else if (MsgBox(QStringLiteral("Un client portant ce nom existe déjà !\rVoulez-vous continuer ?"),
                          mtConfirmation, mbYesNo) == mrYes) {
            return true;
        }
        edNom->setFocus();
        return false;
    });
    Record->addStep([this] {
        edActivite->setText(edActivite->text().trimmed());
        // The counter customer needs no address, wilaya or tax numbers, so the step ends here for
        // it.
        if (edNom->text() == kCounterClientName) return true;
        edAdr->setText(edAdr->text().trimmed());
        if (edAdr->text().isEmpty()) {
            InfoBox(QStringLiteral("L'adresse du client est manquante !"));
            edAdr->setFocus();
            return false;
        }
        if (KeyOf(cmbWil) == -1) {
            InfoBox(QStringLiteral("La wilaya du client est manquante !"));
            cmbWil->setFocus();
            return false;
        }
        edMF->setText(edMF->text().trimmed());
        // A longer number is questioned and not refused: 15 characters pass silently, 16 ask for
        // confirmation.
        if (edMF->text().size() > 15 &&
            MsgBox(QStringLiteral("Le matricule fiscal dépasse les 15 chiffres !\rVoulez-vous continuer ?"),
                   mtConfirmation, mbYesNo) != mrYes) {
            edMF->setFocus();
            return false;
        }
        edAI->setText(edAI->text().trimmed());
        // Same rule with a limit of 11: 11 characters pass silently, 12 ask for confirmation.
        if (edAI->text().size() > 11 &&
            MsgBox(QStringLiteral("L'Article d'Imposition dépasse les 11 chiffres !\rVoulez-vous continuer ?"),
                   mtConfirmation, mbYesNo) != mrYes) {
            edAI->setFocus();
            return false;
        }
        return true;
    });
    // Written by another workstation since it was shown: nothing saved; the
    // row as stored when the user asks for it (a deleted one leaves the window).
    Record->writeStep = StaleCheckedWriteStep([this] { Record->cancel(); });
    // Inserts or updates the FCL row. Both statements use the same parameter names, so one set of
    // bindings serves either; a column added to one statement alone would break that. NB_POINT is
    // set to 0 on insert and left out of the update, so saving the record never changes a
    // customer's points.
    Record->write = [this] {
        BusyCursor busy;
        const bool inserting = Record->state() == RecordState::Insert;
        // Compares the stored row with the columns ShowClient read, so that another workstation's
        // change isn't overwritten. A new customer has no earlier row to compare.
        if (!inserting) m_asRead.Check(DM()->NARDEX, StaleWordsFor(QStringLiteral("ce client")));
        // The new id stays out of IdClient until onSaved. If the write fails, IdClient is still -1
        // and the entry still counts as new.
        const qint64 id = inserting ? NewPartyId(PartySide::Customer) : IdClient;
        fb::Query q(
            DM()->NARDEX,
            inserting
                ? QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR, ID_WIL, TEL, FAX, ID_COM, ID_FAM, ID_CAT, "
                                 "CREDIT_MAX, OLDSOLDE, NB_POINT, CODE_B, RC, MF, AI, NIS, ACTIVITE, ID_USER, DATEC, "
                                 "DATEM) VALUES (:ID_CLIENT, :NOM, :ADR, :ID_WIL, :TEL, :FAX, :ID_COM, :ID_FAM, "
                                 ":ID_CAT, :CREDIT_MAX, :OLDSOLDE, 0, :CODE_B, :RC, :MF, :AI, :NIS, :ACTIVITE, "
                                 ":ID_USER, :DATEM, :DATEM)")
                : QStringLiteral("UPDATE FCL SET NOM=:NOM, ADR=:ADR, ID_WIL=:ID_WIL, NIS=:NIS, TEL=:TEL, FAX=:FAX, "
                                 "RC=:RC, MF=:MF, AI=:AI, ID_COM=:ID_COM, ID_FAM=:ID_FAM, ID_CAT=:ID_CAT, "
                                 "OLDSOLDE=:OLDSOLDE, CREDIT_MAX=:CREDIT_MAX, ACTIVITE=:ACTIVITE, CODE_B=:CODE_B, "
                                 "ID_USER=:ID_USER, DATEM=:DATEM WHERE ID_CLIENT=:ID_CLIENT"));
        auto s = [&q](const char* p, const QString& v) { q.ParamByName(QString::fromLatin1(p)).AsString(v); };
        auto i = [&q](const char* p, qint64 v) { q.ParamByName(QString::fromLatin1(p)).AsInteger(v); };
        i("ID_CLIENT", id);
        // NOM, ADR, ID_WIL, TEL, FAX, RC and OLDSOLDE are not set below, so this call has to fill
        // them.
        Party->bind(q);
        // An empty choice is stored as -1 and not as null. ShowClient turns a null into -1 as
        // well, so both show as an empty field.
        i("ID_COM", KeyOf(cmbCom));
        i("ID_FAM", KeyOf(cmbFam));
        // Stores the position in the list, or -1 when nothing is chosen.
        i("ID_CAT", cmbCat->currentIndex());
        q.ParamByName(QStringLiteral("CREDIT_MAX")).AsDecimal(AmountOf(edCreditMax));
        s("CODE_B", edCode->text().trimmed());
        s("MF", edMF->text().trimmed());
        s("AI", edAI->text().trimmed());
        s("NIS", edNIS->text());
        s("ACTIVITE", edActivite->text().trimmed());
        // Cut to 20 characters before it is bound.
        s("ID_USER", WC().CurrentUserName.trimmed().left(20));
        // The date comes from the database server, so a workstation with a wrong clock doesn't
        // misdate the row. On insert the same value also fills DATEC.
        q.ParamByName(QStringLiteral("DATEM")).AsDate(DM()->ServerDateTime().date());
        q.ExecSQL();
        m_savedId = id;
    };
    // Takes over the id just written and reads the row back, which also renews m_asRead; a second
    // save is then compared with this version and not with the one before it.
    Record->onSaved = [this] {
        IdClient = int(m_savedId);
        ShowClient();
    };
}

void TfrmClient::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown again, and the loading below must run
    // once.
    if (m_shown) return;
    m_shown = true;
    RunAction([this] {
        StatusBar1->findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName.trimmed());
        StatusBar1->findChild<QLabel*>(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
        // Read before the first moveTo, so that the frame's canWrite callback already gives the
        // user's right when the first record appears.
        m_canWrite = DM()->CanWrite(kClientRight, WC().CurrentUserId);
        // The history needs both the invoice menu entry to exist and the user's right to read it;
        // otherwise its button isn't shown.
        btnFactures->setVisible(DM()->MenuExists(QStringLiteral("mnFact")) &&
                                DM()->CanRead(QStringLiteral("mnFact"), WC().CurrentUserId));
        // Until the year before is closed into this one, its opening balances
        // are provisional.
        Party->setOpeningNote(
            (PendingOpenings(DM()->NARDEX) & OpeningCustomers) ? ProvisionalOpeningNote(WC().ExerciseYear) : QString());
        // The lists must be filled before a customer is shown, or SelectKey would find no entry
        // and leave the family and cmbCom empty.
        reloadLookups();
        // Keeps an IdClient set before the window was shown, if that customer still exists.
        moveTo(RecordMove::Stay);
        // Created after the first customer is shown, so no event is handled while the window is
        // still loading. The window owns the listener.
        m_listener = std::make_unique<fb::EventListener>(DM()->NARDEX, QStringList{kTransEvent});
        connect(m_listener.get(), &fb::EventListener::EventReceived, this, [this](const QString& name, int) {
            if (name == kTransEvent) RunAction([this] { TransUpdated(); });
        });
    });
}

void TfrmClient::reloadLookups() {
    FillLookup(cmbFam, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM_FCL ORDER BY LIBELLE"));
    FillLookup(cmbCom, QStringLiteral("SELECT ID_COM, NOM FROM FCOM ORDER BY NOM"));
    Party->reloadWilayas(DM()->NARDEX);
}

void TfrmClient::openReferenceList(const QString& menuItem) {
    RunAction([this, menuItem] {
        // When nothing is registered under that name, no list opens and the refresh is harmless.
        // The refresh sees what was changed before the handler returned, and the choices already
        // made are kept.
        if (MenuHandler h = RegisteredMenuHandler(menuItem)) h(this);
        reloadLookups();
    });
}

// -1: stay on IdClient (the first customer when it is gone).
void TfrmClient::moveTo(RecordMove to) {
    // The ids are read again at each move, so customers added or removed by other workstations
    // count at once. ID_CLIENT after NOM gives customers of the same name a fixed order; without
    // it, moving on could skip or repeat one of them.
    IdClient = int(MoveAmong(ReadIds(DM()->NARDEX, QStringLiteral("SELECT ID_CLIENT FROM FCL ORDER BY NOM, ID_CLIENT")),
                             IdClient, to));
    ShowClient();
}

void TfrmClient::First() { moveTo(RecordMove::First); }
void TfrmClient::Prior() { moveTo(RecordMove::Prior); }
void TfrmClient::Next() { moveTo(RecordMove::Next); }
void TfrmClient::Last() { moveTo(RecordMove::Last); }

// Used for a new entry and at the start of ShowClient, so nothing of the former customer stays
// behind when a row is missing.
void TfrmClient::clearFields() {
    Party->clear();
    for (QLineEdit* e : {edCode, edNIS}) e->clear();
    for (QComboBox* c : {cmbFam, cmbCom, cmbCat}) c->setCurrentIndex(-1);
    // Starts as a formatted zero and not as an empty text, so the field holds an amount from the
    // start.
    edCreditMax->setText(FormatCurrency(Money()));
    lPoints->setText(QStringLiteral("0.00"));
    lIdClient->clear();
}

// The columns the customer record shows and writes.
static const QStringList kClientRecordColumns{
    QStringLiteral("NOM"),      QStringLiteral("ADR"),        QStringLiteral("ID_WIL"),   QStringLiteral("NIS"),
    QStringLiteral("TEL"),      QStringLiteral("FAX"),        QStringLiteral("RC"),       QStringLiteral("MF"),
    QStringLiteral("AI"),       QStringLiteral("ID_COM"),     QStringLiteral("ID_FAM"),   QStringLiteral("ID_CAT"),
    QStringLiteral("OLDSOLDE"), QStringLiteral("CREDIT_MAX"), QStringLiteral("ACTIVITE"), QStringLiteral("CODE_B")};

void TfrmClient::ShowClient() {
    clearFields();
    if (IdClient != -1) {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
        q.Open();
        // The row can vanish between reading the list of ids and reading the row. The window then
        // shows no customer, and m_asRead is emptied so that no old row is left to compare with.
        if (q.Eof()) {
            IdClient = -1;
            m_asRead = RowAsRead();
        } else {
            // kClientRecordColumns must name the columns that the update writes from the fields,
            // or a change by someone else could go unnoticed. NB_POINT isn't among them, so a
            // recalculation of points elsewhere doesn't make an open entry out of date.
            m_asRead = RowAsRead::Read(DM()->NARDEX, QStringLiteral("FCL"), QStringLiteral("ID_CLIENT"), IdClient,
                                       kClientRecordColumns);
            auto str = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsString().trimmed(); };
            // Null becomes -1, the value SelectKey and the category test below take as no choice.
            auto num = [&q](const char* f) {
                auto& fld = q.FieldByName(QString::fromLatin1(f));
                return fld.IsNull() ? qint64(-1) : fld.AsInteger();
            };
            lIdClient->setText(QString::number(IdClient));
            Party->load(q);
            edCode->setText(str("CODE_B"));
            SelectKey(cmbFam, num("ID_FAM"));
            SelectKey(cmbCom, num("ID_COM"));
            const qint64 cat = num("ID_CAT");
            // The list has seven entries, so 0 to 6 are valid; a stored 7 or -1 leaves the field
            // empty.
            cmbCat->setCurrentIndex(cat >= 0 && cat < cmbCat->count() ? int(cat) : -1);
            edNIS->setText(str("NIS"));
            edCreditMax->setText(FormatCurrency(q.FieldByName(QStringLiteral("CREDIT_MAX")).AsDecimal()));
            // Showing never writes: an empty figure shows its estimate only.
            auto& pts = q.FieldByName(QStringLiteral("NB_POINT"));
            // A null is told apart from a stored zero: null shows the estimate from the tickets,
            // zero shows 0.00.
            lPoints->setText(Points(pts.IsNull() ? InitialPoints(IdClient) : pts.AsDecimal()));
        }
    }
    // The balance of today, never the stored column's figure.
    ShowBalance();
    // Runs the state callback, which closes an open history. A caller that wants to keep the
    // history open must note its state beforehand, as TransUpdated does.
    Record->setState(RecordState::Browse);
}

Money TfrmClient::InitialPoints(qint64 idClient) {
    const Money caPoint = ParamMoney("CA_POINT");
    // Returns before the division when the setting is zero or absent.
    if (caPoint.isZero()) return Money();
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT SUM(MT_ESP) + SUM(MT_CHQ) AS TOT_CA FROM FENT_CS WHERE ID_CLIENT=:ID_CLIENT"));
    // The customer id is bound as text in the queries on FENT_CS, but as an integer for FCL and
    // FENT.
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsString(QString::number(idClient));
    q.Open();
    const Money ca = q.FieldByIndex(0).AsDecimal();
    return TruncDecimals(2, Money::divRound(ca, caPoint, 4));
}

void TfrmClient::ShowBalance() {
    // A new entry has no stored customer whose balance could be worked out, so the field is left
    // as it is.
    if (IdClient == -1) return;
    Party->showBalance(PartyBalanceToday(PartySide::Customer, IdClient));
}

void TfrmClient::SetHistoryShown(bool shown) {
    // Keeps button and panel in step whoever calls. When they differ, changing the button brings
    // the call back with equal states, so the loading below runs once and not twice.
    if (btnFactures->isChecked() != shown) {
        btnFactures->setChecked(shown); // comes back here through toggled
        return;
    }
    pnlHistory->setVisible(shown);
    // Emptying the grids also loses their current rows, so keys needed later must be read before
    // closing.
    if (!shown || IdClient == -1) {
        grdFact->setRowCount(0);
        grdTickets->setRowCount(0);
        return;
    }
    LoadInvoices();
    if (WC().OptTarvo)
        LoadTickets();
    else
        grdTickets->setRowCount(0);
    // The ticket page has a tab only when OptTarvo is on, and the history then opens on it;
    // otherwise it opens on the invoices.
    pcHistory->setTabVisible(1, WC().OptTarvo);
    pcHistory->setCurrentIndex(WC().OptTarvo ? 1 : 0);
    ShowHistoryTotals();
}

void TfrmClient::LoadInvoices() {
    // Taken before the grid is emptied, since the selection goes with the rows. It lets a new sort
    // order keep the same invoice selected.
    const qint64 keep = CurrentKey(grdFact);
    grdFact->setRowCount(0);
    // The order clause is one of the grid's own fields (or the opening order).
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, MP, AVOIR, %1 AS TOTAL "
                               "FROM FENT WHERE ID_CLIENT=:ID_CLIENT ORDER BY ")
                        .arg(DocTotalSqlOf(QStringLiteral("FENT"))) +
                    m_factOrder);
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int r = grdFact->rowCount();
        grdFact->insertRow(r);
        bool isNum = false;
        // isNum tells a real 0 from text that is no number, as toInt returns 0 for both.
        const int mp = q.FieldByName(QStringLiteral("MP")).AsString().trimmed().toInt(&isNum);
        const Money total = q.FieldByName(QStringLiteral("TOTAL")).AsDecimal();
        grdFact->setItem(r, 0, Cell(q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed()));
        // The cell shows NOFACT but carries ID_FACT, the key that CurrentKey and SelectKeyRow work
        // with.
        grdFact->item(r, 0)->setData(Qt::UserRole, q.FieldByName(QStringLiteral("ID_FACT")).AsInteger());
        grdFact->setItem(r, 1, Cell(FormatDate(q.FieldByName(QStringLiteral("DFACT")).AsDate())));
        grdFact->setItem(r, 2, Cell(isNum && mp >= 0 && mp < 5 ? PaymentModeNames[mp] : QStringLiteral("???")));
        grdFact->setItem(r, 3, Cell(FormatCurrency(total), Qt::AlignRight | Qt::AlignVCenter));
        const QColor text = !isNum || mp == 0 ? QColor(Qt::black)
            : (mp == 1 || mp == 3)            ? QColor(Qt::darkGreen)
                                              : QColor(Qt::red);
        for (int k = 0; k < 4; ++k) {
            grdFact->item(r, k)->setForeground(text);
            // An invoice with a total below zero stands out by its background, whatever its text
            // colour.
            if (total < Money()) grdFact->item(r, k)->setBackground(QColor(0xFB, 0xE7, 0xAA));
        }
    }
    SelectKeyRow(grdFact, keep);
}

void TfrmClient::LoadTickets() {
    const qint64 keep = CurrentKey(grdTickets);
    grdTickets->setRowCount(0);
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_FACT, DFACT, MT_REM, (MT_CHQ + MT_ESP) AS TOT_BRUT, "
                               "%1 AS TOTAL FROM FENT_CS WHERE ID_CLIENT=:ID_CLIENT ORDER BY ")
                        .arg(TicketTotalSql()) +
                    m_ticketOrder);
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsString(QString::number(IdClient));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    for (q.Open(); !q.Eof(); q.Next()) {
        const int r = grdTickets->rowCount();
        grdTickets->insertRow(r);
        grdTickets->setItem(r, 0, Cell(q.FieldByName(QStringLiteral("ID_FACT")).AsString()));
        // For tickets the number shown is the key itself, stored again as a number because the
        // cell holds text.
        grdTickets->item(r, 0)->setData(Qt::UserRole, q.FieldByName(QStringLiteral("ID_FACT")).AsInteger());
        grdTickets->setItem(r, 1, Cell(FormatDate(q.FieldByName(QStringLiteral("DFACT")).AsDate())));
        grdTickets->setItem(r, 2, Cell(FormatCurrency(q.FieldByName(QStringLiteral("TOT_BRUT")).AsDecimal()), right));
        grdTickets->setItem(r, 3, Cell(FormatCurrency(q.FieldByName(QStringLiteral("MT_REM")).AsDecimal()), right));
        grdTickets->setItem(r, 4, Cell(FormatCurrency(q.FieldByName(QStringLiteral("TOTAL")).AsDecimal()), right));
    }
    SelectKeyRow(grdTickets, keep);
}

// Changes the grid's order clause and reloads it if the history is open. The clause comes from the
// fixed field lists, picked by column number, so nothing typed by the user reaches the ORDER BY.
void TfrmClient::SortHistory(QTableWidget* grid, int column) {
    const bool fact = grid == grdFact;
    if (!fact && grid != grdTickets) return;
    const QStringList& fields = fact ? kFactFields : kTicketFields;
    if (column < 0 || column >= fields.size() || column >= grid->columnCount()) return;
    // A reference to the member, so the new order is kept even when the method returns below
    // without loading; the next opening uses it.
    QString& order = fact ? m_factOrder : m_ticketOrder;
    order = NextOrder(order, fields[column]);
    if (!btnFactures->isChecked() || IdClient == -1) return;
    if (fact)
        LoadInvoices();
    else if (WC().OptTarvo)
        LoadTickets();
}

void TfrmClient::TransUpdated() {
    // During an entry the event is ignored, as reloading the customer would throw away what the
    // user has typed.
    if (Record->state() != RecordState::Browse) return;
    // The page and the selected keys must be read before moveTo, which closes the history and
    // empties both grids.
    const bool history = btnFactures->isChecked();
    const int page = pcHistory->currentIndex();
    const qint64 fact = CurrentKey(grdFact), ticket = CurrentKey(grdTickets);
    moveTo(RecordMove::Stay); // closes the history with the state change
    // The button can be disabled after the reload, and the history then stays closed.
    if (history && btnFactures->isEnabled()) {
        SetHistoryShown(true);
        pcHistory->setCurrentIndex(page);
        // The reload found empty grids and selected the first row, so the keys noted earlier are
        // applied here. An invoice that no longer exists leaves the first row selected.
        SelectKeyRow(grdFact, fact);
        SelectKeyRow(grdTickets, ticket);
    }
}

void TfrmClient::ShowHistoryTotals() {
    fb::Connection& c = DM()->NARDEX;
    // Stands until the query below has its result, so a failing query doesn't leave the former
    // customer's total on screen.
    lTotFact->setText(QStringLiteral("Total : 0.00"));
    {
        // Summed by the database over all the customer's invoices, with the same total expression
        // as the rows of the grid, so both agree. The inner block ends this query before the next
        // one is opened.
        fb::Query q(c,
                    QStringLiteral("SELECT SUM(%1) AS TOTAL FROM FENT WHERE ID_CLIENT=:ID_CLIENT")
                        .arg(DocTotalSqlOf(QStringLiteral("FENT"))));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
        q.Open();
        lTotFact->setText(QStringLiteral("Total : ") + FormatCurrency(q.FieldByIndex(0).AsDecimal()));
    }
    fb::Query q(
        c, QStringLiteral("SELECT SUM(%1) AS TOTAL FROM FENT_CS WHERE ID_CLIENT=:ID_CLIENT").arg(TicketTotalSql()));
    q.ParamByName(QStringLiteral("ID_CLIENT")).AsString(QString::number(IdClient));
    q.Open();
    // Copies the points already on screen, so ShowClient must have run for this customer first.
    lTotTickets->setText(QStringLiteral("Total : ") + FormatCurrency(q.FieldByIndex(0).AsDecimal()).trimmed() +
                         QStringLiteral("   Nb Points : ") + lPoints->text());
}

void TfrmClient::mnRecalcPointClick() {
    // The code below relies on DenyWrite leaving the method, as there is no return after it.
    if (!m_canWrite) DenyWrite();
    if (IdClient == -1) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir recalculer les points pour ") + edNom->text() +
                   QStringLiteral(" ?"),
               mtConfirmation, mbYesNo) != mrYes)
        return;
    Money points;
    {
        // The points come from the figures of the working year, not from the estimate in
        // InitialPoints. The block releases f before the write starts.
        Figures f(DM()->NARDEX, WC().ExerciseYear);
        points = f.ClientLoyaltyPoints(IdClient);
    }
    const qint64 id = IdClient;
    // If the write doesn't go through, the method ends here and the label keeps showing the former
    // points.
    if (!DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE FCL SET NB_POINT=:NB_POINT WHERE ID_CLIENT=:ID_CLIENT"));
            q.ParamByName(QStringLiteral("NB_POINT")).AsDecimal(points);
            q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(id);
            q.ExecSQL();
        }))
        return;
    // The label is enough: NB_POINT isn't among the columns kept in m_asRead, so the customer
    // needn't be read again before an edit.
    lPoints->setText(Points(points));
    InfoBox(QStringLiteral("Calcul terminé !"));
}

void TfrmClient::mnRecalcPointOfAllClick() {
    if (!m_canWrite) DenyWrite();
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir recalculer les points ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    RecalcAllLoyaltyPoints(this);
    // Reads the customer again so that the label shows its new points.
    moveTo(RecordMove::Stay);
}

// Rewrites the points of all customers in one statement behind a progress window. Returns false
// when a setting is zero or the write didn't go through. It needs a parent window but no open
// customer record.
bool RecalcAllLoyaltyPoints(QWidget* parent) {
    fb::Connection& c = DM()->NARDEX;
    int count = 0;
    {
        fb::Query q(c, QStringLiteral("SELECT COUNT(*) FROM FCL"));
        q.Open();
        count = int(q.FieldByIndex(0).AsInteger());
    }
    auto infos = std::make_unique<TfrmInfos>(parent);
    infos->lInfos->setText(QStringLiteral("Traitement en cours ..."));
    // The count serves the bar alone. It is raised to at least 1 because a Qt progress bar whose
    // range is 0 to 0 shows an endless busy movement.
    infos->pBar->setMaximum(std::max(count, 1));
    infos->pBar->setValue(0);
    infos->pBar->show();
    infos->show();
    // Lets the progress window paint itself before the statement below holds up the interface.
    QApplication::processEvents();

    const Money caPoint = ParamMoney("CA_POINT");
    const Money valPoint = ParamMoney("VAL_POINT");
    if (caPoint.isZero() || valPoint.isZero()) {
        // The progress window is removed first so that it doesn't stay up behind the message.
        infos.reset();
        MsgBox(QStringLiteral("La valeur du point ou son chiffre d'affaire est égale à zéro !\rLe traitement va "
                              "s'arrêter."),
               mtInformation, mbOK);
        return false;
    }
    // Every customer's points in one statement: a shop with thousands of
    // customers waits for one write, not one per customer.
    const bool written = DM()->WriteStep([&] {
        fb::Query q(c, AllLoyaltyPointsSql());
        // Both settings are bound as the raw integers inside Money and not as decimals, so the
        // statement from AllLoyaltyPointsSql has to expect them in that form.
        q.ParamByName(QStringLiteral("CA_POINT")).AsInteger(caPoint.raw());
        q.ParamByName(QStringLiteral("VAL_POINT")).AsInteger(valPoint.raw());
        q.ExecSQL();
    });
    // One statement gives no steps to report, so the bar goes straight from empty to full. The
    // progress window is destroyed on return.
    infos->pBar->setValue(infos->pBar->maximum());
    return written;
}

void TfrmClient::reject() {
    // Closing works in two steps: with the history open, the first Escape closes just the history,
    // and the next one closes the window.
    if (Record->state() == RecordState::Browse && btnFactures->isChecked()) {
        btnFactures->setChecked(false);
        return;
    }
    // The frame can refuse the closing, and the window then stays open.
    if (Record->queryClose()) QDialog::reject();
}

// In Qt both accept and reject end in done, so the name on screen is kept for the caller whichever
// way the window closes. It is read before the base class finishes the dialog.
void TfrmClient::done(int r) {
    ClientName = edNom->text();
    QDialog::done(r);
}

// These methods let code give the same commands as the frame's buttons. btnPostClick also returns
// the result of the save, so a caller can tell whether it went through.
void TfrmClient::btnNewClick() { Record->newRecord(); }
void TfrmClient::btnEditClick() { Record->editRecord(); }
bool TfrmClient::btnPostClick() { return Record->save(); }
void TfrmClient::btnCancelClick() { Record->cancel(); }
void TfrmClient::btnDeleteClick() { Record->deleteRecord(); }
