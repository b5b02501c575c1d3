#include "ui/UListFrame.h"

#include <QStyle>
#include <algorithm>
#include <limits>
#include <utility>
#include <QAction>
#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include "ui/FlowLayout.h"
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "fb/Background.h"
#include "fb/Connection.h"
#include "platform/Format.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "ui/KeyboardPath.h"
#include "ui/Mnemonics.h"
#include "ui/Modal.h"
#include "ui/UConfig_Fact_Grid.h"
#include "ui/UDBGrid.h"
#include "ui/UGet_Fields.h"
#include "ui/UInputQuery.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

// Gives rows their colour: the window's rule first, then the alternate-row
// colour. Everything else is the query model's.
class RowColorProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    std::function<std::optional<QColor>(int)> rowColor;
    std::function<std::optional<QColor>(int)> rowTextColor;
    std::function<std::optional<QFont>(int)> rowFont;
    std::optional<QColor> alternate;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole && index.isValid()) {
            const QModelIndex src = mapToSource(index);
            if (rowColor)
                if (auto c = rowColor(src.row())) return *c;
            if (alternate && src.row() % 2 == 1) return *alternate;
        }
        if (role == Qt::ForegroundRole && index.isValid() && rowTextColor)
            if (auto c = rowTextColor(mapToSource(index).row())) return *c;
        if (role == Qt::FontRole && index.isValid() && rowFont)
            if (auto f = rowFont(mapToSource(index).row())) return *f;
        return QIdentityProxyModel::data(index, role);
    }
};

namespace {

// The longest text the search box takes, and the pattern made of it (every
// character escaped, the two %).
constexpr int kSearchMax = 100;
constexpr int kSearchPatternMax = 2 * kSearchMax + 2;

// A grid that runs the list's commands on Enter and F2.
class ListGridView : public TDBGrid {
public:
    using TDBGrid::TDBGrid;
    std::function<void()> onEnter;
    std::function<void()> onF2;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onEnter) {
            onEnter();
            return;
        }
        if (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier && onF2) {
            onF2();
            return;
        }
        TDBGrid::keyPressEvent(e);
    }
};

} // namespace

TListFrame::TListFrame(fb::Connection* conn, Config config, QWidget* parent)
    : QWidget(parent), m_conn(conn), m_config(std::move(config)) {
    setObjectName(QStringLiteral("ListFrame"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    if (!m_config.searchFields.isEmpty()) {
        m_searchPanel = new QWidget(this);
        auto* row = new QHBoxLayout(m_searchPanel);
        row->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(QStringLiteral("Rechercher : "), m_searchPanel);
        m_search = new QLineEdit(m_searchPanel);
        m_search->setObjectName(QStringLiteral("edSearch"));
        m_search->setClearButtonEnabled(true);
        m_search->setMaxLength(kSearchMax);
        KeepAltLettersOut(m_search);
        label->setBuddy(m_search);
        row->addWidget(label);
        row->addWidget(m_search, 1);
        lay->addWidget(m_searchPanel);
        connect(m_search, &QLineEdit::textEdited, this,
                [this](const QString& t) { RunAction([this, t] { setSearchText(t); }); });
    }

    auto* grid = new ListGridView(this);
    m_grid = grid;
    m_grid->setObjectName(m_config.gridName);
    m_grid->setStyleSheet(QStringLiteral("QTableView::item:selected { background: navy; color: white; }"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_model = new UQueryModel(this);
    m_model->setKeyField(m_config.keyField);
    m_proxy = new RowColorProxy(this);
    m_proxy->alternate = m_config.alternateRowColor;
    m_proxy->setSourceModel(m_model);
    m_grid->setModel(m_proxy);
    lay->addWidget(m_grid, 1);

    m_buttons = new TFlowLayout;
    lay->addLayout(m_buttons);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // The "Menu..." button follows its popup: shown while it holds a command.
    m_popup->installEventFilter(this);
    m_status = FormStatusBar(this);
    lay->addWidget(m_status);

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_popup->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { openOrCreate(); });
    // A double click on an empty list has no row under it: the way to a first record.
    m_grid->viewport()->installEventFilter(this);
    // Enter does what a double click does (a picker chooses); F2 opens the record.
    grid->onEnter = [this] { openOrCreate(); };
    grid->onF2 = [this] {
        if (m_openCommand && m_openCommand->isEnabled()) trigger(m_openCommand);
    };
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TListFrame::onHeaderClicked);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        updateCommands();
        Q_EMIT currentRowChanged(currentRow());
    });
}

TListFrame::~TListFrame() = default;

// ---------------------------------------------------------------- commands

QAction* TListFrame::addCommand(const QString& name, const QString& caption, int flags, std::function<void()> run,
                                std::function<bool()> enabledWhen) {
    Command c;
    c.action = m_popup->addAction(caption);
    c.action->setObjectName(QStringLiteral("mn") + name);
    c.button = FormButton(this, ("btn" + name.toLatin1()).constData(), caption);
    c.flags = flags;
    c.run = std::move(run);
    c.enabledWhen = std::move(enabledWhen);
    m_buttons->addWidget(c.button);
    QAction* a = c.action;
    connect(a, &QAction::triggered, this, [this, a] { trigger(a); });
    connect(c.button, &QPushButton::clicked, this, [this, a] { trigger(a); });
    m_commands.push_back(std::move(c));
    updateCommands();
    return a;
}

