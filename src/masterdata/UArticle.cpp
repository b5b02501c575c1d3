/*
 * Shows one row of FART at a time, browses the rows in designation order, and creates, changes or
 * deletes them. m_nav holds the ids in that order; moves go through MoveTo, which sets IdArt and
 * calls ShowArticle to fill the fields and put Record back in Browse. Record drives the editing
 * through the hooks set in bindRecord and buildSaving: the checks, writeArticle, then onSaved,
 * which reloads the list and shows the saved row. Pictures and colours take another path and are
 * written at once by their own UPDATE. The first load happens in Prepare when the window shows, so
 * IdArt, and PresetCode for a new article, must be set before that.
 */
#include "masterdata/UArticle.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "masterdata/ArtServices.h"
#include "masterdata/UListTable.h"
#include "masterdata/UImage.h"
#include "masterdata/UMvtStk.h"
#include "masterdata/UOtherCodeB.h"
#include "masterdata/UOtherPrice.h"
#include "masterdata/UQteInDepot.h"
#include "platform/Colors.h"
#include "printing/URptEtiqArt.h"
#include "printing/URptLabel.h"
#include "printing/URptEtiqArt45_35.h"
#include "printing/URptEtiqArt_A4.h"
#include "printing/RunLayout.h"
#include "ui/KeyboardPath.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UFormHelpers.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"
#include "ui/URecordFrame.h"

namespace {

constexpr int kPictureNameMax = 30; // FART.IMAGE_NAME

// A value already checked by the save (see the record's numbers step); 0 when empty.
Money valueOf(const QLineEdit* e) { return NumericAmount(e); }

// The value -1 stands for no choice. The family check compares with it, and writeArticle stores it
// for a brand or packaging left empty.
qint64 comboId(const QComboBox* cb) {
    const QVariant v = cb->currentData();
    return cb->currentIndex() < 0 || !v.isValid() ? -1 : v.toLongLong();
}

// findData gives -1 for an id that is not in the list, and index -1 empties the box, so an unknown
// id shows as no choice.
void setComboId(QComboBox* cb, qint64 id) { cb->setCurrentIndex(cb->findData(QVariant(id))); }

} // namespace

namespace {
// The choice decides the layout, the price printed and, for Sheet, the question about the number
// of labels.
enum class LabelPrint { Stock, Small, Sheet };

// The barcode labels of the article as last stored (unsaved edits are not
// printed): the single label's price carries the oil tax, the others do not.
void printArticleLabel(QWidget* owner, qint64 idArt, LabelPrint which) {
    // A new article has IdArt -1 and nothing stored yet, so there is nothing to print.
    if (idArt < 0) return;
    const ArticleLabelData a = LoadArticleLabel(idArt);
    if (!a.found) return;
    if (a.barcode.isEmpty()) {
        InfoBox(QStringLiteral("L'article n'a pas de code barre !"));
        return;
    }
    // The pointer keeps the chosen layout alive until RunLayout returns; the early returns free it
    // too.
    std::unique_ptr<TRptBarcodeLabel> frm;
    switch (which) {
    case LabelPrint::Stock: frm = std::make_unique<TfrmRptEtiqArt>(); break;
    case LabelPrint::Small: frm = std::make_unique<TfrmRptEtiqArt45_35>(); break;
    case LabelPrint::Sheet: {
        // 56 is the proposal shown in the question; the same variable receives what the user
        // types.
        QString count = QStringLiteral("56");
        if (!InputQuery(QStringLiteral("Etquette code à barre"),
                        QStringLiteral("Tapez le nombre d'étiquette à imprimer : "), count, owner))
            return;
        bool ok = false;
        const int n = count.trimmed().toInt(&ok);
        // toInt fails on an empty text or on "12a"; these, zero and negative numbers end the
        // command without printing.
        if (!ok || n <= 0) return;
        frm = std::make_unique<TfrmRptEtiqArt_A4>();
        frm->LabelCount = n;
        break;
    }
    }
    frm->Barcode = a.barcode;
    frm->Designation = a.designation;
    frm->PriceText = which == LabelPrint::Stock ? a.priceWithOilTax : a.priceWithoutOilTax;
    // a code or a label size that cannot print: said before any page
    const QString error = frm->CheckBeforePrint();
    if (!error.isEmpty()) {
        ErrorBox(error);
        return;
    }
    RunLayout(*frm, owner);
}
} // namespace

