/*
 * Lists the article lines sold in a period whose own quantity lies between two bounds, and prints
 * that list. Display checks the typed criteria, builds one statement over invoice and ticket lines
 * with only the conditions that were asked for, and hands the query to a model that the grid
 * shows. That model is created by the first run that gets past the checks and is reused by later
 * ones, so the grid, the row count and the printout share the same result. Print works on the grid
 * as it stands and reads nothing again.
 */
#include "finance/UEtat_VT_Qte.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/DocModel.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "printing/URptDyn_List.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

QDate vtQteDate(const QLineEdit* ed) { return ReadTypedDate(ed->text()); }

} // namespace

TfrmEtat_VT_Qte::TfrmEtat_VT_Qte(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEtat_VT_Qte"));
    setWindowTitle(QStringLiteral("Etat des ventes par quantités"));
    resize(720, 520);
    auto* lay = new QVBoxLayout(this);
    auto* crit = new QGridLayout;
    // The period proposed runs from 1 January of the working exercise to the server's date, not
    // the workstation's: exercise 2024 starts at 01/01/2024.
    DateDeb = new QLineEdit(QDate(WC().ExerciseYear, 1, 1).toString(QStringLiteral("dd/MM/yyyy")), this);
    DateDeb->setObjectName(QStringLiteral("DateDeb"));
    DateFin = new QLineEdit(DM()->ServerDateTime().date().toString(QStringLiteral("dd/MM/yyyy")), this);
    DateFin->setObjectName(QStringLiteral("DateFin"));
    cmbFam = new QComboBox(this);
    cmbFam->setObjectName(QStringLiteral("cmbFam"));
    // The blank first entry carries -1, which Display's "fam > 0" test takes as no family
    // condition.
    cmbFam->addItem(QString(), -1);
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE"));
        q.Open();
        for (; !q.Eof(); q.Next()) cmbFam->addItem(q.FieldByIndex(1).AsString(), q.FieldByIndex(0).AsInteger());
    }
    NumericFormat qf = QuantityFormat(4, QStringLiteral("Qté"));
    // Bounds must accept a minus sign because the lines are compared by their signed quantity.
    qf.negative = true;
    // The two fields are linked one way, by the connection made below: typing 12 as the minimum
    // puts 12 in the maximum too, which selects lines of exactly 12. A wider range, or an emptied
    // maximum, has to be entered after the minimum, since the next edit of the minimum overwrites
    // it.
    edQteMin = NumericEdit(this, "edQteMin", qf);
    edQteMax = NumericEdit(this, "edQteMax", qf);
    crit->addWidget(new QLabel(QStringLiteral("Du"), this), 0, 0);
    crit->addWidget(DateDeb, 0, 1);
    crit->addWidget(new QLabel(QStringLiteral("au"), this), 0, 2);
    crit->addWidget(DateFin, 0, 3);
    crit->addWidget(new QLabel(QStringLiteral("Famille"), this), 1, 0);
    crit->addWidget(cmbFam, 1, 1, 1, 3);
    crit->addWidget(new QLabel(QStringLiteral("Qté min"), this), 1, 4);
    crit->addWidget(edQteMin, 1, 5);
    crit->addWidget(new QLabel(QStringLiteral("Qté max"), this), 1, 6);
    crit->addWidget(edQteMax, 1, 7);
    lay->addLayout(crit);
    grdInventVT_Qte = new TDBGrid(this);
    grdInventVT_Qte->setObjectName(QStringLiteral("grdInventVT_Qte"));
    lay->addWidget(grdInventVT_Qte, 1);
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    // Nothing can be printed until Display has passed its checks once; keyPressEvent relies on
    // this state for F10 as well.
    btnPrint->setEnabled(false);
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    lay->addLayout(ButtonRow({btnOk, btnPrint}, {btnClose}));
    StatusBar1 = FormStatusBar(this);
    // The labels are named pnl1 to pnl5 and found again by name; pnl4 is left for Display, which
    // writes the row count there.
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("pnl%1").arg(i + 1));
        StatusBar1->addWidget(l, 1);
    }
    lay->addWidget(StatusBar1);
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnl1"))->setText(WC().CurrentUserName);
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnl2"))->setText(QString::number(WC().ExerciseYear));
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnl3"))
        ->setText(DM()->ServerDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));

    // The maximum follows every change of the minimum.
    connect(edQteMin, &QLineEdit::textChanged, edQteMax, &QLineEdit::setText);
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { Print(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmEtat_VT_Qte::~TfrmEtat_VT_Qte() = default;

// Returns false only when a check refuses, before anything is queried or the grid is touched. A
// run that finds no line is still a success and returns true after its message.
bool TfrmEtat_VT_Qte::Display() {
    const QDate from = vtQteDate(DateDeb), to = vtQteDate(DateFin);
    if (!from.isValid()) {
        InfoBox(QStringLiteral("La date de début période est incorrecte !"));
        DateDeb->selectAll();
        return false;
    }
    if (!to.isValid()) {
        InfoBox(QStringLiteral("La date de fin période est incorrecte !"));
        DateFin->selectAll();
        return false;
    }
    // Equal dates pass and give a one-day period, since BETWEEN includes both ends.
    if (to < from) {
        InfoBox(QStringLiteral("La date de fin est inférieure à la date de début !"));
        DateDeb->setFocus();
        return false;
    }
    // A bound left empty bounds nothing: both empty list every line sold.
    const QString minText = edQteMin->text().trimmed(), maxText = edQteMax->text().trimmed();
    const std::optional<Money> qMin = CheckedNumber(edQteMin);
    if (!qMin) return false;
    const std::optional<Money> qMax = CheckedNumber(edQteMax);
    if (!qMax) return false;
    // The order is checked only when both bounds were typed, and on signed values: -5 to -2
    // passes, -2 to -5 is refused, and equal bounds are accepted.
    if (!minText.isEmpty() && !maxText.isEmpty() && *qMax < *qMin) {
        InfoBox(QStringLiteral("La quantité max est inférieure à la quantité min !"));
        edQteMax->setFocus();
        edQteMax->selectAll();
        return false;
    }
    BusyCursor busy;
    btnOk->setEnabled(false);
    btnPrint->setEnabled(false);
    TfrmInfos info(this);
    info.lInfos->setText(QStringLiteral("Traitement en cours ..."));
    info.show();
    const qint64 fam = cmbFam->currentData().toLongLong();
    // Each article line sold in the period is a row of its own, its own
    // signed quantity between the bounds: the invoices' and credit notes'
    // lines and the till tickets' (title, text, sub-total and blank lines sell
    // nothing).
    const QString familyOnly = fam > 0 ? QStringLiteral(" AND B.ID_FAM = :ID_FAM") : QString();
    // %1 takes the family condition and %2 the quantity bounds, in both halves of the union. With
    // a minimum of 2 alone, %2 becomes "AND A.QTE >= :QTE_MIN" and the maximum's parameter does
    // not exist. The left join keeps a line whose article has no card, with an empty designation,
    // but a family condition drops it because its ID_FAM is null. SRC, ID_FACT and NUM serve only
    // the sort: under one designation, invoice lines come before ticket lines.
    const QString sql = QStringLiteral(
                            "SELECT ID_ART, DESIG, QTE FROM ("
                            "SELECT A.ID_ART, B.DESIG, A.QTE, 0 AS SRC, A.ID_FACT, A.NUM FROM FDET A "
                            "LEFT JOIN FART B ON A.ID_ART = B.ID_ART JOIN FENT C ON C.ID_FACT = A.ID_FACT "
                            "WHERE A.CTL = :CTL%2 AND C.DFACT BETWEEN :DATE_D AND "
                            ":DATE_F%1 "
                            "UNION ALL SELECT A.ID_ART, B.DESIG, A.QTE, 1 AS SRC, A.ID_FACT, A.NUM FROM FDET_CS A "
                            "LEFT JOIN FART B ON A.ID_ART = B.ID_ART JOIN FENT_CS C ON C.ID_FACT = A.ID_FACT "
                            "WHERE A.ID_ART > 0%2 AND C.DFACT BETWEEN :DATE_D AND "
                            ":DATE_F%1) ORDER BY DESIG, SRC, ID_FACT, NUM")
                            .arg(familyOnly,
                                 (minText.isEmpty() ? QString() : QStringLiteral(" AND A.QTE >= :QTE_MIN")) +
                                     (maxText.isEmpty() ? QString() : QStringLiteral(" AND A.QTE <= :QTE_MAX")));
    auto q = std::make_unique<fb::Query>(DM()->NARDEX, sql);
    q->ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
    // The optional parameters are set under the same tests that put them into the text; a
    // condition changed above must be changed here too.
    if (!minText.isEmpty()) q->ParamByName(QStringLiteral("QTE_MIN")).AsDecimal(*qMin);
    if (!maxText.isEmpty()) q->ParamByName(QStringLiteral("QTE_MAX")).AsDecimal(*qMax);
    q->ParamByName(QStringLiteral("DATE_D")).AsDate(from);
    q->ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    if (fam > 0) q->ParamByName(QStringLiteral("ID_FAM")).AsInteger(fam);
    // Re-enables both buttons on every exit from this point, including an exception thrown while
    // the query is opened or read.
    struct Restore {
        TfrmEtat_VT_Qte* w;
        ~Restore() {
            w->btnOk->setEnabled(true);
            w->btnPrint->setEnabled(true);
        }
    } restore{this};
    // The first run attaches the model to the grid once it is filled; later runs only replace its
    // query, so the grid keeps the same model. The dialog is the model's parent and destroys it.
    if (!m_model) {
        m_model = new UQueryModel(this);
        m_model->setQuery(std::move(q));
        m_model->open();
        m_model->fetchAll();
        grdInventVT_Qte->setModel(m_model);
    } else {
        m_model->setQuery(std::move(q));
        m_model->open();
        m_model->fetchAll();
    }
    m_model->setTitle(QStringLiteral("ID_ART"), QStringLiteral("Code"));
    m_model->setTitle(QStringLiteral("DESIG"), QStringLiteral("Désignation"));
    m_model->setTitle(QStringLiteral("QTE"), QStringLiteral("Qtés vendues"));
    // Quantities in one text: the dossier's precision and every decimal held.
    m_model->setDisplayQuantity(QStringLiteral("QTE"), QuantityDecimals());
    if (auto* l = StatusBar1->findChild<QLabel*>(QStringLiteral("pnl4")))
        l->setText(QString::number(m_model->rowCount()) + QStringLiteral(" Enreg."));
    // The message repeats the bounds as typed, and its wording depends on which were given: a
    // minimum of 10 alone reads "d'au moins 10".
    if (m_model->rowCount() == 0) {
        const QString start = QStringLiteral("Aucune ligne de vente de la période");
        if (minText.isEmpty() && maxText.isEmpty())
            InfoBox(start + QStringLiteral("."));
        else if (maxText.isEmpty())
            InfoBox(start + QStringLiteral(" n'a une quantité d'au moins ") + minText + QStringLiteral("."));
        else if (minText.isEmpty())
            InfoBox(start + QStringLiteral(" n'a une quantité d'au plus ") + maxText + QStringLiteral("."));
        else
            InfoBox(start + QStringLiteral(" n'a une quantité comprise entre ") + minText + QStringLiteral(" et ") +
                    maxText + QStringLiteral("."));
    }
    return true;
}

// Gives 0 as long as no run has created the model.
int TfrmEtat_VT_Qte::RowCount() const { return m_model ? m_model->rowCount() : 0; }

void TfrmEtat_VT_Qte::Print() {
    PrintGrid(grdInventVT_Qte, QStringLiteral("Inventaire des ventes par quantités"), QString(), this);
}

// F10 does not go through the button, so its enabled state is tested here. Enter runs Display
// directly instead of reaching QDialog's default-button handling; other keys, Escape among them,
// keep the dialog's usual behaviour.
void TfrmEtat_VT_Qte::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10 && btnPrint->isEnabled()) {
        RunAction([this] { Print(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        RunAction([this] { Display(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

// The dialog lives on the stack for the length of the modal call, so its criteria and result are
// gone once it closes.
void OpenEtatVTQte(QWidget* parent) {
    TfrmEtat_VT_Qte dlg(parent);
    ShowModal(&dlg);
}
