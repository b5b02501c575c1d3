/*
 * Enters, edits, deletes and browses stock corrections held in MVT_STK. The dialog supplies the
 * fields and a set of callbacks, and the record frame calls these as it moves between browsing,
 * editing and creating. IdMvt is the move shown and m_moves the ids that prior and next walk
 * through; both are renewed after a save or a deletion. Prepare, run on the first show, chooses
 * between browsing (Mode "L") and entering a starting stock for a given article, where a save
 * closes the dialog. Callers therefore set Mode, IdArt and IdMvt before showing it.
 */
#include "masterdata/UMvtStk.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <QEvent>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "masterdata/StockDocFrame.h"
#include "masterdata/UListArticle.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {
// A move's quantity (either sign) and unit price, read as every typed number is.
NumericFormat moveQuantityFormat() {
    // Negative input is let through because the sign of the quantity gives the direction of the
    // move.
    NumericFormat f = QuantityFormat(4);
    f.negative = true;
    return f;
}
NumericFormat movePriceFormat() {
    NumericFormat f = PriceFormat(QStringLiteral("Prix unitaire"), 2); // MVT_STK.P_UNIT keeps two decimals
    f.negative = true; // a negative price is told by the record's check
    return f;
}
// Text that is blank or refused reads as zero here, so this cannot tell a typing error from a real
// zero. The save runs CheckedNumber on the same text beforehand for that reason.
Money typedQuantity(const QLineEdit* e) {
    return ReadTypedNumber(e->text(), moveQuantityFormat()).value.value_or(Money());
}
Money typedPrice(const QLineEdit* e) { return ReadTypedNumber(e->text(), movePriceFormat()).value.value_or(Money()); }
} // namespace

namespace {
QDate parseDate(const QString& t) { return ParseStockDate(t); }
// The server's date is preferred so that workstations agree on the day; the local clock serves
// only when there is no data module.
QDate today() { return DM() ? DM()->ServerDateTime().date() : QDate::currentDate(); }
} // namespace