// Builds the widgets and connects them without reading an article; Prepare does that later. The
// order matters: bindRecord needs the fields panel and Record, and its state hook looks up by name
// the actions buildMenu creates and the status labels added before it.
TfrmArticle::TfrmArticle(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmArticle"));
    setWindowTitle(QStringLiteral("Fiche Article"));
    auto* lay = new QVBoxLayout(this);

    // Toolbar: search, previous, next.
    auto* tools = new QHBoxLayout;
    btnSearch = FormButton(this, "btnSearch", QStringLiteral("Chercher un article"));
    btnPrior = FormButton(this, "btnPrior", QStringLiteral("<"));
    btnNext = FormButton(this, "btnNext", QStringLiteral(">"));
    tools->addWidget(btnSearch);
    tools->addWidget(btnPrior);
    tools->addWidget(btnNext);
    tools->addStretch(1);
    lay->addLayout(tools);

    QWidget* panel = buildFieldsPanel();
    imgArt = new QLabel(this);
    imgArt->setObjectName(QStringLiteral("imgArt"));
    imgArt->setFixedSize(160, 160);
    imgArt->setAlignment(Qt::AlignCenter);
    imgArt->setFrameShape(QFrame::StyledPanel);
    auto* body = new QHBoxLayout;
    body->addWidget(panel, 1);
    body->addWidget(imgArt, 0, Qt::AlignTop);
    lay->addLayout(body);

    Record = new TRecordFrame(this);
    Record->btnDelete->setText(QStringLiteral("Supprimer l'article"));
    QHBoxLayout* buttons = Record->buttonRow();
    lay->addLayout(buttons);
    btnMenu = FormButton(this, "btnMenu", QStringLiteral("&Menu..."));
    // Positions count from 0, so the button goes behind the first five items of the row.
    buttons->insertWidget(5, btnMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // popup returns at once, without waiting for a choice. The point (0, height) of the button
    // places the menu right under its left edge.
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });

    auto* status = FormStatusBar(this);
    // Prepare and the state hook find these labels by object name, so a name changed here must be
    // changed there too.
    for (const char* n : {"pnlUser", "pnlExer", "pnlState"}) {
        auto* l = new QLabel(status);
        l->setObjectName(QLatin1String(n));
        status->addWidget(l);
    }
    lay->addWidget(status);

    buildMenu();
    connect(btnSearch, &QPushButton::clicked, this, [this] { RunAction([this] { SearchArticle(); }); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { RunAction([this] { MoveBy(-1); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { RunAction([this] { MoveBy(1); }); });

    connectFields();
    bindRecord(panel);
    // A QLabel has no double-click signal, so eventFilter watches its mouse events to open the
    // large picture.
    imgArt->installEventFilter(this);
    buildSaving();
}

// The "Menu..." button's entries, with their shortcuts.
void TfrmArticle::buildMenu() {
    // Creates one entry. The object name is what findChild uses later to show, hide or enable it,
    // and those lookups use the result without a null test, so the names must match.
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key, auto fn) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // A shortcut works through the widgets its action belongs to. Adding the action to the
            // window as well lets the key work while the pop-up menu is closed.
            addAction(a);
        }
        // The function is captured by value because the connection outlives this helper's call.
        connect(a, &QAction::triggered, this, [fn] { RunAction(fn); });
        return a;
    };
    // The record entries call Record instead of touching the fields, so the hooks set in
    // bindRecord serve the menu as well.
    item("mnNew", QStringLiteral("Nouveau"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { Record->newRecord(); });
    item("mnEdit", QStringLiteral("Modifier "), QKeySequence(Qt::Key_F2), [this] { Record->editRecord(); });
    item("mnDelete", QStringLiteral("Supprimer l'article"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
         [this] { Record->deleteRecord(); });
    item("mnSave", QStringLiteral("Enregistrer"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Record->save(); });
    item("mnCancel", QStringLiteral("Annuler"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Record->cancel(); });
    item("mnSearch", QStringLiteral("Chercher un article"), {}, [this] { SearchArticle(); });
    PopupMenu1->addSeparator();
    item("mnColorText", QStringLiteral("Couleur du texte"), {}, [this] {
        // The dialog opens on the present colour, converted from the integer kept in the member; a
        // dialog that is cancelled stores nothing.
        QColorDialog dlg(ColorFromWin(m_colorText), this);
        if (ShowModal(&dlg) == QDialog::Accepted) StoreColor(true, dlg.selectedColor());
    });
    item("mnColorBack", QStringLiteral("Couleur du fond"), {}, [this] {
        QColorDialog dlg(ColorFromWin(m_colorBack), this);
        if (ShowModal(&dlg) == QDialog::Accepted) StoreColor(false, dlg.selectedColor());
    });
    item("mnLoadImage", QStringLiteral("Charger une image"), {}, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Charger une image"), QString(),
                                                       QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png *.gif)"));
        // The file dialog returns an empty name when the user cancels.
        if (!f.isEmpty()) LoadPicture(f);
    });
    item("mnClearImage", QStringLiteral("Supprimer l'image"), {}, [this] { ClearPicture(); });
    item("mnQteInDepot", QStringLiteral("Consulter les quantités en stock"), {}, [this] {
        // The quantities belong to a stored article, and a new one has no id to look them up with.
        if (IdArt < 0) return;
        TfrmQteInDepot dlg(this);
        dlg.IdArt = IdArt;
        dlg.lDesig->setText(edDesig->text());
        ShowModal(&dlg);
    });
    item("mnOtherPrice", QStringLiteral("Autres prix de ventes"), {}, [this] {
        if (IdArt < 0) return;
        TfrmOtherPrice dlg(this);
        dlg.IdArt = IdArt;
        dlg.lDesig->setText(edDesig->text());
        ShowModal(&dlg);
    });
    item("mnOtherCodes", QStringLiteral("Autres codes barre"), {}, [this] {
        // Repeats the rule by which the state hook enables the entry: other codes are attached to
        // an article's id, so the article must be stored and open for editing.
        if (Record->state() != RecordState::Edit || IdArt < 0) return;
        TfrmOtherCodeB dlg(this);
        dlg.IdArt = IdArt;
        dlg.lArt->setText(edDesig->text());
        ShowModal(&dlg);
        updateExtras();
    });
    item("mnPrintLabel", QStringLiteral("Imprimer l'étiquette code barre"), {},
         [this] { printArticleLabel(this, IdArt, LabelPrint::Stock); });
    item("mnPrintLabel45", QStringLiteral("Imprimer l'étiquette code barre - Format 45 x 35"), {},
         [this] { printArticleLabel(this, IdArt, LabelPrint::Small); });
    item("mnPrintLabelA4", QStringLiteral("Imprimer l'étiquette code barre sur papier A4"), {},
         [this] { printArticleLabel(this, IdArt, LabelPrint::Sheet); });
}

// The record frame's hooks: rights, new, edit, cancel, delete and the state's
// enabling rules.
void TfrmArticle::bindRecord(QWidget* panel) {
    // The member is read at each call rather than copied here, because Prepare sets it after the
    // constructor has run.
    Record->canWrite = [this] { return m_canWrite; };
    // The test on IdArt leaves out both -1, no article, and -5, the request for a new one.
    Record->hasRecord = [this] { return IdArt > 0 && !m_nav.isEmpty(); };
    Record->onNew = [this] { clearForNew(); };
    Record->onEdit = [this] { edCodeB->setFocus(); };
    // An edit keeps IdArt, so ShowArticle simply reads the stored row over the typed values and
    // returns to Browse. For a new article IdArt is -1, and m_savedId holds the article noted by
    // clearForNew; without one, the first of the list is shown.
    Record->onCancel = [this] {
        // In "I" that is the article shown before "Nouveau".
        if (IdArt < 0 && !m_nav.isEmpty()) IdArt = m_savedId > 0 ? m_savedId : m_nav.first();
        ShowArticle();
    };
    Record->onDelete = [this] {
        const qint64 id = IdArt;
        // The position is taken before the deletion, since the reloaded list no longer holds the
        // id.
        const int at = m_nav.indexOf(id);
        if (!AskAndDeleteArticle(id)) return;
        loadNavigation();
        // The article that followed takes the deleted one's place. Deleting index 1 of 5 shows the
        // new index 1; deleting index 4 leaves 4 articles, so qMin(4, 3) shows index 3, the new
        // last one.
        MoveTo(m_nav.isEmpty() ? -1 : m_nav.value(qMin(at, int(m_nav.size()) - 1)));
    };
    // Applies the enabling rules at a change of state. It needs the menu actions and status labels
    // to exist already.
    Record->onStateChanged = [this, panel](RecordState s) {
        const bool editing = s != RecordState::Browse;
        SetPanelEditable(panel, editing);
        panel->setEnabled(editing);
        // Set after the panel's fields are made editable, because writeArticle takes nothing from
        // this field: an insert stores 0 and an update leaves QT_ST alone.
        edQtSt->setReadOnly(true);
        // Searching needs a list to search in. The two browsing buttons need no such test, as
        // MoveBy returns by itself when the list is empty.
        btnSearch->setEnabled(!editing && !m_nav.isEmpty());
        btnPrior->setEnabled(!editing);
        btnNext->setEnabled(!editing);
        for (const char* n : {"mnColorText", "mnColorBack", "mnLoadImage", "mnClearImage"})
            findChild<QAction*>(QLatin1String(n))->setEnabled(editing);
        findChild<QLabel*>(QStringLiteral("pnlState"))->setText(RecordStateCaption(s));
        // An article being created has no id yet to attach other codes to, so Insert is excluded
        // along with Browse.
        findChild<QAction*>(QStringLiteral("mnOtherCodes"))->setEnabled(s == RecordState::Edit && IdArt > 0);
    };
}

