#include "masterdata/UEmballage.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UDetEmb.h"
#include "masterdata/UListClient.h"
#include "masterdata/UListEmballage.h"
#include "masterdata/UListFour.h"
#include "masterdata/UListTable.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptBonEmbCL.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {
const QString kTaken = QStringLiteral("Ce N° de Bon est déjà attribué !");
QDate parseDate(const QString& t) { return QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")); }
} // namespace

QString PackagingNoteRight(const QString& side) {
    return side == QLatin1String("C") ? QStringLiteral("mnEmbClient") : QStringLiteral("mnEmbFour");
}

TFrmEmballage::TFrmEmballage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmEmballage"));
    setWindowTitle(QStringLiteral("Bons d'Emballage - Client"));
    resize(720, 520);
    auto* lay = new QVBoxLayout(this);
    auto* side = new QLabel(this);
    side->setObjectName(QStringLiteral("lSide"));
    lay->addWidget(side);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* form = new QFormLayout(pnlHeader);
    edNoFact = new QLineEdit(pnlHeader);
    edNoFact->setObjectName(QStringLiteral("edNoFact"));
    edNoFact->setMaxLength(5);
    form->addRow(QStringLiteral("N° : "), edNoFact);
    edDate = new QLineEdit(pnlHeader);
    edDate->setObjectName(QStringLiteral("edDate"));
    btnCalendar = FormButton(pnlHeader, "btnCalendar", QStringLiteral("..."));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(edDate);
    dateRow->addWidget(btnCalendar);
    dateRow->addStretch(1);
    form->addRow(QStringLiteral("Date : "), dateRow);
    edCode = new QLineEdit(pnlHeader);
    edCode->setObjectName(QStringLiteral("edCode"));
    edCode->setReadOnly(true);
    btnParty = FormButton(pnlHeader, "btnParty", QStringLiteral("..."));
    lNom = new QLabel(pnlHeader);
    lNom->setObjectName(QStringLiteral("lNom"));
    auto* partyRow = new QHBoxLayout;
    partyRow->addWidget(edCode);
    partyRow->addWidget(btnParty);
    partyRow->addWidget(lNom, 1);
    auto* partyLabel = new QLabel(QStringLiteral("Client : "), pnlHeader);
    partyLabel->setObjectName(QStringLiteral("lParty"));
    form->addRow(partyLabel, partyRow);
    cbChauf = new QComboBox(pnlHeader);
    cbChauf->setObjectName(QStringLiteral("cbChauf"));
    btnChauf = FormButton(pnlHeader, "btnChauf", QStringLiteral("..."));
    auto* chaufRow = new QHBoxLayout;
    chaufRow->addWidget(cbChauf, 1);
    chaufRow->addWidget(btnChauf);
    form->addRow(QStringLiteral("Chauffeur : "), chaufRow);
    cbCamion = new QComboBox(pnlHeader);
    cbCamion->setObjectName(QStringLiteral("cbCamion"));
    btnCamion = FormButton(pnlHeader, "btnCamion", QStringLiteral("..."));
    auto* camionRow = new QHBoxLayout;
    camionRow->addWidget(cbCamion, 1);
    camionRow->addWidget(btnCamion);
    form->addRow(QStringLiteral("Véhicule : "), camionRow);
    lay->addWidget(pnlHeader);

    Record = new TRecordFrame(this);
    Record->btnNew->setToolTip(QStringLiteral("Nouveau Bon d'emballage"));
    Record->btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    Record->btnDelete->setToolTip(QStringLiteral("Supprimer le Bon"));
    Record->btnSave->setToolTip(QStringLiteral("Valider les informations"));
    Record->closeQuestion = QStringLiteral("Les informations modifiées n'ont pas été enregistrées.\rEnregister ?");
    Record->yesSavesThenCloses = true;
    btnPrior = FormButton(this, "btnPrior", QStringLiteral("<"));
    btnPrior->setToolTip(QStringLiteral("Enregistrement précédent"));
    btnNext = FormButton(this, "btnNext", QStringLiteral(">"));
    btnNext->setToolTip(QStringLiteral("Enregistrement suivant"));
    btnFind = FormButton(this, "btnFind", QStringLiteral("Chercher"));
    btnFind->setToolTip(QStringLiteral("Chercher un Bon"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("&Imprimer"));
    btnEmballages = FormButton(this, "btnEmballages", QStringLiteral("Emballages"));
    btnEmballages->setToolTip(QStringLiteral("Mise à jour des Emballages"));
    QHBoxLayout* buttons = Record->buttonRow();
    buttons->insertWidget(0, btnPrior);
    buttons->insertWidget(1, btnNext);
    buttons->insertWidget(7, btnFind);
    buttons->insertWidget(8, btnPrint);
    buttons->insertWidget(9, btnEmballages);
    lay->addLayout(buttons);

    auto* lineBar = new QHBoxLayout;
    btnRendu = FormButton(this, "btnRendu", QStringLiteral("Emballage rendu"));
    btnRendu->setToolTip(QStringLiteral("Saisir l'emballage rendu"));
    btnDelLine = FormButton(this, "btnDelLine", QStringLiteral("Supprimer"));
    btnDelLine->setToolTip(QStringLiteral("Supprimer l'enregistrement courant"));
    lNoEmb = new QLabel(QStringLiteral("Aucun emballage"), this);
    lNoEmb->setObjectName(QStringLiteral("lNoEmb"));
    lNoEmb->setVisible(false);
    lineBar->addWidget(btnRendu);
    lineBar->addWidget(btnDelLine);
    lineBar->addWidget(lNoEmb);
    lineBar->addStretch(1);
    lay->addLayout(lineBar);
    grdLines = ListGrid(
        this, "grdLines",
        {QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Qté Rendue"), QStringLiteral("Prix")});
    grdLines->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(grdLines, 1);

    // Print menu: the note, and the party's listing once the listings exist.
    mnPrint = new QMenu(this);
    QAction* prNote = mnPrint->addAction(QStringLiteral("Bon de Consigne"));
    prNote->setObjectName(QStringLiteral("mnPrintNote"));
    QAction* prList = mnPrint->addAction(QStringLiteral("Listing des Bons"));
    prList->setObjectName(QStringLiteral("mnPrintList"));
    connect(prNote, &QAction::triggered, this, [this] { RunAction([this] { PrintNote(); }); });
    connect(prList, &QAction::triggered, this, [this] { RunAction([this] { PrintListing(); }); });
    btnPrint->setMenu(mnPrint);

    // Pop-up: each entry acts like its button and follows it.
    popup = new QMenu(this);
    auto entry = [this](const char* name, const QString& caption, QPushButton* b, const QKeySequence& key) {
        QAction* a = popup->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            addAction(a);
        }
        connect(a, &QAction::triggered, b, [b] {
            if (b->isEnabled()) b->click();
        });
    };
    entry("mnNew", QStringLiteral("Nouveau Bon"), Record->btnNew, QKeySequence(Qt::CTRL | Qt::Key_N));
    entry("mnEdit", QStringLiteral("Modifier la quantité"), Record->btnEdit, QKeySequence());
    entry("mnSave", QStringLiteral("&Sauvegarder"), Record->btnSave, QKeySequence(Qt::CTRL | Qt::Key_S));
    entry("mnCancel", QStringLiteral("&Annuler les modifications"), Record->btnCancel, QKeySequence());
    entry("mnFind", QStringLiteral("Chercher un Bon"), btnFind, QKeySequence());
    entry("mnDelete", QStringLiteral("Supprimer le Bon"), Record->btnDelete, QKeySequence());
    connect(grdLines, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->popup(grdLines->viewport()->mapToGlobal(p)); });

    auto run = [this](QPushButton* b, std::function<void()> f) {
        connect(b, &QPushButton::clicked, this, [f] { RunAction(f); });
    };
    auto move = [this](int d) {
        if (Record->state() != RecordState::Browse) Record->cancel();
        const auto at = std::find(m_ids.begin(), m_ids.end(), IdFact) - m_ids.begin();
        const qint64 to = at + d;
        if (to >= 0 && to < qint64(m_ids.size())) ShowNote(m_ids[size_t(to)]);
    };
    run(btnPrior, [move] { move(-1); });
    run(btnNext, [move] { move(1); });
    run(btnFind, [this] { FindNote(); });
    run(btnRendu, [this] { EnterReturned(); });
    run(btnDelLine, [this] { DeleteLine(); });
    run(btnParty, [this] { PickParty(); });
    run(btnEmballages, [this] {
        TfrmListEmballage dlg(this);
        ShowModal(&dlg);
    });
    auto table = [this](QPushButton* b, const char* name, const char* key, const char* label, const QString& title,
                        const char* right) {
        connect(b, &QPushButton::clicked, this, [=, this] {
            RunAction([=, this] {
                TfrmListTable dlg(this);
                dlg.TableName = QLatin1String(name);
                dlg.KeyField = QLatin1String(key);
                dlg.LabelField = QLatin1String(label);
                dlg.Title = title;
                dlg.RightName = QLatin1String(right);
                ShowModal(&dlg);
                fillLookups();
            });
        });
    };
    table(btnChauf, "FCHAUF", "ID_CHAUF", "NOM", QStringLiteral("Chauffeurs"), "mnChauffeur");
    table(btnCamion, "FCAMION", "ID_CAMION", "LIBELLE", QStringLiteral("Véhicules"), "mnCamions");
    connect(btnCalendar, &QPushButton::clicked, this, [this] {
        TfrmCalendar cal(this);
        const QDate d = parseDate(edDate->text());
        if (d.isValid()) cal.myCalend->setSelectedDate(d);
        if (ShowModal(&cal) == QDialog::Accepted) edDate->setText(FormatDate(cal.myCalend->selectedDate()));
    });
    connect(grdLines, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnRendu->isEnabled()) RunAction([this] { EnterReturned(); });
    });

    Record->canWrite = [this] { return m_canWrite; };
    Record->hasRecord = [this] { return IdFact > 0; };
    Record->onNew = [this] {
        grdLines->setRowCount(0);
        IdFact = -1;
        m_proposed = PadLeft(QString::number(DM()->NextDocNumber(headerTable())), QStringLiteral("0"), 5);
        edNoFact->setText(m_proposed);
        edDate->setText(FormatDate(SessionToday()));
        edCode->clear();
        lNom->clear();
        SetPanelEditable(pnlHeader, true);
        pnlHeader->setEnabled(true);
        PickParty();
        cbChauf->setCurrentIndex(-1);
        cbCamion->setCurrentIndex(-1);
    };
    Record->onEdit = [this] { edDate->setFocus(); };
    Record->onCancel = [this] { ShowNote(IdFact); };
    Record->onDelete = [this] {
        if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce Bon ?"), mtWarning, mbYesNo) != mrYes) return;
        const qint64 id = IdFact;
        const auto at = std::find(m_ids.begin(), m_ids.end(), id) - m_ids.begin();
        const bool ok = DM()->WriteStep([&] {
            for (const QString& t : {lineTable(), headerTable()}) {
                fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT").arg(t));
                q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
                q.ExecSQL();
            }
        });
        if (!ok) return;
        loadIds();
        ShowNote(m_ids.empty() ? -1 : m_ids[std::min<size_t>(size_t(at), m_ids.size() - 1)]);
    };
    Record->onStateChanged = [this](RecordState s) {
        const bool editing = s != RecordState::Browse;
        SetPanelEditable(pnlHeader, editing);
        pnlHeader->setEnabled(editing);
        edCode->setReadOnly(true);
        UpdateButtons();
    };
    Record->addStep([this] {
        edNoFact->setText(edNoFact->text().trimmed());
        if (!edNoFact->text().isEmpty()) return true;
        InfoBox(QStringLiteral("le N° du Bon est manquant !"));
        edNoFact->setFocus();
        return false;
    });
    Record->addStep([this] {
        edNoFact->setText(PadLeft(edNoFact->text(), QStringLiteral("0"), 5));
        // The untouched proposal is not refused: the save takes the next free
        // number when another workstation stored this one meanwhile.
        if (Record->state() == RecordState::Insert && edNoFact->text() == m_proposed) return true;
        fb::Query q(
            DM()->NARDEX,
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NOFACT=:NOFACT AND ID_FACT<>:ID_FACT").arg(headerTable()));
        q.ParamByName(QStringLiteral("NOFACT")).AsString(edNoFact->text());
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(Record->state() == RecordState::Edit ? IdFact : -1);
        q.Open();
        if (q.FieldByIndex(0).AsInteger() == 0) return true;
        InfoBox(kTaken);
        edNoFact->setFocus();
        return false;
    });
    Record->addCheck([this] { return parseDate(edDate->text()).isValid(); },
                     QStringLiteral("La Date du Bon est invalide !"), edDate, mtError);
    Record->addCheck([this] { return parseDate(edDate->text()).year() == WC().ExerciseYear; },
                     QStringLiteral("La Date du Bon ne correspond pas à l'exercice en cours !\r"
                                    "Veuillez vérifier la date de votre système."),
                     edDate, mtError);
    Record->addStep([this] {
        if (!edCode->text().trimmed().isEmpty()) return true;
        ErrorBox(customers() ? QStringLiteral("Le code client est manquant !")
                             : QStringLiteral("Le code fournisseur est manquant !"));
        btnParty->setFocus();
        return false;
    });
    Record->writeStep = [](const std::function<void()>& w) { return DM()->WriteStep(w); };
    Record->write = [this] {
        auto keyOf = [](QComboBox* cb) -> qint64 {
            if (cb->currentIndex() < 0) return -1;
            const QVariant v = cb->currentData();
            return v.isValid() ? v.toLongLong() : -1;
        };
        QVariantMap v;
        v.insert(QStringLiteral("DFACT"), parseDate(edDate->text()));
        v.insert(QStringLiteral("HFACT"), WholeSeconds(QTime::currentTime()));
        v.insert(partyColumn(), edCode->text().trimmed().toLongLong());
        v.insert(QStringLiteral("ID_CHAUF"), keyOf(cbChauf));
        v.insert(QStringLiteral("ID_CAMION"), keyOf(cbCamion));
        v.insert(QStringLiteral("DATEM"), SessionToday());
        v.insert(QStringLiteral("USERID"), WC().CurrentUserName);
        // The session's date, not the workstation's clock.
        if (!customers()) v.insert(QStringLiteral("ANNEE"), SessionToday().year());
        if (Record->state() == RecordState::Insert) {
            const qint64 id =
                DM()->GenId(customers() ? QStringLiteral("GEN_ID_EMB_CL") : QStringLiteral("GEN_ID_EMB_FR"));
            v.insert(QStringLiteral("ID_FACT"), id);
            const QString typed = edNoFact->text();
            const QString stored = DM()->InsertNumberedHeader(headerTable(), v, typed, typed != m_proposed, 5, kTaken);
            if (stored.isEmpty()) throw SilentAbort{};
            edNoFact->setText(stored);
            m_savedId = id;
            return;
        }
        QStringList sets{QStringLiteral("NOFACT=:NOFACT")};
        for (auto it = v.begin(); it != v.end(); ++it) sets << it.key() + QStringLiteral("=:") + it.key();
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("UPDATE %1 SET %2 WHERE ID_FACT=:ID_FACT")
                        .arg(headerTable(), sets.join(QStringLiteral(", "))));
        q.ParamByName(QStringLiteral("NOFACT")).AsString(edNoFact->text());
        for (auto it = v.begin(); it != v.end(); ++it) q.ParamByName(it.key()).AsVariant(it.value());
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ExecSQL();
        m_savedId = IdFact;
    };
    Record->onSaved = [this] {
        loadIds();
        ShowNote(m_savedId);
    };
    UpdateButtons();
}

