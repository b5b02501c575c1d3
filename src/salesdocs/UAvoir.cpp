/*
 * Edits one credit voucher at a time in a dialog whose grid is filled from, and written back to,
 * the table files held by an OldVoucherFiles object. Open creates that object, so it has to
 * succeed before the commands that read or save vouchers. Current holds the voucher as stored:
 * LoadLines copies it to the widgets, and SaveVoucher builds a new one from the widgets and
 * replaces Current once the files have accepted it. LinesChanged, HeaderEdited and Creating record
 * what is unsaved and drive both the buttons and the question asked before leaving. m_loading
 * tells the code's own cell writes from the user's typing.
 */
#include "salesdocs/UAvoir.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "masterdata/UArticle.h"
#include "masterdata/UListClient.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "printing/URptAvoir.h"
#include "printing/RunLayout.h"
#include "ui/Modal.h"
#include "ui/UEditHelpers.h"
#include "ui/UInputQuery.h"
#include "ui/UMsgBox.h"

namespace {
// Shared by askLeave and closeEvent, so leaving a voucher and closing the window ask the same
// question.
const QString kLeave = QStringLiteral("Les informations modifiées n'ont pas été enregistrées.\rEnregister ?");
// Both the text shown and the value tested: a line counts as served exactly when its trimmed cell
// equals this string, and any other text means not served.
const QString kServed = QStringLiteral("Servi");
} // namespace

// The optional lets callers tell a typed 0 from text that gives no number: CellEdited then leaves
// the text alone, and SaveVoucher refuses to store the row.
std::optional<double> VoucherNumber(const QString& text) {
    const TypedNumber t = ReadTypedNumber(text, PriceFormat(QString(), 4));
    if (!t.value) return std::nullopt;
    return t.value->toDouble();
}

// Only builds the widgets. The grid has no rows and Current is empty until Open has run.
TFrmAvoir::TFrmAvoir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAvoir"));
    setWindowTitle(QStringLiteral("Saisie d'un Bon Avoir / ") + WC().CompanyName);
    buildUi();
}

TFrmAvoir::~TFrmAvoir() = default;