TfrmArticle::~TfrmArticle() = default;

QString TfrmArticle::State() const { return Record->stateCode(); }

// Prepares the save in three parts: the checks, the write inside its step, and what follows a
// successful save. The last part relies on m_savedId and m_inserted, which writeArticle sets.
void TfrmArticle::buildSaving() {
    addSavingChecks();
    // Written by another workstation since it was shown: nothing saved; the
    // row as stored when the user asks for it (a deleted one leaves the window).
    Record->writeStep = StaleCheckedWriteStep([this] { Record->cancel(); });
    Record->write = [this] { writeArticle(); };
    Record->onSaved = [this] {
        // After an insert IdArt is still -1 until this line; the stock entry and the move below
        // need the new id.
        IdArt = m_savedId;
        if (m_inserted &&
            MsgBox(QStringLiteral("Voulez-vous saisir le stock de démarrage ?"), mtConfirmation, mbYesNo) == mrYes)
            EnterStartingStock(IdArt, edDesig->text(), this);
        // The list is read again before moving, because a changed designation changes the order
        // and a new id is not in it yet. MoveTo would otherwise fall back to the first article.
        loadNavigation();
        MoveTo(IdArt);
    };
}

// The order of the steps counts. The first decides m_generateCode, which the next two read, and
// the numbers are checked before valueOf is used on the pack size. A step that returns false stops
// the save.
void TfrmArticle::addSavingChecks() {
    Record->addStep([this] {
        edCodeB->setText(edCodeB->text().trimmed());
        // Reset at each attempt, so that a yes given in an earlier save that was stopped does not
        // count for this one.
        m_generateCode = false;
        // The code is not made here, because NewBarcode takes the article's id and a new article
        // gets its id in writeArticle.
        if (edCodeB->text().isEmpty())
            m_generateCode =
                MsgBox(QStringLiteral("Le Code Article est manquant !\rVoulez-vous que Nardex le génère ?"),
                       mtConfirmation, mbYesNo) == mrYes;
        return true;
    });
    // A code of 13 digits is an EAN-13: its check digit is checked here, where
    // it is typed, rather than when its labels are printed.
    Record->addStep([this] {
        // A code still to be generated is empty at this point, so there is nothing to check.
        if (m_generateCode) return true;
        const QString error = Ean13CheckDigitError(edCodeB->text());
        if (error.isEmpty()) return true;
        InfoBox(error);
        edCodeB->setFocus();
        return false;
    });
    Record->addStep([this] {
        if (m_generateCode) return true;
        const QString other = CodeInUse(edCodeB->text());
        if (other.isEmpty()) return true;
        InfoBox(QStringLiteral("Le code article existe déjà !\r\rArticle : ") + other);
        edCodeB->setFocus();
        return false;
    });
    // ShowArticle and clearForNew leave the box at no choice when there is no known family, which
    // makes comboId return -1.
    Record->addCheck([this] { return comboId(cbFamille) != -1; }, QStringLiteral("La famille article est manquante !"),
                     cbFamille, mtInformation);
    // Unlike the article code, a reference used twice is just a question: yes lets the save go on.
    // An empty reference is not compared, so several articles may have none.
    Record->addStep([this] {
        edRef->setText(edRef->text().trimmed());
        if (edRef->text().isEmpty()) return true;
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST 1 CODE_B, DESIG FROM FART WHERE REF=:REF AND ID_ART<>:ID_ART"));
        q.ParamByName(QStringLiteral("REF")).AsString(edRef->text());
        // Leaves the article itself out when it is being changed; for a new one the value is -1.
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        q.Open();
        if (q.Eof()) return true;
        const QString msg = QStringLiteral("La référence existe déjà !\r\rArticle : ") +
            q.FieldByName(QStringLiteral("CODE_B")).AsString() + QStringLiteral(" - ") +
            q.FieldByName(QStringLiteral("DESIG")).AsString() + QStringLiteral("\r\rContinuer ?");
        if (MsgBox(msg, mtConfirmation, mbYesNo) == mrYes) return true;
        edRef->setFocus();
        return false;
    });
    // Every typed number is read before anything else is checked on it: a text
    // that is no number of its field is told there and never saved as 0.
    Record->addStep([this] {
        // The stock quantity is absent because the user cannot type it. The four price levels and
        // their margins are appended by the loop, and the first field refused ends the step.
        QList<QLineEdit*> numbers{edCond, edPoids, edStkAl, edTVA, edPHA, edTxHuile, edPVente, edMarge};
        for (int i = 0; i < 4; ++i) numbers << edPV[i] << edMargePV[i];
        for (QLineEdit* e : numbers)
            if (!CheckedNumber(e)) return false;
        return true;
    });
    // With packs in use the whole part must be at least 1: 0.75 is refused, 1.5 passes. Without
    // packs the field is disabled and the check passes.
    Record->addCheck([this] { return !WC().UsePack || valueOf(edCond).integerPart() >= 1; },
                     QStringLiteral("Le Conditionnement est incorrect !"), edCond, mtInformation);
    // The text is trimmed for the test, so spaces alone count as missing.
    Record->addCheck([this] { return !WC().UsePack || !edEmballage->text().trimmed().isEmpty(); },
                     QStringLiteral("Le Pack est manquant !"), edEmballage, mtInformation);
}