QAction* TListFrame::addPrintCommand(const QString& proposedTitle, const QString& caption) {
    return addCommand(QStringLiteral("Print"), caption, NeedsRow, [this, proposedTitle] {
        QString title = proposedTitle;
        if (!InputQuery(QStringLiteral("Impression"), QStringLiteral("Tapez le titre du rapport SVP"), title, this))
            title = proposedTitle;
        if (printGrid) printGrid(m_grid, title);
    });
}

QLabel* TListFrame::statusPanel(const QString& name) {
    if (auto* l = m_status->findChild<QLabel*>(name)) return l;
    auto* l = new QLabel(m_status);
    l->setObjectName(name);
    m_status->addWidget(l);
    return l;
}

void TListFrame::setFilter(std::vector<FilterTerm> terms, const QString& label) {
    m_filter = std::move(terms);
    m_filterLabel = label;
    // A new set of rows starts at its first row: looking for the old current row
    // would read the whole result.
    openQuery(QVariant());
}

void TListFrame::setFilterTerms(std::vector<FilterTerm> terms, const QString& label) {
    m_filter = std::move(terms);
    m_filterLabel = label;
}

fb::Query* TListFrame::openOther(std::vector<FilterTerm> terms, const QString& order, int limit) {
    if (!m_conn || !m_conn->IsOpen() || !m_sortField.isEmpty() || runOrderUsed() || m_rowLimit > 0) return nullptr;
    // The list's own text built over those conditions and that order, then
    // put back as it was.
    std::swap(m_filter, terms);
    const QString order0 = std::exchange(m_config.orderBy, order);
    QString sql;
    try {
        sql = sqlText(limit, true);
    } catch (...) {
        std::swap(m_filter, terms);
        m_config.orderBy = order0;
        throw;
    }
    fb::Query* q = nullptr;
    std::exception_ptr failure;
    try {
        q = &m_conn->Kept(sql);
        bindTerms(*q);
    } catch (...) {
        failure = std::current_exception();
    }
    std::swap(m_filter, terms);
    m_config.orderBy = order0;
    if (failure) std::rethrow_exception(failure);
    q->Open();
    return q;
}

void TListFrame::setFilterShowing(std::vector<FilterTerm> terms, const std::vector<std::vector<QVariant>>& rows,
                                  bool more, const QString& label) {
    m_filter = std::move(terms);
    m_filterLabel = label;
    const GivenRows given{rows, more};
    openQuery(QVariant(), &given);
}

void TListFrame::clearFilter() {
    m_filter.clear();
    m_filterLabel.clear();
    openQuery(QVariant());
}

QAction* TListFrame::addExportCommand(const QString& caption) {
    return addCommand(QStringLiteral("Export"), caption, NeedsRow, [this] {
        if (exportGrid) exportGrid(m_grid);
    });
}

void TListFrame::finishButtonRow(std::initializer_list<QPushButton*> right) {
    if (!m_btnMenu) {
        m_btnMenu = FormButton(this, "btnMenu", QStringLiteral("&Menu..."));
        m_buttons->addWidget(m_btnMenu);
        connect(m_btnMenu, &QPushButton::clicked, this,
                [this] { m_popup->popup(m_btnMenu->mapToGlobal(QPoint(0, m_btnMenu->height()))); });
    }
    showMenuButton();
    m_buttons->addStretch();
    for (QPushButton* b : right) m_buttons->addWidget(b);
}

void TListFrame::setOpenCommand(QAction* command) {
    m_openCommand = command;
    GiveMnemonicFirst(button(command));
}

void TListFrame::setNewCommand(QAction* command) { m_newCommand = command; }

QAction* TListFrame::firstRecordCommand() const {
    for (QAction* c : {m_openCommand, m_newCommand})
        if (c && c->isEnabled() && c->isVisible()) return c;
    return nullptr;
}

void TListFrame::openOrCreate() {
    if (onDoubleClick) {
        RunAction(onDoubleClick);
        return;
    }
    if (m_openCommand && m_openCommand->isEnabled()) {
        trigger(m_openCommand);
        return;
    }
    if (rowCount() == 0 && !m_model->canFetchMore(QModelIndex()))
        if (QAction* c = firstRecordCommand()) trigger(c);
}

bool TListFrame::openFromEmptyList(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (mods != Qt::NoModifier || !(enter || key->key() == Qt::Key_Insert)) return false;
    if (!isVisible()) return false;
    // Insert creates a record whatever the list holds, where a command does that.
    if (!enter && m_newCommand && m_newCommand->isEnabled() && m_newCommand->isVisible()) {
        key->accept();
        trigger(m_newCommand);
        return true;
    }
    QAction* command = firstRecordCommand();
    if (!command) return false;
    if (rowCount() > 0 || (m_model->canFetchMore(QModelIndex()))) return false;
    // Enter from a field outside the list belongs to that field's window part
    // (the next field, a search).
    QWidget* focus = m_watchedWindow ? static_cast<QWidget*>(m_watchedWindow)->focusWidget() : nullptr;
    if (enter && focus && focus != m_watchedWindow && !isAncestorOf(focus)) return false;
    key->accept();
    trigger(command);
    return true;
}

const TListFrame::Command* TListFrame::find(QAction* action) const {
    for (const Command& c : m_commands)
        if (c.action == action) return &c;
    return nullptr;
}

QPushButton* TListFrame::button(QAction* command) const {
    const Command* c = find(command);
    return c ? c->button : nullptr;
}

void TListFrame::setCommandVisible(QAction* command, bool visible) {
    if (const Command* c = find(command)) {
        c->action->setVisible(visible);
        c->button->setVisible(visible);
    }
}

bool TListFrame::mayWrite() const { return canWrite && canWrite(); }