TFrmEmballage::~TFrmEmballage() = default;

QString TFrmEmballage::State() const { return Record->stateCode(); }
QString TFrmEmballage::headerTable() const {
    return customers() ? QStringLiteral("FENT_EMB_CL") : QStringLiteral("FENT_EMB_FR");
}
QString TFrmEmballage::lineTable() const {
    return customers() ? QStringLiteral("FDET_EMB_CL") : QStringLiteral("FDET_EMB_FR");
}
QString TFrmEmballage::partyColumn() const {
    return customers() ? QStringLiteral("ID_CLIENT") : QStringLiteral("ID_FOUR");
}

void TFrmEmballage::requireWrite() {
    if (!m_canWrite) DenyWrite();
}

void TFrmEmballage::loadIds() {
    m_ids = ReadIds(DM()->NARDEX,
                    QStringLiteral("SELECT ID_FACT FROM %1 ORDER BY DFACT DESC, ID_FACT DESC").arg(headerTable()));
}

void TFrmEmballage::fillLookups() {
    auto fill = [](QComboBox* cb, const QString& sql) {
        const QVariant keep = cb->currentData();
        cb->clear();
        fb::Query q(DM()->NARDEX, sql);
        q.Open();
        for (; !q.Eof(); q.Next())
            cb->addItem(q.FieldByIndex(1).AsString().trimmed(), QVariant(q.FieldByIndex(0).AsInteger()));
        cb->setCurrentIndex(keep.isValid() ? cb->findData(keep) : -1);
    };
    fill(cbChauf, QStringLiteral("SELECT ID_CHAUF, NOM FROM FCHAUF ORDER BY NOM"));
    fill(cbCamion, QStringLiteral("SELECT ID_CAMION, LIBELLE FROM FCAMION ORDER BY LIBELLE"));
}

