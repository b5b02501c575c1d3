/*
 * Lets the user restyle the columns of a grid from a dialog, with a list of columns on one side
 * and the properties of the chosen column on the other. Choosing a row runs rowChanged(), which
 * copies the column's settings into the controls; editing a control writes straight to the grid,
 * so closing the dialog has nothing left to apply or undo. columnOfRow() translates a list row
 * into a grid column for both directions. The flag m_loading separates them: while it is set, the
 * controls are being filled and their change signals are ignored. Grid has to be set before the
 * dialog is shown.
 */
#include "ui/UConfig_Fact_Grid.h"
#include "ui/TextColumn.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <functional>

#include "ui/FormPosition.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// Returns the widget it was given, so that creating, naming and storing it fit in one expression.
template <class T>
T* named(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// A font sized in pixels has no point size and Qt reports -1 for it, so choosing one never
// enlarges the grid in btnFontClick().
int pointSize(const QFont& f) { return f.pointSize() > 0 ? f.pointSize() : qRound(f.pointSizeF()); }

} // namespace

TfrmConfig_Fact_Grid::TfrmConfig_Fact_Grid(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConfig_Fact_Grid"));
    setWindowTitle(QStringLiteral("Configuration de la grille"));
    resize(520, 360);

    lblHeading = named(new QLabel(QStringLiteral("Configuration des colonnes"), this), "lblHeading");
    QFont hf = lblHeading->font();
    hf.setBold(true);
    lblHeading->setFont(hf);
    lblColumns = named(new QLabel(QStringLiteral("Colonnes"), this), "lblColumns");
    lstColumns = named(new QListWidget(this), "lstColumns");
    lblTitle = named(new QLabel(QStringLiteral("Titre"), this), "lblTitle");
    edTitle = named(new QLineEdit(this), "edTitle");
    edTitle->setMaxLength(40);
    lblFont = named(new QLabel(QStringLiteral("Police"), this), "lblFont");
    edFont = named(new QLineEdit(this), "edFont");
    edFont->setReadOnly(true);
    btnFont = named(new QPushButton(QStringLiteral("Police..."), this), "btnFont");
    btnColor = named(new QPushButton(QStringLiteral("Couleur..."), this), "btnColor");
    lblWidth = named(new QLabel(QStringLiteral("Largeur"), this), "lblWidth");
    edWidth = named(new QSpinBox(this), "edWidth");
    edWidth->setRange(0, 30000);
    lblAlign = named(new QLabel(QStringLiteral("Alignement"), this), "lblAlign");
    cmbAlign = named(new QComboBox(this), "cmbAlign");
    // The index in this list is used directly as the alignment code, by AlignmentOfCode() on a
    // change and by AlignCodeOf() on loading, so the entries must stay in the order of those
    // codes.
    cmbAlign->addItems({QStringLiteral("Gauche"), QStringLiteral("Centré"), QStringLiteral("Droite")});
    btnClose = named(new QPushButton(QStringLiteral("Fermer"), this), "btnClose");
    // An auto-default button in a QDialog is pressed by Enter from another field. Turning this off
    // lets the user press Enter in the title or the width without opening a chooser or closing the
    // dialog.
    for (QPushButton* b : {btnFont, btnColor, btnClose}) b->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(lblColumns);
    left->addWidget(lstColumns, 1);

    auto* form = new QGridLayout;
    form->addWidget(lblTitle, 0, 0);
    form->addWidget(edTitle, 0, 1, 1, 2);
    form->addWidget(lblFont, 1, 0);
    form->addWidget(edFont, 1, 1);
    form->addWidget(btnFont, 1, 2);
    form->addWidget(btnColor, 2, 2);
    form->addWidget(lblWidth, 3, 0);
    form->addWidget(edWidth, 3, 1);
    form->addWidget(lblAlign, 4, 0);
    form->addWidget(cmbAlign, 4, 1);
    form->setRowStretch(5, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(form, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnClose);

    auto* main = new QVBoxLayout(this);
    main->addWidget(lblHeading);
    main->addLayout(body, 1);
    main->addLayout(bottom);

    connect(lstColumns, &QListWidget::currentRowChanged, this, [this](int row) { rowChanged(row); });
    // The title goes to the grid at each keystroke, and the list entry is renamed with it so that
    // both show the same text.
    connect(edTitle, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading) return;
        const int column = columnOfRow(lstColumns->currentRow());
        if (column < 0) return;
        SetGridColumnTitle(Grid, column, text);
        if (QListWidgetItem* it = lstColumns->currentItem()) it->setText(text);
    });
    connect(edWidth, &QSpinBox::valueChanged, this, [this](int width) {
        if (m_loading) return;
        const int column = columnOfRow(lstColumns->currentRow());
        if (column >= 0) Grid->setColumnWidth(column, width);
    });
    // Index -1 is the empty choice rowChanged() sets when there is no column, and it has no
    // alignment to apply.
    connect(cmbAlign, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || index < 0) return;
        const int column = columnOfRow(lstColumns->currentRow());
        // The column's cells and title follow the field's alignment.
        if (column >= 0) SetGridColumnAlignment(Grid, column, AlignmentOfCode(index));
    });
    connect(btnFont, &QPushButton::clicked, this, [this] { RunAction([this] { btnFontClick(); }); });
    connect(btnColor, &QPushButton::clicked, this, [this] { RunAction([this] { btnColorClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmConfig_Fact_Grid::~TfrmConfig_Fact_Grid() = default;

// The position and the list are set up on the first showing only. Showing the dialog again after
// it was hidden keeps the chosen row and the place the user gave it.
void TfrmConfig_Fact_Grid::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RestoreFormPositionFrom(PositionsFile, this);
    FormShow();
}

// Accepting, Escape and the title bar's close button all end here, so the position is saved
// whichever way the dialog closes. It is saved before QDialog::done() hides the window.
void TfrmConfig_Fact_Grid::done(int r) {
    SaveFormPositionTo(PositionsFile, this);
    QDialog::done(r);
}

// Fields supplied beforehand are kept; otherwise the list is taken from the grid's shown fields.
void TfrmConfig_Fact_Grid::FormShow() {
    lstColumns->clear();
    if (Fields.isEmpty()) Fields = ShownGridFields(Grid);
    lstColumns->addItems(Fields.titles);
    if (lstColumns->count() > 0)
        lstColumns->setCurrentRow(0);
    else
        rowChanged(-1);
}

// Returns -1 when there is no grid or no row, and callers treat a negative column as nothing to
// edit. A row beyond the field names falls back on the grid's display order: with no names and the
// order 2, 0, 1, row 0 gives column 2.
int TfrmConfig_Fact_Grid::columnOfRow(int row) const {
    if (!Grid || row < 0) return -1;
    // A row stands for the column of the field listed beside its title.
    const QStringList& names = Fields.names;
    if (row < names.size()) return GridColumnOfField(Grid, names[row]);
    const std::vector<int> order = GridColumnsInDisplayOrder(Grid);
    return row < int(order.size()) ? order[size_t(row)] : -1;
}

void TfrmConfig_Fact_Grid::rowChanged(int row) {
    const int column = columnOfRow(row);
    const bool on = column >= 0;
    for (QWidget* w : std::initializer_list<QWidget*>{edTitle, edFont, btnFont, btnColor, edWidth, cmbAlign})
        w->setEnabled(on);
    // Without this flag, filling the controls would write back to the grid. A text column stored
    // at 120 but widened to 300 on screen would be set to 120 just by being selected.
    m_loading = true;
    if (on) {
        edTitle->setText(GridColumnTitle(Grid, column));
        edWidth->setValue(GridColumnStoredWidth(Grid, column)); // its own width, not the room it fills
        cmbAlign->setCurrentIndex(AlignCodeOf(GridColumnAlignment(Grid, column)));
        showFontSample(column);
    } else {
        edTitle->clear();
        edFont->clear();
        edWidth->setValue(0);
        cmbAlign->setCurrentIndex(-1);
    }
    m_loading = false;
}

// The read-only font field doubles as a preview: it names the family and is drawn in the column's
// own font and colours.
void TfrmConfig_Fact_Grid::showFontSample(int column) {
    const QFont f = GridColumnFont(Grid, column);
    edFont->setText(f.family());
    edFont->setFont(f);
    QPalette p = edFont->palette();
    p.setColor(QPalette::Base, GridColumnColor(Grid, column));
    if (auto* qm = GridQueryModel(Grid))
        if (auto c = qm->columnFontColor(column)) p.setColor(QPalette::Text, *c);
    edFont->setPalette(p);
}

void TfrmConfig_Fact_Grid::btnColorClick() {
    const int column = columnOfRow(lstColumns->currentRow());
    if (column < 0) return;
    QColorDialog dlg(GridColumnColor(Grid, column), this);
    dlg.setObjectName(QStringLiteral("dlgColor"));
    // Qt's own dialog is made of widgets that ShowModal can place and a test responder can drive,
    // which a native chooser would not offer.
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    // ShowModal also returns Rejected without opening anything when the program is ending, and the
    // column then keeps its colour.
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QColor c = dlg.currentColor();
    if (!c.isValid()) return;
    SetGridColumnColor(Grid, column, c);
    showFontSample(column);
}

void TfrmConfig_Fact_Grid::btnFontClick() {
    const int column = columnOfRow(lstColumns->currentRow());
    if (column < 0) return;
    QFontDialog dlg(GridColumnFont(Grid, column), this);
    dlg.setObjectName(QStringLiteral("dlgFont"));
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QFont f = dlg.currentFont();
    SetGridColumnFont(Grid, column, f);
    // A larger column font enlarges the grid's font (the rows' height follows).
    if (pointSize(f) > pointSize(Grid->font())) {
        // Only the size is changed, on a copy of the grid's font, so its family and style stay.
        // Choosing 12 over a grid at 9 raises the grid to 12; choosing 8 leaves it at 9, as
        // nothing here shrinks it.
        QFont gf = Grid->font();
        gf.setPointSize(pointSize(f));
        Grid->setFont(gf);
    }
    // Refreshes the preview, which otherwise changes only when another row is chosen.
    showFontSample(column);
}