void TListFrame::execute(QAction* command) {
    const Command* c = find(command);
    if (!c) return;
    if ((c->flags & Writes) && !mayWrite()) DenyWrite();
    if ((c->flags & NeedsRow) && currentRow() < 0) return;
    if (c->run) c->run();
}

bool TListFrame::trigger(QAction* command) {
    const bool ok = RunAction([this, command] { execute(command); });
    updateCommands();
    return ok;
}

void TListFrame::updateCommands() {
    const bool hasRow = currentRow() >= 0;
    bool write = false;
    bool writeKnown = false;
    for (const Command& c : m_commands) {
        bool on = !(c.flags & NeedsRow) || hasRow;
        if (on && (c.flags & Writes)) {
            if (!writeKnown) {
                // A failing rights check counts as no right.
                try {
                    write = mayWrite();
                } catch (...) {
                    write = false;
                }
                writeKnown = true;
            }
            on = write;
        }
        if (on && c.enabledWhen) on = c.enabledWhen();
        c.action->setEnabled(on);
        c.button->setEnabled(on);
    }
}

// ---------------------------------------------------------------- reading

QString TListFrame::likeEscaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

QString TListFrame::currentSql() const { return sqlText(m_rowLimit); }

QString TListFrame::sqlText(int limit, bool engineOrder, bool ordered) const {
    QStringList conditions;
    if (!m_config.where.isEmpty()) conditions << QStringLiteral("(") + m_config.where + QStringLiteral(")");
    for (const FilterTerm& t : m_filter) conditions << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    if (m_search && !m_searchText.isEmpty()) {
        // Fixed fragments only: the typed text is the bound :SEARCH_TEXT. Its
        // length is its own, not that of the shortest search field.
        QStringList any;
        for (const QString& f : m_config.searchFields)
            any << QStringLiteral("UPPER(") + f +
                    QStringLiteral(") LIKE CAST(:SEARCH_TEXT AS VARCHAR(%1) CHARACTER SET UTF8) ESCAPE '\\'")
                        .arg(kSearchPatternMax);
        conditions << QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    QString sql = m_config.select;
    // The row limit is a number of the program's own, never typed text.
    if (limit > 0 && sql.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive))
        sql.insert(7, QStringLiteral("FIRST %1 ").arg(limit));
    if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    QString order;
    if (!m_sortField.isEmpty()) {
        order = m_config.sortKeys.value(m_sortField, m_config.sortKeys.value(m_sortField.toUpper(), m_sortField)) +
            (m_sortDesc ? QStringLiteral(" DESC") : QString());
        // A column read through its index keeps the index's order among equal
        // values; any other column takes the key as tie-break.
        if (!m_config.keyField.isEmpty() && m_config.keyField.compare(m_sortField, Qt::CaseInsensitive) != 0 &&
            !sortIndexed())
            order += QStringLiteral(", ") + m_config.keyField;
    } else {
        order = !engineOrder && runOrderUsed() ? m_config.runOrderSql : m_config.orderBy;
    }
    if (ordered && !order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
    return sql;
}

namespace {
// Where the FROM of a statement's own select list ends it: the first FROM
// outside brackets and quotes; -1 when there is none.
int topLevelFrom(const QString& sql) {
    int depth = 0;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && sql.mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
                   (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
                   (i + 4 >= sql.size() || !(sql[i + 4].isLetterOrNumber() || sql[i + 4] == QLatin1Char('_')))) {
            return i;
        }
    }
    return -1;
}

// The count a counting statement gives, kept prepared on `c`.
qint64 readCount(fb::Connection& c, const QString& sql, const std::vector<std::pair<QString, QVariant>>& binds) {
    fb::Query& q = c.Kept(sql);
    for (const auto& [name, value] : binds) q.ParamByName(name).AsVariant(value);
    q.Open();
    const qint64 rows = q.Eof() ? 0 : q.FieldByIndex(0).AsInteger();
    q.Close();
    return rows;
}

struct CountLogin {
    QString user, password;
};
CountLogin& countLogin() {
    static CountLogin login;
    return login;
}
} // namespace

void TListFrame::SetCountLogin(const QString& user, const QString& password) { countLogin() = {user, password}; }

QString TListFrame::countSql() const {
    const QString sql = sqlText(m_rowLimit, true, false);
    // The rows are counted from the statement's FROM on: its columns (a
    // look-up per row) are not read. A DISTINCT counts its rows as they come.
    const int from = topLevelFrom(sql);
    if (from < 0 || sql.startsWith(QLatin1String("SELECT DISTINCT"), Qt::CaseInsensitive))
        return QStringLiteral("SELECT COUNT(*) FROM (%1) LIST_ROWS").arg(sql);
    if (m_rowLimit > 0)
        return QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS LIST_ROW %2) LIST_ROWS")
            .arg(m_rowLimit)
            .arg(sql.mid(from));
    return QStringLiteral("SELECT COUNT(*) ") + sql.mid(from);
}

