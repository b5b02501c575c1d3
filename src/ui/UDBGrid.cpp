/*
 * Keeps grid columns readable and converts their look to stored layout rows and back. Questions
 * about a column go through GridQueryModel, which looks beneath any proxies for the UQueryModel
 * holding titles, fonts and colours; other views fall back to header data and the grid's own look.
 * A layout travels from T_GRID through ReadGridLayout to ApplyGridColumnLayout, and returns
 * through GridColumnLayout and ReplaceGridLayout. Meanwhile an event filter widens one text column
 * to fill the viewport and publishes its unwidened width in a property, which
 * GridColumnStoredWidth reads so that the filled width is not stored.
 */
#include "ui/UDBGrid.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QEvent>
#include <QPoint>
#include <QVariant>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>

#include "ui/TextColumn.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include "fb/Query.h"

namespace {

// Lengths of the T_GRID text columns.
constexpr int kNameLen = 20;
// Titles and font names beyond these lengths are cut when a layout is written, so a long title
// comes back shortened.
constexpr int kTitleLen = 40;
constexpr int kFontNameLen = 40;

// A font sized in pixels reports no point size, so its pixels are converted at 96 per inch: 16 px
// gives 16 * 72 / 96 = 12 points. A font with neither size counts as 8.
int pointSizeOf(const QFont& f) {
    if (f.pointSize() > 0) return f.pointSize();
    if (f.pixelSize() > 0) return qMax(1, qRound(f.pixelSize() * 72.0 / 96.0));
    return 8;
}

const char* const kBaseProperty = "textColumnBase"; // (column, its own width)

// The columns that take the room the grid has, the first one shown of them:
// designations and names, never numbers.
const char* const kTextFields[] = {"LIB_DESIG", "DESIG", "DESIG_ART", "DESIGNATION", "NOM", "LIBELLE", "CODE_B"};

// Gives the grid's free width to its text column (never less than the width
// its layout or the user gave it), and keeps a barcode column wide enough for
// The last column then no longer stretches; a stored layout keeps the width
// the column had before it was widened (GridColumnStoredWidth).
class TextColumnFill : public QObject {
public:
    // The grid is the parent, so the filler is deleted with it. The filter sits on the viewport
    // because its width also changes when a vertical scroll bar appears, without the grid itself
    // being resized.
    explicit TextColumnFill(QTableView* grid) : QObject(grid), m_grid(grid), m_viewport(grid->viewport()) {
        m_viewport->installEventFilter(this);
        QHeaderView* h = grid->horizontalHeader();
        connect(h, &QHeaderView::sectionCountChanged, this, [this] {
            // Forgetting the column makes fill() read its width afresh as the base: after a model
            // change the same index may stand for another field.
            m_column = -1;
            fill();
        });
        // fill() itself resizes the column and so comes back here synchronously; without the busy
        // test the widened size would become the base and the column could not shrink again. With
        // a base of 100 and room for 300, dragging the column to 150 makes the base 150 but the
        // column returns to 300, while dragging it to 400 keeps 400. Hiding or showing a section
        // arrives here too, as a resize to or from 0.
        connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (m_busy) return;
            if (logical == m_column) m_base = size; // the user's or the layout's width
            fill();
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The viewport pointer kept at construction: while the grid is being
        // destroyed its viewport still sends events, and the grid can no
        // longer be asked for it.
        if (e->type() == QEvent::Resize && o == m_viewport) fill();
        // The event is only observed; returning true would keep the resize from the viewport.
        return false;
    }

private:
    // The order of kTextFields is the priority, not the order on screen: a grid showing both NOM
    // and DESIG fills DESIG. A hidden candidate is passed over for the next one.
    int textColumn() const {
        for (const char* f : kTextFields) {
            const int c = GridColumnOfField(m_grid, QLatin1String(f));
            if (c >= 0 && !m_grid->isColumnHidden(c)) return c;
        }
        return -1;
    }
    void fill() {
        if (m_busy || !m_grid->model()) return;
        m_busy = true;
        QHeaderView* h = m_grid->horizontalHeader();
        const int c = textColumn();
        if (c >= 0) {
            // A stretched last section would take the same free room, and its size would count in
            // the sum below, leaving nothing for the text column.
            if (h->stretchLastSection()) h->setStretchLastSection(false);
            // The base must be read before the column is widened, the first time it is chosen.
            if (c != m_column) {
                m_column = c;
                m_base = m_grid->columnWidth(c);
            }
            int others = 0;
            for (int i = 0; i < h->count(); ++i)
                if (i != c && !m_grid->isColumnHidden(i)) others += h->sectionSize(i);
            // With a viewport of 800, other columns of 500 and a base of 200, the column gets 300.
            // If the others take 700, it stays at 200 and the grid scrolls.
            const int target = qMax(m_base, m_grid->viewport()->width() - others);
            if (m_grid->columnWidth(c) != target) m_grid->setColumnWidth(c, target);
            // Published on every pass, since the base may have changed even when the width on
            // screen did not.
            m_grid->setProperty(kBaseProperty, QPoint(c, m_base));
        } else {
            // An invalid value removes the property, so GridColumnStoredWidth goes back to the
            // widths on screen.
            m_grid->setProperty(kBaseProperty, QVariant());
        }
        m_busy = false;
    }

