/*
 * Shows one customer's prices from PV_CLT without editing them in place. The caller sets IdClient
 * and ClientName before showing the window; the first show event then sets the title and calls
 * Refresh, which reads the list. EditClick hands the customer to TfrmPvClient and calls Refresh
 * again when that window closes.
 */
#include "masterdata/UPvClient_Det.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "masterdata/UPvClient.h"
#include "masterdata/URptListPvClient.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

TfrmPvClient_Det::TfrmPvClient_Det(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPvClient_Det"));
    resize(620, 420);
    auto* lay = new QVBoxLayout(this);
    grdPrix = new TDBGrid(this);
    grdPrix->setObjectName(QStringLiteral("grdPrix"));
    m_prices = new UQueryModel(this);
    m_prices->setKeyField(QStringLiteral("ID_ART"));
    grdPrix->setModel(m_prices);
    grdPrix->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grdPrix, 1);
    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnEdit, btnPrint}, {btnClose}));
    connect(btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { EditClick(); }); });
    connect(grdPrix, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { EditClick(); }); });
    // IdClient is read at the click, not when the connection is made, so the value set after
    // construction is the one printed.
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { RunAction([this] { PreviewClientPriceList(this, IdClient, PriceListContent::Prices); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmPvClient_Det::~TfrmPvClient_Det() = default;

void TfrmPvClient_Det::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    // The title is set here because ClientName is still empty while the constructor runs.
    setWindowTitle(QStringLiteral("Prix de Ventes de : ") + ClientName);
    RunAction([this] { Refresh(); });
}

// Unlike TfrmPvClient, this list leaves out the article's own price, so "Px de vente" here heads
// the customer's price. It can be called repeatedly, as each call sets the query and its parameter
// anew.
void TfrmPvClient_Det::Refresh() {
    m_prices->setQuery(DM()->NARDEX,
                       QStringLiteral("SELECT C.ID_ART, B.DESIG, C.P_VENTE FROM PV_CLT C JOIN FART B ON B.ID_ART = "
                                      "C.ID_ART WHERE C.ID_CLIENT = :ID_CLIENT ORDER BY B.DESIG, C.ID_ART"));
    m_prices->ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
    m_prices->open();
    m_prices->fetchAll();
    m_prices->setTitle(QStringLiteral("ID_ART"), QStringLiteral("Code"));
    m_prices->setTitle(QStringLiteral("DESIG"), QStringLiteral("Désignation"));
    m_prices->setTitle(QStringLiteral("P_VENTE"), QStringLiteral("Px de vente"));
    btnPrint->setEnabled(m_prices->rowCount() > 0);
}

int TfrmPvClient_Det::rowCount() const { return m_prices->rowCount(); }

// No write right is checked here, since TfrmPvClient checks it for each change. The list is read
// again for the same IdClient, even if another customer was selected in that window.
void TfrmPvClient_Det::EditClick() {
    TfrmPvClient dlg(this);
    dlg.IdClient = IdClient;
    ShowModal(&dlg);
    Refresh();
}