// A new article's id: a generator left behind MAX(ID_ART) (rows copied in) is
// moved past it.
qint64 TfrmArticle::newArticleId(fb::Connection& c) {
    // GEN_ID with a step of 0 reads the generator without moving it. COALESCE turns the NULL
    // maximum of an empty table into 0, so the comparison below also works for the first article.
    fb::Query m(c,
                QStringLiteral("SELECT COALESCE(MAX(ID_ART), 0) AS M, GEN_ID(GEN_ID_ART, 0) AS G "
                               "FROM FART"));
    m.Open();
    const qint64 maxId = m.FieldByName(QStringLiteral("M")).AsInteger();
    const qint64 gen = m.FieldByName(QStringLiteral("G")).AsInteger();
    m.Close();
    // The usual case: the generator has reached the highest id, so its next value is free.
    if (gen >= maxId) return DM()->GenId(QStringLiteral("GEN_ID_ART"));
    fb::Query step(c, QStringLiteral("SELECT GEN_ID(GEN_ID_ART, CAST(:STEP AS BIGINT)) AS ID FROM RDB$DATABASE"));
    // With a maximum of 120 and a generator at 100 the step is 22, so the generator goes to 122
    // and the new article gets 122, above the stored ids.
    step.ParamByName(QStringLiteral("STEP")).AsInteger(maxId - gen + 2);
    step.Open();
    return step.FieldByName(QStringLiteral("ID")).AsInteger();
}

// Writes the fields as one INSERT or UPDATE. The id comes before the barcode, which is made from
// it, and the two members read by onSaved are set after the statement has run.
void TfrmArticle::writeArticle() {
    fb::Connection& c = DM()->NARDEX;
    const bool inserting = Record->state() == RecordState::Insert;
    qint64 id = IdArt;
    // Compares the stored row with the values ShowArticle read, before anything is written. A new
    // article has no earlier row to compare.
    if (!inserting) m_asRead.Check(c, StaleWordsFor(QStringLiteral("cet article")));
    if (inserting) id = newArticleId(c);
    // The generated code goes into the field because the CODE_B parameter below is filled from
    // there.
    if (m_generateCode) edCodeB->setText(DM()->NewBarcode(id));
    // Both statements take the same parameter names, so one set of bindings serves them. The
    // insert starts the stock at 0 and gives DATEC and DATEM the same date; the update touches
    // neither QT_ST nor DATEC.
    fb::Query q(
        c,
        inserting
            ? QStringLiteral(
                  "INSERT INTO FART (ID_ART, CODE_B, DESIG, ID_FAM, REF, VISIBLE, ID_MARK, RAYON, COND, EMBALLAGE, "
                  "POIDS, FAVORIS, ID_EMBALLAGE, UM, QT_ST, STK_AL, P_HA, P_VENTE, IS_PERISSABLE, TVA, PV1, PV2, "
                  "PV3, PV4, TX_HUILE, NOT_FIDEL, COLOR_TEXT, COLOR_FOND, ID_USER, DATEC, DATEM) VALUES (:ID_ART, "
                  ":CODE_B, :DESIG, :ID_FAM, :REF, :VISIBLE, :ID_MARK, :RAYON, :COND, :EMBALLAGE, :POIDS, "
                  ":FAVORIS, :ID_EMBALLAGE, :UM, 0, :STK_AL, :P_HA, :P_VENTE, :IS_PERISSABLE, :TVA, :PV1, :PV2, "
                  ":PV3, :PV4, :TX_HUILE, :NOT_FIDEL, :COLOR_TEXT, :COLOR_FOND, :ID_USER, :DATEM, :DATEM)")
            : QStringLiteral(
                  "UPDATE FART SET CODE_B=:CODE_B, DESIG=:DESIG, ID_FAM=:ID_FAM, REF=:REF, VISIBLE=:VISIBLE, "
                  "ID_MARK=:ID_MARK, RAYON=:RAYON, COND=:COND, EMBALLAGE=:EMBALLAGE, POIDS=:POIDS, "
                  "FAVORIS=:FAVORIS, ID_EMBALLAGE=:ID_EMBALLAGE, UM=:UM, STK_AL=:STK_AL, P_HA=:P_HA, "
                  "P_VENTE=:P_VENTE, IS_PERISSABLE=:IS_PERISSABLE, TVA=:TVA, PV1=:PV1, PV2=:PV2, PV3=:PV3, "
                  "PV4=:PV4, TX_HUILE=:TX_HUILE, NOT_FIDEL=:NOT_FIDEL, COLOR_TEXT=:COLOR_TEXT, "
                  "COLOR_FOND=:COLOR_FOND, ID_USER=:ID_USER, DATEM=:DATEM WHERE ID_ART=:ID_ART"));
    // Returns a reference, so that the value is set on the query's own parameter and not on a
    // copy.
    auto p = [&q](const char* n) -> fb::Param& { return q.ParamByName(QLatin1String(n)); };
    p("ID_ART").AsInteger(id);
    p("CODE_B").AsString(edCodeB->text().trimmed());
    const QString desig = edDesig->text();
    // The capitals are applied to the stored value; the field shows them once onSaved has read the
    // row again.
    p("DESIG").AsString(WC().UpperCaseDesignations ? desig.toUpper() : desig);
    p("ID_FAM").AsInteger(comboId(cbFamille));
    p("REF").AsString(edRef->text().trimmed());
    p("VISIBLE").AsInteger(chkVisible->isChecked() ? 1 : 0);
    // No brand chosen is stored as -1, which ShowArticle shows as an empty box because no item has
    // that id.
    p("ID_MARK").AsInteger(comboId(cbMarque));
    p("RAYON").AsString(edRayon->text());
    p("COND").AsDecimal(valueOf(edCond));
    p("EMBALLAGE").AsString(edEmballage->text().trimmed());
    p("POIDS").AsDecimal(valueOf(edPoids));
    p("FAVORIS").AsInteger(chkFavoris->isChecked() ? 1 : 0);
    p("ID_EMBALLAGE").AsInteger(comboId(cbEmballage));
    p("UM").AsString(edUM->text());
    p("STK_AL").AsDecimal(valueOf(edStkAl));
    p("P_HA").AsDecimal(valueOf(edPHA));
    p("P_VENTE").AsDecimal(valueOf(edPVente));
    p("IS_PERISSABLE").AsInteger(chkPerissable->isChecked() ? 1 : 0);
    p("TVA").AsDecimal(valueOf(edTVA));
    // The array counts from 0 and the columns from 1: edPV[0] goes to PV1, edPV[3] to PV4.
    for (int i = 0; i < 4; ++i) q.ParamByName(QStringLiteral("PV%1").arg(i + 1)).AsDecimal(valueOf(edPV[i]));
    p("TX_HUILE").AsDecimal(valueOf(edTxHuile));
    p("NOT_FIDEL").AsInteger(chkNotFidel->isChecked() ? 1 : 0);
    p("COLOR_TEXT").AsInteger(m_colorText);
    p("COLOR_FOND").AsInteger(m_colorBack);
    // This column receives the user's name as text, not a numeric id.
    p("ID_USER").AsString(WC().CurrentUserName);
    // The server's date is taken, so a workstation with a wrong clock does not date the row; the
    // time of day is dropped.
    p("DATEM").AsDate(DM()->ServerDateTime().date());
    q.ExecSQL();
    m_savedId = id;
    m_inserted = inserting;
}