// The order matters: buildButtons creates Record and the browse buttons, which the connecting and
// saving steps below use, and buildFields sets m_panel and the edits they refer to.
TfrmMvtStk::TfrmMvtStk(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMvtStk"));
    setWindowTitle(QStringLiteral("Régularisation des Stocks"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(buildFields());
    lay->addLayout(buildButtons());
    lay->addWidget(buildStatusBar());
    connectCommands();
    connectRecord();
    addSaveChecks();
    setupSaving();
}

// Date, article, quantity, unit price, reason and depot.
QWidget* TfrmMvtStk::buildFields() {
    auto* panel = new QWidget(this);
    m_panel = panel;
    panel->setObjectName(QStringLiteral("pnlMvt"));
    auto* form = new QFormLayout(panel);
    AddDateRow(form, panel, edDate, btnCalendar);
    edDate->setInputMask(QStringLiteral("99/99/9999"));
    // Lets eventFilter see the double click that puts today's date.
    edDate->installEventFilter(this);
    auto* artRow = new QHBoxLayout;
    edIdArt = new QLineEdit(panel);
    edIdArt->setObjectName(QStringLiteral("edIdArt"));
    // The article is changed through the picker, not typed, so that the id and the designation
    // beside it stay together.
    edIdArt->setReadOnly(true);
    edIdArt->setMaximumWidth(80);
    lDesig = new QLabel(panel);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    btnPickArt = FormButton(panel, "btnPickArt", QStringLiteral("..."));
    btnPickArt->setShortcut(QKeySequence(Qt::Key_F3));
    artRow->addWidget(edIdArt);
    artRow->addWidget(lDesig, 1);
    artRow->addWidget(btnPickArt);
    form->addRow(QStringLiteral("Article : "), artRow);
    edQte = new QLineEdit(panel);
    edQte->setObjectName(QStringLiteral("edQte"));
    form->addRow(QStringLiteral("Quantité : "), edQte);
    edPUnit = new QLineEdit(panel);
    edPUnit->setObjectName(QStringLiteral("edPUnit"));
    form->addRow(QStringLiteral("Prix Unit.: "), edPUnit);
    edLibelle = UpperEdit(panel, "edLibelle", 40);
    form->addRow(QStringLiteral("Motif : "), edLibelle);
    cbDepot = new QComboBox(panel);
    cbDepot->setObjectName(QStringLiteral("cbDepot"));
    form->addRow(QStringLiteral("Dépôt : "), cbDepot);
    return panel;
}

// The record's buttons, prior and next before them.
QHBoxLayout* TfrmMvtStk::buildButtons() {
    Record = new TRecordFrame(this);
    return Record->buttonRowWithBrowse(btnPrior, btnNext);
}

QStatusBar* TfrmMvtStk::buildStatusBar() {
    auto* status = FormStatusBar(this);
    for (const char* n : {"pnlUser", "pnlExer"}) {
        auto* l = new QLabel(status);
        l->setObjectName(QLatin1String(n));
        status->addWidget(l);
    }
    return status;
}

// The article's choice, prior and next.
void TfrmMvtStk::connectCommands() {
    connect(btnPickArt, &QPushButton::clicked, this, [this] { RunAction([this] { PickArticle(); }); });
    // Clamps the position to the list. On the last of five moves, next gives qBound(0, 5, 4) = 4
    // and stays there. If IdMvt is not in the list its position is -1, and both buttons lead to
    // the first move.
    auto step = [this](int d) {
        const int at = m_moves.indexOf(IdMvt);
        if (!m_moves.isEmpty()) ShowMove(m_moves.value(qBound(0, at + d, int(m_moves.size()) - 1)));
    };
    connect(btnPrior, &QPushButton::clicked, this, [step] { RunAction([step] { step(-1); }); });
    connect(btnNext, &QPushButton::clicked, this, [step] { RunAction([step] { step(1); }); });
}

// The record frame's rights, new move, edit, cancel, delete and states.
void TfrmMvtStk::connectRecord() {
    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return !m_moves.isEmpty(); };
    Record->onNew = [this] { clearForNew(); };
    Record->onEdit = [this] { edQte->setFocus(); };
    // Starting a new move leaves IdMvt alone, so cancelling reads back the move that was shown
    // before.
    Record->onCancel = [this] { ShowMove(IdMvt); };
    Record->onDelete = [this] {
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation,
                   mbYesNo) != mrYes)
            return;
        // The id and its position are taken before loadMoves rebuilds the list; afterwards the
        // position could no longer be found.
        const qint64 id = IdMvt;
        const int at = m_moves.indexOf(id);
        const bool ok = DM()->WriteStepRetried([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM MVT_STK WHERE ID_MVT=:ID_MVT"));
            q.ParamByName(QStringLiteral("ID_MVT")).AsInteger(id);
            q.ExecSQL();
        });
        if (!ok) return;
        loadMoves();
        // Shows the move that slid into the deleted one's place, or the new last one. Deleting 9
        // from 4, 7, 9 gives qMin(2, 1) = 1, so 7 is shown. When the list becomes empty the index
        // is -1, value returns the default -1 and ShowMove clears the fields.
        ShowMove(m_moves.value(qMin(at, int(m_moves.size()) - 1), -1));
    };
    // Prior and next are shut off while editing because ShowMove would overwrite what has been
    // typed.
    Record->onStateChanged = [this](RecordState s) {
        const bool editing = s != RecordState::Browse;
        SetPanelEditable(m_panel, editing);
        m_panel->setEnabled(editing);
        // The call on the whole panel also covers the article field, which has to go back to
        // read-only.
        edIdArt->setReadOnly(true);
        btnPrior->setEnabled(!editing);
        btnNext->setEnabled(!editing);
    };
}