void TFrmEmballage::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    m_canWrite = DM()->CanWrite(PackagingNoteRight(Side), WC().CurrentUserId);
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FEMB"));
        q.Open();
        m_typeCount = int(q.FieldByIndex(0).AsInteger());
    }
    lNoEmb->setVisible(m_typeCount == 0);
    setWindowTitle(customers() ? QStringLiteral("Bons d'Emballage - Client")
                               : QStringLiteral("Bons d'Emballage - Fournisseur"));
    findChild<QLabel*>(QStringLiteral("lParty"))
        ->setText(customers() ? QStringLiteral("Client : ") : QStringLiteral("Fournis.: "));
    findChild<QLabel*>(QStringLiteral("lSide"))
        ->setText(customers() ? QStringLiteral("C l i e n t") : QStringLiteral("Fournisseur"));
    fillLookups();
    loadIds();
    qint64 id = -1;
    if (!m_ids.empty()) {
        if (IdFact == -1)
            id = m_ids.back(); // the oldest date
        else
            id = std::find(m_ids.begin(), m_ids.end(), IdFact) != m_ids.end() ? IdFact : m_ids.front();
    }
    ShowNote(id);
}

void TFrmEmballage::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

void TFrmEmballage::ShowNote(qint64 id) {
    grdLines->setRowCount(0);
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT E.NOFACT, E.DFACT, E.%1 AS ID_TIERS, E.ID_CHAUF, E.ID_CAMION, "
                               "P.NOM FROM %2 E LEFT JOIN %3 P ON P.%1=E.%1 WHERE E.ID_FACT=:ID_FACT")
                    .arg(partyColumn(), headerTable(), customers() ? QStringLiteral("FCL") : QStringLiteral("FFR")));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
    q.Open();
    if (q.Eof()) {
        IdFact = -1;
        edNoFact->clear();
        edDate->clear();
        edCode->clear();
        lNom->clear();
        cbChauf->setCurrentIndex(-1);
        cbCamion->setCurrentIndex(-1);
    } else {
        IdFact = id;
        edNoFact->setText(q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed());
        edDate->setText(FormatDate(q.FieldByName(QStringLiteral("DFACT")).AsDate()));
        edCode->setText(QString::number(q.FieldByName(QStringLiteral("ID_TIERS")).AsInteger()));
        lNom->setText(q.FieldByName(QStringLiteral("NOM")).AsString().trimmed());
        cbChauf->setCurrentIndex(cbChauf->findData(QVariant(q.FieldByName(QStringLiteral("ID_CHAUF")).AsInteger())));
        cbCamion->setCurrentIndex(cbCamion->findData(QVariant(q.FieldByName(QStringLiteral("ID_CAMION")).AsInteger())));
        q.Close();
        readLines();
    }
    Record->setState(RecordState::Browse);
}

