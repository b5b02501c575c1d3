/*
 * Manages the sale prices agreed with each customer, held in PV_CLT. The customer pane drives the
 * window: its currentChanged signal makes openPrices read that customer's rows, and openPrices
 * ends in updateButtons. Adding and changing both go through openDialog, which runs the entry
 * dialog, reads the list again and returns to the article concerned. The write right is read once,
 * at the first show, and is checked by each command that writes.
 */
#include "masterdata/UPvClient.h"
#include "core/HookSlots.h"
#include "masterdata/ClientPane.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/UModifPvClient.h"
#include "masterdata/URptListPvClient.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
// One slot for the whole program, filled through SetClientPriceArticlePicker, so this window needs
// no knowledge of the article list. NewClick tests ready() before it calls get().
HookSlot<ClientPriceArticlePicker> g_picker("ClientPriceArticlePicker");
} // namespace

void SetClientPriceArticlePicker(ClientPriceArticlePicker picker) { g_picker.set(std::move(picker)); }

TfrmPvClient::TfrmPvClient(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPvClient"));
    setWindowTitle(QStringLiteral("Prix de Ventes par Clients"));
    resize(860, 520);
    auto* lay = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    m_pane = new TClientPane(this);
    // Shortcuts to widgets that the pane creates; they have to be taken after the pane is built.
    edCherche = m_pane->edCherche;
    grdClient = m_pane->grdClient;
    lNbClients = m_pane->lNbClients;
    body->addWidget(m_pane, 1);
    auto* right = new QVBoxLayout;
    grdPrix = new TDBGrid(this);
    grdPrix->setObjectName(QStringLiteral("grdPrix"));
    m_prices = new UQueryModel(this);
    m_prices->setKeyField(QStringLiteral("ID_ART"));
    grdPrix->setModel(m_prices);
    grdPrix->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(grdPrix, 1);
    lNbArticles = new QLabel(this);
    lNbArticles->setObjectName(QStringLiteral("lNbArticles"));
    right->addWidget(lNbArticles);
    body->addLayout(right, 2);
    lay->addLayout(body, 1);

    btnNew = FormButton(this, "btnNew", QStringLiteral("Ajouter"));
    btnNew->setToolTip(QStringLiteral("Ajouter des articles"));
    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer"));
    btnDelete->setToolTip(QStringLiteral("Supprimer l'article sélectionné"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer le listing des prix"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnNew, btnEdit, btnDelete, btnPrint}, {btnClose}));
    connect(btnNew, &QPushButton::clicked, this, [this] { RunAction([this] { NewClick(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { DeleteClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { PrintClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdPrix, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { EditClick(); }); });
    // Any change of customer, by the user or through setCurrentClient, reaches the price list by
    // this signal.
    connect(m_pane, &TClientPane::currentChanged, this, [this] { RunAction([this] { openPrices(); }); });
}

TfrmPvClient::~TfrmPvClient() = default;

void TfrmPvClient::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt sends a show event each time a hidden window appears again; the flag keeps a later one
    // from reloading and losing the selection.
    if (m_shown) return;
    m_shown = true;
    RunAction([this] {
        m_canWrite = DM()->CanWrite(QStringLiteral("mnPxVente_Client"), WC().CurrentUserId);
        // IdClient must be set before the window shows. When open answers false the prices are
        // read here, so that the count and the buttons are still set up; otherwise the reading is
        // left to the pane's signal.
        if (!m_pane->open(IdClient)) openPrices();
    });
}

int TfrmPvClient::currentClient() const { return m_pane->current(); }

// -1 when the grid gives no valid value, as with no current row; the commands test for it before
// acting.
int TfrmPvClient::currentArticle() const {
    const QVariant v = grdPrix->fieldValue(QStringLiteral("ID_ART"));
    return v.isValid() ? v.toInt() : -1;
}

int TfrmPvClient::priceCount() const { return m_prices->rowCount(); }

void TfrmPvClient::setCurrentClient(int id) { m_pane->setCurrent(id); }

// Both tables have a P_VENTE column, so the article's is renamed PV and P_VENTE remains the
// customer's price; EditClick reads them under these names. The inner join leaves out prices whose
// article is not in FART. ID_ART in the sort gives articles of the same designation a fixed order.
void TfrmPvClient::openPrices() {
    m_prices->setQuery(
        DM()->NARDEX,
        QStringLiteral("SELECT C.ID_ART, B.DESIG, B.P_VENTE AS PV, C.P_VENTE FROM PV_CLT C JOIN FART B ON "
                       "B.ID_ART = C.ID_ART WHERE C.ID_CLIENT = :ID_CLIENT ORDER BY B.DESIG, C.ID_ART"));
    m_prices->ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(currentClient());
    m_prices->open();
    // The rows are all loaded before they are counted for the label and the buttons.
    m_prices->fetchAll();
    m_prices->setTitle(QStringLiteral("ID_ART"), QStringLiteral("Code"));
    m_prices->setTitle(QStringLiteral("DESIG"), QStringLiteral("Désignation"));
    m_prices->setTitle(QStringLiteral("PV"), QStringLiteral("Px de vente"));
    m_prices->setTitle(QStringLiteral("P_VENTE"), QStringLiteral("PV Client"));
    // Selects a row at once so that Modifier and Supprimer have an article to work on.
    if (m_prices->rowCount() > 0) grdPrix->setCurrentRowIndex(0);
    lNbArticles->setText(QString::number(m_prices->rowCount()) + QStringLiteral(" Articles"));
    updateButtons();
}

// Adding needs only a customer; the other commands also need at least one price. The write right
// plays no part here, as the commands check it when clicked.
void TfrmPvClient::updateButtons() {
    const bool both = m_pane->clients->rowCount() > 0 && m_prices->rowCount() > 0;
    btnNew->setEnabled(m_pane->clients->rowCount() > 0);
    btnEdit->setEnabled(both);
    btnDelete->setEnabled(both);
    btnPrint->setEnabled(both);
}

// Mode is "I" to add a price and "E" to change one. The caller passes the values to display, which
// are written into the dialog's fields with two decimals.
void TfrmPvClient::openDialog(const QString& mode, int idArt, const QString& desig, Money pVente, Money pvClient) {
    TfrmModifPvClient dlg(this);
    dlg.Mode = mode;
    dlg.IdClient = currentClient();
    dlg.IdArt = idArt;
    dlg.lClient->setText(QString::number(dlg.IdClient) + QStringLiteral(" - ") +
                         grdClient->fieldValue(QStringLiteral("NOM")).toString().trimmed());
    dlg.lArticle->setText(QString::number(idArt) + QStringLiteral(" - ") + desig);
    dlg.edPVente->setText(pVente.toString(2));
    dlg.edPvClient->setText(pvClient.toString(2));
    ShowModal(&dlg);
    const int keep = idArt;
    // Read again whatever the dialog answered. This puts the selection back on the first row, so
    // the article is looked up afterwards; if an addition was cancelled and the article is not in
    // the list, the first row stays selected.
    openPrices();
    const int row = m_prices->findRow(QStringLiteral("ID_ART"), keep);
    if (row >= 0) grdPrix->setCurrentRowIndex(row);
}

void TfrmPvClient::NewClick() {
    if (!m_canWrite) DenyWrite();
    if (currentClient() == -1 || !g_picker.ready()) return;
    int idArt = -1;
    QString desig;
    Money pVente;
    // False from the picker ends the command before any dialog opens. Otherwise it has filled the
    // three variables, and the customer's price starts from a default Money.
    if (!g_picker.get()(idArt, desig, pVente)) return;
    openDialog(QStringLiteral("I"), idArt, desig, pVente, Money());
}

void TfrmPvClient::EditClick() {
    if (!m_canWrite) DenyWrite();
    const int art = currentArticle();
    if (currentClient() == -1 || art == -1) return;
    openDialog(QStringLiteral("E"), art, grdPrix->fieldValue(QStringLiteral("DESIG")).toString().trimmed(),
               grdPrix->fieldValue(QStringLiteral("PV")).value<Money>(),
               grdPrix->fieldValue(QStringLiteral("P_VENTE")).value<Money>());
}

void TfrmPvClient::DeleteClick() {
    if (!m_canWrite) DenyWrite();
    // Both ids are fixed before the question, so the row deleted is the one that was selected when
    // the command started.
    const int client = currentClient(), art = currentArticle();
    if (client == -1 || art == -1) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return;
    // The row is identified by customer and article together. When WriteStep answers false the
    // list is left as it stands, without a reload.
    if (!DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("DELETE FROM PV_CLT WHERE ID_CLIENT=:ID_CLIENT AND ID_ART=:ID_ART"));
            q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(art);
            q.ExecSQL();
        }))
        return;
    openPrices();
}

// Works from the customer's id, not from the grid, and asks for no write right since it changes
// nothing.
void TfrmPvClient::PrintClick() {
    if (currentClient() == -1) return;
    PreviewClientPriceList(this, currentClient(), PriceListContent::Prices);
}