    QTableView* m_grid;
    QObject* m_viewport;
    // Logical index of the column whose base is held, -1 until one is chosen.
    int m_column = -1;
    // The lower limit of the filled width, and the width a layout stores.
    int m_base = 0;
    bool m_busy = false;
};

} // namespace

// To be called once per grid: a second filler would keep its own base and write the same property.
// TDBGrid already calls it in its constructor.
void FillTextColumn(QTableView* grid) { new TextColumnFill(grid); }

// A column with a base of 120 widened to 300 answers 120, so a layout saved in a large window does
// not impose 300 in a small one. The column number kept in the property leaves the other columns
// at their real width.
int GridColumnStoredWidth(const QTableView* grid, int column) {
    const QVariant base = grid->property(kBaseProperty);
    if (base.isValid() && base.toPoint().x() == column) return base.toPoint().y();
    return grid->columnWidth(column);
}

// ---------------------------------------------------------------- widths

int GridTitleWidth(const QTableView* grid, int column) {
    const QHeaderView* h = grid->horizontalHeader();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    int text = 0;
    // A title may hold line breaks; its widest line decides.
    for (const QString& line : GridColumnTitle(grid, column).split(QLatin1Char('\n')))
        text = qMax(text, h->fontMetrics().horizontalAdvance(line));
    // A widest line of 60 with a margin of 4 needs 68. On the sorted column, a mark of 16 and one
    // more margin bring it to 88.
    int need = text + 2 * margin;
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() == column)
        need += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, h) + margin;
    return need;
}

// The extra pixel on the margin matches the space Qt's item delegate leaves on both sides of a
// cell's text. Text of 50 with a style margin of 2 needs 50 + 2 * 3 = 56, or 57 with the grid
// line.
int GridCellWidth(const QTableView* grid, int column, const QString& sample) {
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return QFontMetrics(GridColumnFont(grid, column)).horizontalAdvance(sample) + 2 * margin +
        (grid->showGrid() ? 1 : 0);
}

void WidenColumnToTitle(QTableView* grid, int column) {
    const int need = GridTitleWidth(grid, column);
    if (grid->columnWidth(column) < need) grid->setColumnWidth(column, need);
}

// ---------------------------------------------------------------- TDBGrid

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Once the user moves a column, its visual position and logical index differ; code that needs
    // the screen order must use GridColumnsInDisplayOrder.
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    setWordWrap(false);
    // No model is set yet: the first filling comes when the header gains its sections.
    FillTextColumn(this);
}

void TDBGrid::setModel(QAbstractItemModel* model) {
    // Must come before the base call, since queryModel() looks at the model in place. It also
    // keeps a model set twice from reporting each failure twice.
    if (auto* old = queryModel()) disconnect(old, &UQueryModel::fetchFailed, this, nullptr);
    QTableView::setModel(model);
    if (auto* qm = queryModel()) connect(qm, &UQueryModel::fetchFailed, this, &TDBGrid::onFetchFailed);
}

UQueryModel* TDBGrid::queryModel() const { return GridQueryModel(this); }

int TDBGrid::columnOfField(const QString& name) const { return GridColumnOfField(this, name); }
QString TDBGrid::columnFieldName(int column) const { return GridFieldName(this, column); }
QString TDBGrid::columnTitle(int column) const { return GridColumnTitle(this, column); }
void TDBGrid::setColumnTitle(int column, const QString& title) { SetGridColumnTitle(this, column, title); }