void TFrmEmballage::readLines() {
    grdLines->setRowCount(0);
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT L.ID_EMB, L.QTE, E.LIBELLE, E.PRIX FROM %1 L "
                               "LEFT JOIN FEMB E ON E.ID_EMB=L.ID_EMB WHERE L.ID_FACT=:ID_FACT "
                               "ORDER BY E.NO_ORD")
                    .arg(lineTable()));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const int r = grdLines->rowCount();
        grdLines->insertRow(r);
        auto* code = new QTableWidgetItem(QString::number(q.FieldByIndex(0).AsInteger()));
        code->setData(Qt::UserRole, q.FieldByIndex(0).AsInteger());
        grdLines->setItem(r, 0, code);
        grdLines->setItem(r, 1, new QTableWidgetItem(q.FieldByIndex(2).AsString().trimmed()));
        grdLines->setItem(r, 2, new QTableWidgetItem(QString::number(q.FieldByIndex(1).AsDecimal().integerPart())));
        grdLines->setItem(r, 3, new QTableWidgetItem(q.FieldByIndex(3).AsDecimal().toString(2)));
    }
    if (grdLines->rowCount() > 0) grdLines->selectRow(0);
    UpdateButtons();
}

int TFrmEmballage::LineCount() const { return grdLines->rowCount(); }

