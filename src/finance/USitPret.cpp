/*
 * Shows the loans, or with Emprunt set the borrowings, of one party or of every party over a
 * period, with totals and a print. Display has the engine fill the statement work table, and the
 * grid reads its rows from there; the totals that come back go into the labels, and Print hands
 * the balance to the report. The party and period are remembered per dossier: LoadSettings reads
 * them once and done writes them back. Emprunt has to be set before LoadSettings and the first
 * show, because it selects the settings section, the right asked, the titles and the rows.
 */
#include "finance/USitPret.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "finance/DateTextEdit.h"
#include "finance/PartyPicker.h"
#include "money/Loans.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "reports/URptSitClient.h"
#include "reports/URptSitPret.h"
#include "reports/WorkTable.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "core/KeptPeriod.h"
#include "core/USession.h"

namespace {
// Loans and borrowings each remember their own party and period. LoadSettings and done both take
// the section from here, so what one writes the other finds.
QString loanSection(bool emprunt) { return emprunt ? QStringLiteral("SIT_EMPRUNT") : QStringLiteral("SIT_PRET"); }
} // namespace

// Builds only what is the same for loans and borrowings. Emprunt is assigned after construction,
// so the grid, its captions and the final title wait for Prepare.
TfrmSitPret::TfrmSitPret(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSitPret"));
    setWindowTitle(QStringLiteral("Situation des Prêts"));
    resize(760, 520);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    btnFindClient = FormButton(this, "btnFindClient", QStringLiteral("..."));
    btnFindClient->setToolTip(QStringLiteral("Sélectionner un tiers"));
    edIdTiers = new QLineEdit(this);
    edIdTiers->setObjectName(QStringLiteral("edIdTiers"));
    edIdTiers->setMaximumWidth(70);
    lTiers = new QLabel(this);
    lTiers->setObjectName(QStringLiteral("lTiers"));
    DateDeb = DateTextEdit(this, "DateDeb");
    DateFin = DateTextEdit(this, "DateFin");
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer la situation"));
    btnPrint->setEnabled(false); // until a display built rows
    top->addWidget(btnFindClient);
    top->addWidget(edIdTiers);
    top->addWidget(lTiers, 1);
    top->addWidget(new QLabel(QStringLiteral("Du"), this));
    top->addWidget(DateDeb);
    top->addWidget(new QLabel(QStringLiteral("Au"), this));
    top->addWidget(DateFin);
    top->addWidget(btnOk);
    top->addWidget(btnPrint);
    lay->addLayout(top);

    auto* totals = new QHBoxLayout;
    auto label = [this](const char* name) {
        auto* l = new QLabel(QStringLiteral("0.00"), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        return l;
    };
    lCr = label("lCr");
    lDB = label("lDB");
    lSolde = label("lSolde");
    totals->addStretch();
    totals->addWidget(lCr);
    totals->addWidget(lDB);
    totals->addWidget(lSolde);
    lay->addLayout(totals);

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { Print(); }); });
    // A list left without a choice, or no code typed: the situation of every party.
    m_picker = new PartyPicker(PartyKind::Tiers, this, edIdTiers, lTiers, btnFindClient);
    m_picker->noneMeansEvery = true;
    m_picker->current = [this] { return IdTiers; };
    m_picker->cleared = [this] { IdTiers = -1; };
    m_picker->chosen = [this](qint64 id, const QString&) {
        IdTiers = id;
        updateOk();
    };
    // textChanged also fires on setText, so the dates LoadSettings fills in update the OK button
    // too.
    connect(DateDeb, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(DateFin, &QLineEdit::textChanged, this, [this] { updateOk(); });
}

TfrmSitPret::~TfrmSitPret() = default;

