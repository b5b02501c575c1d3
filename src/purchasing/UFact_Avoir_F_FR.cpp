/*
 * Turns the customer financial credit note window into its supplier version.
 * SupplierCreditNoteConfig starts from the customer's configuration and replaces the tables,
 * generator, sign and words. The constructor hands that configuration to the base window, renames
 * the inherited party controls and adds a supplier menu under the party button. The turnover and
 * balance commands read the supplier code as typed in edCdClient, stop quietly when it is not a
 * whole number, and leave their result in a public member, a status panel and a message.
 */
#include "purchasing/UFact_Avoir_F_FR.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "core/WorkingContext.h"
#include "money/Figures.h"
#include "platform/Format.h"
#include "ui/DateField.h"
#include "ui/UMsgBox.h"

DocKindConfig SupplierCreditNoteConfig() {
    // What is not replaced below keeps the customer's value, so a change to the customer's
    // configuration reaches the supplier note too.
    DocKindConfig c = CustomerCreditNoteConfig();
    c.kind = QStringLiteral("C");
    c.sign = 1;
    c.headerTable = QStringLiteral("FENT_AF_FR");
    c.detailTable = QStringLiteral("FDET_AF_FR");
    c.generator = QStringLiteral("GEN_ID_FENT_AF_FR");
    c.supplierSide = true;
    c.rightsObject = QStringLiteral("mnListAvoir_F_FR");
    c.paymentRowPrefix = QStringLiteral("AF_F");
    c.gridName = QStringLiteral("grdAvoir_FR");
    c.words.caption = QStringLiteral("Avoir financier - Fournisseur");
    c.words.partyMissing = QStringLiteral("Le code fournisseur est manquant !");
    return c;
}

namespace {
QString money(Money m) { return FormatCurrency(m).trimmed(); }
} // namespace

// The base constructor has built the controls by the time this body runs, so they are renamed, not
// created again. Code that looks them up by object name must use the supplier names here, such as
// edCdFour for edCdClient.
TfrmFact_Avoir_F_FR::TfrmFact_Avoir_F_FR(QWidget* parent)
    : TfrmFact_Avoir_F(SupplierCreditNoteConfig(), CreditNoteSide::Supplier, parent) {
    edCdClient->setObjectName(QStringLiteral("edCdFour"));
    btnFindClient->setObjectName(QStringLiteral("btnFindFour"));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un fournisseur"));
    lClient->setObjectName(QStringLiteral("lFour"));
    btnClient->setObjectName(QStringLiteral("btnFour"));
    btnClient->setText(QStringLiteral("Fournis."));
    btnClient->setEnabled(true);

    lblTurnover = new QLabel(StatusBar1);
    lblTurnover->setObjectName(QStringLiteral("lblTurnover"));
    lblBalance = new QLabel(StatusBar1);
    lblBalance->setObjectName(QStringLiteral("lblBalance"));
    StatusBar1->addPermanentWidget(lblTurnover);
    StatusBar1->addPermanentWidget(lblBalance);

    PopMnFour = new QMenu(this);
    PopMnFour->setObjectName(QStringLiteral("PopMnFour"));
    // The inherited action itself is added, not a copy, so its enabled state and its handler are
    // the same wherever it appears.
    PopMnFour->addAction(mnLastPrice);
    QAction* ca = PopMnFour->addAction(QStringLiteral("Chiffre d'Affaire avec le fournisseur"));
    ca->setObjectName(QStringLiteral("mnCA"));
    connect(ca, &QAction::triggered, this, [this] { RunAction([this] { mnCAClick(); }); });
    QAction* balance = PopMnFour->addAction(QStringLiteral("Solde du fournisseur"));
    balance->setObjectName(QStringLiteral("mnSoldeFour"));
    connect(balance, &QAction::triggered, this, [this] { RunAction([this] { mnSoldeFourClick(); }); });
    QAction* payments = PopMnFour->addAction(QStringLiteral("Versement au fournisseur"));
    payments->setObjectName(QStringLiteral("mnVFR"));
    connect(payments, &QAction::triggered, this, [this] {
        RunAction([this] {
            bool ok = false;
            // toLongLong leaves ok false for an empty or non-numeric code, and then no window is
            // opened.
            const qint64 four = edCdClient->text().trimmed().toLongLong(&ok);
            if (ok) OpenPartyWindow(QStringLiteral("FVFR"), this, four, DM()->PartyName(true, four));
        });
    });
    // The supplier's statement, through the window its subsystem registered.
    QAction* statement = PopMnFour->addAction(QStringLiteral("Situation Fournisseur"));
    statement->setObjectName(QStringLiteral("mnSitFour"));
    // Visibility is decided once, here, so the opener must be registered before this window is
    // built for the entry to show.
    statement->setVisible(HasPartyOpener(kSupplierStatement));
    connect(statement, &QAction::triggered, this, [this] {
        RunAction([this] {
            bool ok = false;
            const qint64 four = edCdClient->text().trimmed().toLongLong(&ok);
            if (ok) OpenPartyWindow(kSupplierStatement, this, four, DM()->PartyName(true, four));
        });
    });
    QAction* suppliers = PopMnFour->addAction(QStringLiteral("Mise à jour des Fournisseurs"));
    suppliers->setObjectName(QStringLiteral("mnFour"));
    suppliers->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    suppliers->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(suppliers);
    connect(suppliers, &QAction::triggered, this, [this] { RunAction([this] { mnClientsClick(); }); });
    connect(btnClient, &QPushButton::clicked, this,
            [this] { PopMnFour->popup(btnClient->mapToGlobal(QPoint(0, btnClient->height()))); });
}

// Takes the code and the date as typed, saved or not. The message repeats the typed date text,
// while the figure is computed from the date parsed out of it.
void TfrmFact_Avoir_F_FR::mnCAClick() {
    bool ok = false;
    const qint64 four = edCdClient->text().trimmed().toLongLong(&ok);
    if (!ok) return;
    const QString dateText = edDFact->text().trimmed();
    const QDate date = ReadTypedDate(dateText);
    LastTurnover = PartyTurnoverTo(DM()->NARDEX, PartySide::Supplier, four, date);
    lblTurnover->setText(money(LastTurnover));
    InfoBox(QStringLiteral("Le chiffre d'affaire du Fournisseur, au ") + dateText + QStringLiteral(", est de : ") +
            money(LastTurnover));
}

// Works at the date and time given by headerValue, and falls back on the typed date when that one
// is not valid. An invalid time is passed on unchanged.
void TfrmFact_Avoir_F_FR::mnSoldeFourClick() {
    bool ok = false;
    const qint64 four = edCdClient->text().trimmed().toLongLong(&ok);
    if (!ok) return;
    QDate date = headerValue(QStringLiteral("DFACT")).toDate();
    QTime time = headerValue(QStringLiteral("HFACT")).toTime();
    if (!date.isValid()) date = ReadTypedDate(edDFact->text());
    // Just after the note's own time (about two seconds), so that its payment
    // row, dated one second after it, counts; never past the end of the day.
    if (time.isValid()) time = time.secsTo(QTime(23, 59, 59)) > 2 ? time.addSecs(2) : QTime(23, 59, 59);
    LastBalance = PartyBalanceAt(DM()->NARDEX, PartySide::Supplier, four, date, time, WC().ExerciseYear);
    lblBalance->setText(money(LastBalance));
    InfoBox(QStringLiteral("Le Solde du fournisseur, au ") + edDFact->text().trimmed() +
            QStringLiteral(", est de : ****  ") + money(LastBalance));
}