void TListFrame::startCount(bool ofStatement) {
    const int generation = ++m_countGeneration;
    const bool shown =
        !m_config.countSuffix.isEmpty() || isSignalConnected(QMetaMethod::fromSignal(&TListFrame::rowsCounted));
    if (!ofStatement || !m_model->canFetchMore(QModelIndex()) || !shown) {
        // Every row is read (or nobody shows the count): the rows held are the list's.
        counted(m_model->rowCount());
        return;
    }
    m_listedRows = -1;
    if (!m_config.countSuffix.isEmpty()) statusPanel(QStringLiteral("pnlCount"))->clear();
    const QString sql = countSql();
    // The list's values, those the count's text names.
    std::vector<std::pair<QString, QVariant>> binds;
    {
        fb::Query q(*m_conn, sql);
        for (const auto& [name, value] : m_config.selectBinds)
            if (q.HasParam(name)) binds.emplace_back(name, value);
        if (m_search && !m_searchText.isEmpty())
            binds.emplace_back(QStringLiteral("SEARCH_TEXT"),
                               (m_config.searchFromStart ? QString() : QStringLiteral("%")) +
                                   likeEscaped(m_searchText.toUpper()) + QStringLiteral("%"));
        for (const FilterTerm& t : m_filter)
            for (const auto& b : t.binds) binds.push_back(b);
    }
    const CountLogin& login = countLogin();
    if (login.user.isEmpty()) {
        counted(readCount(*m_conn, sql, binds));
        return;
    }
    if (!m_counter) {
        m_counter = std::make_unique<fb::BackgroundWork>(this);
        m_counter->keepTransaction(true); // counts only read
    }
    m_counter->startSoon(
        m_conn->Database(), login.user, login.password,
        [sql, binds](fb::Connection& c) { return QVariant(readCount(c, sql, binds)); },
        [this, generation](const QVariant& result, const QString& error) {
            if (generation != m_countGeneration) return; // the list was read again meanwhile
            // A count that failed leaves the rows read so far, as the grid shows them.
            counted(error.isEmpty() ? result.toLongLong() : m_model->rowCount());
        });
}

void TListFrame::setListedRows(qint64 rows) {
    ++m_countGeneration;
    counted(rows);
}

void TListFrame::counted(qint64 rows) {
    m_listedRows = rows;
    if (!m_config.countSuffix.isEmpty())
        statusPanel(QStringLiteral("pnlCount"))->setText(QString::number(rows) + m_config.countSuffix);
    Q_EMIT rowsCounted(rows);
}

void TListFrame::openQuery(const QVariant& key, const GivenRows* given) {
    if (!m_conn || !m_conn->IsOpen()) throw fb::Error(QStringLiteral("Aucune base de données n'est connectée."));
    // The user's layout holds through the reading: the shown columns' looks are
    // put back once the model has its new rows.
    const bool keepLayout = !m_layoutFields.isEmpty() && m_model->columnCount() > 0;
    std::vector<std::pair<QString, GridLayoutRow>> shown;
    if (keepLayout) shown = snapshotLayout();
    // The same statement as the last reading (a search per keystroke, a reload)
    // is run again as prepared, with its new values: the grid keeps its columns.
    const QString sql = currentSql();
    const bool reuse = m_model->sql() == sql;
    if (!reuse) m_model->setQuery(*m_conn, sql);
    if (runOrderUsed())
        m_model->setRunOrder(m_config.runField, m_config.tieField);
    else
        m_model->setRunOrder(QString(), QString());
    auto bindAndOpen = [this, given] {
        bindTerms(*m_model->query());
        if (given && !runOrderUsed())
            m_model->openWith(given->rows, given->more);
        else
            m_model->open();
    };
    m_proxy->rowColor = rowColor;
    m_proxy->rowTextColor = rowTextColor;
    m_proxy->rowFont = rowFont;
    try {
        bindAndOpen();
    } catch (const fb::Error&) {
        if (!reuse) throw;
        // The prepared statement did not survive (the connection was opened
        // again): prepare it anew.
        m_model->setQuery(*m_conn, sql);
        bindAndOpen();
    }
    afterReading(key, keepLayout, shown);
}

void TListFrame::showRows(std::unique_ptr<fb::Query> query, const std::function<void(UQueryModel&)>& arrange,
                          bool readAll) {
    if (!m_conn || !m_conn->IsOpen()) throw fb::Error(QStringLiteral("Aucune base de données n'est connectée."));
    const bool keepLayout = !m_layoutFields.isEmpty() && m_model->columnCount() > 0;
    std::vector<std::pair<QString, GridLayoutRow>> shown;
    if (keepLayout) shown = snapshotLayout();
    m_filter.clear();
    m_filterLabel.clear();
    m_model->setRunOrder(QString(), QString());
    m_proxy->rowColor = rowColor;
    m_proxy->rowTextColor = rowTextColor;
    m_proxy->rowFont = rowFont;
    // Every row is read while the model is reset: the views hear of them once.
    const int firstBatch = m_model->firstBatch();
    if (readAll) m_model->setFirstBatch(std::numeric_limits<int>::max());
    try {
        m_model->setQuery(std::move(query));
    } catch (...) {
        m_model->setFirstBatch(firstBatch);
        throw;
    }
    m_model->setFirstBatch(firstBatch);
    if (arrange) arrange(*m_model);
    afterReading(QVariant(), keepLayout, shown, false);
}