void TfrmSitPret::LoadSettings() {
    // OpenLoanSituation calls this before the window shows and Prepare calls it again; the second
    // call stops here. done also tests the flag.
    if (m_loaded) return;
    m_loaded = true;
    // The caller's party is set aside first, since the remembered one is about to overwrite both
    // the label and IdTiers.
    const qint64 given = IdTiers;
    const QString givenName = lTiers->text();
    if (!WC().DossierSettingsDir.isEmpty()) {
        const IniFile ini(DossierIniFile());
        const QString s = loanSection(Emprunt);
        DateDeb->setText(ini.ReadString(s, QStringLiteral("DEB")).trimmed());
        DateFin->setText(ini.ReadString(s, QStringLiteral("FIN")).trimmed());
        edIdTiers->setText(ini.ReadString(s, QStringLiteral("ID_TIERS")));
        lTiers->setText(ini.ReadString(s, QStringLiteral("TIERS")));
        // With both dates blank the defaults further down apply instead; one remembered date is
        // enough to go through the year adjustment.
        if (!DateDeb->text().isEmpty() || !DateFin->text().isEmpty()) {
            const KeptPeriodTexts period =
                KeptPeriodInYear(DateDeb->text(), DateFin->text(), WC().ExerciseYear, SessionToday());
            DateDeb->setText(period.from);
            DateFin->setText(period.to);
        }
    }
    const QString code = edIdTiers->text().trimmed();
    IdTiers = IsNumber(code) ? code.toLongLong() : -1;
    // A party given by the caller wins over the remembered one: id 42 puts "42" in the code field
    // and restores the caller's name. With -1 the remembered party stays.
    if (given != -1) {
        IdTiers = given;
        edIdTiers->setText(QString::number(given));
        lTiers->setText(givenName);
    }
    // Each blank end is filled separately: for exercise year 2024 the start becomes 01/01/2024,
    // while the end depends on the session's day as well.
    if (DateDeb->text().isEmpty()) DateDeb->setText(QStringLiteral("01/01/") + QString::number(WC().ExerciseYear));
    if (DateFin->text().isEmpty()) DateFin->setText(FormatDate(YearPeriodEnd(WC().ExerciseYear, SessionToday())));
}

void TfrmSitPret::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can receive several show events; the grid must be created and inserted only on the
    // first.
    if (!m_prepared) RunAction([this] { Prepare(); });
}

void TfrmSitPret::Prepare() {
    // Set before the work, so that a preparation that fails halfway is not started again by a
    // later show, which could insert a second grid.
    m_prepared = true;
    setWindowTitle(Emprunt ? QStringLiteral("Situation des Emprunts") : QStringLiteral("Situation des Prêts"));
    LoadSettings();
    m_canWrite =
        DM()->CanWrite(Emprunt ? QStringLiteral("mnSitEmprunts") : QStringLiteral("mnSitPrets"), WC().CurrentUserId);
    TListFrame::Config cfg;
    cfg.select =
        QStringLiteral("SELECT ID_FACT, NUM, DATE_SIT, TIME_SIT, TYPE_REC, LIBELLE, MT_DB, MT_CR, MT_SLD FROM ") +
        StatementTable().name;
    cfg.orderBy = QStringLiteral("DATE_SIT, TIME_SIT, NUM");
    cfg.keyField = QStringLiteral("NUM");
    cfg.alternateRowColor = std::nullopt;
    cfg.columns = {{QStringLiteral("DATE_SIT"), QStringLiteral("Date")},
                   {QStringLiteral("LIBELLE"), QStringLiteral("Libellé")},
                   {QStringLiteral("MT_CR"), Emprunt ? QStringLiteral("Emprunts") : QStringLiteral("Prêts")},
                   {QStringLiteral("MT_DB"), QStringLiteral("Remboursements")},
                   {QStringLiteral("MT_SLD"), QStringLiteral("Solde")}};
    cfg.gridName = QStringLiteral("grdSitPret");
    grdSitPret = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    grdSitPret->setObjectName(QStringLiteral("grdSitPretFrame"));
    for (const char* f : {"MT_DB", "MT_CR", "MT_SLD"}) grdSitPret->model()->setDisplayGrouped(QLatin1String(f));
    // Tints the rows whose debit is above zero, the repayments.
    grdSitPret->rowColor = [this](int row) -> std::optional<QColor> {
        if (grdSitPret->value(row, QStringLiteral("MT_DB")).value<Money>() > Money(0)) return QColor(239, 254, 188);
        return std::nullopt;
    };
    // Rows without a date are set in bold; dated rows are given no font of their own.
    grdSitPret->rowFont = [this](int row) -> std::optional<QFont> {
        if (!grdSitPret->value(row, QStringLiteral("DATE_SIT")).isNull()) return std::nullopt;
        QFont f = grdSitPret->font();
        f.setBold(true);
        return f;
    };
    QAction* mnShow = grdSitPret->addCommand(QStringLiteral("Show"), QStringLiteral("Afficher la situation"), 0,
                                             [this] { Display(); });
    QAction* mnFind = grdSitPret->addCommand(QStringLiteral("Find"), QStringLiteral("Sélectionner un tiers"), 0,
                                             [this] { PickTiers(); });
    QAction* mnPrint = grdSitPret->addCommand(QStringLiteral("Print"), QStringLiteral("Imprimer la situation"), 0,
                                              [this] { Print(); });
    QAction* mnClose =
        grdSitPret->addCommand(QStringLiteral("Close"), QStringLiteral("Fermer"), 0, [this] { reject(); });
    // The window has its own buttons for these commands, so only the grid's copies are hidden; the
    // actions themselves remain.
    for (QAction* a : {mnShow, mnFind, mnPrint, mnClose}) grdSitPret->button(a)->hide();
    grdSitPret->finishButtonRow({});
    // Index 1 puts the grid between the top row and the totals, the two layouts the constructor
    // added, and the stretch gives it the spare height. The cast relies on the constructor's
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, grdSitPret, 1);
    // Nothing shows before the first display.
    grdSitPret->setFilterTerms({{QStringLiteral("1=0"), {}}});
    // Whatever the work table holds at this point stays hidden until Display lifts the filter.
    grdSitPret->refresh();
    updateOk();
    grdSitPret->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    grdSitPret->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));
}

