/*
 * Turns the general document frame into a supplier one: the constructor renames the party widgets,
 * and the protected builders add the title, status panels and menus a derived window asks for. The
 * derived constructor must call startPrintMenu before it adds its layouts and finishPrintMenu
 * after them. addSupplierStatus must have run before the turnover or balance is asked for, because
 * both write to its labels. The supplier actions take their id from the code field through
 * supplierCode and stop quietly when it isn't a number.
 */
#include "purchasing/SupplierDocEditor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/DocOpeners.h"
#include "fb/Query.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "documents/DocKinds.h"
#include "documents/LineStore.h"
#include "salesdocs/DocExport.h"
#include "ui/Modal.h"
#include "ui/DateField.h"
#include "ui/UMsgBox.h"

SupplierDocEditor::SupplierDocEditor(const DocKindConfig& config, QWidget* parent) : DocumentEditor(config, parent) {
    // The object names change but the members don't: code goes on using edCdClient or lClient,
    // while style sheets and findChild need the new names, as in "QLabel#lFour".
    edCdClient->setObjectName(QStringLiteral("edCdFour"));
    btnFindClient->setObjectName(QStringLiteral("btnFindFour"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un fournisseur"));
    lClient->setObjectName(QStringLiteral("lFour"));
    btnClient->setText(QStringLiteral("Fournisseur ..."));
}

void SupplierDocEditor::addLinesTitle(const QString& text) {
    auto* bar = qobject_cast<QHBoxLayout*>(pnlDetail->layout());
    auto* title = new QLabel(text, pnlDetail);
    title->setObjectName(QStringLiteral("lTitle"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    // The title takes the print button's index and pushes the button right. A widget inserted
    // later at the button's new index therefore lands between the two.
    bar->insertWidget(bar->indexOf(btnPrint), title);
}

void SupplierDocEditor::addSupplierStatus() {
    lblCA = new QLabel(StatusBar1);
    lblCA->setObjectName(QStringLiteral("lblCA"));
    lblSolde = new QLabel(StatusBar1);
    lblSolde->setObjectName(QStringLiteral("lblSolde"));
    StatusBar1->addPermanentWidget(lblCA);
    StatusBar1->addPermanentWidget(lblSolde);
}

void SupplierDocEditor::startPrintMenu() {
    mnPrintMenu = new QMenu(this);
    mnPrintMenu->setObjectName(QStringLiteral("mnPrintMenu"));
}

void SupplierDocEditor::finishPrintMenu() {
    mnToExcel = mnPrintMenu->addAction(QStringLiteral("Vers MS Excel"));
    mnToExcel->setObjectName(QStringLiteral("mnToExcel"));
    AttachDocExport(*this, {mnToExcel}); // in the print button's menu and the context menu's "&Imprimer"
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { mnPrintMenu->popup(btnPrint->mapToGlobal(QPoint(0, btnPrint->height()))); });
}

void SupplierDocEditor::placeExtrasMenu(std::initializer_list<QAction*> kept) {
    // Taking the action out of the pop-up doesn't destroy the submenu, so mnExtras can be added
    // again below the new separator.
    PopupMenu1->removeAction(mnExtras->menuAction());
    PopupMenu1->addSeparator();
    PopupMenu1->addMenu(mnExtras);
    keepExtras(kept);
}

QMenu* SupplierDocEditor::addSupplierMenu() {
    QMenu* four = PopupMenu1->addMenu(QStringLiteral("Fournisseur ..."));
    mnCAFour = four->addAction(QStringLiteral("Chiffre d'Affaire du Fournisseur"));
    mnCAFour->setObjectName(QStringLiteral("mnCAFour"));
    mnSoldeFour = four->addAction(QStringLiteral("Solde du Fournisseur"));
    mnSoldeFour->setObjectName(QStringLiteral("mnSoldeFour"));
    mnSitFour = four->addAction(QStringLiteral("Situation Fournisseur"));
    mnSitFour->setObjectName(QStringLiteral("mnSitFour"));
    // The supplier's statement, through the window its subsystem registered.
    connect(mnSitFour, &QAction::triggered, this, [this] {
        RunAction([this] {
            qint64 id = 0;
            if (supplierCode(id)) OpenPartyWindow(kSupplierStatement, this, id, DM()->PartyName(true, id));
        });
    });
    // Decided once, while the window is built: the statement's opener has to be registered before
    // that for the item to show.
    mnSitFour->setVisible(HasPartyOpener(kSupplierStatement));
    mnMajFour = four->addAction(QStringLiteral("Mise à jour des fournisseurs"));
    mnMajFour->setObjectName(QStringLiteral("mnMajFour"));
    connect(mnCAFour, &QAction::triggered, this, [this] { RunAction([this] { mnCAFourClick(); }); });
    connect(mnSoldeFour, &QAction::triggered, this, [this] { RunAction([this] { ShowSupplierBalance(); }); });
    connect(mnMajFour, &QAction::triggered, this, [this] { RunAction([this] { mnClientsClick(); }); });
    btnClient->setEnabled(true);
    // The same QMenu hangs in the pop-up menu and drops from the button, so an entry added to the
    // returned menu appears in both places.
    connect(btnClient, &QPushButton::clicked, this,
            [this, four] { four->popup(btnClient->mapToGlobal(QPoint(0, btnClient->height()))); });
    return four;
}

bool SupplierDocEditor::supplierCode(qint64& id) const {
    const QString code = edCdClient->text().trimmed();
    // On false, id keeps the caller's value, so callers test the result before they use it.
    if (!IsNumber(code)) return false;
    id = code.toLongLong();
    return true;
}

void SupplierDocEditor::ShowSupplierBalance() {
    qint64 id = 0;
    if (!supplierCode(id)) return;
    // The day is DFACT from the loaded row, whereas the turnover parses the date field; both fall
    // back to SessionToday when the date isn't valid. The time 23:59:59.999 takes in the whole of
    // that day.
    const QDate day = m_row.value(QStringLiteral("DFACT")).toDate();
    const Money balance = PartyBalanceAt(dm().NARDEX, PartySide::Supplier, id, day.isValid() ? day : SessionToday(),
                                         QTime(23, 59, 59, 999), WC().ExerciseYear);
    lblSolde->setText(FormatCurrency(balance).trimmed());
    InfoBox(QStringLiteral("Le Solde du fournisseur, au ") + edDFact->text() + QStringLiteral(", est de : ****  ") +
            FormatCurrency(balance).trimmed());
}

void SupplierDocEditor::mnCAFourClick() {
    qint64 id = 0;
    if (!supplierCode(id)) return;
    const QDate day = ReadTypedDate(edDFact->text());
    const Money turnover = PartyTurnoverTo(dm().NARDEX, PartySide::Supplier, id, day.isValid() ? day : SessionToday());
    lblCA->setText(FormatCurrency(turnover).trimmed());
    InfoBox(QStringLiteral("Le chiffre d'affaire du Fournisseur, au ") + edDFact->text() +
            QStringLiteral(", est de : ") + FormatCurrency(turnover).trimmed());
}

void SupplierDocEditor::insertLineAtCurrent(const QString& desig, const QString& ctl) {
    if (IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (lineWriteDenied()) return;
    // The line table comes from the kind's configuration, so one routine serves both FDET_C and
    // FDET_DP.
    const doc::LineTable& t = doc::CheckedLineTable(m_cfg.detailTable);
    int at = CurrentLineNum();
    RunLineStep([&] {
        if (at <= 0) at = doc::LastLineNumber(dm(), t.name, IdFact) + 1;
        doc::InsertPseudoLine(dm(), t.name, IdFact, at, {desig, ctl, -1});
    });
    LocateLine(at);
}