void TListFrame::afterReading(const QVariant& key, bool keepLayout,
                              const std::vector<std::pair<QString, GridLayoutRow>>& shown, bool ofStatement) {
    if (!m_watchedWindow) {
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    if (!m_layoutRead && gridStore.conn) {
        m_layoutRead = true;
        m_layoutFields = LoadGridLayout(gridStore, m_grid);
        if (m_layoutFields.isEmpty()) applyColumns();
    } else if (keepLayout) {
        restoreLayout(shown);
    } else if (m_layoutFields.isEmpty()) {
        applyColumns();
    }
    fitColumns();
    startCount(ofStatement);
    if (!m_filter.empty() || m_status->findChild<QLabel*>(QStringLiteral("pnlFilter")))
        statusPanel(QStringLiteral("pnlFilter"))
            ->setText(m_filter.empty() ? QString() : QStringLiteral("Filtre : ") + m_filterLabel);
    int row = -1;
    if (key.isValid() && !m_config.keyField.isEmpty()) {
        row = m_model->findRow(m_config.keyField, key, false);
        // Beyond the rows read so far, the row is looked for among the first
        // rows of the result only, and only when they hold it: a row the sort
        // or filter left out, or put far down, never reads the whole result.
        if (row < 0 && m_model->canFetchMore(QModelIndex()) && m_model->rowCount() < kFindRowsMax &&
            firstRowsHoldKey(key).value_or(true))
            row = m_model->findRow(m_config.keyField, key, true, kFindRowsMax);
    }
    standOn(row);
}

void TListFrame::standOn(int row) {
    if (row < 0 && m_model->rowCount() > 0) row = 0;
    if (row >= 0)
        setCurrentRow(row);
    else
        Q_EMIT currentRowChanged(-1);
    updateCommands();
}

void TListFrame::bindTerms(fb::Query& q) const {
    for (const auto& [name, value] : m_config.selectBinds) q.ParamByName(name).AsVariant(value);
    if (m_search && !m_searchText.isEmpty())
        q.ParamByName(QStringLiteral("SEARCH_TEXT"))
            .AsString((m_config.searchFromStart ? QString() : QStringLiteral("%")) +
                      likeEscaped(m_searchText.toUpper()) + QStringLiteral("%"));
    for (const FilterTerm& t : m_filter)
        for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
}

std::optional<bool> TListFrame::firstRowsHoldKey(const QVariant& key) const {
    // The list's first rows as a derived table, looked up by their key: the
    // engine reads them in the list's order and hands back one value.
    const int limit = m_rowLimit > 0 ? qMin(m_rowLimit, kFindRowsMax) : kFindRowsMax;
    try {
        fb::Query q(*m_conn,
                    QStringLiteral("SELECT FIRST 1 1 FROM (%1) LIST_ROWS WHERE LIST_ROWS.%2 = :LIST_KEY")
                        .arg(sqlText(limit, true), m_config.keyField));
        bindTerms(q);
        q.ParamByName(QStringLiteral("LIST_KEY")).AsVariant(key);
        q.Open();
        return !q.Eof();
    } catch (const fb::Error&) {
        // A statement that cannot be a derived table (two columns of one
        // name): the model reads its first rows until it meets the key.
        return std::nullopt;
    }
}

void TListFrame::applyColumns() {
    // Only what differs is changed: a search per keystroke keeps the same columns.
    const int n = m_model->columnCount();
    std::vector<bool> shown(size_t(qMax(n, 0)), false);
    for (const Column& col : m_config.columns) {
        const int c = m_model->fieldIndex(col.field);
        if (c < 0) continue;
        shown[size_t(c)] = true;
        m_model->setTitle(c, col.title);
    }
    for (int c = 0; c < n; ++c)
        if (m_grid->isColumnHidden(c) == shown[size_t(c)]) m_grid->setColumnHidden(c, !shown[size_t(c)]);
    int visual = 0;
    QHeaderView* h = m_grid->horizontalHeader();
    for (const Column& col : m_config.columns) {
        const int c = m_model->fieldIndex(col.field);
        if (c < 0) continue;
        if (h->visualIndex(c) != visual) h->moveSection(h->visualIndex(c), visual);
        ++visual;
        // The width a title needs is measured once for its text, font and
        // sort mark; each reading then only checks the column against it.
        const bool marked = h->isSortIndicatorShown() && h->sortIndicatorSection() == c;
        TitleWidth& w = m_titleWidths[c];
        if (w.need < 0 || w.title != col.title || w.marked != marked || w.font != h->font()) {
            w = TitleWidth{col.title, marked, h->font(), GridTitleWidth(m_grid, c)};
        }
        if (m_grid->columnWidth(c) < w.need) m_grid->setColumnWidth(c, w.need);
    }
}

void TListFrame::refresh(const QVariant& key) { openQuery(key); }

void TListFrame::fitColumns() {
    if (m_config.fitFields.isEmpty() || !m_layoutFields.isEmpty()) return;
    // The texts of the first rows are measured (a long list is not read for it).
    constexpr int kMeasuredRows = 500;
    const QFontMetrics fm(m_grid->font());
    const int margin = 2 * m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 8;
    struct Fit {
        int column, need, floor;
    };
    std::vector<Fit> fits;
    int others = 0;
    QHeaderView* h = m_grid->horizontalHeader();
    int last = -1; // the last column shown, stretched to the grid's edge
    for (int v = h->count() - 1; v >= 0 && last < 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v))) last = h->logicalIndex(v);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_grid->isColumnHidden(c)) continue;
        if (!m_config.fitFields.contains(m_model->fieldName(c), Qt::CaseInsensitive)) {
            // The stretch of the last column is free width.
            const bool stretched = c == last && h->stretchLastSection();
            others += stretched
                ? std::min(m_grid->columnWidth(c), std::max(GridTitleWidth(m_grid, c), h->defaultSectionSize()))
                : m_grid->columnWidth(c);
            continue;
        }
        int need = GridTitleWidth(m_grid, c);
        const int rows = std::min(m_model->rowCount(), kMeasuredRows);
        for (int r = 0; r < rows; ++r)
            need = std::max(need, fm.horizontalAdvance(m_model->index(r, c).data().toString()) + margin);
        const int floor = m_config.fitMayNarrow ? GridTitleWidth(m_grid, c) : m_grid->columnWidth(c);
        fits.push_back({c, need, std::min(floor, need)});
    }
    if (fits.empty()) return;
    int left = m_grid->viewport()->width() - others;
    // The smallest needs are met first; the rest share what is left.
    std::sort(fits.begin(), fits.end(), [](const Fit& a, const Fit& b) { return a.need < b.need; });
    for (size_t i = 0; i < fits.size(); ++i) {
        const int share = std::max(left, 0) / int(fits.size() - i);
        const int width = std::max(std::min(fits[i].need, share), fits[i].floor);
        if (m_grid->columnWidth(fits[i].column) != width) m_grid->setColumnWidth(fits[i].column, width);
        left -= width;
    }
}

