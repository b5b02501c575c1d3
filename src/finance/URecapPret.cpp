/*
 * Computes the balance of each loan or borrowing party at an end date and lists those balances for
 * display and print. Display checks the date, has the recap work table filled, then lets the grid
 * read it; Print reuses those rows and the total kept in m_solde. Until the first Display a filter
 * that matches nothing hides whatever the table already holds. Emprunt selects the side and must
 * be set between construction and show, as OpenLoanRecap does.
 */
#include "finance/URecapPret.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/KeptPeriod.h"
#include "core/USession.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "finance/DateTextEdit.h"
#include "money/Loans.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "reports/URptRecapPret.h"
#include "reports/WorkTable.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

TfrmRecapPret::TfrmRecapPret(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRecapPret"));
    setWindowTitle(QStringLiteral("Récap. des Prêts"));
    resize(560, 480);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    DateFin = DateTextEdit(this, "DateFin");
    DateFin->setText(FormatDate(YearPeriodEnd(WC().ExerciseYear, SessionToday())));
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnPrint->setEnabled(false); // until a display built rows
    top->addWidget(new QLabel(QStringLiteral("Au"), this));
    top->addWidget(DateFin);
    top->addWidget(btnOk);
    top->addStretch();
    top->addWidget(btnPrint);
    lay->addLayout(top);
    TListFrame::Config cfg;
    cfg.select = QStringLiteral("SELECT ID_TIERS, NOM, MT_SLD FROM ") + LoanRecapTable().name;
    cfg.orderBy = QStringLiteral("NOM");
    cfg.keyField = QStringLiteral("ID_TIERS");
    cfg.uniqueFields = {};
    cfg.columns = {{QStringLiteral("NOM"), QStringLiteral("Nom ")},
                   {QStringLiteral("MT_SLD"), QStringLiteral("Solde ")}};
    cfg.alternateRowColor = std::nullopt;
    cfg.gridName = QStringLiteral("grdRecapPret");
    grdRecapPret = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    grdRecapPret->setObjectName(QStringLiteral("grdRecapPretFrame"));
    grdRecapPret->rowColor = [this](int row) -> std::optional<QColor> {
        // A balance of 1 250.00 is tinted; 0.00 or -300.00 keeps the default colour.
        if (grdRecapPret->value(row, QStringLiteral("MT_SLD")).value<Money>() > Money(0)) return QColor(239, 254, 188);
        return std::nullopt;
    };
    QAction* mnShow = grdRecapPret->addCommand(QStringLiteral("Show"), QStringLiteral("Afficher la Récap."), 0,
                                               [this] { Display(); });
    QAction* mnPrint =
        grdRecapPret->addCommand(QStringLiteral("Print"), QStringLiteral("Imprimer la Récap."), 0, [this] { Print(); });
    QAction* mnClose =
        grdRecapPret->addCommand(QStringLiteral("Close"), QStringLiteral("Fermer"), 0, [this] { reject(); });
    // The commands remain but their buttons are hidden: OK and Imprimer above the grid already run
    // the same two methods.
    for (QAction* a : {mnShow, mnPrint, mnClose}) grdRecapPret->button(a)->hide();
    grdRecapPret->finishButtonRow({});
    lay->addWidget(grdRecapPret, 1);
    lSolde = new QLabel(QStringLiteral("0.00"), this);
    lSolde->setObjectName(QStringLiteral("lSolde"));
    lSolde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lay->addWidget(lSolde);
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { Print(); }); });
}

TfrmRecapPret::~TfrmRecapPret() = default;

void TfrmRecapPret::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window shown again keeps its last display instead of being emptied by Prepare.
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TfrmRecapPret::Prepare() {
    m_prepared = true;
    setWindowTitle(Emprunt ? QStringLiteral("Récap. des Emprunts") : QStringLiteral("Récap. des Prêts"));
    m_canWrite = DM()->CanWrite(Emprunt ? QStringLiteral("mnRecapEmprunts") : QStringLiteral("mnRecapPrets"),
                                WC().CurrentUserId);
    // No row satisfies 1=0, so rows left in the work table by an earlier recap do not appear as if
    // they were this one's.
    grdRecapPret->setFilterTerms({{QStringLiteral("1=0"), {}}});
    grdRecapPret->refresh();
    grdRecapPret->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    grdRecapPret->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
}

// Readability comes first, then the year, so each fault gets its own message. In exercise 2024,
// 31/12/2023 is a valid date but is refused as outside the year.
bool TfrmRecapPret::checkDate() {
    const QDate d = ReadDateText(DateFin->text());
    QString message;
    if (!d.isValid())
        message = PeriodFaultMessage(PeriodFault::BadEnd);
    else if (d.year() != WC().ExerciseYear)
        message = PeriodFaultMessage(PeriodFault::OutsideYear);
    if (message.isEmpty()) return true;
    InfoBox(message);
    DateFin->setFocus();
    DateFin->selectAll();
    return false;
}

void TfrmRecapPret::Display() {
    if (!m_canWrite) DenyWrite();
    if (!checkDate()) return;
    BusyCursor busy;
    // The fill returns the overall balance, kept for the label here and for the report later.
    m_solde = FillLoanRecapTable(DM()->NARDEX, Emprunt ? 1 : 0, ReadDateText(DateFin->text()));
    lSolde->setText(FormatCurrency(m_solde).trimmed());
    // Lifts the 1=0 filter. It has to follow the fill, or the grid would show the table's former
    // content.
    grdRecapPret->clearFilter();
    // An empty recap leaves nothing to print.
    btnPrint->setEnabled(grdRecapPret->rowCount() > 0);
}

void TfrmRecapPret::Print() {
    if (!checkDate()) return;
    TfrmRptRecapPret rpt;
    // The report is told to use the rows of the last display, which is why the total handed over
    // is m_solde and not a new sum.
    rpt.LastDisplay = true;
    rpt.Emprunt = Emprunt;
    rpt.Solde = m_solde;
    rpt.DateF = ReadDateText(DateFin->text());
    RunListing(rpt, this);
}

void OpenLoanRecap(bool emprunt, QWidget* parent) {
    TfrmRecapPret w(parent);
    // Set before the window shows, because Prepare reads it for the title and the right.
    w.Emprunt = emprunt;
    ShowModal(&w);
}
