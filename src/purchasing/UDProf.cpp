#include "purchasing/UDProf.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/UListFour.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "printing/URptDProf.h"
#include "sales/LineStore.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

DocKindConfig QuoteRequestConfig() {
    DocKindConfig c;
    c.kind = QStringLiteral("D");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_DP");
    c.detailTable = QStringLiteral("FDET_DP");
    c.generator = QStringLiteral("GEN_ID_FENT_DP");
    c.numberWidth = 5;
    c.supplierSide = true;
    c.oilTax = false;
    c.pickPartyOnNew = false;
    c.rightsObject = QStringLiteral("mnDProf");
    c.totals = TotalsStrategy{false, false, false};
    c.totals.oilTax = false;
    c.checkNumberOrder = false;
    c.padFoundNumber = false;
    c.hasPriorNext = false;
    c.gridName = QStringLiteral("grdDProf");
    DocKindWords& w = c.words;
    w.caption = QStringLiteral("Demande de Proforma");
    w.numberMissing = QStringLiteral("le N° de la demande est manquant !");
    w.numberTaken = QStringLiteral("Ce N° de demande est déjà attribué !");
    w.dateInvalid = QStringLiteral("La date demande est invalide !");
    w.dateOutOfYear = QStringLiteral("La date demande ne correspond pas à l'exercice en cours !");
    w.partyMissing = QStringLiteral("Le code fournisseur est manquant !");
    w.saveQuestion = QStringLiteral("Enregistrer la Demande de Proforma ?");
    w.deleteQuestion = QStringLiteral("Etes-vous sûr de vouloir supprimer cete demande ?");
    w.deleteConfirm = QStringLiteral("Confirmer la suppression définitive de cette demande ?");
    w.findTitle = QStringLiteral("Chercher une demande de Proforma ...");
    w.notFound = QString(); // a request not found keeps the one shown, without a message
    w.docWord = QStringLiteral("demande");
    return c;
}