void TListFrame::reload() { openQuery(currentKey()); }

int TListFrame::rowCount() const { return m_model->rowCount(); }

int TListFrame::currentRow() const {
    const QModelIndex i = m_grid->currentIndex();
    return i.isValid() ? m_proxy->mapToSource(i).row() : -1;
}

void TListFrame::setCurrentRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    m_grid->setCurrentRowIndex(row);
    m_grid->selectRow(row);
}

QVariant TListFrame::value(int row, const QString& field) const { return m_model->fieldValue(row, field); }

QVariant TListFrame::currentValue(const QString& field) const {
    const int r = currentRow();
    return r < 0 ? QVariant() : value(r, field);
}

QVariant TListFrame::currentKey() const {
    return m_config.keyField.isEmpty() ? QVariant() : currentValue(m_config.keyField);
}

// ---------------------------------------------------------------- search and sort

void TListFrame::setSearchText(const QString& text) {
    if (m_search && m_search->text() != text) m_search->setText(text);
    m_searchText = text.trimmed().left(kSearchMax);
    openQuery(QVariant());
}

QString TListFrame::searchText() const { return m_searchText; }

bool TListFrame::RowsDatedFrom(fb::Connection& c, const QString& table, const QString& dateField, const QDate& day) {
    fb::Query q(c, QStringLiteral("SELECT FIRST 1 %2 FROM %1 WHERE %2 >= :FROM_DAY ORDER BY %2").arg(table, dateField));
    q.ParamByName(QStringLiteral("FROM_DAY")).AsDate(day);
    q.Open();
    return !q.Eof();
}

TListFrame::PeriodSpan TListFrame::ReadPeriodSpan(fb::Connection& c, const QString& table, const QDate& from,
                                                  const QDate& to) {
    fb::Query& q = c.Kept(QStringLiteral("SELECT (SELECT MIN(DFACT) FROM %1), (SELECT FIRST 1 DFACT FROM %1 "
                                         "WHERE DFACT >= :AFTER_END ORDER BY DFACT) FROM RDB$DATABASE")
                              .arg(table));
    q.ParamByName(QStringLiteral("AFTER_END")).AsDate(to.isValid() ? to.addDays(1) : QDate(9999, 12, 31));
    q.Open();
    PeriodSpan span;
    if (!q.Eof() && !q.FieldByIndex(0).IsNull()) span.firstDate = q.FieldByIndex(0).AsDate();
    span.nothingAfter = to.isValid() && !q.Eof() && q.FieldByIndex(1).IsNull();
    span.holdsAll = from.isValid() && span.nothingAfter && !(span.firstDate.isValid() && span.firstDate < from);
    q.Close();
    return span;
}

QString TListFrame::PeriodDaysSql() {
    return QStringLiteral(
        "WITH RECURSIVE DAYS (D_DAY) AS (SELECT CAST(:DATE_D AS DATE) FROM RDB$DATABASE "
        "UNION ALL SELECT D_DAY + 1 FROM DAYS WHERE D_DAY < :DATE_F) ");
}

std::optional<QString> TListFrame::PeriodNumberEnd(fb::Connection& c, const QString& table, const QDate& from,
                                                   const QDate& to, bool highest, bool unnumbered) {
    const QString days = PeriodDaysSql();
    // Up the index a row without number comes first on its day; down it, last:
    // a second look-up per day finds those, where the table holds any.
    const QString sql = highest ? days +
            QStringLiteral(
                "SELECT MAX((SELECT FIRST 1 NOFACT FROM %1 WHERE DFACT = DAYS.D_DAY "
                "ORDER BY DFACT DESC, NOFACT DESC)), %2 FROM DAYS")
                .arg(table,
                     unnumbered ? QStringLiteral("MAX((SELECT FIRST 1 1 FROM %1 WHERE DFACT = DAYS.D_DAY "
                                                 "AND NOFACT IS NULL))")
                                      .arg(table)
                                : QStringLiteral("NULL"))
                                : days +
            QStringLiteral(
                "SELECT MIN((SELECT FIRST 1 COALESCE(NOFACT, '') FROM %1 WHERE DFACT = DAYS.D_DAY "
                "ORDER BY DFACT, NOFACT)), NULL FROM DAYS")
                .arg(table);
    fb::Query& q = c.Kept(sql);
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    q.Open();
    // Up, a row without number reads as an empty one: an empty lowest number
    // gives no bound.
    std::optional<QString> end;
    if (!q.Eof() && !q.FieldByIndex(0).IsNull() && q.FieldByIndex(1).IsNull() &&
        (highest || !q.FieldByIndex(0).AsString().isEmpty()))
        end = q.FieldByIndex(0).AsString();
    q.Close();
    return end;
}