// Tests only that both dates are filled in; checkPeriod judges them. A party is not required, as
// none means every party.
void TfrmSitPret::updateOk() { btnOk->setEnabled(!DateDeb->text().isEmpty() && !DateFin->text().isEmpty()); }

void TfrmSitPret::PickTiers() { m_picker->Pick(); }

// On a fault, shows the message and selects the date to retype: the end date for BadEnd, the start
// date for any other fault. Callers stop on false.
bool TfrmSitPret::checkPeriod() {
    const PeriodFault f = CheckPeriod(DateDeb->text(), DateFin->text(), WC().ExerciseYear);
    if (f == PeriodFault::None) return true;
    InfoBox(PeriodFaultMessage(f));
    QLineEdit* focus = f == PeriodFault::BadEnd ? DateFin : DateDeb;
    focus->setFocus();
    focus->selectAll();
    return false;
}

void TfrmSitPret::Display() {
    if (!m_canWrite) DenyWrite();
    BusyCursor busy;
    if (!checkPeriod()) return;
    const QString code = edIdTiers->text().trimmed();
    // The text of the code field decides, not IdTiers: "12" gives party 12, and text that is not a
    // number gives no party, hence all of them.
    const std::optional<qint64> party = IsNumber(code) ? std::optional<qint64>(code.toLongLong()) : std::nullopt;
    m_last = FillLoanSituationTable(DM()->NARDEX, Emprunt ? 1 : 0, party, ReadDateText(DateDeb->text()),
                                    ReadDateText(DateFin->text()));
    // Lifted only after the fill, so the grid shows the new rows; the row count tested below
    // depends on it.
    grdSitPret->clearFilter();
    lDB->setText(FormatCurrency(m_last.debit).trimmed());
    lCr->setText(FormatCurrency(m_last.credit).trimmed());
    // What is still owed: 1000.00 lent and 400.00 repaid leave 600.00. Kept for Print.
    m_solde = m_last.credit - m_last.debit;
    lSolde->setText(FormatCurrency(m_solde).trimmed());
    // A display without rows turns the button off again.
    btnPrint->setEnabled(grdSitPret->rowCount() > 0);
}

// Does not fill the table itself; the balance is the one the last Display computed. The dates are
// read from the fields again, so they are checked again first.
void TfrmSitPret::Print() {
    if (!checkPeriod()) return;
    TfrmRptSitPret rpt;
    rpt.LastDisplay = true;
    rpt.Emprunt = Emprunt;
    rpt.Solde = m_solde;
    rpt.DateD = ReadDateText(DateDeb->text());
    rpt.DateF = ReadDateText(DateFin->text());
    rpt.TiersCaption = edIdTiers->text() + QStringLiteral(" - ") + lTiers->text();
    RunListing(rpt, this);
}

void TfrmSitPret::done(int r) {
    // Without a prior load the fields could be blank and would overwrite the remembered values.
    // The result code does not matter: closing by any button saves.
    if (m_loaded && !WC().DossierSettingsDir.isEmpty()) {
        IniFile ini(DossierIniFile());
        const QString s = loanSection(Emprunt);
        ini.WriteString(s, QStringLiteral("DEB"), DateDeb->text());
        ini.WriteString(s, QStringLiteral("FIN"), DateFin->text());
        ini.WriteString(s, QStringLiteral("ID_TIERS"), edIdTiers->text());
        ini.WriteString(s, QStringLiteral("TIERS"), lTiers->text());
    }
    QDialog::done(r);
}

// The order matters: Emprunt selects the section LoadSettings reads, and the id and name must be
// in place for it to prefer them over the remembered party.
void OpenLoanSituation(bool emprunt, QWidget* parent, qint64 id, const QString& name, bool fromList) {
    TfrmSitPret w(parent);
    w.Emprunt = emprunt;
    w.FromList = fromList;
    w.IdTiers = id;
    w.lTiers->setText(name);
    w.LoadSettings();
    ShowModal(&w);
}