// The checks of a save, in their order.
void TfrmMvtStk::addSaveChecks() {
    auto info = [](const QString& m) { return m; };
    Record->addCheck([this] { return !edIdArt->text().trimmed().isEmpty(); },
                     info(QStringLiteral("L'article à régulariser est manquant !")), btnPickArt, mtInformation);
    Record->addCheck(
        [this] {
            bool ok = false;
            edIdArt->text().trimmed().toLongLong(&ok);
            return ok;
        },
        QStringLiteral("Le code article à régulariser est incorrect !"), btnPickArt, mtInformation);
    // Under its input mask an empty date still holds the slashes, so the text is parsed rather
    // than tested for being empty.
    Record->addCheck([this] { return parseDate(edDate->text()).isValid(); },
                     QStringLiteral("La date du mouvement est incorrecte !"), edDate, mtInformation);
    // Comes after the validity check, since the year means something only for a date that parses.
    Record->addCheck([this] { return parseDate(edDate->text()).year() == WC().ExerciseYear; },
                     QStringLiteral("La date du Mouvement ne correspond pas à l'exercice en cours !"), edDate,
                     mtInformation);
    // Must stay ahead of the checks that use typedQuantity and typedPrice, which turn unreadable
    // text into zero. When the quantity is refused, the price is not looked at.
    Record->addStep([this] {
        return CheckedNumber(edQte->text(), moveQuantityFormat(), edQte) &&
            CheckedNumber(edPUnit->text(), movePriceFormat(), edPUnit);
    });
    // Either sign passes: -3 takes stock out and 5 brings it in.
    Record->addCheck([this] { return !typedQuantity(edQte).isZero(); },
                     QStringLiteral("La quantité doit être différente de 0 !"), edQte, mtInformation);
    // With one depot or none the choice is hidden and the write takes m_depotId, so there is
    // nothing to check.
    Record->addCheck(
        [this] {
            if (m_depotCount <= 1) return true;
            const QVariant v = cbDepot->currentData();
            return cbDepot->currentIndex() >= 0 && v.isValid() && v.toLongLong() != -1;
        },
        QStringLiteral("Le dépôt est manquant !"), cbDepot, mtInformation);
    Record->addCheck([this] { return typedPrice(edPUnit) >= Money(); },
                     QStringLiteral("Le Prix unitaire doit être >= 0 !"), edPUnit, mtInformation);
    // A step rather than a check because it changes the field: the reason is trimmed first, so a
    // text of spaces counts as missing, and the trimmed text is what gets written.
    Record->addStep([this] {
        edLibelle->setText(edLibelle->text().trimmed());
        if (!edLibelle->text().isEmpty()) return true;
        MsgBox(QStringLiteral("Le motif de la régul. est manquant !"), mtInformation, mbOK);
        edLibelle->setFocus();
        return false;
    });
}

// The move's write, and the list of moves read again after it.
void TfrmMvtStk::setupSaving() {
    // Another workstation moving the same article's stock may hold its rows:
    // the step is run again rather than refused.
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStepRetried(w); };
    // Inserts or updates the move from the fields, then sees to the depot's stock row. IdMvt is
    // read but not changed here, so a second run of the step starts from the same state; the new
    // id waits in m_savedId until onSaved.
    Record->write = [this] {
        fb::Connection& c = DM()->NARDEX;
        const bool editing = Record->state() == RecordState::Edit;
        // With several depots the chosen one is taken, with one depot that one, and with none -1.
        const qint64 depot = m_depotCount > 1 ? cbDepot->currentData().toLongLong() : m_depotId;
        qint64 art = edIdArt->text().trimmed().toLongLong();
        qint64 id = IdMvt;
        if (editing) {
            // An edit keeps the move's own article.
            fb::Query a(c, QStringLiteral("SELECT ID_ART FROM MVT_STK WHERE ID_MVT=:ID_MVT"));
            // The update below does not write ID_ART, so the stock row has to be ensured for the
            // stored article even if the field shows another.
            a.ParamByName(QStringLiteral("ID_MVT")).AsInteger(id);
            a.Open();
            if (!a.Eof()) art = a.FieldByIndex(0).AsInteger();
        } else {
            id = DM()->GenId(QStringLiteral("GEN_ID_MVT_STK"));
        }
        const Money qte = typedQuantity(edQte);
        fb::Query q(c,
                    editing ? QStringLiteral("UPDATE MVT_STK SET SENS=:SENS, ID_DEPOT=:ID_DEPOT, DATE_MVT=:DATE_MVT, "
                                             "P_UNIT=:P_UNIT, LIBELLE=:LIBELLE, QTE=:QTE, USERID=:USERID, "
                                             "DATEM=:DATEM WHERE ID_MVT=:ID_MVT")
                            : QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, DATE_MVT, SENS, ID_DEPOT, LIBELLE, "
                                             "QTE, P_UNIT, USERID, DATEM) VALUES (:ID_MVT, :ID_ART, :DATE_MVT, "
                                             ":SENS, :ID_DEPOT, :LIBELLE, :QTE, :P_UNIT, :USERID, :DATEM)"));
        q.ParamByName(QStringLiteral("ID_MVT")).AsInteger(id);
        // The update has no ID_ART parameter, so it is bound for an insert only.
        if (!editing) q.ParamByName(QStringLiteral("ID_ART")).AsInteger(art);
        q.ParamByName(QStringLiteral("DATE_MVT")).AsDate(parseDate(edDate->text()));
        // The direction is stored beside a quantity that keeps its sign: 5 gives SENS 1 and QTE 5,
        // while -3 gives SENS -1 and QTE -3.
        q.ParamByName(QStringLiteral("SENS")).AsInteger(qte >= Money() ? 1 : -1);
        q.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(depot);
        q.ParamByName(QStringLiteral("LIBELLE")).AsString(edLibelle->text());
        q.ParamByName(QStringLiteral("QTE")).AsDecimal(qte);
        q.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(typedPrice(edPUnit));
        q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName);
        q.ParamByName(QStringLiteral("DATEM")).AsDate(today());
        q.ExecSQL();
        // The depot's stock row after the move: its trigger takes the
        // article's row, then the depot's (creating it when missing), in the
        // one order every stock move takes them.
        if (depot > 0) DM()->EnsureDepotStockRow(art, depot);
        m_savedId = id;
    };
    // The list is read again first so that it holds a newly inserted move, then IdMvt moves to it.
    // Outside Mode "L" the dialog was opened for a single entry, and accept closes it.
    Record->onSaved = [this] {
        loadMoves();
        IdMvt = m_savedId;
        if (Mode != QLatin1String("L")) accept();
    };
}