std::optional<TListFrame::FilterTerm> TListFrame::PeriodNumberBound(fb::Connection& c, const QString& table,
                                                                    const QDate& from, const QDate& to, bool down,
                                                                    const QDate& firstDate, bool nothingAfter,
                                                                    const QDate& today) {
    // From the end of the numbers' index: its first number, the number met at
    // the period (the first dated after it down, from its start up) and
    // whether any document lacks a number; a few index entries.
    fb::Query& q = c.Kept(QStringLiteral("SELECT (SELECT FIRST 1 NOFACT FROM %1 ORDER BY NOFACT%2), "
                                         "(SELECT FIRST 1 NOFACT FROM %1 WHERE DFACT >= :NEAR_DAY ORDER BY DFACT), "
                                         "(SELECT FIRST 1 1 FROM %1 WHERE NOFACT IS NULL) FROM RDB$DATABASE")
                              .arg(table, down ? QStringLiteral(" DESC") : QString()));
    q.ParamByName(QStringLiteral("NEAR_DAY")).AsDate(down ? (to.isValid() ? to.addDays(1) : QDate()) : from);
    q.Open();
    auto number = [&](int i) -> std::optional<qint64> {
        if (q.Eof() || q.FieldByIndex(i).IsNull()) return std::nullopt;
        const QString text = q.FieldByIndex(i).AsString().trimmed();
        if (text.isEmpty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](QChar ch) {
                return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            }))
            return std::nullopt;
        return text.toLongLong();
    };
    const bool unnumbered = !q.Eof() && !q.FieldByIndex(2).IsNull();
    std::optional<QString> indexEnd;
    if (!q.Eof() && !q.FieldByIndex(0).IsNull() && !unnumbered) indexEnd = q.FieldByIndex(0).AsString();
    const std::optional<qint64> end = number(0), near = number(1);
    q.Close();
    // The period's own end is looked up, day by day, only where the reading
    // from that end of the index would pass many numbers first: not for a
    // period holding the newest documents (down) or the oldest (up), a long
    // one, or one reached after fewer than shortNumberWalk numbers (plain
    // digits in the dates' order; any other number counts as far).
    const qint64 passed = end && near ? (down ? *end - *near : *near - *end) : -1;
    const bool lookUp = from.isValid() && to.isValid() && from <= to && from.daysTo(to) < kDayByDayMax &&
        !(down ? (nothingAfter || to >= today) : (firstDate.isValid() && from <= firstDate)) &&
        !(passed >= 0 && passed < shortNumberWalk);
    std::optional<QString> bound = lookUp ? PeriodNumberEnd(c, table, from, to, down, unnumbered) : std::nullopt;
    // Otherwise the term stays, from the index's end, which every number
    // passes: the list's statement keeps one text, prepared once, whatever the
    // period. A document without number, which the term would leave out,
    // takes it off.
    if (!bound) bound = indexEnd;
    if (!bound) return std::nullopt;
    if (down) return FilterTerm{QStringLiteral("NOFACT<=:NO_TO"), {{QStringLiteral("NO_TO"), *bound}}};
    return FilterTerm{QStringLiteral("NOFACT>=:NO_FROM"), {{QStringLiteral("NO_FROM"), *bound}}};
}

QString TListFrame::limitedSortText(const QDate& from, const QDate& to) {
    return QStringLiteral("Tri limité à la période affichée : du %1 au %2").arg(FormatDate(from), FormatDate(to));
}

bool TListFrame::sortIndexed() const {
    return m_sortField.isEmpty() || m_config.uniqueFields.contains(m_sortField, Qt::CaseInsensitive) ||
        (!m_sortDesc && m_config.indexedFields.contains(m_sortField, Qt::CaseInsensitive));
}

bool TListFrame::sortBy(const QString& field) {
    // Only the list's own columns: a name from anywhere else never reaches the SQL.
    const Column* chosen = nullptr;
    for (const Column& c : m_config.columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) chosen = &c;
    if (!chosen || m_config.calculatedFields.contains(chosen->field, Qt::CaseInsensitive)) return false;
    if (m_sortField == chosen->field)
        m_sortDesc = !m_sortDesc;
    else {
        m_sortField = chosen->field;
        m_sortDesc = false;
    }
    if (m_config.sortHeldRows && sortHeld()) return true;
    const QVariant key = currentKey();
    if (beforeSort) beforeSort();
    openQuery(key);
    return true;
}

bool TListFrame::sortHeld() {
    if (m_sortField.isEmpty()) return true;
    if (!m_model->isOpen()) return false;
    int row = currentRow();
    const QVariant key = currentKey();
    const bool held = m_model->atEnd();
    if (!held && !(holdAllRows && holdAllRows())) return false;
    // Rows brought in anew: the current one is found again by its key.
    if (!held) row = -1;
    const QString field =
        m_config.sortKeys.value(m_sortField, m_config.sortKeys.value(m_sortField.toUpper(), m_sortField));
    if (!m_model->sortRows(m_model->fieldIndex(field), m_sortDesc, m_model->fieldIndex(m_config.keyField), &row))
        return false;
    if (!held && key.isValid() && !m_config.keyField.isEmpty()) row = m_model->findRow(m_config.keyField, key, false);
    standOn(row);
    return true;
}

void TListFrame::onHeaderClicked(int section) {
    const QString field = m_model->fieldName(section);
    RunAction([this, field] { sortBy(field); });
}

// ---------------------------------------------------------------- grid layout

std::vector<std::pair<QString, GridLayoutRow>> TListFrame::snapshotLayout() const {
    std::vector<std::pair<QString, GridLayoutRow>> shown;
    for (int c : GridColumnsInDisplayOrder(m_grid))
        if (!m_grid->isColumnHidden(c)) shown.emplace_back(m_model->fieldName(c), GridColumnLayout(m_grid, c));
    return shown;
}

