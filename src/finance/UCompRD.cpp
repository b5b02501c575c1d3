/*
 * Lists the expenses and receipts of a period together, with three totals below. The period comes
 * from a month or from two typed dates, and periodControls locks one side while the other is
 * filled. Display turns the controls into DateD and DateF, then build uses these to fill the work
 * table W_REC_DEP, compute the totals and reload the list, in that order. The window therefore
 * shows the period of the last Display, not the controls as they now stand.
 */
#include "finance/UCompRD.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "finance/UDep.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "reports/ListingFormat.h"
#include "reports/WorkTable.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UEditHelpers.h"

namespace {
// Gives ten characters, the maximum length of the two date edits. PickDate writes its date in this
// form, and ReadTypedDate has to read it back on the next double click.
const QString kCompDateFmt = QStringLiteral("dd/MM/yyyy");

// The date typed in a bound of the period; a bound left empty is refused with
// `missing`, any other text as the date field refuses it.
std::optional<QDate> typedBound(QLineEdit* ed, const QString& missing) {
    if (!ed->text().trimmed().isEmpty()) return CheckedDate(ed);
    MsgBox(missing, mtWarning, mbOK);
    ed->setFocus();
    return std::nullopt;
}
} // namespace

TfrmCompRD::TfrmCompRD(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCompRD"));
    setWindowTitle(QStringLiteral("Recettes et Dépenses"));
    resize(720, 540);
    auto* lay = new QVBoxLayout(this);
    auto* crit = new QGridLayout;
    cmbMois = new QComboBox(this);
    cmbMois->setObjectName(QStringLiteral("cmbMois"));
    // The empty first item makes the index equal to the month number, 1 to 12, and leaves 0 for no
    // month.
    cmbMois->addItem(QString());
    for (int m = 1; m <= 12; ++m) cmbMois->addItem(MonthNames[m]);
    DateDeb = new QLineEdit(this);
    DateDeb->setObjectName(QStringLiteral("DateDeb"));
    DateFin = new QLineEdit(this);
    DateFin->setObjectName(QStringLiteral("DateFin"));
    for (QLineEdit* e : {DateDeb, DateFin}) {
        e->setMaxLength(10);
        DigitsBecomeDate(e);
        e->installEventFilter(this);
    }
    chkWithChq = new QCheckBox(QStringLiteral("Inclure les chèques"), this);
    chkWithChq->setObjectName(QStringLiteral("chkWithChq"));
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    crit->addWidget(new QLabel(QStringLiteral("Mois : "), this), 0, 0);
    crit->addWidget(cmbMois, 0, 1);
    crit->addWidget(new QLabel(QStringLiteral("Du : "), this), 1, 0);
    crit->addWidget(DateDeb, 1, 1);
    crit->addWidget(new QLabel(QStringLiteral("Au : "), this), 1, 2);
    crit->addWidget(DateFin, 1, 3);
    crit->addWidget(chkWithChq, 0, 3);
    crit->addWidget(btnOk, 0, 4, 2, 1);
    lay->addLayout(crit);

    TListFrame::Config cfg;
    // TYPE_DEP 0 puts the amount under expenses, any other value under receipts: a row of type 0
    // with 50.00 shows 50.00 in MT_DEP and nothing in MT_REC.
    cfg.select = QStringLiteral(
        "SELECT NUM, TYPE_DEP, DATE_DEP, LIBELLE, MONTANT, IIF(TYPE_DEP = 0, MONTANT, NULL) AS MT_DEP, "
        "IIF(TYPE_DEP <> 0, MONTANT, NULL) AS MT_REC FROM W_REC_DEP");
    // NUM settles the order of movements on the same day.
    cfg.orderBy = QStringLiteral("DATE_DEP, NUM");
    cfg.keyField = QStringLiteral("NUM");
    cfg.gridName = QStringLiteral("grdRD");
    cfg.columns = {{QStringLiteral("DATE_DEP"), QStringLiteral("Date")},
                   {QStringLiteral("LIBELLE"), QStringLiteral("Libellé")},
                   {QStringLiteral("MT_DEP"), QStringLiteral("Dépenses")},
                   {QStringLiteral("MT_REC"), QStringLiteral("Recettes")}};
    // Both fields exist only as expressions of the select, not as columns of W_REC_DEP.
    cfg.calculatedFields = {QStringLiteral("MT_DEP"), QStringLiteral("MT_REC")};
    cfg.alternateRowColor = QColor(232, 232, 232);
    // The list can be created without a data module, but build uses DM() untested, so Display
    // needs one.
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    lay->addWidget(List, 1);
    QAction* expense =
        List->addCommand(QStringLiteral("Edit"), QStringLiteral("Dépense"), 0, [this] { OpenExpenses(); });
    btnEdit = List->button(expense);
    btnEdit->setText(QStringLiteral("Mise à jour des dépenses"));
    List->addCommand(QStringLiteral("Show"), QStringLiteral("Afficher le comparatif"), 0, [this] { Display(); });
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    btnClose->setToolTip(QStringLiteral("Quitter cet écran"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    List->finishButtonRow({btnClose});

    auto* totals = new QGridLayout;
    // Each total takes two grid columns, caption then value: the third, with col 2, sits in
    // columns 4 and 5.
    auto total = [this, totals](const char* name, const QString& caption, int col) {
        totals->addWidget(new QLabel(caption, this), 0, col * 2);
        auto* l = new QLabel(QStringLiteral("0.00"), this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        totals->addWidget(l, 0, col * 2 + 1);
        return l;
    };
    lRec = total("lRec", QStringLiteral("Recettes"), 0);
    lDep = total("lDep", QStringLiteral("Dépenses"), 1);
    lSolde = total("lSolde", QStringLiteral("Solde"), 2);
    lay->addLayout(totals);
    List->statusPanel(QStringLiteral("pnlToday"))->setText(SessionToday().toString(kCompDateFmt));
    List->statusPanel(QStringLiteral("pnlYear"))->setText(QString::number(WC().ExerciseYear));

    connect(cmbMois, &QComboBox::currentIndexChanged, this, [this] { periodControls(); });
    connect(DateDeb, &QLineEdit::textChanged, this, [this] { periodControls(); });
    connect(DateFin, &QLineEdit::textChanged, this, [this] { periodControls(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    // The month of the workstation's date, in the open year.
    cmbMois->setCurrentIndex(SessionToday().month());
    periodControls();
    RestoreFormPosition(this);
}

TfrmCompRD::~TfrmCompRD() { SaveFormPosition(this); }

// A chosen month locks both dates, and text in either date locks the month, until the user clears
// the side in use. Code must not fill both sides, since all three controls would then be locked.
void TfrmCompRD::periodControls() {
    DateDeb->setEnabled(cmbMois->currentIndex() <= 0);
    DateFin->setEnabled(cmbMois->currentIndex() <= 0);
    cmbMois->setEnabled(DateDeb->text().trimmed().isEmpty() && DateFin->text().trimmed().isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{cmbMois, DateDeb, DateFin}) {
        QPalette p = w->palette();
        // Setting the colour without a state group applies it to all states, so the normal colour
        // has to be put back when a control is enabled again.
        p.setColor(QPalette::Base, w->isEnabled() ? palette().color(QPalette::Base) : QColor(192, 192, 192));
        w->setPalette(p);
    }
}

bool TfrmCompRD::Display() {
    const int month = cmbMois->currentIndex();
    const bool datesTyped = !DateDeb->text().trimmed().isEmpty() || !DateFin->text().trimmed().isEmpty();
    // Typed dates count only while the edits are enabled, so a chosen month wins over them. One
    // date alone is not enough: the empty one is refused with its message.
    if (DateDeb->isEnabled() && datesTyped) {
        const auto from = typedBound(DateDeb, QStringLiteral("La Date de début période est incorrecte !"));
        if (!from) return false;
        const auto to = typedBound(DateFin, QStringLiteral("La Date de fin période est incorrecte !"));
        if (!to) return false;
        // Assigned only once both dates are accepted, so a refusal leaves the period of the last
        // display unchanged.
        DateD = *from;
        DateF = *to;
    } else if (const auto bounds = listing::MonthBounds(month, WC().ExerciseYear)) {
        DateD = bounds->first;
        DateF = bounds->second;
    } else {
        // Reached when there is neither a typed date nor a usable month: the whole open year.
        const auto year = listing::YearBounds(WC().ExerciseYear);
        DateD = year.first;
        DateF = year.second;
    }
    build();
    return true;
}

void TfrmCompRD::build() {
    BusyCursor busy;
    // Read once, so that the rows and the totals follow the same choice.
    const bool cheques = chkWithChq->isChecked();
    FillOptions o;
    o.message = QStringLiteral("Calcul en cours, patientez ...");
    o.donePauseMs = 0;
    o.parent = this;
    FillWorkTable(DM()->NARDEX, ReceiptsExpensesTable(), o, [&](WorkTableFill&) {
        // The columns are matched by position, so the appended select must yield type, date,
        // label, amount and number in this order.
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("INSERT INTO W_REC_DEP (TYPE_DEP, DATE_DEP, LIBELLE, MONTANT, NUM) ") +
                        till::ReceiptsExpensesSql(cheques));
        q.ParamByName(QStringLiteral("D1")).AsDate(DateD);
        q.ParamByName(QStringLiteral("D2")).AsDate(DateF);
        q.ExecSQL();
    });
    // The totals come from their own call and not from the rows just inserted, so both must get
    // the same dates and cheque choice or the labels would disagree with the list.
    m_totals = till::ReceiptsExpenses(DM()->NARDEX, DateD, DateF, cheques);
    lRec->setText(FormatCurrency(m_totals.receipts).trimmed());
    lDep->setText(FormatCurrency(m_totals.expenses).trimmed());
    lSolde->setText(FormatCurrency(m_totals.balance()).trimmed());
    // Green when the balance is 0 or more, red below.
    lSolde->setStyleSheet(m_totals.balance() < Money() ? QStringLiteral("color: rgb(255,0,0);")
                                                       : QStringLiteral("color: rgb(0,128,0);"));
    // Must follow the fill, because the list reads only W_REC_DEP.
    List->refresh();
}

// An expense changed there reaches this window only with the next Display, since build alone
// refills the work table.
void TfrmCompRD::OpenExpenses() { OpenExpense(this, -1); }

void TfrmCompRD::PickDate(QLineEdit* ed) {
    TfrmCalendar dlg(this);
    const QDate old = ReadTypedDate(ed->text());
    // Text that is not a valid date leaves the calendar on its own starting date.
    if (old.isValid()) dlg.myCalend->setSelectedDate(old);
    if (ShowModal(&dlg) != 1) return;
    const QString chosen = dlg.myCalend->selectedDate().toString(kCompDateFmt);
    // Any text already present brings up the question, even if it is no valid date; an empty edit
    // is filled at once.
    if (!ed->text().trimmed().isEmpty() &&
        MsgBox(QStringLiteral("Remplacer la date : ") + ed->text().trimmed() + QStringLiteral("\rpar : ") + chosen +
                   QStringLiteral(" ?"),
               mtConfirmation, mbYesNo) != mrYes)
        return;
    // This fires textChanged, so periodControls locks the month as it does for a typed date.
    ed->setText(chosen);
}

bool TfrmCompRD::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && (watched == DateDeb || watched == DateFin)) {
        auto* ed = static_cast<QLineEdit*>(watched);
        // The filter gets the event before the edit does, so without this test a double click
        // could put a date into an edit locked by a chosen month.
        if (ed->isEnabled()) RunAction([this, ed] { PickDate(ed); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