TfrmDProf::TfrmDProf(QWidget* parent) : DocumentEditor(QuoteRequestConfig(), parent) {
    setObjectName(QStringLiteral("frmDProf"));
    setWindowTitle(QStringLiteral("Demande de Proforma"));
    edCdClient->setObjectName(QStringLiteral("edCdFour"));
    btnFindClient->setObjectName(QStringLiteral("btnFindFour"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un fournisseur"));
    lClient->setObjectName(QStringLiteral("lFour"));
    btnClient->setText(QStringLiteral("Fournisseur ..."));
    // No totals, no previous / next, no grid configuration.
    if (QWidget* band = findChild<QWidget*>(QStringLiteral("pnlTotals"))) band->hide();
    btnPrior->hide();
    btnNext->hide();
    for (QAction* a : {mnConfigGrid, mnChooseFields, mnDefaultGrid}) {
        a->setVisible(false);
        a->setEnabled(false);
    }

    auto* bar = qobject_cast<QHBoxLayout*>(pnlDetail->layout());
    auto* title = new QLabel(QStringLiteral("DEMANDE DE PROFORMA"), pnlDetail);
    title->setObjectName(QStringLiteral("lTitle"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    bar->insertWidget(bar->indexOf(btnPrint), title);

    lblCA = new QLabel(StatusBar1);
    lblCA->setObjectName(QStringLiteral("lblCA"));
    lblSolde = new QLabel(StatusBar1);
    lblSolde->setObjectName(QStringLiteral("lblSolde"));
    StatusBar1->addPermanentWidget(lblCA);
    StatusBar1->addPermanentWidget(lblSolde);

    mnPrintMenu = new QMenu(this);
    mnPrintMenu->setObjectName(QStringLiteral("mnPrintMenu"));
    mnPrintDProf = mnPrintMenu->addAction(QStringLiteral("La Demande de proforma"));
    mnPrintDProf->setObjectName(QStringLiteral("mnPrintDProf"));
    mnToExcel = mnPrintMenu->addAction(QStringLiteral("Vers MS Excel"));
    mnToExcel->setObjectName(QStringLiteral("mnToExcel"));
    mnToExcel->setEnabled(false); // the spreadsheet export comes later
    LaterCommands << mnToExcel;
    connect(mnPrintDProf, &QAction::triggered, this, [this] { RunAction([this] { PrintRequest(); }); });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { mnPrintMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });

    PopupMenu1->addSeparator();
    QMenu* extras = PopupMenu1->addMenu(QStringLiteral("Extras ..."));
    mnInsBlankLine = extras->addAction(QStringLiteral("Insérer une ligne vide"));
    mnInsBlankLine->setObjectName(QStringLiteral("mnInsBlankLine"));
    connect(mnInsBlankLine, &QAction::triggered, this, [this] { RunAction([this] { InsertBlankLine(); }); });
    QMenu* four = PopupMenu1->addMenu(QStringLiteral("Fournisseur ..."));
    mnCAFour = four->addAction(QStringLiteral("Chiffre d'Affaire du Fournisseur"));
    mnCAFour->setObjectName(QStringLiteral("mnCAFour"));
    mnSoldeFour = four->addAction(QStringLiteral("Solde du Fournisseur"));
    mnSoldeFour->setObjectName(QStringLiteral("mnSoldeFour"));
    mnSitFour = four->addAction(QStringLiteral("Situation Fournisseur"));
    mnSitFour->setObjectName(QStringLiteral("mnSitFour"));
    mnSitFour->setEnabled(false); // the supplier statement comes later
    LaterCommands << mnSitFour;
    mnMajFour = four->addAction(QStringLiteral("Mise à jour des fournisseurs"));
    mnMajFour->setObjectName(QStringLiteral("mnMajFour"));
    connect(mnCAFour, &QAction::triggered, this, [this] { RunAction([this] { mnCAFourClick(); }); });
    connect(mnSoldeFour, &QAction::triggered, this, [this] { RunAction([this] { ShowSupplierBalance(); }); });
    connect(mnMajFour, &QAction::triggered, this, [this] {
        RunAction([this] {
            TfrmListFour dlg(this);
            dlg.PickMode = false;
            dlg.IdFour = hasDocument() ? int(partyId()) : -1;
            ShowModal(&dlg);
        });
    });
    PopupMenu1->addMenu(mnPrintMenu)->setText(QStringLiteral("&Imprimer"));
    btnClient->setEnabled(true);
    connect(btnClient, &QPushButton::clicked, this,
            [this, four] { four->popup(btnClient->mapToGlobal(QPoint(0, btnClient->height()))); });
    noDefaultButtons();
}

void TfrmDProf::extraHeaderValues(QVariantMap& values, bool /*creating*/) {
    // A request carries no amounts.
    for (const char* c : {"MTHT", "MTTVA", "MTREMISE", "MTTMB"})
        values[QLatin1String(c)] = QVariant::fromValue(Money(0));
}

void TfrmDProf::fixGrid() {
    // The fixed columns: "N°", "Code", "Désignation", "Quantité".
    UQueryModel* m = Grid->queryModel();
    const QStringList shown{QStringLiteral("NUM"), QStringLiteral("LIB_ID_ART"), QStringLiteral("LIB_DESIG"),
                            QStringLiteral("LIB_QTE")};
    const QStringList titles{QStringLiteral("N°"), QStringLiteral("Code"), QStringLiteral("Désignation"),
                             QStringLiteral("Quantité")};
    for (int c = 0; c < m->columnCount(); ++c) {
        const int i = shown.indexOf(m->fieldName(c));
        Grid->setColumnHidden(c, i < 0);
        if (i >= 0) m->setTitle(c, titles[i]);
    }
    // In the fields' order.
    QHeaderView* h = Grid->horizontalHeader();
    for (int i = 0; i < shown.size(); ++i) {
        const int c = m->fieldIndex(shown[i]);
        if (c >= 0) h->moveSection(h->visualIndex(c), i);
    }
    h->setSectionsClickable(false);
    h->setSectionsMovable(false);
    const int desig = m->fieldIndex(QStringLiteral("LIB_DESIG"));
    if (desig < 0) return;
    int others = 0;
    for (int c = 0; c < m->columnCount(); ++c)
        if (c != desig && !Grid->isColumnHidden(c)) others += Grid->columnWidth(c);
    Grid->setColumnWidth(desig, std::max(100, width() - others - 46));
}

void TfrmDProf::resizeEvent(QResizeEvent* e) {
    DocumentEditor::resizeEvent(e);
    if (Grid && Grid->queryModel()->columnCount() > 0) fixGrid();
}

void TfrmDProf::afterShow() {
    if (hasDocument()) lClient->setText(dm().PartyName(true, partyId()).trimmed());
    fixGrid();
}

void TfrmDProf::afterEditState() {
    btnPrint->setEnabled(btnEdit->isEnabled());
    mnPrintDProf->setEnabled(btnEdit->isEnabled());
    mnInsBlankLine->setEnabled(btnAddLine->isEnabled());
}

bool TfrmDProf::kindKey(int key, Qt::KeyboardModifiers mods) {
    if (mods != Qt::NoModifier) return false;
    switch (key) {
    // No search key, no navigation, no line entry by key in this window.
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F10:
    case Qt::Key_Insert:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    default: return false;
    }
}

void TfrmDProf::InsertBlankLine() {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    int at = CurrentLineNum();
    RunLineStep([&] {
        if (at > 0)
            doc::OpenLineAt(dm(), m_cfg.detailTable, IdFact, at);
        else
            at = doc::LastLineNumber(dm(), m_cfg.detailTable, IdFact) + 1;
        fb::Query q(dm().NARDEX,
                    QStringLiteral("INSERT INTO FDET_DP (ID_FACT, NUM, ID_ART, DESIG, QTE, P_UNIT, TVA, REMISE, AVOIR, "
                                   "CTL) VALUES (:ID_FACT, :NUM, -1, '', 0, 0, 0, 0, -1, '')"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(at);
        q.ExecSQL();
    });
    LocateLine(at);
}

void TfrmDProf::PrintRequest() {
    if (!hasDocument() || IdFact <= 0) return;
    TfrmRptDProf rpt;
    rpt.IdFact = IdFact;
    rpt.Preview(this);
}

bool TfrmDProf::supplierCode(qint64& id) const {
    const QString code = edCdClient->text().trimmed();
    if (!IsNumber(code)) return false;
    id = code.toLongLong();
    return true;
}

void TfrmDProf::ShowSupplierBalance() {
    qint64 id = 0;
    if (!supplierCode(id)) return;
    const QDate day = m_row.value(QStringLiteral("DFACT")).toDate();
    const Money balance = PartyBalanceAt(dm().NARDEX, PartySide::Supplier, id, day.isValid() ? day : SessionToday(),
                                         QTime(23, 59, 59, 999), WC().ExerciseYear);
    lblSolde->setText(FormatCurrency(balance).trimmed());
    InfoBox(QStringLiteral("Le Solde du fournisseur, au ") + edDFact->text() + QStringLiteral(", est de : ****  ") +
            FormatCurrency(balance).trimmed());
}

void TfrmDProf::mnCAFourClick() {
    qint64 id = 0;
    if (!supplierCode(id)) return;
    const QDate day = QDate::fromString(edDFact->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
    const Money turnover = PartyTurnoverTo(dm().NARDEX, PartySide::Supplier, id, day.isValid() ? day : SessionToday());
    lblCA->setText(FormatCurrency(turnover).trimmed());
    InfoBox(QStringLiteral("Le chiffre d'affaire du Fournisseur, au ") + edDFact->text() +
            QStringLiteral(", est de : ") + FormatCurrency(turnover).trimmed());
}