TfrmMvtStk::~TfrmMvtStk() = default;

QString TfrmMvtStk::State() const { return Record->stateCode(); }

// Keeps the ids alone; ShowMove reads a move's fields when it is needed.
void TfrmMvtStk::loadMoves() {
    m_moves.clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_MVT FROM MVT_STK"));
    q.Open();
    for (; !q.Eof(); q.Next()) m_moves << q.FieldByIndex(0).AsInteger();
}

// Runs once, at the first show. The depots must be loaded before any move is shown, because
// ShowMove looks its depot up in the combo box.
void TfrmMvtStk::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    findChild<QLabel*>(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    m_canWrite = DM()->CanWrite(artrights::RegulStock, WC().CurrentUserId);
    fb::Query d(DM()->NARDEX, QStringLiteral("SELECT ID_DEPOT, LIBELLE FROM FDEPOT ORDER BY LIBELLE"));
    d.Open();
    for (; !d.Eof(); d.Next())
        cbDepot->addItem(d.FieldByIndex(1).AsString().trimmed(), QVariant(d.FieldByIndex(0).AsInteger()));
    m_depotCount = cbDepot->count();
    // A single depot is remembered here because its combo box stays hidden and unselected; -1
    // stands for no depot or for a choice left to the user.
    m_depotId = m_depotCount == 1 ? cbDepot->itemData(0).toLongLong() : -1;
    cbDepot->setCurrentIndex(-1);
    const bool showDepot = m_depotCount > 1;
    cbDepot->setVisible(showDepot);
    // The label belongs to the form layout, not to the combo box, so hiding the box would leave
    // its caption behind.
    if (auto* f = qobject_cast<QFormLayout*>(cbDepot->parentWidget()->layout()))
        if (QWidget* l = f->labelForField(cbDepot)) l->setVisible(showDepot);
    edQte->setValidator(nullptr);
    loadMoves();
    if (Mode != QLatin1String("L")) {
        if (!m_canWrite) DenyWrite();
        // The caller put the designation in the label before the dialog was shown. Starting a new
        // record runs clearForNew, which empties it, so it is kept here and restored afterwards
        // with the article's id.
        const QString desig = lDesig->text();
        Record->newRecord();
        edIdArt->setText(QString::number(IdArt));
        lDesig->setText(desig);
        edLibelle->setText(QStringLiteral("STOCK INITIAL"));
        edQte->setFocus();
        return;
    }
    // Mode "L" stands on the requested move if it exists. Otherwise a user with the write right
    // starts on a new move, and one without it sees empty fields.
    if (m_moves.contains(IdMvt))
        ShowMove(IdMvt);
    else if (m_canWrite)
        Record->newRecord();
    else
        ShowMove(-1);
}