// Refills a box and keeps its choice. The query must give the id in its first column and the name
// in its second.
void TfrmArticle::fillLookup(QComboBox* cb, const QString& sql) {
    // Read before clear(), which removes the items and the choice with them.
    const qint64 keep = comboId(cb);
    cb->clear();
    fb::Query q(DM()->NARDEX, sql);
    q.Open();
    for (; !q.Eof(); q.Next())
        cb->addItem(q.FieldByIndex(1).AsString().trimmed(), QVariant(q.FieldByIndex(0).AsInteger()));
    // When the kept id has gone from the table, the box ends up without a choice.
    setComboId(cb, keep);
    // The longest name shown whole, one added once the window is open (a new
    // shop's first family) included: the box is at least that wide.
    cb->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cb->setMinimumWidth(cb->sizeHint().width());
}

void TfrmArticle::loadLookups() {
    fillLookup(cbFamille, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE"));
    fillLookup(cbMarque, QStringLiteral("SELECT ID_MARK, LIBELLE FROM FMARK ORDER BY LIBELLE"));
    fillLookup(cbEmballage, QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB ORDER BY LIBELLE"));
}

// Reads just the ids; the row itself is fetched when it is shown. The list is a snapshot, so an
// article added elsewhere appears after the next reload, made here on opening, saving or deleting.
void TfrmArticle::loadNavigation() {
    m_nav.clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_ART FROM FART ORDER BY DESIG"));
    q.Open();
    for (; !q.Eof(); q.Next()) m_nav << q.FieldByIndex(0).AsInteger();
}

// Runs from showEvent, which Qt calls again when a hidden window is shown again; the flag makes
// later calls return at once, keeping the article on screen.
void TfrmArticle::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // Found once per window and kept; Record asks for it through its canWrite hook.
    m_canWrite = DM() && DM()->CanWrite(artrights::ListArt, WC().CurrentUserId);
    findChild<QLabel*>(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    findChild<QLabel*>(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    const bool tarvo = WC().OptTarvo;
    for (const char* n : {"mnColorText", "mnColorBack", "mnOtherPrice"})
        findChild<QAction*>(QLatin1String(n))->setVisible(tarvo);
    findChild<QAction*>(QStringLiteral("mnQteInDepot"))->setVisible(WC().MultiDepot);
    chkFavoris->setVisible(tarvo);
    chkNotFidel->setVisible(tarvo);
    // The two pack checks of the save depend on the same setting, so a field the user cannot reach
    // does not stop a save.
    edCond->setEnabled(WC().UsePack);
    edEmballage->setEnabled(WC().UsePack);
    // The boxes must be filled before the first article is shown, as setComboId can select just
    // what is already in the list.
    loadLookups();
    loadNavigation();
    // An IdArt of -5 asks the window to open directly on a new article with PresetCode as its
    // code.
    if (IdArt == -5) {
        // clearForNew notes the article to return to when IdArt is above 0, which -5 is not. The
        // first article is therefore noted here, so that a cancel has something to show.
        m_savedId = m_nav.isEmpty() ? -1 : m_nav.first();
        Record->newRecord();
        // Must follow newRecord, whose hook clears the code field and puts the focus there; the
        // code is given, so the focus goes on to the family.
        edCodeB->setText(PresetCode);
        cbFamille->setFocus();
    } else {
        // An id that is not in the list leads to the first article.
        MoveTo(IdArt);
    }
}

void TfrmArticle::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
    // An article cannot be saved without a family: a dossier that has none yet
    // hears it as the window opens, and may fill the table at once.
    if (!property("familiesOffered").toBool()) {
        // A property of the window serves as the flag. It is set before the question, so the offer
        // is made once even if the window is hidden and shown again.
        setProperty("familiesOffered", true);
        RunAction([this] {
            // Without the right to write, the user could not save an article, so the question
            // would serve nothing.
            if (cbFamille->count() > 0 || !m_canWrite) return;
            if (MsgBox(QStringLiteral("Aucune famille d'articles n'existe encore dans ce dossier : un article ne peut "
                                      "pas être enregistré sans famille.\rVoulez-vous ouvrir la table des familles "
                                      "maintenant ?"),
                       mtConfirmation, mbYesNo) != mrYes)
                return;
            ShowReferenceTable(QStringLiteral("FFAM"), this);
            loadLookups();
            // If a record is being entered and has no family yet, the first of the newly added
            // ones is chosen for it, in the order of the names.
            if (cbFamille->count() > 0 && Record->state() != RecordState::Browse && comboId(cbFamille) == -1)
                cbFamille->setCurrentIndex(0);
        });
    }
}

// The way to show another article: it keeps IdArt inside m_nav. An empty list gives -1, for which
// ShowArticle shows the empty form.
void TfrmArticle::MoveTo(qint64 id) {
    if (!m_nav.contains(id)) id = m_nav.isEmpty() ? -1 : m_nav.first();
    IdArt = id;
    ShowArticle();
}

void TfrmArticle::MoveBy(int step) {
    // Moving during an entry would read another row over the typed values.
    if (Record->state() != RecordState::Browse || m_nav.isEmpty()) return;
    const int at = m_nav.indexOf(IdArt);
    // The index is held within the list: at index 9 of 10, next asks for 10 and gets 9, so the
    // last article stays shown.
    MoveTo(m_nav.value(qBound(0, at + step, int(m_nav.size()) - 1)));
}

// Fills the form from the row IdArt names and ends in Browse, whether the row exists or not.
// Cancelling uses it too, to drop what was typed.
void TfrmArticle::ShowArticle() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT * FROM FART WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    lOtherCodes->clear();
    lOtherCount->clear();
    // Hidden first; updateExtras shows the three again when the article has other codes.
    for (QWidget* w : {static_cast<QWidget*>(lOtherCodes), static_cast<QWidget*>(lOtherCount),
                       static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("lOtherCaption")))})
        w->setVisible(false);
    if (q.Eof()) {
        // Set before clearForNew, which would otherwise note the id without a row as the article
        // to return to after a cancel.
        IdArt = -1;
        m_asRead = RowAsRead();
        // Reused to empty the fields. The lines after it take back the defaults meant for a new
        // article: the visible box, the tax rate and the unit.
        clearForNew();
        chkVisible->setChecked(false);
        edTVA->clear();
        edUM->clear();
        Record->setState(RecordState::Browse);
        return;
    }
    // The columns the record shows and writes, as read.
    m_asRead =
        RowAsRead::Read(DM()->NARDEX, QStringLiteral("FART"), QStringLiteral("ID_ART"), IdArt,
                        {QStringLiteral("CODE_B"),     QStringLiteral("DESIG"),         QStringLiteral("ID_FAM"),
                         QStringLiteral("REF"),        QStringLiteral("VISIBLE"),       QStringLiteral("ID_MARK"),
                         QStringLiteral("RAYON"),      QStringLiteral("COND"),          QStringLiteral("EMBALLAGE"),
                         QStringLiteral("POIDS"),      QStringLiteral("FAVORIS"),       QStringLiteral("ID_EMBALLAGE"),
                         QStringLiteral("UM"),         QStringLiteral("STK_AL"),        QStringLiteral("P_HA"),
                         QStringLiteral("P_VENTE"),    QStringLiteral("IS_PERISSABLE"), QStringLiteral("TVA"),
                         QStringLiteral("PV1"),        QStringLiteral("PV2"),           QStringLiteral("PV3"),
                         QStringLiteral("PV4"),        QStringLiteral("TX_HUILE"),      QStringLiteral("NOT_FIDEL"),
                         QStringLiteral("COLOR_TEXT"), QStringLiteral("COLOR_FOND")});
    // The references point into the open query, so the fields must be read before q.Close() below.
    auto f = [&q](const char* n) -> fb::Field& { return q.FieldByName(QLatin1String(n)); };
    auto money = [&](QLineEdit* e, const char* n, int dec = 2) { e->setText(f(n).AsDecimal().toString(dec)); };
    // The picture: decoded from the stored bytes, its format told by the file name.
    m_pictureName = f("IMAGE_NAME").AsString().trimmed();
    m_picture = QPixmap();
    imgArt->clear();
    imgArt->setToolTip(m_pictureName);
    if (!m_pictureName.isEmpty()) {
        QPixmap pix;
        // A file name ending in .jpg gives the format "JPG". If that fails, the second call lets
        // Qt recognise the format from the bytes themselves; if both fail, the picture stays
        // empty.
        if (pix.loadFromData(f("ART_IMAGE").AsBlob(),
                             QFileInfo(m_pictureName).suffix().toLatin1().toUpper().constData()) ||
            pix.loadFromData(f("ART_IMAGE").AsBlob()))
            m_picture = pix;
        // The label gets a reduced copy, while m_picture keeps the full size for the window opened
        // by a double-click.
        if (!m_picture.isNull())
            imgArt->setPixmap(m_picture.scaled(imgArt->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    lIdArt->setText(QString::number(IdArt));
    edCodeB->setText(f("CODE_B").AsString().trimmed());
    chkPerissable->setChecked(f("IS_PERISSABLE").AsInteger() == 1);
    chkVisible->setChecked(f("VISIBLE").AsInteger() == 1);
    chkFavoris->setChecked(f("FAVORIS").AsInteger() == 1);
    chkNotFidel->setChecked(f("NOT_FIDEL").AsInteger() == 1);
    edDesig->setText(f("DESIG").AsString());
    edDesig->setCursorPosition(0); // a long designation shows its beginning
    m_colorText = int(f("COLOR_TEXT").AsInteger());
    // A missing background colour counts as white, the same value clearForNew sets.
    m_colorBack = f("COLOR_FOND").IsNull() ? 0xFFFFFF : int(f("COLOR_FOND").AsInteger());
    if (WC().OptTarvo) {
        // Equal colours would make the designation unreadable, so it is shown black on white. The
        // members keep the stored values, and these are what a save writes.
        const bool same = m_colorText == m_colorBack;
        const QColor t = same ? QColor(Qt::black) : ColorFromWin(m_colorText);
        const QColor b = same ? QColor(Qt::white) : ColorFromWin(m_colorBack);
        edDesig->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(t.name(), b.name()));
    }
    // A NULL family becomes -1, for which the box shows no choice.
    setComboId(cbFamille, f("ID_FAM").IsNull() ? -1 : f("ID_FAM").AsInteger());
    edUM->setText(f("UM").AsString().trimmed());
    money(edCond, "COND");
    edEmballage->setText(f("EMBALLAGE").AsString().trimmed());
    setComboId(cbEmballage, f("ID_EMBALLAGE").IsNull() ? -1 : f("ID_EMBALLAGE").AsInteger());
    setComboId(cbMarque, f("ID_MARK").IsNull() ? -1 : f("ID_MARK").AsInteger());
    edRayon->setText(f("RAYON").AsString().trimmed());
    money(edPoids, "POIDS", 4);
    edRef->setText(f("REF").AsString().trimmed());
    money(edQtSt, "QT_ST", 4);
    money(edStkAl, "STK_AL");
    // The last purchase price with the decimals it holds, two at least.
    {
        const Money pha = f("P_HA").AsDecimal();
        // Takes the fewest decimals that lose nothing, up to four: 12.5 shows as 12.50, 12.345 as
        // 12.345 and 12.3456 as 12.3456.
        edPHA->setText(pha.toString(pha == pha.truncDecimals(2) ? 2 : pha == pha.truncDecimals(3) ? 3 : 4));
    }
    money(edTVA, "TVA");
    money(edTxHuile, "TX_HUILE");
    money(edPVente, "P_VENTE");
    // The margins are not columns of the row. They are worked out here from the purchase price and
    // each selling price.
    const Money pha = f("P_HA").AsDecimal();
    for (int i = 0; i < 4; ++i) {
        const char* n[] = {"PV1", "PV2", "PV3", "PV4"};
        money(edPV[i], n[i]);
        edMargePV[i]->setText(ArtMargin(pha, f(n[i]).AsDecimal(), true).toString(4));
    }
    // Without a purchase price there is nothing to relate the margin to, so 0.00 is shown and
    // ArtMargin is not called.
    edMarge->setText(pha.isZero() ? QStringLiteral("0.00")
                                  : ArtMargin(pha, f("P_VENTE").AsDecimal(), false).toString(4));
    lPrixTTC->setText(
        FormatCurrency(ArtPriceTTC(f("P_VENTE").AsDecimal(), f("TVA").AsDecimal(), f("TX_HUILE").AsDecimal()))
            .trimmed());
    q.Close();
    updateExtras();
    // The state comes last because its hook reads IdArt to enable the entries that need a stored
    // article.
    Record->setState(RecordState::Browse);
}

// Lists the further barcodes kept in the CODE_B table and their number.
void TfrmArticle::updateExtras() {
    if (edCodeB->text().isEmpty()) return;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT CODE_B FROM CODE_B WHERE ID_ART=:ID_ART ORDER BY CODE_B"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    QString codes;
    int n = 0;
    // A separator follows each code, the last one included: codes 111 and 222 show as "111 - 222 -
    // ".
    for (; !q.Eof(); q.Next(), ++n) codes += q.FieldByIndex(0).AsString().trimmed() + QStringLiteral(" - ");
    if (n == 0) return;
    lOtherCodes->setText(codes);
    lOtherCount->setText(QString::number(n));
    for (QWidget* w : {static_cast<QWidget*>(lOtherCodes), static_cast<QWidget*>(lOtherCount),
                       static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("lOtherCaption")))})
        w->setVisible(true);
}