void TFrmAvoir::buildUi() {
    auto* v = new QVBoxLayout(this);
    auto button = [this](const char* name, const QString& caption, const QString& hint = QString()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default, so Enter in a header field would press one
        // of them. Switched off, Enter runs no command by accident.
        b->setAutoDefault(false);
        return b;
    };
    auto* tools = new QHBoxLayout;
    btnNew = button("btnNew", QStringLiteral("Nouveau"), QStringLiteral("Nouvelle facture"));
    btnSave = button("btnSave", QStringLiteral("Enregistrer"), QStringLiteral("Enregistrer les modifications"));
    btnCancel = button("btnCancel", QStringLiteral("Annuler"), QStringLiteral("Annuler les modifications"));
    btnFind = button("btnFind", QStringLiteral("Chercher"), QStringLiteral("Chercher une facture"));
    btnArticles = button("btnArticles", QStringLiteral("A&rticles"));
    btnClients = button("btnClients", QStringLiteral("C&lients"));
    btnClose = button("btnClose", QStringLiteral("&Fermer"));
    btnFirst = button("btnFirst", QStringLiteral("|<"));
    btnPrior = button("btnPrior", QStringLiteral("<"));
    btnNext = button("btnNext", QStringLiteral(">"));
    btnLast = button("btnLast", QStringLiteral(">|"));
    for (QPushButton* b :
         {btnFirst, btnPrior, btnNext, btnLast, btnNew, btnSave, btnCancel, btnFind, btnArticles, btnClients})
        tools->addWidget(b);
    tools->addStretch(1);
    tools->addWidget(btnClose);
    v->addLayout(tools);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("No Bon"), this), 0, 0);
    edNoFact = new QLineEdit(this);
    edNoFact->setObjectName(QStringLiteral("edNoFact"));
    edNoFact->setReadOnly(true);
    head->addWidget(edNoFact, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Date"), this), 0, 2);
    edDFact = new QLineEdit(this);
    edDFact->setObjectName(QStringLiteral("edDFact"));
    edDFact->setMaxLength(10);
    DigitsBecomeDate(edDFact);
    head->addWidget(edDFact, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Client"), this), 1, 0);
    edClient = new QLineEdit(this);
    edClient->setObjectName(QStringLiteral("edClient"));
    edClient->setReadOnly(true);
    // Holds the code that SaveVoucher stores, filled from the voucher or from a choice in
    // cbClient. A voucher whose customer is not in the list therefore keeps its code although the
    // combo shows nothing.
    edClient->setEnabled(false);
    head->addWidget(edClient, 1, 1);
    cbClient = new QComboBox(this);
    cbClient->setObjectName(QStringLiteral("cbClient"));
    cbClient->setMaxVisibleItems(10);
    head->addWidget(cbClient, 1, 2, 1, 2);
    btnToutServi = button("btnToutServi", QStringLiteral("Tout Servi"));
    head->addWidget(btnToutServi, 1, 4);
    v->addLayout(head);

    grdDetail = new QTableWidget(this);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    grdDetail->setColumnCount(7);
    grdDetail->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("Code"), QStringLiteral("Désignation"),
                                          QStringLiteral("Quantité"), QStringLiteral("Px Unit. HT"),
                                          QStringLiteral("Servi"), QStringLiteral("Date")});
    grdDetail->verticalHeader()->hide();
    grdDetail->setColumnWidth(colDesig, 260);
    v->addWidget(grdDetail, 1);
    // A child of the viewport, not of the table, because placeServedBox positions it with
    // visualItemRect, which works in viewport coordinates.
    chkServi = new QCheckBox(kServed, grdDetail->viewport());
    chkServi->setObjectName(QStringLiteral("chkServi"));
    chkServi->hide();

    auto* lines = new QHBoxLayout;
    btnAddLine = button("btnAddLine", QStringLiteral("&Ajouter"));
    btnDelLine = button("btnDelLine", QStringLiteral("&Supprimer"));
    btnPostLines = button("btnPostLines", QStringLiteral("&Enregistrer"),
                          QStringLiteral("Enregistrer les modifications du detail facture"));
    btnCancelLines = button("btnCancelLines", QStringLiteral("Annuler &Modif."));
    btnCancelBon = button("btnCancelBon", QStringLiteral("Annuler &Bon"));
    btnPrint = button("btnPrint", QStringLiteral("&Imprimer"));
    for (QPushButton* b : {btnAddLine, btnDelLine, btnPostLines, btnCancelLines, btnCancelBon, btnPrint})
        lines->addWidget(b);
    lines->addStretch(1);
    v->addLayout(lines);
    auto* status =
        new QLabel(QStringLiteral("Exercice %1   %2").arg(WC().ExerciseYear).arg(FormatDate(SessionToday())), this);
    status->setObjectName(QStringLiteral("lStatus"));
    v->addWidget(status);

    // Turns a command into a slot that runs it through RunAction. The returned lambda takes no
    // argument, so the checked flag of clicked is dropped.
    auto act = [](auto fn) { return [fn] { RunAction(fn); }; };
    connect(btnNew, &QPushButton::clicked, this, act([this] { NewVoucher(); }));
    connect(btnSave, &QPushButton::clicked, this, act([this] { SaveVoucher(); }));
    connect(btnPostLines, &QPushButton::clicked, this, act([this] { SaveVoucher(); }));
    connect(btnCancel, &QPushButton::clicked, this, act([this] { CancelChanges(); }));
    connect(btnCancelLines, &QPushButton::clicked, this, act([this] { CancelLines(); }));
    connect(btnCancelBon, &QPushButton::clicked, this, act([this] { CancelBon(); }));
    connect(btnDelLine, &QPushButton::clicked, this, act([this] { DeleteRow(grdDetail->currentRow()); }));
    connect(btnToutServi, &QPushButton::clicked, this, act([this] { AllServed(); }));
    connect(btnFind, &QPushButton::clicked, this, act([this] { FindVoucher(); }));
    connect(btnPrint, &QPushButton::clicked, this, act([this] { PrintVoucher(); }));
    connect(btnFirst, &QPushButton::clicked, this, act([this] { Navigate(-2); }));
    connect(btnPrior, &QPushButton::clicked, this, act([this] { Navigate(-1); }));
    connect(btnNext, &QPushButton::clicked, this, act([this] { Navigate(1); }));
    connect(btnLast, &QPushButton::clicked, this, act([this] { Navigate(2); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // The article window, and the dossier's customer list to browse (the
    // vouchers' customer codes are those of the earlier edition's table).
    connect(btnArticles, &QPushButton::clicked, this, act([this] {
                TfrmArticle dlg(this);
                ShowModal(&dlg);
            }));
    connect(btnClients, &QPushButton::clicked, this, act([this] {
                TfrmListClient dlg(this);
                ShowModal(&dlg);
            }));
    // Lines are typed into the empty rows: "&Ajouter" has nothing to do.
    connect(grdDetail, &QTableWidget::cellChanged, this, [this](int r, int c) {
        // setCell changes items too and so emits cellChanged. Without this test the filling of a
        // grid would be handled as typing and mark the lines as changed.
        if (!m_loading) RunAction([this, r, c] { CellEdited(r, c); });
    });
    connect(grdDetail, &QTableWidget::currentCellChanged, this, [this](int r, int c) { placeServedBox(r, c); });
    // clicked comes from the user alone, whereas toggled would also fire on the setChecked call in
    // placeServedBox and mark lines as changed just by moving through the column.
    connect(chkServi, &QCheckBox::clicked, this, [this](bool on) { SetServed(grdDetail->currentRow(), on); });
    // textEdited is not emitted by setText, so LoadLines can fill the date without raising
    // HeaderEdited.
    connect(edDFact, &QLineEdit::textEdited, this, [this] {
        HeaderEdited = true;
        SetButtons();
    });
    // activated reports a choice made by the user, not setCurrentIndex, so loading a voucher does
    // not count as a header change. The code travels as item data, and no label has to be split.
    connect(cbClient, &QComboBox::activated, this, [this](int i) {
        edClient->setText(cbClient->itemData(i).toString());
        HeaderEdited = true;
        SetButtons();
    });
}

// Asked by NewVoucher and SaveVoucher. Typing into the grid is not blocked for other users; the
// refusal comes when they save.
bool TFrmAvoir::mayWrite() const {
    if (WC().IsSupervisor) return true;
    InfoBox(QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"));
    return false;
}

// A cell without an item reads as empty text, so callers need no null test.
QString TFrmAvoir::cell(int row, int column) const {
    const QTableWidgetItem* it = grdDetail->item(row, column);
    return it ? it->text() : QString();
}

void TFrmAvoir::setCell(int row, int column, const QString& text) {
    // The earlier value is put back at the end instead of false, so a call made inside LoadLines
    // or clearGrid does not end their guard too soon.
    const bool was = m_loading;
    m_loading = true;
    QTableWidgetItem* it = grdDetail->item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        grdDetail->setItem(row, column, it);
    }
    it->setText(text);
    // The row number is fixed and the served state changes through chkServi or btnToutServi, so
    // neither cell can be typed into.
    if (column == colNo || column == colServi) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    if (column == colNo || column == colQte || column == colPrix)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Flags and alignment also emit cellChanged when they change, so the guard is restored after
    // them and not straight after the text.
    m_loading = was;
}

// Returns false, after showing the error, when the table files cannot be loaded; Current and the
// grid are then left untouched.
bool TFrmAvoir::Open() {
    const QString ini = WC().DossierSettingsDir + QStringLiteral("NARDEX.INI");
    IniFile f(ini);
    // At least one row: a setting of 0 or a negative number gives 1.
    LineRows = std::max(1, f.ReadInteger(QStringLiteral("INFORMATIONS"), QStringLiteral("NBLIGNE"), 20));
    PrintPreview = f.ReadBool(QStringLiteral("INFORMATIONS"), QStringLiteral("PRINT"), true);
    Folder = f.ReadString(QStringLiteral("INFORMATIONS"), QStringLiteral("AVOIR_DIR")).trimmed();
    if (Folder.isEmpty()) Folder = WC().DossierSettingsDir;
    m_files = std::make_unique<OldVoucherFiles>(Folder);
    QString error;
    if (!m_files->Load(&error)) {
        ErrorBox(error);
        return false;
    }
    m_loading = true;
    cbClient->clear();
    for (const OldParty& p : ReadOldCustomers(WC().DossierSettingsDir))
        cbClient->addItem(p.nom + QLatin1Char(';') + p.code, p.code);
    // Filling an empty combo selects its first entry; -1 takes that selection away so no customer
    // appears chosen.
    cbClient->setCurrentIndex(-1);
    m_loading = false;
    const QStringList numbers = m_files->Numbers();
    LinesChanged = HeaderEdited = Creating = false;
    Current = OldVoucher{};
    // Starts on the last number in the list. With no voucher at all, Current stays empty and
    // LoadLines shows a blank grid.
    if (!numbers.isEmpty()) m_files->Find(numbers.last(), Current);
    LoadLines();
    return true;
}

void TFrmAvoir::clearGrid() { clearGrid(LineRows); }

// Dropping to 0 rows first discards the old items, then every cell gets a new one. The other
// methods can count on each cell having an item, with row numbers running from 1.
void TFrmAvoir::clearGrid(int rows) {
    m_loading = true;
    grdDetail->setRowCount(0);
    grdDetail->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        setCell(r, colNo, QString::number(r + 1));
        for (int c = colCode; c <= colDate; ++c) setCell(r, c, QString());
    }
    // Ends at false whatever the flag was before, unlike setCell, so a caller that wants the guard
    // to stay up raises it again, as LoadLines does.
    m_loading = false;
}

// Shows Current and drops whatever the widgets held. It lowers LinesChanged itself, but
// HeaderEdited and Creating belong to the caller and must be right beforehand, because SetButtons
// reads them at the end.
void TFrmAvoir::LoadLines() {
    m_loading = true;
    edNoFact->setText(Current.noFact);
    edDFact->setText(Current.dFact.isValid() ? FormatDate(Current.dFact) : QString());
    edClient->setText(Current.client);
    // findData gives -1 for a code that is not in the list, which leaves the combo without a
    // selection.
    cbClient->setCurrentIndex(cbClient->findData(Current.client));
    // A voucher of more lines than the setting shows them all.
    clearGrid(std::max<int>(LineRows, int(Current.lines.size())));
    m_loading = true;
    int r = 0;
    // A quantity whose fraction is below 1e-9 shows without decimals, any other with two: 3 gives
    // "3" and 2.5 gives "2.50".
    for (const OldVoucherLine& l : Current.lines) {
        setCell(r, colCode, l.code);
        setCell(r, colDesig, l.desig);
        // Quantities keep their decimals.
        setCell(r, colQte, QString::number(l.qte, 'f', std::abs(l.qte - std::trunc(l.qte)) < 1e-9 ? 0 : 2));
        setCell(r, colPrix, FormatCurrency(Money::fromDouble(l.pUnit)));
        setCell(r, colServi, l.servi ? kServed : QStringLiteral("Non Servi"));
        setCell(r, colDate, l.dServi.isValid() ? FormatDate(l.dServi) : QString());
        ++r;
    }
    m_loading = false;
    grdDetail->setCurrentCell(0, colCode);
    LinesChanged = false;
    SetButtons();
}

// To be called after each change of the three flags. Changed lines alone leave btnNew enabled,
// since NewVoucher asks about them first, while a header being edited disables it.
void TFrmAvoir::SetButtons() {
    const bool editing = HeaderEdited || Creating;
    btnNew->setEnabled(!editing);
    btnSave->setEnabled(editing || LinesChanged);
    btnCancel->setEnabled(editing || LinesChanged);
    btnPostLines->setEnabled(LinesChanged);
    btnCancelLines->setEnabled(LinesChanged);
    btnAddLine->setEnabled(false);
}

// One checkbox serves the whole column: it moves over the current cell, takes its state from the
// text there, and hides in any other column or when no row is current (-1).
void TFrmAvoir::placeServedBox(int row, int column) {
    if (row >= 0 && column == colServi) {
        const QRect r = grdDetail->visualItemRect(grdDetail->item(row, colServi));
        chkServi->setGeometry(r);
        chkServi->setChecked(cell(row, colServi).trimmed() == kServed);
        chkServi->show();
    } else {
        chkServi->hide();
    }
}

void TFrmAvoir::CellEdited(int row, int column) {
    if (row < 0) return;
    if (column == colCode) {
        // Only the lookup uses the reduced code; the cell keeps what was typed. An unknown code
        // changes no other cell, so a designation and price can be entered by hand.
        const QString code = KeepNumericChars(cell(row, colCode));
        OldArticle a;
        if (!code.isEmpty() && FindOldArticle(WC().DossierSettingsDir, code, a)) {
            setCell(row, colDesig, a.desig);
            // A code that is found replaces the designation, quantity and price of the row, even
            // those typed earlier.
            setCell(row, colQte, QStringLiteral("1.00"));
            setCell(row, colPrix, FormatCurrency(Money::fromDouble(a.pVente)));
        }
    } else if (column == colQte || column == colPrix) {
        // A cell that is no number keeps its text and is told at once (and
        // again by the save): it never becomes 0.
        const QString typed = cell(row, column);
        // Blank is accepted while typing, but SaveVoucher refuses a blank quantity or price on a
        // row that has a code.
        if (typed.trimmed().isEmpty()) {
            // nothing typed yet
        } else if (const auto n = VoucherNumber(typed)) {
            const Money m = Money::fromDouble(*n);
            setCell(row, column, column == colQte ? m.toString() : FormatCurrency(m));
        } else {
            ErrorBox(QStringLiteral("Valeur non numérique !"));
            grdDetail->setCurrentCell(row, column);
        }
    }
    // Raised even when the number was refused, because the text in the grid has changed all the
    // same.
    LinesChanged = true;
    SetButtons();
}

void TFrmAvoir::SetServed(int row, bool served) {
    // The row comes from currentRow, which is -1 when no cell is current.
    if (row < 0 || row >= grdDetail->rowCount()) return;
    setCell(row, colServi, served ? kServed : QStringLiteral("Non servi"));
    // A date already entered is kept; today is only the default. Unticking erases the date, so
    // ticking again gives today's.
    if (served && cell(row, colDate).trimmed().isEmpty()) setCell(row, colDate, FormatDate(SessionToday()));
    if (!served) setCell(row, colDate, QString());
    LinesChanged = true;
    SetButtons();
}

void TFrmAvoir::AllServed() {
    for (int r = 0; r < grdDetail->rowCount(); ++r) {
        // Rows without a code are left alone, as SaveVoucher does not store them.
        if (cell(r, colCode).trimmed().isEmpty()) continue;
        setCell(r, colServi, kServed);
        if (cell(r, colDate).trimmed().isEmpty()) setCell(r, colDate, FormatDate(SessionToday()));
    }
    LinesChanged = true;
    SetButtons();
}

// The grid keeps its row count and its numbers: only the columns from colCode on move up. Deleting
// the row numbered 2 of 20 moves rows 3 to 20 into 2 to 19 and empties row 20.
void TFrmAvoir::DeleteRow(int row) {
    if (row < 0) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette ligne ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    const int last = grdDetail->rowCount() - 1;
    for (int r = row; r < last; ++r)
        for (int c = colCode; c <= colDate; ++c) setCell(r, c, cell(r + 1, c));
    for (int c = colCode; c <= colDate; ++c) setCell(last, c, QString());
    LinesChanged = true;
    SetButtons();
}

void TFrmAvoir::CancelLines() {
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir annuler les modifications ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return;
    LoadLines();
}

// Empties the grid but stores nothing. The header stays, and the next SaveVoucher hands the
// voucher over without lines; until then CancelChanges brings the stored lines back.
void TFrmAvoir::CancelBon() {
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir annuler ce Bon d'avoir ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    clearGrid();
    LinesChanged = true;
    SetButtons();
}

// Edits live in the widgets alone, so reloading Current is enough to undo them. A voucher being
// created has no stored state to return to, so the last stored one takes its place.
void TFrmAvoir::CancelChanges() {
    if (Creating) {
        Creating = false;
        const QStringList numbers = m_files->Numbers();
        Current = OldVoucher{};
        if (!numbers.isEmpty()) m_files->Find(numbers.last(), Current);
    }
    // Lowered before LoadLines, whose SetButtons call would otherwise still see a header being
    // edited.
    HeaderEdited = false;
    LoadLines();
}

void TFrmAvoir::NewVoucher() {
    if (!mayWrite()) return;
    // Must come before Current is replaced: answering yes saves the voucher on screen, and
    // SaveVoucher starts from Current.
    if (!askLeave()) return;
    Current = OldVoucher{};
    Current.noFact = m_files->NextNumber();
    // Both flags go up before LoadLines so that its SetButtons call enables saving and disables
    // btnNew.
    Creating = true;
    HeaderEdited = true;
    LoadLines();
    edDFact->setFocus();
}

// All checks come before the write. A refusal returns false with Current, the flags and the typed
// text unchanged, and askLeave, closeEvent and PrintVoucher rely on that result to stop.
bool TFrmAvoir::SaveVoucher() {
    if (!mayWrite()) return false;
    // Lines first: numbers and dates of the rows holding a code.
    OldVoucher v = Current;
    // The copy of Current keeps the number and the creation date, while the lines are rebuilt from
    // the grid. Empty rows vanish: codes in rows 1 and 3 become the first and second line.
    v.lines.clear();
    for (int r = 0; r < grdDetail->rowCount(); ++r) {
        const QString code = cell(r, colCode).trimmed();
        if (code.isEmpty()) continue;
        const auto q = VoucherNumber(cell(r, colQte));
        const auto p = VoucherNumber(cell(r, colPrix));
        if (!q || !p) {
            ErrorBox(QStringLiteral("Valeur non numérique !"));
            // Goes to the first cell at fault: the price when the quantity was readable, otherwise
            // the quantity, also when both are wrong.
            grdDetail->setCurrentCell(r, q ? colPrix : colQte);
            return false;
        }
        const QString dateText = cell(r, colDate).trimmed();
        const QDate served = ReadTypedDate(dateText);
        // An empty date passes, since a line need not be served yet; only text that gives no valid
        // date is refused.
        if (!dateText.isEmpty() && !served.isValid()) {
            ErrorBox(QStringLiteral("Date non Valide !"));
            grdDetail->setCurrentCell(r, colDate);
            return false;
        }
        v.lines.push_back({code, cell(r, colDesig).trimmed(), *q, *p, cell(r, colServi).trimmed() == kServed, served});
    }
    const std::optional<QDate> typedDate = CheckedDate(edDFact);
    if (!typedDate) return false;
    const QDate date = *typedDate;
    // The date must fall in the session's year: with ExerciseYear at 2024, 31/12/2023 is refused
    // and 01/01/2024 passes.
    if (date.year() != WC().ExerciseYear) {
        ErrorBox(QStringLiteral("La date facture ne correspond pas à l'exercice en cours !"));
        edDFact->setFocus();
        return false;
    }
    if (edClient->text().trimmed().isEmpty()) {
        ErrorBox(QStringLiteral("Le code client est manquant !"));
        cbClient->setFocus();
        return false;
    }
    v.dFact = date;
    v.client = edClient->text().trimmed();
    // The first save stamps dateC. Later saves find it valid, leave it as it is and stamp dateM
    // instead.
    if (!v.dateC.isValid())
        v.dateC = SessionToday();
    else
        v.dateM = SessionToday();
    v.user = WC().CurrentUserName;
    QString error;
    if (!m_files->Save(v, &error)) {
        ErrorBox(error);
        return false;
    }
    // Reached only after a successful write, so Current always matches what was last stored.
    // Reloading then shows the lines closed up and formatted.
    Current = v;
    Creating = HeaderEdited = false;
    LoadLines();
    return true;
}

// Creating needs no test of its own because NewVoucher raises HeaderEdited with it. Yes returns
// the result of the save, so a refused save keeps the user here. No lowers the flags but not the
// widgets, which the caller then refills.
bool TFrmAvoir::askLeave() {
    if (!LinesChanged && !HeaderEdited) return true;
    const int r = MsgBox(kLeave, mtWarning, mbYesNoCancel);
    if (r == mrYes) return SaveVoucher();
    if (r == mrNo) {
        Creating = HeaderEdited = LinesChanged = false;
        return true;
    }
    return false; // Cancel stays on the voucher with its grid
}

void TFrmAvoir::ShowVoucher(const QString& noFact) {
    if (!askLeave()) return;
    // Read into a local so that a number not found leaves Current and the screen as they were.
    OldVoucher v;
    if (!m_files->Find(noFact, v)) return;
    Current = v;
    LoadLines();
}

// Steps are clamped at both ends: with 10 vouchers and the last one shown (index 9), step 1 stays
// at 9.
void TFrmAvoir::Navigate(int step) {
    const QStringList numbers = m_files->Numbers();
    if (numbers.isEmpty()) return;
    int i = int(numbers.indexOf(Current.noFact));
    if (step == -2)
        i = 0;
    else if (step == 2)
        i = int(numbers.size()) - 1;
    else
        i = std::clamp(i + step, 0, int(numbers.size()) - 1);
    // Staying on the same voucher does nothing, which avoids a reload and a needless question
    // about unsaved changes.
    if (numbers[i] != Current.noFact || Creating) ShowVoucher(numbers[i]);
}

void TFrmAvoir::FindVoucher() {
    QString text;
    if (!InputQuery(QStringLiteral("Rechercher un Bon d'Avoir"), QStringLiteral("Tapez le No de la facture : "), text,
                    this) ||
        text.trimmed().isEmpty())
        return;
    // The number as typed: "12" is not "0012".
    if (!m_files->Numbers().contains(text)) {
        InfoBox(text + QStringLiteral(" : Ce No de Bon est introuvable ! "));
        return;
    }
    ShowVoucher(text);
}

void TFrmAvoir::PrintVoucher() {
    // The report receives folders and a number, not the grid, so changed lines must be stored
    // first. A refused save stops the printing.
    if (LinesChanged && !SaveVoucher()) return;
    if (Current.noFact.isEmpty()) return;
    TfrmRptAvoir rpt;
    rpt.Folder = Folder;
    rpt.CustomerFolder = WC().DossierSettingsDir;
    rpt.NoFact = Current.noFact;
    if (PrintPreview)
        RunLayout(rpt, this);
    else
        rpt.Print();
}

// Receives the keys that the focused widget did not use. The modifiers are compared for equality,
// so Ctrl+Shift+N does not start a voucher.
void TFrmAvoir::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F4) {
        RunAction([] { RunCalculator(); });
        return;
    }
    if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ControlModifier) {
        RunAction([this] { DeleteRow(grdDetail->currentRow()); });
        return;
    }
    if (e->key() == Qt::Key_N && e->modifiers() == Qt::ControlModifier) {
        RunAction([this] { NewVoucher(); });
        return;
    }
    if (e->key() == Qt::Key_S && e->modifiers() == Qt::ControlModifier) {
        RunAction([this] { SaveVoucher(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFrmAvoir::closeEvent(QCloseEvent* e) {
    if (LinesChanged || HeaderEdited) {
        const int r = MsgBox(kLeave, mtWarning, mbYesNoCancel);
        // Cancel, or a save that was refused, ignores the event and keeps the window open with its
        // edits; answering no closes and drops them.
        if (r == mrCancel || (r == mrYes && !SaveVoucher())) {
            e->ignore();
            return;
        }
    }
    e->accept();
}