// Zeroes are put in the number fields as a starting point; a save still refuses the quantity until
// it differs from 0.
void TfrmMvtStk::clearForNew() {
    edIdArt->clear();
    lDesig->clear();
    edDate->setText(FormatDate(today()));
    edLibelle->clear();
    edQte->setText(QStringLiteral("0"));
    edPUnit->setText(QStringLiteral("0"));
    edQte->setFocus();
}

// Reads the move afresh from the table and returns the record to browsing. An id with no row, -1
// included, empties the fields and sets IdMvt to -1.
void TfrmMvtStk::ShowMove(qint64 idMvt) {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM MVT_STK WHERE ID_MVT=:ID_MVT"));
    q.ParamByName(QStringLiteral("ID_MVT")).AsInteger(idMvt);
    q.Open();
    if (q.Eof()) {
        IdMvt = -1;
        for (QLineEdit* e : {edDate, edIdArt, edQte, edPUnit, edLibelle}) e->clear();
        lDesig->clear();
    } else {
        IdMvt = idMvt;
        const qint64 art = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        edIdArt->setText(QString::number(art));
        lDesig->setText(DM()->ArticleName(art));
        edDate->setText(FormatDate(q.FieldByName(QStringLiteral("DATE_MVT")).AsDate()));
        edQte->setText(q.FieldByName(QStringLiteral("QTE")).AsDecimal().toString(WC().AmountDecimals));
        edPUnit->setText(q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal().toString(2));
        edLibelle->setText(q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed());
        // findData gives -1 for a depot that is not in the list, which leaves the box with nothing
        // selected.
        cbDepot->setCurrentIndex(cbDepot->findData(QVariant(q.FieldByName(QStringLiteral("ID_DEPOT")).AsInteger())));
    }
    // Comes last and applies to both branches: the state change locks the panel and enables prior
    // and next again.
    Record->setState(RecordState::Browse);
}

void TfrmMvtStk::PickArticle() {
    // An article can be picked only while a move is being edited or created.
    if (Record->state() == RecordState::Browse) return;
    TfrmListArticle list(this);
    list.PickMode = 1;
    bool ok = false;
    // The list opens on the article already entered; an empty field does not convert and gives -1.
    list.IdArt = edIdArt->text().trimmed().toLongLong(&ok);
    if (!ok) list.IdArt = -1;
    if (ShowModal(&list) != QDialog::Accepted || list.IdArt < 0) return;
    edIdArt->setText(QString::number(list.IdArt));
    lDesig->setText(list.Desig);
    // Choosing an article replaces the unit price with the one the list returns, even if a price
    // had been typed.
    edPUnit->setText(list.PHA.toString(2));
}

void TfrmMvtStk::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

bool TfrmMvtStk::eventFilter(QObject* watched, QEvent* event) {
    // A double click on the date puts today's date, after asking.
    if (watched == edDate && event->type() == QEvent::MouseButtonDblClick && !edDate->isReadOnly() &&
        Record->state() != RecordState::Browse) {
        // A date that does not parse is left as it stands, without a question.
        if (parseDate(edDate->text()).isValid() &&
            MsgBox(QStringLiteral("Remplacer la date par la date du jour ?"), mtConfirmation, mbYesNo) == mrYes)
            edDate->setText(FormatDate(today()));
        // The double click is consumed whatever the answer, so the edit does not also select text.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Lets the record frame decide first, and stays open when it says no.
void TfrmMvtStk::reject() {
    if (Record->queryClose()) QDialog::reject();
}

// The id, mode and designation are set before ShowModal because Prepare reads them during the
// show. Any Mode but "L" takes the single-entry path.
void EnterStartingStock(qint64 idArt, const QString& desig, QWidget* parent) {
    TfrmMvtStk dlg(parent);
    dlg.Mode = QStringLiteral("A");
    dlg.IdArt = idArt;
    dlg.IdMvt = -1;
    dlg.lDesig->setText(desig);
    ShowModal(&dlg);
}