// Puts the form at the defaults of a new article. ShowArticle also uses it to empty the form when
// there is no row.
void TfrmArticle::clearForNew() {
    // Remembers the article on screen for a cancel. The test keeps an earlier note when IdArt is
    // -1 or -5.
    if (IdArt > 0) m_savedId = IdArt;
    IdArt = -1;
    lIdArt->clear();
    edCodeB->clear();
    chkPerissable->setChecked(false);
    chkVisible->setChecked(true);
    chkFavoris->setChecked(false);
    chkNotFidel->setChecked(false);
    // No family is proposed, so the user has to choose one before the save accepts the article.
    for (QComboBox* cb : {cbFamille, cbMarque, cbEmballage}) cb->setCurrentIndex(-1);
    edDesig->clear();
    edUM->setText(QStringLiteral("U"));
    edPoids->setText(QStringLiteral("0"));
    // 1 is the smallest pack size the save accepts.
    edCond->setText(QStringLiteral("1"));
    for (QLineEdit* e : {edEmballage, edRayon, edRef}) e->clear();
    for (QLineEdit* e : {edQtSt, edStkAl, edPHA, edMarge, edPVente, edTxHuile}) e->setText(QStringLiteral("0"));
    edTVA->setText(WC().DefaultTVA.toString(2));
    for (int i = 0; i < 4; ++i) {
        edPV[i]->setText(QStringLiteral("0"));
        edMargePV[i]->setText(QStringLiteral("0"));
    }
    lPrixTTC->setText(QStringLiteral("0.00"));
    lOtherCodes->clear();
    m_pictureName.clear();
    imgArt->clear();
    m_colorText = 0;
    m_colorBack = 0xFFFFFF;
    edCodeB->setFocus();
}