void TFrmEmballage::UpdateButtons() {
    const bool browse = Record->state() == RecordState::Browse;
    const bool shown = browse && IdFact > 0;
    Record->updateButtons();
    btnFind->setEnabled(browse);
    btnRendu->setEnabled(shown && m_canWrite && m_typeCount > 0);
    btnDelLine->setEnabled(shown && m_canWrite && LineCount() > 0);
    btnParty->setEnabled(!browse);
    btnChauf->setEnabled(!browse);
    btnCamion->setEnabled(!browse);
    btnPrint->setEnabled(true);
    const QList<QAction*> pr = mnPrint->actions();
    // The listing waits for its layout, which comes with the report catalogue.
    pr[0]->setEnabled(IdFact > 0);
    pr[1]->setEnabled(IdFact > 0 && RegisteredLayouts().contains(QStringLiteral("TfrmRptListBonCL")));
}

void TFrmEmballage::PickParty() {
    bool numeric = false;
    const int current = edCode->text().trimmed().toInt(&numeric);
    int id = -1;
    QString name;
    if (customers()) {
        TfrmListClient dlg(this);
        dlg.PickMode = true;
        dlg.IdClient = numeric ? current : -1;
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        id = dlg.IdClient;
        name = dlg.ClientName;
    } else {
        TfrmListFour dlg(this);
        dlg.PickMode = true;
        dlg.IdFour = numeric ? current : -1;
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        id = dlg.IdFour;
        name = dlg.FourName;
    }
    if (id < 0) return;
    edCode->setText(QString::number(id));
    lNom->setText(name);
    cbChauf->setFocus();
}