void TListFrame::restoreLayout(const std::vector<std::pair<QString, GridLayoutRow>>& shown) {
    const int n = m_model->columnCount();
    std::vector<int> columns;
    std::vector<bool> visible(size_t(qMax(n, 0)), false);
    for (const auto& [field, row] : shown) {
        const int c = m_model->fieldIndex(field);
        columns.push_back(c);
        if (c >= 0) visible[size_t(c)] = true;
    }
    for (int c = 0; c < n; ++c)
        if (m_grid->isColumnHidden(c) == visible[size_t(c)]) m_grid->setColumnHidden(c, !visible[size_t(c)]);
    QHeaderView* h = m_grid->horizontalHeader();
    int visual = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int c = columns[i];
        if (c < 0) continue;
        // Only what the reading changed is put back.
        const GridLayoutRow now = GridColumnLayout(m_grid, c);
        const GridLayoutRow& was = shown[i].second;
        if (now.title != was.title || now.width != was.width || now.align != was.align || now.color != was.color ||
            now.fontName != was.fontName || now.fontSize != was.fontSize || now.fontStyle != was.fontStyle ||
            now.fontColor != was.fontColor)
            ApplyGridColumnLayout(m_grid, c, was);
        if (h->visualIndex(c) != visual) h->moveSection(h->visualIndex(c), visual);
        ++visual;
    }
}

void TListFrame::loadLayout() {
    m_layoutRead = true;
    m_layoutFields = gridStore.conn ? LoadGridLayout(gridStore, m_grid) : GridFieldList();
    if (m_layoutFields.isEmpty()) {
        for (int c = 0; c < m_model->columnCount(); ++c) m_grid->setColumnHidden(c, true);
        applyColumns();
    }
}

bool TListFrame::saveLayout(QString* error) {
    if (!gridStore.conn || m_model->columnCount() == 0) return true;
    return SaveGridLayout(gridStore, m_grid, error);
}

void TListFrame::layoutChanged() {
    if (onLayoutChanged) onLayoutChanged();
}

void TListFrame::addGridCommands(bool chooserWrites) {
    m_cmdConfigGrid = addCommand(QStringLiteral("ConfigGrid"), QStringLiteral("Configurer la grille"), 0, [this] {
        TfrmConfig_Fact_Grid frm(this);
        frm.OwnerForm = window();
        frm.Grid = m_grid;
        frm.Fields = m_layoutFields;
        ShowModal(&frm);
        layoutChanged();
    });
    m_cmdChooseColumns =
        addCommand(QStringLiteral("ChooseColumns"), QStringLiteral("Sélectionner les colonnes à afficher"),
                   chooserWrites ? int(Writes) : 0, [this] {
                       TfrmGet_Fields frm(this);
                       frm.OwnerForm = window();
                       frm.Grid = m_grid;
                       frm.Store = gridStore;
                       if (ShowModal(&frm) != QDialog::Accepted) return;
                       loadLayout();
                       layoutChanged();
                   });
    m_cmdDefaultGrid =
        addCommand(QStringLiteral("DefaultGrid"), QStringLiteral("Afficher la grille par défaut"), 0, [this] {
            const std::vector<Column>& cols = defaultLayout.empty() ? m_config.columns : defaultLayout;
            GridFieldList fields;
            for (const Column& c : cols) {
                fields.names << c.field;
                fields.titles << c.title;
            }
            QString error;
            if (gridStore.conn && !SaveChosenColumns(gridStore, m_grid, fields, &error)) {
                if (!error.isEmpty()) ErrorBox(error);
                return;
            }
            loadLayout();
            layoutChanged();
        });
}

// A popup with no command to show opens nothing: its button is hidden rather
// than left to be pressed for nothing.
void TListFrame::showMenuButton() {
    if (!m_btnMenu) return;
    const QList<QAction*> actions = m_popup->actions();
    m_btnMenu->setHidden(std::none_of(actions.begin(), actions.end(),
                                      [](const QAction* a) { return a->isVisible() && !a->isSeparator(); }));
}

bool TListFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_popup &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved ||
         event->type() == QEvent::ActionChanged))
        showMenuButton();
    // The width the fitted columns share follows the grid's.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize && !m_fitting) {
        m_fitting = true;
        fitColumns();
        m_fitting = false;
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick && !onDoubleClick &&
        rowCount() == 0 && !m_model->canFetchMore(QModelIndex())) {
        if (QAction* c = firstRecordCommand()) {
            trigger(c);
            return true;
        }
    }
    // A key no part of the window took, on an empty list: the way to a first row.
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress &&
        openFromEmptyList(static_cast<QKeyEvent*>(event)))
        return true;
    // Back from another window, which may have written rows: the list reads
    // its rows again, on the same row.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowDeactivate) m_leftWindow = true;
    if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate && m_leftWindow) {
        m_leftWindow = false;
        if (m_conn && !m_model->sql().isEmpty()) RunAction([this] { onReturn ? onReturn() : reload(); });
    }
    // A dialog's accept or reject hides it without a close event: the window is
    // closed when it is hidden by the program (a minimised window is not).
    if (watched == m_watchedWindow && event->type() == QEvent::Hide && !event->spontaneous()) {
        // The layout is the user's comfort: a failed write neither keeps the
        // window open nor stops the user with a message; the log keeps it.
        QString error;
        if (!saveLayout(&error) && !error.isEmpty())
            qWarning().noquote() << "Disposition de la grille" << m_grid->objectName() << "non enregistrée :" << error;
    }
    return QWidget::eventFilter(watched, event);
}