// Works out a price from a typed margin and the purchase price. A negative level means the main
// price P_VENTE, and 0 to 3 mean PV1 to PV4.
void TfrmArticle::onMarginEdited(int level) {
    const Money pha = valueOf(edPHA);
    if (level < 0) {
        edPVente->setText(ArtPriceFromMargin(pha, valueOf(edMarge)).toString(2));
        // The price with taxes depends on the main price, so the four levels do not refresh it.
        showPriceTTC();
    } else {
        edPV[level]->setText(ArtPriceFromMargin(pha, valueOf(edMargePV[level])).toString(2));
    }
}

// The reverse of onMarginEdited, with the same levels: the margin follows the typed price. For the
// main price, a purchase price of zero shows 0.00, as in ShowArticle.
void TfrmArticle::onPriceEdited(int level) {
    const Money pha = valueOf(edPHA);
    if (level < 0) {
        const Money price = valueOf(edPVente);
        edMarge->setText(pha.isZero() ? QStringLiteral("0.00") : ArtMargin(pha, price, false).toString(4));
        showPriceTTC();
    } else {
        edMargePV[level]->setText(ArtMargin(pha, valueOf(edPV[level]), true).toString(4));
    }
}

// Uses the values now in the fields, so the total follows the typing before anything is saved.
void TfrmArticle::showPriceTTC() {
    lPrixTTC->setText(FormatCurrency(ArtPriceTTC(valueOf(edPVente), valueOf(edTVA), valueOf(edTxHuile))).trimmed());
}

// Gives "code - designation" of another article with this code, for the message, or an empty text
// when there is none. The condition on ID_ART keeps an article under edit from finding itself.
QString TfrmArticle::CodeInUse(const QString& code) const {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 CODE_B, DESIG FROM FART WHERE CODE_B=:CODE_B AND ID_ART<>:ID_ART"));
    q.ParamByName(QStringLiteral("CODE_B")).AsString(code);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    if (q.Eof()) return {};
    return q.FieldByName(QStringLiteral("CODE_B")).AsString() + QStringLiteral(" - ") +
        q.FieldByName(QStringLiteral("DESIG")).AsString();
}