void TFrmEmballage::EnterReturned() {
    if (Record->state() != RecordState::Browse || IdFact < 1) return;
    requireWrite();
    TfrmDetEmb dlg(this);
    dlg.Side = Side;
    dlg.IdFact = IdFact;
    dlg.lTiers->setText(lNom->text());
    ShowModal(&dlg);
    readLines();
}

void TFrmEmballage::DeleteLine() {
    if (Record->state() != RecordState::Browse || IdFact < 1) return;
    requireWrite();
    const int r = grdLines->currentRow();
    if (r < 0) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    const qint64 emb = grdLines->item(r, 0)->data(Qt::UserRole).toLongLong();
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT AND ID_EMB=:ID_EMB").arg(lineTable()));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("ID_EMB")).AsInteger(emb);
        q.ExecSQL();
    });
    readLines();
}

void TFrmEmballage::FindNote() {
    if (Record->state() != RecordState::Browse) return;
    QString typed;
    if (!InputQuery(QStringLiteral("Rechercher un Bon"), QStringLiteral("Tapez le No du Bon : "), typed, this)) return;
    typed = typed.trimmed();
    if (typed.isEmpty()) return;
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT FIRST 1 ID_FACT FROM %1 WHERE NOFACT=:NOFACT OR NOFACT=:PADDED").arg(headerTable()));
    q.ParamByName(QStringLiteral("NOFACT")).AsString(typed);
    q.ParamByName(QStringLiteral("PADDED")).AsString(PadLeft(typed, QStringLiteral("0"), 5));
    q.Open();
    if (q.Eof()) {
        ErrorBox(typed + QStringLiteral(" : Ce No de Bon est introuvable ! "));
        return;
    }
    ShowNote(q.FieldByIndex(0).AsInteger());
}

void TFrmEmballage::PrintNote() {
    if (IdFact < 1) return;
    TfrmRptBonEmbCL rpt;
    rpt.Side = Side;
    rpt.IdFact = IdFact;
    RunLayout(rpt, this);
}

void TFrmEmballage::PrintListing() {
    bool numeric = false;
    edCode->text().trimmed().toLongLong(&numeric);
    if (!numeric) return;
    std::unique_ptr<TRptLayout> rpt = CreateLayout(QStringLiteral("TfrmRptListBonCL"));
    if (!rpt) return;
    rpt->SetField(QStringLiteral("Side"), Side);
    rpt->SetField(QStringLiteral("DateD"), FormatDate(QDate(WC().ExerciseYear, 1, 1)));
    rpt->SetField(QStringLiteral("DateF"), FormatDate(SessionToday()));
    rpt->SetField(QStringLiteral("IdParty"), edCode->text().trimmed());
    rpt->SetField(QStringLiteral("PartyName"), lNom->text());
    RunLayout(*rpt, this);
}

void TFrmEmballage::reject() {
    if (Record->queryClose()) QDialog::reject();
}