QStringList TDBGrid::visibleFieldNames() const {
    QStringList names;
    for (int c : GridColumnsInDisplayOrder(this))
        if (!isColumnHidden(c)) names << GridFieldName(this, c);
    return names;
}

int TDBGrid::currentRowIndex() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TDBGrid::setCurrentRowIndex(int row) {
    // The count covers the rows the model holds now, so a row not fetched yet is ignored like any
    // other out of range.
    if (!model() || row < 0 || row >= model()->rowCount()) return;
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    // The current column is kept if shown; otherwise the first shown one in display order takes
    // its place, so the current cell is one the user can see.
    if (isColumnHidden(col)) {
        for (int c : GridColumnsInDisplayOrder(this))
            if (!isColumnHidden(c)) {
                col = c;
                break;
            }
    }
    setCurrentIndex(model()->index(row, col));
}

QVariant TDBGrid::fieldValue(const QString& name) const {
    auto* qm = queryModel();
    const int row = currentRowIndex();
    if (!qm || row < 0) return QVariant();
    // A proxy that sorts or filters maps the row.
    QModelIndex idx = currentIndex();
    auto* proxy = qobject_cast<QAbstractProxyModel*>(model());
    // Each turn goes down one proxy, so stacked ones are followed to the query's own row: row 0 of
    // a sorted view may be row 7 of the query.
    while (proxy && idx.isValid()) {
        idx = proxy->mapToSource(idx);
        proxy = qobject_cast<QAbstractProxyModel*>(proxy->sourceModel());
    }
    return qm->fieldValue(idx.row(), name);
}

int TDBGrid::refresh() {
    auto* qm = queryModel();
    if (!qm) return -1;
    const int row = qm->refresh(currentRowIndex());
    // A negative row from the model leaves the current cell alone and is passed on to the caller;
    // -1 also stands for a grid without a UQueryModel.
    if (row >= 0) setCurrentRowIndex(row);
    return row;
}

bool TDBGrid::readToEnd() {
    UQueryModel* qm = GridQueryModel(this);
    // Having nothing to read counts as success, including when no query is open.
    if (!qm || !qm->isOpen() || qm->atEnd()) return true;
    // Larger batches than a scroll's: fewer views' updates on the way.
    const int batch = qm->batchSize();
    // A batch already above 5000 is kept; the former size is put back after the loop.
    qm->setBatchSize(qMax(batch, 5000));
    // Events handled during the reading can close the window and delete the grid or its model;
    // these pointers then turn null instead of dangling.
    QPointer<TDBGrid> self(this);
    QPointer<UQueryModel> model(qm);
    QElapsedTimer elapsed;
    elapsed.start();
    QPointer<QProgressDialog> progress;
    // The override cursor applies to the whole application and is stacked, so the loop leaves by
    // break, not return, to reach the matching restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool stopped = false;
    // A failed fetch may leave the model short of its end; testing the error keeps the loop from
    // running on without progress.
    while (model->isOpen() && !model->atEnd() && model->lastError().isEmpty()) {
        model->fetchMore();
        // Tested between batches, so a short reading shows no box and handles no events here.
        if (!progress && elapsed.elapsed() >= readProgressAfterMs) {
            progress =
                new QProgressDialog(QStringLiteral("Lecture des lignes..."), QStringLiteral("Arrêter"), 0, 0, this);
            progress->setWindowTitle(window()->windowTitle());
            progress->setWindowModality(Qt::WindowModal);
            // QProgressDialog otherwise waits for its own delay before showing, on top of the one
            // already elapsed.
            progress->setMinimumDuration(0);
            progress->show();
        }
        if (progress) {
            progress->setLabelText(QStringLiteral("Lecture des lignes... %1").arg(model->rowCount()));
            // Lets the box repaint and receive clicks. Other handlers run too, which is why the
            // grid, model and box are tested again before any is used.
            QCoreApplication::processEvents();
            // Escape hides the box (a reject); its button cancels it.
            if (!self || !model || !progress || progress->wasCanceled() || !progress->isVisible()) {
                stopped = true;
                break;
            }
        }
    }
    QApplication::restoreOverrideCursor();
    // If the grid was deleted, its child box went with it and the pointer is null, which delete
    // accepts.
    delete progress.data();
    if (model) model->setBatchSize(batch);
    // From the loop's exit on, no member of the grid is touched, so this return also works when
    // the grid is gone.
    return !stopped && model && model->lastError().isEmpty();
}

QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Ctrl+End goes to the list's last row, not to the last one read so far.
    if (action == MoveEnd && (modifiers & Qt::ControlModifier)) {
        QPointer<TDBGrid> self(this);
        // The result is not needed: after a stopped reading the cursor goes to the last row read
        // so far.
        readToEnd();
        // The base class cannot be called on a deleted grid; an invalid index means no move.
        if (!self) return QModelIndex();
    }
    return QTableView::moveCursor(action, modifiers);
}

void TDBGrid::onFetchFailed(const QString& message) { ErrorBox(message); }

// ---------------------------------------------------------------- helpers

UQueryModel* GridQueryModel(const QAbstractItemView* view) {
    if (!view) return nullptr;
    QAbstractItemModel* m = view->model();
    while (auto* proxy = qobject_cast<QAbstractProxyModel*>(m)) m = proxy->sourceModel();
    // Gives null for a view without a model and for a chain that ends in another kind of model;
    // the helpers below rely on this to choose their fallback.
    return qobject_cast<UQueryModel*>(m);
}

int GridColumnCount(const QTableView* grid) { return grid && grid->model() ? grid->model()->columnCount() : 0; }

// Case is ignored, and the first logical column wins when two show the same field.
int GridColumnOfField(const QTableView* grid, const QString& name) {
    const int n = GridColumnCount(grid);
    for (int c = 0; c < n; ++c)
        if (GridFieldName(grid, c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QString GridFieldName(const QTableView* grid, int column) {
    if (auto* qm = GridQueryModel(grid)) return qm->fieldName(column);
    if (!grid || !grid->model()) return QString();
    const QVariant v = grid->model()->headerData(column, Qt::Horizontal, UQueryModel::FieldNameRole);
    // A model that does not answer the field-name role is taken to use its header text as the
    // field name.
    return v.isValid() ? v.toString() : grid->model()->headerData(column, Qt::Horizontal).toString();
}

QString GridColumnTitle(const QTableView* grid, int column) {
    if (!grid || !grid->model()) return QString();
    return grid->model()->headerData(column, Qt::Horizontal).toString();
}

// The title goes straight to the query model under the column number of the view, so proxies in
// between must keep the columns in place.
void SetGridColumnTitle(QTableView* grid, int column, const QString& title) {
    if (auto* qm = GridQueryModel(grid))
        qm->setTitle(column, title);
    else if (grid && grid->model())
        grid->model()->setHeaderData(column, Qt::Horizontal, title);
}

Qt::Alignment GridColumnAlignment(const QTableView* grid, int column) {
    if (auto* qm = GridQueryModel(grid)) return qm->alignment(column);
    return Qt::AlignLeft;
}

// A view without a UQueryModel has nowhere to keep a per-column value, so the call does nothing;
// the font and colour setters below behave alike.
void SetGridColumnAlignment(QTableView* grid, int column, Qt::Alignment a) {
    if (auto* qm = GridQueryModel(grid)) qm->setAlignment(column, a);
}

QFont GridColumnFont(const QTableView* grid, int column) {
    if (auto* qm = GridQueryModel(grid))
        if (auto f = qm->columnFont(column)) return *f;
    return grid ? grid->font() : QFont();
}

void SetGridColumnFont(QTableView* grid, int column, const QFont& font) {
    if (auto* qm = GridQueryModel(grid)) qm->setColumnFont(column, font);
}

QColor GridColumnColor(const QTableView* grid, int column) {
    if (auto* qm = GridQueryModel(grid))
        if (auto c = qm->columnColor(column)) return *c;
    return grid ? grid->palette().color(QPalette::Base) : QColor(Qt::white);
}

void SetGridColumnColor(QTableView* grid, int column, const QColor& color) {
    if (auto* qm = GridQueryModel(grid)) qm->setColumnColor(column, color);
}

// Hidden columns are included, so callers that want the shown ones filter them. If the third of
// three columns is dragged to the front, the result is 2, 0, 1.
std::vector<int> GridColumnsInDisplayOrder(const QTableView* grid) {
    std::vector<int> cols;
    if (!grid) return cols;
    const QHeaderView* h = grid->horizontalHeader();
    const int n = GridColumnCount(grid);
    for (int v = 0; v < n; ++v) {
        const int logical = h->logicalIndex(v);
        // The header answers -1 for a position it has no section for.
        if (logical >= 0) cols.push_back(logical);
    }
    return cols;
}

std::optional<QColor> ColumnColorOfWin(int value) {
    // The cast makes the test work on negative values, as system colours are once stored in an
    // int: 0xFF000005 gives none, while 0x000000FF gives plain red.
    if ((unsigned(value) & 0xFF000000u) == 0xFF000000u) return std::nullopt; // system colour
    const QColor c = ColorFromWin(value);
    if (!c.isValid()) return std::nullopt;
    return c;
}

// The inverse of AlignmentOfCode for 0, 1 and 2. Vertical flags are ignored, so a fully centred
// alignment gives 1.
int AlignCodeOf(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return 1;
    if (a & Qt::AlignRight) return 2;
    return 0;
}

// Codes other than 0 and 1, out-of-range ones included, mean right.
Qt::Alignment AlignmentOfCode(int code) {
    if (code == 0) return Qt::AlignLeft;
    if (code == 1) return Qt::AlignHCenter;
    return Qt::AlignRight;
}

// One digit per attribute at a fixed place: bold and underlined gives "1010".
// ApplyGridColumnLayout reads the same places.
QString FontStyleOf(const QFont& f) {
    auto b = [](bool on) { return on ? QLatin1Char('1') : QLatin1Char('0'); };
    return QString() + b(f.bold()) + b(f.italic()) + b(f.underline()) + b(f.strikeOut());
}

// The name is the layout's key, so grids must differ within its first 20 characters, case aside,
// to keep separate layouts.
QString GridLayoutName(const QWidget* grid) { return grid ? grid->objectName().toUpper().left(kNameLen) : QString(); }

void FillGridAppearance(const QTableView* grid, GridLayoutRow& row) {
    // Without a palette of its own the grid gives the system colour, not the shade now on screen.
    // ColumnColorOfWin later turns that into no colour, so the grid's current one applies.
    row.color =
        grid->testAttribute(Qt::WA_SetPalette) ? ColorToWin(grid->palette().color(QPalette::Base)) : wincolor::clWindow;
    const QFont f = grid->font();
    row.fontCharset = 1;
    row.fontColor = grid->testAttribute(Qt::WA_SetPalette) ? ColorToWin(grid->palette().color(QPalette::Text))
                                                           : wincolor::clWindowText;
    row.fontName = f.family();
    row.fontSize = pointSizeOf(f);
}

// The place (num) stays 0: the caller must number the rows before ReplaceGridLayout, which skips a
// row repeating a place.
GridLayoutRow GridColumnLayout(const QTableView* grid, int column) {
    GridLayoutRow row;
    row.fieldName = GridFieldName(grid, column).toUpper();
    row.title = GridColumnTitle(grid, column);
    row.align = AlignCodeOf(GridColumnAlignment(grid, column));
    // A hidden column has no width on screen (0), and Qt does not tell the one it
    // keeps for it: such a column is stored with the header's default width.
    row.width = grid->isColumnHidden(column) ? 0 : GridColumnStoredWidth(grid, column);
    if (row.width <= 0) row.width = grid->horizontalHeader()->defaultSectionSize();
    // The grid's values come first as defaults; the column's own colours, charset and font then
    // overwrite them, so the order matters.
    FillGridAppearance(grid, row);
    if (auto* qm = GridQueryModel(grid)) {
        if (auto c = qm->columnColor(column)) row.color = ColorToWin(*c);
        if (auto c = qm->columnFontColor(column)) row.fontColor = ColorToWin(*c);
        row.fontCharset = qm->columnCharset(column);
    }
    const QFont f = GridColumnFont(grid, column);
    row.fontName = f.family();
    row.fontSize = pointSizeOf(f);
    row.fontStyle = FontStyleOf(f);
    return row;
}

void ApplyGridColumnLayout(QTableView* grid, int column, const GridLayoutRow& row) {
    // Starting from the grid's font means that a blank name or a size of 0 in the row keeps the
    // grid's own.
    QFont f = grid->font();
    if (!row.fontName.trimmed().isEmpty()) f.setFamily(row.fontName.trimmed());
    if (row.fontSize > 0) f.setPointSize(row.fontSize);
    const QString st = row.fontStyle;
    // A missing digit counts as off, so a short value such as "10" gives bold without italic,
    // underline or strike-out.
    f.setBold(st.size() > 0 && st[0] == QLatin1Char('1'));
    f.setItalic(st.size() > 1 && st[1] == QLatin1Char('1'));
    f.setUnderline(st.size() > 2 && st[2] == QLatin1Char('1'));
    f.setStrikeOut(st.size() > 3 && st[3] == QLatin1Char('1'));
    if (auto* qm = GridQueryModel(grid)) {
        qm->setColumnCharset(column, row.fontCharset);
        qm->setColumnFont(column, f);
        qm->setColumnFontColor(column, ColumnColorOfWin(row.fontColor));
        qm->setColumnColor(column, ColumnColorOfWin(row.color));
    }
    // On a filled grid this resize reaches TextColumnFill, which takes the width as the new base
    // if this is its text column. A width of 0 leaves the column as it is.
    if (row.width > 0) grid->setColumnWidth(column, row.width);
    SetGridColumnTitle(grid, column, row.title);
    SetGridColumnAlignment(grid, column, AlignmentOfCode(row.align));
    // The grid's font only grows here: from 9 points a column of 12 brings it to 12, and a
    // following one of 10 leaves it there.
    if (pointSizeOf(f) > pointSizeOf(grid->font())) {
        QFont gf = grid->font();
        gf.setPointSize(pointSizeOf(f));
        grid->setFont(gf);
    }
}

// ---------------------------------------------------------------- T_GRID

std::vector<GridLayoutRow> ReadGridLayout(fb::Connection& conn, const QString& userName, const QString& gridName) {
    std::vector<GridLayoutRow> rows;
    fb::Query q(
        conn,
        QStringLiteral("SELECT * FROM T_GRID WHERE USER_NAME = :USER_NAME AND GRID_NAME = :GRID_NAME ORDER BY NUM"));
    // Upper case on both keys, as ReplaceGridLayout writes them; the comparison in the database
    // would otherwise miss the rows.
    q.ParamByName(QStringLiteral("USER_NAME")).AsString(userName.toUpper());
    q.ParamByName(QStringLiteral("GRID_NAME")).AsString(gridName.toUpper());
    q.Open();
    for (; !q.Eof(); q.Next()) {
        GridLayoutRow r;
        r.num = int(q.FieldByName(QStringLiteral("NUM")).AsInteger());
        // A place written twice (two workstations that stored the same new
        // layout at the same moment) counts once.
        if (!rows.empty() && rows.back().num == r.num) continue;
        r.fieldName = q.FieldByName(QStringLiteral("FLD_NAME")).AsString().trimmed();
        r.title = q.FieldByName(QStringLiteral("FLD_TITLE")).AsString();
        r.align = int(q.FieldByName(QStringLiteral("FLD_ALIGN")).AsInteger());
        r.width = int(q.FieldByName(QStringLiteral("FLD_WIDTH")).AsInteger());
        // NULL is tested apart because 0 is a real colour, black; a missing value must give the
        // system colour instead.
        r.color = q.FieldByName(QStringLiteral("FLD_COLOR")).IsNull()
            ? wincolor::clWindow
            : int(q.FieldByName(QStringLiteral("FLD_COLOR")).AsInteger());
        r.fontCharset = int(q.FieldByName(QStringLiteral("FLD_FONT_CHARSET")).AsInteger());
        r.fontColor = q.FieldByName(QStringLiteral("FLD_FONT_COLOR")).IsNull()
            ? wincolor::clWindowText
            : int(q.FieldByName(QStringLiteral("FLD_FONT_COLOR")).AsInteger());
        r.fontName = q.FieldByName(QStringLiteral("FLD_FONT_NAME")).AsString().trimmed();
        r.fontSize = int(q.FieldByName(QStringLiteral("FLD_FONT_SIZE")).AsInteger());
        r.fontStyle = q.FieldByName(QStringLiteral("FLD_FONT_STYLE")).AsString();
        rows.push_back(r);
    }
    return rows;
}

void ReplaceGridLayout(fb::Connection& conn, const QString& userName, const QString& gridName,
                       const std::vector<GridLayoutRow>& rows) {
    // Each place (NUM) of the layout is updated where it is stored and inserted
    // where it is not, in one statement: two workstations of one user that
    // store a layout at the same moment never delete the rows the other is
    // writing. The places the new layout no longer has go afterwards.
    fb::Query ins(
        conn,
        QStringLiteral(
            "UPDATE OR INSERT INTO T_GRID (USER_NAME, GRID_NAME, NUM, FLD_NAME, FLD_ALIGN, FLD_WIDTH, FLD_COLOR, "
            "FLD_TITLE, FLD_FONT_CHARSET, FLD_FONT_COLOR, FLD_FONT_NAME, FLD_FONT_SIZE, FLD_FONT_STYLE) "
            "VALUES (:USER_NAME, :GRID_NAME, :NUM, :FLD_NAME, :FLD_ALIGN, :FLD_WIDTH, :FLD_COLOR, :FLD_TITLE, "
            ":FLD_FONT_CHARSET, :FLD_FONT_COLOR, :FLD_FONT_NAME, :FLD_FONT_SIZE, :FLD_FONT_STYLE) "
            "MATCHING (USER_NAME, GRID_NAME, NUM)"));
    // The places stored by this call: it catches repeats in the loop and then tells which older
    // places to remove.
    QList<int> written;
    for (const GridLayoutRow& r : rows) {
        // A field name longer than the column cannot be stored without naming
        // another field: such a column is left out of the layout.
        if (r.fieldName.isEmpty() || r.fieldName.size() > kNameLen) continue;
        // Bounded before the repeat test, so that test sees the number really stored: places 40000
        // and 50000 both become 32767, and the first is kept.
        const int num = qBound(-32768, r.num, 32767);
        // Two columns given one place: the first keeps it.
        if (written.contains(num)) continue;
        written << num;
        ins.ParamByName(QStringLiteral("USER_NAME")).AsString(userName.toUpper());
        ins.ParamByName(QStringLiteral("GRID_NAME")).AsString(gridName.toUpper());
        ins.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        ins.ParamByName(QStringLiteral("FLD_NAME")).AsString(r.fieldName);
        ins.ParamByName(QStringLiteral("FLD_ALIGN")).AsInteger(r.align);
        ins.ParamByName(QStringLiteral("FLD_WIDTH")).AsInteger(qBound(0, r.width, 32767));
        ins.ParamByName(QStringLiteral("FLD_COLOR")).AsInteger(r.color);
        ins.ParamByName(QStringLiteral("FLD_TITLE")).AsString(r.title.left(kTitleLen));
        ins.ParamByName(QStringLiteral("FLD_FONT_CHARSET")).AsInteger(qBound(-32768, r.fontCharset, 32767));
        ins.ParamByName(QStringLiteral("FLD_FONT_COLOR")).AsInteger(r.fontColor);
        ins.ParamByName(QStringLiteral("FLD_FONT_NAME")).AsString(r.fontName.left(kFontNameLen));
        ins.ParamByName(QStringLiteral("FLD_FONT_SIZE")).AsInteger(qBound(1, r.fontSize, 32767));
        ins.ParamByName(QStringLiteral("FLD_FONT_STYLE")).AsString(r.fontStyle.left(5));
        ins.ExecSQL();
    }
    // The stored places the new layout does not have.
    fb::Query stale(conn,
                    QStringLiteral("SELECT DISTINCT NUM FROM T_GRID WHERE USER_NAME = :USER_NAME AND "
                                   "GRID_NAME = :GRID_NAME"));
    stale.ParamByName(QStringLiteral("USER_NAME")).AsString(userName.toUpper());
    stale.ParamByName(QStringLiteral("GRID_NAME")).AsString(gridName.toUpper());
    // Numbers are gathered first and the query closed, so no reading is open on the table while
    // its rows are deleted. With places 0 to 4 stored and 0 to 2 written, 3 and 4 go; if no row
    // was written, the whole stored layout goes.
    QList<int> gone;
    for (stale.Open(); !stale.Eof(); stale.Next()) {
        const int num = int(stale.FieldByIndex(0).AsInteger());
        if (!written.contains(num)) gone << num;
    }
    stale.Close();
    if (gone.isEmpty()) return;
    fb::Query del(conn,
                  QStringLiteral("DELETE FROM T_GRID WHERE USER_NAME = :USER_NAME AND GRID_NAME = :GRID_NAME AND "
                                 "NUM = :NUM"));
    // Deleting by place also removes both copies of one stored twice.
    for (int num : gone) {
        del.ParamByName(QStringLiteral("USER_NAME")).AsString(userName.toUpper());
        del.ParamByName(QStringLiteral("GRID_NAME")).AsString(gridName.toUpper());
        del.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        del.ExecSQL();
    }
}