void TfrmArticle::SearchArticle() {
    QString text;
    if (!InputQuery(QStringLiteral("Rechercher un Article"), QStringLiteral("Tapez le Code Article : "), text, this))
        return;
    text = text.trimmed();
    if (text.isEmpty()) return;
    // Runs one lookup. The query must use the parameter :T and give the article's id in its first
    // column; -1 means not found.
    auto find = [&](const QString& sql) -> qint64 {
        fb::Query q(DM()->NARDEX, sql);
        q.ParamByName(QStringLiteral("T")).AsString(text);
        q.Open();
        return q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
    };
    qint64 id = -1;
    // A number is tried as an article's own code, then as one of the other barcodes, then as a
    // reference, and the first match wins. A text such as "AB12" is looked up as a reference
    // alone.
    if (IsNumber(text)) {
        id = find(QStringLiteral("SELECT FIRST 1 ID_ART FROM FART WHERE CODE_B=:T"));
        if (id < 0) id = find(QStringLiteral("SELECT FIRST 1 ID_ART FROM CODE_B WHERE CODE_B=:T"));
        if (id < 0) id = find(QStringLiteral("SELECT FIRST 1 ID_ART FROM FART WHERE REF=:T"));
        // An article found in the database but missing from m_nav, for example one added since the
        // list was read, is reported as not found, since MoveTo would show the first article
        // instead.
        if (id < 0 || !m_nav.contains(id)) {
            InfoBox(text + QStringLiteral(" : Ce Code Barre est introuvable ! "));
            return;
        }
    } else {
        id = find(QStringLiteral("SELECT FIRST 1 ID_ART FROM FART WHERE REF=:T"));
        if (id < 0 || !m_nav.contains(id)) {
            InfoBox(text + QStringLiteral(" : Ce Code Article est introuvable ! "));
            return;
        }
    }
    MoveTo(id);
}

// Shows the picture and writes it to the row at once, without waiting for the save, so a cancel
// does not take it back.
bool TfrmArticle::LoadPicture(const QString& fileName) {
    const QString base = QFileInfo(fileName).fileName();
    // The limit applies to the name with its extension but without its folder: "photo.png" counts
    // 9. Checked first, so a refused name leaves the picture as it was.
    if (base.size() > kPictureNameMax) {
        InfoBox(QStringLiteral("Le nom du fichier image est trop long !"));
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorBox(QStringLiteral("Impossible de lire le fichier image : ") + base);
        return false;
    }
    const QByteArray bytes = file.readAll();
    QPixmap pix;
    if (pix.loadFromData(bytes)) imgArt->setPixmap(pix.scaled(imgArt->size(), Qt::KeepAspectRatio));
    m_picture = pix;
    imgArt->setToolTip(base);
    m_pictureName = base;
    return DM()->WriteStep([&] {
        fb::Query q(
            DM()->NARDEX,
            QStringLiteral("UPDATE FART SET ART_IMAGE=:ART_IMAGE, IMAGE_NAME=:IMAGE_NAME WHERE ID_ART=:ID_ART"));
        // The file's bytes are stored unchanged, not the reduced picture on the label.
        q.ParamByName(QStringLiteral("ART_IMAGE")).AsBlob(bytes);
        q.ParamByName(QStringLiteral("IMAGE_NAME")).AsString(base);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        q.ExecSQL();
    });
}

// Removes the picture from the window and from the row right after the question, independently of
// the save.
void TfrmArticle::ClearPicture() {
    if (MsgBox(QStringLiteral("Voulez-vous, vraiment, supprimer l'image ?"), mtConfirmation, mbYesNo) != mrYes) return;
    imgArt->clear();
    imgArt->setToolTip(QString());
    m_pictureName.clear();
    m_picture = QPixmap();
    DM()->WriteStep([&] {
        // The name and the bytes go together: ShowArticle tries to decode a picture just when the
        // name is not empty.
        fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE FART SET IMAGE_NAME='', ART_IMAGE=NULL WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        q.ExecSQL();
    });
}

// Sets one of the two colours, shows the designation with the pair and writes the changed one at
// once. `text` chooses between the text colour and the background.
void TfrmArticle::StoreColor(bool text, const QColor& color) {
    const int win = ColorToWin(color);
    (text ? m_colorText : m_colorBack) = win;
    edDesig->setStyleSheet(QStringLiteral("color: %1; background: %2;")
                               .arg(ColorFromWin(m_colorText).name(), ColorFromWin(m_colorBack).name()));
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX,
                    text ? QStringLiteral("UPDATE FART SET COLOR_TEXT=:C WHERE ID_ART=:ID_ART")
                         : QStringLiteral("UPDATE FART SET COLOR_FOND=:C WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("C")).AsInteger(win);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        q.ExecSQL();
    });
}

void TfrmArticle::TogglePurchaseVisibility() {
    // The purchase price field decides for the whole group, so the fields hide and reappear
    // together even if one of them was out of step.
    const bool show = !edPHA->isVisible();
    QList<QWidget*> ws{edPHA, edMarge};
    for (int i = 0; i < 4; ++i) ws << edMargePV[i];
    for (QWidget* w : ws) {
        w->setVisible(show);
        // The caption goes with its field.
        for (QLabel* l : findChildren<QLabel*>())
            if (l->buddy() == w) l->setVisible(show);
    }
}

bool TfrmArticle::eventFilter(QObject* watched, QEvent* event) {
    // A double-click without a decoded picture is passed on to the base class like other events.
    if (watched == imgArt && event->type() == QEvent::MouseButtonDblClick && !m_picture.isNull()) {
        TfrmImage dlg(this);
        dlg.setWindowTitle(edDesig->text());
        // The size of the usable screen area goes with the picture; a fixed size stands in when
        // the window has no screen.
        dlg.SetPicture(m_picture, screen() ? screen()->availableSize() : QSize(1280, 1024));
        ShowModal(&dlg);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// F10 hides or shows the purchase price and margins in any state. The handled keys return here, so
// QDialog does not see them.
void TfrmArticle::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10) {
        TogglePurchaseVisibility();
        return;
    }
    // During an entry the arrows, Home and End belong to the text being typed, so they browse just
    // in Browse. The test for an empty list also protects first() and last() below.
    if (Record->state() == RecordState::Browse && !m_nav.isEmpty()) {
        switch (e->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_Left: RunAction([this] { MoveBy(-1); }); return;
        case Qt::Key_PageDown:
        case Qt::Key_Right: RunAction([this] { MoveBy(1); }); return;
        case Qt::Key_Home: RunAction([this] { MoveTo(m_nav.first()); }); return;
        case Qt::Key_End: RunAction([this] { MoveTo(m_nav.last()); }); return;
        default: break;
        }
    }
    QDialog::keyPressEvent(e);
}

// Escape and the window's close box both arrive here through QDialog, so the question about an
// open entry covers both. When queryClose says no, the window stays open.
void TfrmArticle::reject() {
    if (Record->queryClose()) QDialog::reject();
}
