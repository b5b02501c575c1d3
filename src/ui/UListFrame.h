#pragma once
// The list frame every list window is built on: a grid over one query, an
// optional search box, sort on a clicked column, row colours, the commands of
// the list as buttons and pop-up menu items, and the status bar.
//
// Usage (a window of the core, which knows the rights and the connection):
//
//   TListFrame::Config cfg;
//   cfg.select = "SELECT ID_USER, NOM, PRENOM, USER_ID FROM T_USERS";  // code constant
//   cfg.orderBy = "NOM, PRENOM";
//   cfg.keyField = "ID_USER";
//   cfg.columns = {{"NOM", "NOM"}, {"PRENOM", "PRENOM"}, {"USER_ID", "USER_ID"}};
//   cfg.searchFields = {"NOM", "PRENOM"};          // empty: no search box
//   auto* list = new TListFrame(&DM()->NARDEX, cfg, this);
//   list->canWrite = [] { return DM()->CanWrite("mnUsers", WC().CurrentUserId); };
//   QAction* edit = list->addCommand("Edit", "Ajouter/Modifier", 0, [this] { ... });
//   QAction* del = list->addCommand("Delete", "Supprimer l'enregistrement",
//                                   TListFrame::NeedsRow | TListFrame::Writes, [this] { ... });
//   list->setOpenCommand(edit);                    // double click, Enter
//   list->refresh();
//
// Each command gets a button "btn<Name>" and a pop-up item "mn<Name>". Every way
// in (button, menu, double click, execute()) goes through one place: a command
// that Writes is refused with DenyWrite when canWrite() says no, and buttons and
// menu runs are wrapped in RunAction (an exception ends the command with the
// error box). Commands that Write are also disabled while the right is missing;
// NeedsRow ones while the list is empty; `enabledWhen` adds a window's own rule.
//
// SQL safety: the query text, the fixed condition, the search fields and the
// columns are code constants. What the user types in the search box is bound as
// a parameter (a LIKE pattern with % and _ escaped); a clicked column is sorted
// only when it is one of the configured columns.
#include <QColor>
#include <QDate>
#include <QFont>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/GridLayouts.h"

class QAction;
class QHBoxLayout;
class QKeyEvent;
class TFlowLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class TDBGrid;
class UQueryModel;
namespace fb {
class BackgroundWork;
class Connection;
class Query;
} // namespace fb

class TListFrame : public QWidget {
    Q_OBJECT
public:
    struct Column {
        QString field; // a field of the query
        QString title; // the column header
    };
    struct Config {
        QString select; // "SELECT ... FROM ..." without WHERE nor ORDER BY
        // Values of the select's own parameters (a caption shown for a code),
        // bound at every reading with the filter's: parameter name, value.
        std::vector<std::pair<QString, QVariant>> selectBinds;
        QString where; // a fixed condition, ANDed with the search; may be empty
        QString orderBy; // the order before any column is clicked
        QString keyField; // the field that finds a row again after a refresh
        std::vector<Column> columns; // the shown columns, in order; other fields stay hidden
        QStringList searchFields; // fields the search box looks in; empty: no search box
        // The search finds the rows whose fields begin with the text (instead of
        // containing it anywhere).
        bool searchFromStart = false;
        // The background of every second row (the first row keeps the grid's colour).
        std::optional<QColor> alternateRowColor = QColor(0xF5, 0xF5, 0xF5);
        QString gridName = QStringLiteral("DBGrid1");
        // After every reading the status bar's panel "pnlCount" shows the number
        // of rows the list holds (listedRows) followed by this text (" Enregs",
        // " Wilayas"...); empty: no panel.
        QString countSuffix;
        // Text columns sized to the texts of the rows shown, within the width
        // the grid's other columns leave (shared by need when it is short);
        // a stored layout keeps its own widths.
        QStringList fitFields;
        // False: a fitted column only grows into the grid's free width, never
        // below the width it was given.
        bool fitMayNarrow = true;
        // Calculated columns: shown, never sorted on (a click on them does nothing).
        QStringList calculatedFields;
        // Columns sorted on another field of the query than their own (a
        // payment-mode name by its code): column field -> sort field, both code
        // constants.
        QMap<QString, QString> sortKeys;
        // Columns whose values are unique (a unique index): a sort on one of
        // them takes no tie-break on the key field, so the engine reads that
        // index in order instead of sorting the whole result.
        QStringList uniqueFields;
        // Columns read through an ascending index of their own (not unique):
        // sorted up on them, the list reads that index in order too, equal
        // values in the index's order. Any other sort (outside uniqueFields,
        // whose columns have an index each way) takes the key as tie-break and
        // sorts every row its conditions keep.
        QStringList indexedFields;
        // The order before any column is clicked as the engine gives it through
        // an index (`runOrderSql`, on `runField` alone), each run of equal
        // `runField` values then put in order on `tieField` by the model
        // (UQueryModel::setRunOrder): the rows and order of `orderBy`, the
        // first ones read at once where `orderBy` sorts every row first.
        // Empty: `orderBy` as it is. setRunOrderUsed() turns it off where a
        // filter makes the engine's sort the cheaper.
        QString runOrderSql, runField, tieField;
        // The rows are a snapshot the window computed and showed (showRows):
        // a sort on a column orders the rows the model holds, all read (see
        // holdAllRows), as the list's statement would, instead of reading it
        // again.
        bool sortHeldRows = false;
    };
    // One condition of the structured filter: a fixed SQL fragment (a code
    // constant naming at most one parameter, e.g. "ID_FAM = :F_FAM") and the
    // value bound to that parameter (`param` empty: the fragment has none).
    struct FilterTerm {
        QString fragment;
        std::vector<std::pair<QString, QVariant>> binds; // parameter name, value
    };
    enum CommandFlag { NeedsRow = 1, Writes = 2 };

    // `conn` may be null (no dossier open): refresh() then says so.
    TListFrame(fb::Connection* conn, Config config, QWidget* parent = nullptr);
    ~TListFrame() override;

    // ---------- set by the window ----------
    // Whether the user may write through this list (asked at every write and
    // whenever the buttons are updated). Unset: no writing.
    std::function<bool()> canWrite;
    // A row's own background (row of the query model); none keeps the
    // alternate-row colour. Set before refresh().
    std::function<std::optional<QColor>(int row)> rowColor;
    // A row's own text colour, likewise.
    std::function<std::optional<QColor>(int row)> rowTextColor;
    // A row's own font, likewise (none keeps the grid's).
    std::function<std::optional<QFont>(int row)> rowFont;
    // At most that many rows are read (0: no limit); takes effect at the next
    // reading.
    void setRowLimit(int rows) { m_rowLimit = rows > 0 ? rows : 0; }
    int rowLimit() const { return m_rowLimit; }
    // What a double click or Enter runs instead of the open command (a picker chooses; F2 opens).
    std::function<void()> onDoubleClick;

    // A command: button "btn<name>" in the button row, item "mn<name>" in the
    // pop-up menu. Returns the pop-up item, which stands for the command.
    QAction* addCommand(const QString& name, const QString& caption, int flags, std::function<void()> run,
                        std::function<bool()> enabledWhen = {});
    // The command run by a double click on a row and by Enter in the grid.
    // While the list is empty it is also the way in from the keyboard: Insert
    // and Enter anywhere in the window run it (a button or a field that takes
    // the key keeps it), and its button gets its Alt+letter before the others.
    void setOpenCommand(QAction* command);
    // The command that creates a record, where the open command needs a row
    // (a document list): Insert anywhere in the window runs it, the list
    // empty or not, and while the list is empty Enter and a double click on
    // the grid run it in place of the open command.
    void setNewCommand(QAction* command);
    QAction* newCommand() const { return m_newCommand; }
    // Runs the command as its button does, but lets exceptions through (the
    // rights check first). Used by the window's own handlers and by tests.
    void execute(QAction* command);
    // Runs the command as its button does (inside RunAction). False when it failed.
    bool trigger(QAction* command);
    QPushButton* button(QAction* command) const;
    // Appends the "&Menu..." button (the pop-up menu below it) and the window's
    // right-hand buttons (Fermer) to the button row. Call once, after the commands.
    void finishButtonRow(std::initializer_list<QPushButton*> right);
    // Shows or hides a command (button and menu item).
    void setCommandVisible(QAction* command, bool visible);
    // The grid's export to .xlsx, as the window provides it.
    std::function<void(TDBGrid*)> exportGrid;
    // A command "Export" that hands the grid to exportGrid (enabled with rows).
    QAction* addExportCommand(const QString& caption = QStringLiteral("Exporter vers Excel"));

    // ---------- the user's grid layout ----------
    // Where the user's layout of the grid is kept (core's DM()->GridStore(user)).
    // Set before the first refresh: that refresh loads the stored layout, which
    // then replaces the configured columns and holds through every later refresh
    // (columns, order, titles, widths, looks); without a stored layout the
    // configured columns show. Closing the window stores what the grid shows.
    // Unset (no connection): no layout is read nor stored.
    GridLayoutStore gridStore;
    // The columns "Afficher la grille par défaut" stores; empty: the configured ones.
    std::vector<Column> defaultLayout;
    // The grid commands: "Configurer la grille", "Sélectionner les colonnes à
    // afficher" (writes when `chooserWrites`: refused without the write right)
    // and "Afficher la grille par défaut". Items mnConfigGrid, mnChooseColumns,
    // mnDefaultGrid.
    void addGridCommands(bool chooserWrites = false);
    QAction* configGridCommand() const { return m_cmdConfigGrid; }
    QAction* chooseColumnsCommand() const { return m_cmdChooseColumns; }
    QAction* defaultGridCommand() const { return m_cmdDefaultGrid; }
    // The fields of the layout in force (empty: the configured columns show).
    const GridFieldList& layoutFields() const { return m_layoutFields; }
    // Reads the stored layout again and applies it (the configured columns when none).
    void loadLayout();
    // Stores what the grid shows as the user's layout. False with *error set
    // when the write failed; true without a store.
    bool saveLayout(QString* error = nullptr);
    // Runs after each change of layout (chooser, appearance, default): the
    // window resizes its columns, refills its search fields...
    std::function<void()> onLayoutChanged;

    // ---------- reading ----------
    // Runs the query again (search and sort applied) and stands on the row whose
    // key is `key` (the first row when absent or invalid). Throws fb::Error.
    void refresh(const QVariant& key = QVariant());
    // Sizes the columns of Config::fitFields to the rows shown (done after
    // every reading; again after a window sets a width of its own).
    void fitColumns();
    // Same, keeping the current row when it still exists.
    void reload();
    // Shows every row of `query`, a statement the window opened itself with
    // the columns of the list's own (a statement it just computed), in place
    // of reading the list's statement; the filter is cleared and the list
    // stands on its first row. `arrange`, when set, may put the rows read in
    // another order (UQueryModel::reorderRows) before they are shown. The
    // next refresh, reload or sort reads the list's statement again. With
    // `readAll` false, the first rows are read and the rest as the view
    // scrolls (no `arrange` then). Throws fb::Error.
    void showRows(std::unique_ptr<fb::Query> query, const std::function<void(UQueryModel&)>& arrange = {},
                  bool readAll = true);
    // What runs when the window gets the keyboard back from another window
    // (which may have created, changed or deleted rows); unset: reload().
    std::function<void()> onReturn;
    // The rows read so far (the grid reads the rest as it scrolls).
    int rowCount() const;
    // The number of rows the list holds under its conditions (search, filter,
    // row limit), however few of them the grid has read yet; -1 while they
    // are being counted. Known at once when the reading held every row;
    // otherwise counted after the first screen, on a connection of its own
    // when a login for counts is set, and handed over by rowsCounted(). Only
    // counted for a list that shows it (countSuffix, or rowsCounted heard).
    qint64 listedRows() const { return m_listedRows; }
    // The rows the list holds as the window counts them (a window that hides
    // rows of its own, the rows it shows), in place of the count: a count
    // still running is forgotten.
    void setListedRows(qint64 rows);
    // The login the counts read with (the session's user), on connections of
    // their own, so that a list of 100,000 articles shows its first screen
    // before it is counted. Unset: a list is counted on its own connection
    // before its reading ends.
    static void SetCountLogin(const QString& user, const QString& password);
    int currentRow() const; // -1 when the list is empty
    void setCurrentRow(int row);
    QVariant currentKey() const; // invalid when there is no current row
    QVariant currentValue(const QString& field) const; // of the current row
    QVariant value(int row, const QString& field) const;
    // Re-checks which commands are enabled (after the window's own state changed).
    void updateCommands();

    // ---------- search and sort ----------
    // What the search box holds; rows whose search fields contain it, whatever
    // the case, are shown. Refreshes.
    void setSearchText(const QString& text);
    QString searchText() const;
    // Sorts on a configured column's field; a second call on the same field
    // reverses the order. False (nothing changes) for any other name.
    bool sortBy(const QString& field);
    QString sortField() const { return m_sortField; }
    bool sortDescending() const { return m_sortDesc; }
    // Whether the rows come through an index in the order in force (no
    // column sorted, one of uniqueFields, or one of indexedFields upwards).
    bool sortIndexed() const;
    // Runs when a sort changes, before the rows are read again: the window
    // may narrow its conditions (setFilterTerms) for a sort without index.
    std::function<void()> beforeSort;
    // With sortHeldRows, while the model has not read every row: brings them
    // all into it (true) or leaves the sort to the list's statement (false).
    std::function<bool()> holdAllRows;
    // With sortHeldRows: orders the rows the model holds on the column in
    // force (nothing to do without one), the current row kept. False when
    // the rows could not all be held.
    bool sortHeld();
    // At most this many rows are read to stand again on the current row after
    // a sort, filter or refresh; a row further down leaves the list on its
    // first row.
    static constexpr int kFindRowsMax = 5000;
    // A sort without index over more rows than this is long: the window
    // says in its status bar which period the sort covers.
    static constexpr int kLongSortRows = 2000;
    // "Tri limité à la période affichée : du <from> au <to>".
    static QString limitedSortText(const QDate& from, const QDate& to);
    // Whether `table` holds a row whose `dateField` is on or after `day`: at
    // most one entry of the date's index read. A list whose period ends the
    // day before reads its rows differently when nothing is dated later.
    static bool RowsDatedFrom(fb::Connection& c, const QString& table, const QString& dateField, const QDate& day);
    // A list's period seen through the DFACT index of `table`, in one
    // statement kept prepared: the oldest document's date (invalid: none),
    // whether nothing is dated after the period (false without an end), and
    // whether the period holds every document (false without a start).
    struct PeriodSpan {
        QDate firstDate;
        bool nothingAfter = false;
        bool holdsAll = false;
    };
    static PeriodSpan ReadPeriodSpan(fb::Connection& c, const QString& table, const QDate& from, const QDate& to);
    // The lowest number (`highest`: the highest) of the rows of `table` dated
    // from `from` to `to`: the least of each day's lowest (the greatest of
    // each day's highest), a few entries of the (DFACT, NOFACT) index, in the
    // direction asked, for each day. None when the period holds no row, or a
    // row without number (which that bound would leave out; up, an empty
    // number as well; `unnumbered`: the table holds rows without number, to
    // be looked for). `table` has that index both ways.
    static std::optional<QString> PeriodNumberEnd(fb::Connection& c, const QString& table, const QDate& from,
                                                  const QDate& to, bool highest, bool unnumbered);
    // The condition that starts a list's reading of a period along the NOFACT
    // index of `table` (`down`: down it): NOFACT<=:NO_TO (NOFACT>=:NO_FROM).
    // Its value is the period's own highest (lowest) number, from
    // PeriodNumberEnd, where the reading from the end of the index would pass
    // many numbers before the period; elsewhere the index's own end, which
    // every number passes, so that the list's statement keeps its text
    // whatever the period: for a period holding the newest documents (nothing
    // dated after it, or it reaches `today`) read down, or the oldest
    // (`firstDate`, the oldest document's date) read up, a period of
    // kDayByDayMax days or more, one reached after fewer than shortNumberWalk
    // numbers, or one without documents. None when the term would leave out
    // a document without number (one in the period, or anywhere without a
    // bound of the period's own), or the table is empty. `table` has an index
    // on NOFACT both ways.
    static std::optional<FilterTerm> PeriodNumberBound(fb::Connection& c, const QString& table, const QDate& from,
                                                       const QDate& to, bool down, const QDate& firstDate,
                                                       bool nothingAfter, const QDate& today);
    // Up to this many days a period's bound on the numbers is looked up day by
    // day; a longer period is bounded by the index's end.
    static constexpr qint64 kDayByDayMax = 400;
    // A reading along the numbers' index that passes fewer numbers than this
    // before the period costs less than looking up the period's bound: the
    // index's end bounds it. Tests lower it to look bounds up among a few
    // documents.
    static inline qint64 shortNumberWalk = 10000;
    // "WITH RECURSIVE DAYS (D_DAY) ...": each day from :DATE_D to :DATE_F,
    // for a statement that looks up something day by day.
    static QString PeriodDaysSql();
    // The order while no column is sorted (Config::orderBy), from the next
    // reading on.
    void setDefaultOrder(const QString& order) { m_config.orderBy = order; }
    const QString& defaultOrder() const { return m_config.orderBy; }
    // The SQL text the list runs now (parameters unbound), for tests.
    QString currentSql() const;
    // Whether the order before any click reads through Config::runOrderSql
    // (when set), from the next reading on.
    void setRunOrderUsed(bool used) { m_runOrderUsed = used; }
    bool runOrderUsed() const { return m_runOrderUsed && !m_config.runOrderSql.isEmpty() && m_sortField.isEmpty(); }
    // Escapes a text for a LIKE pattern with ESCAPE '\\': \ % and _ lose their meaning.
    static QString likeEscaped(const QString& text);

    // ---------- structured filter ----------
    // Replaces the filter's conditions (ANDed with the fixed condition and the
    // search) and refreshes; `label` is shown in the status bar ("pnlFilter")
    // while a filter is set. Values are bound, never pasted into the text. The
    // list then stands on its first row.
    void setFilter(std::vector<FilterTerm> terms, const QString& label = QString());
    void clearFilter(); // refreshes
    // Replaces the conditions without reading: they hold from the next reading.
    void setFilterTerms(std::vector<FilterTerm> terms, const QString& label = QString());
    // The list's columns and fixed conditions with `terms` in place of the
    // filter, in the order `order`, at most `limit` rows: prepared once on
    // the list's connection (kept there), its parameters bound, opened.
    // Null when the rows the list shows are not in its statement's order
    // (a column clicked, a run order, a row limit). Throws fb::Error.
    fb::Query* openOther(std::vector<FilterTerm> terms, const QString& order, int limit);
    // Replaces the filter's conditions as setFilter does, the list then
    // showing `rows` (its columns, the first rows its statement gives in its
    // order, read by another statement) without running it; `more`: rows
    // follow, read from the statement past them when the grid asks for them.
    void setFilterShowing(std::vector<FilterTerm> terms, const std::vector<std::vector<QVariant>>& rows, bool more,
                          const QString& label = QString());
    bool hasFilter() const { return !m_filter.empty(); }
    const std::vector<FilterTerm>& filter() const { return m_filter; }

    // ---------- status bar, print ----------
    // A text panel of the status bar, created on first use (objectName `name`).
    class QLabel* statusPanel(const QString& name);
    // Prints the grid through the program's grid printout, as the window gives it.
    std::function<void(TDBGrid*, const QString& title)> printGrid;
    // A command "Print" that asks for the title (input box "Impression", "Tapez le
    // titre du rapport SVP", `proposedTitle` proposed; Cancel keeps the proposed
    // title) and hands the grid to printGrid.
    QAction* addPrintCommand(const QString& proposedTitle,
                             const QString& caption = QStringLiteral("Imprimer le listing"));

    // ---------- parts ----------
    TDBGrid* grid() const { return m_grid; }
    UQueryModel* model() const { return m_model; }
    QLineEdit* searchEdit() const { return m_search; } // nullptr without search fields
    // The search box with its caption (a window may hide it until a search starts).
    QWidget* searchPanel() const { return m_searchPanel; }
    QMenu* popupMenu() const { return m_popup; }
    QPushButton* menuButton() const { return m_btnMenu; }
    QStatusBar* statusBar() const { return m_status; }
    const Config& config() const { return m_config; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showMenuButton();

Q_SIGNALS:
    // The current row changed (also after a refresh).
    void currentRowChanged(int row);
    // The rows the list holds are known (listedRows), after each reading.
    void rowsCounted(qint64 rows);

private:
    struct Command {
        QAction* action = nullptr;
        QPushButton* button = nullptr;
        int flags = 0;
        std::function<void()> run;
        std::function<bool()> enabledWhen;
    };
    const Command* find(QAction* action) const;
    bool mayWrite() const;
    // Insert or Enter reaching the window while the list is empty: the open
    // command runs. True when the key was taken.
    bool openFromEmptyList(QKeyEvent* key);
    // What Enter, Insert and a double click run on an empty list: the open
    // command when it may run, else the new command; none when neither may.
    QAction* firstRecordCommand() const;
    // Runs the command of a double click or Enter on the grid.
    void openOrCreate();
    void applyColumns();
    bool m_fitting = false; // fitColumns under way from a resize of the grid
    // The shown columns' looks, in display order, to put back after a reading.
    std::vector<std::pair<QString, GridLayoutRow>> snapshotLayout() const;
    void restoreLayout(const std::vector<std::pair<QString, GridLayoutRow>>& shown);
    void layoutChanged();
    // The first rows given by the window (setFilterShowing), not read.
    struct GivenRows {
        const std::vector<std::vector<QVariant>>& rows;
        bool more;
    };
    void openQuery(const QVariant& key, const GivenRows* given = nullptr);
    // The columns, the status bar and the current row after the model read its rows.
    // `ofStatement`: the model read the list's statement (not rows a window gave).
    void afterReading(const QVariant& key, bool keepLayout, const std::vector<std::pair<QString, GridLayoutRow>>& shown,
                      bool ofStatement = true);
    // Makes `row` current (the first row when it is -1 and there are rows)
    // and the commands follow.
    void standOn(int row);
    // The list's statement reading at most `limit` rows (0: no limit); with
    // `engineOrder`, in the order the engine gives whole (never the run order).
    QString sqlText(int limit, bool engineOrder = false, bool ordered = true) const;
    // The statement counting the rows of the list's statement (its
    // conditions and row limit), its parameters those of bindTerms.
    QString countSql() const;
    // Counts the rows the list holds after a reading (`ofStatement`: the
    // model reads the list's statement; otherwise its rows are all there is).
    void startCount(bool ofStatement);
    void counted(qint64 rows);
    // Whether the first kFindRowsMax rows of the list's statement hold the
    // row of `key`; nullopt when the statement cannot be asked so.
    std::optional<bool> firstRowsHoldKey(const QVariant& key) const;
    void bindTerms(fb::Query& q) const;
    void onHeaderClicked(int section);

    fb::Connection* m_conn;
    Config m_config;
    TDBGrid* m_grid = nullptr;
    UQueryModel* m_model = nullptr;
    class RowColorProxy* m_proxy = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_searchPanel = nullptr;
    TFlowLayout* m_buttons = nullptr; // wraps when the window is narrower than the row
    QPushButton* m_btnMenu = nullptr;
    QMenu* m_popup = nullptr;
    QStatusBar* m_status = nullptr;
    std::vector<Command> m_commands;
    QAction* m_openCommand = nullptr;
    QAction* m_newCommand = nullptr;
    QString m_searchText;
    std::vector<FilterTerm> m_filter;
    QString m_filterLabel;
    QString m_sortField;
    bool m_sortDesc = false;
    bool m_runOrderUsed = true;
    int m_rowLimit = 0;
    GridFieldList m_layoutFields;
    bool m_layoutRead = false;
    // applyColumns: the width each column's title needs, as last measured.
    struct TitleWidth {
        QString title;
        bool marked = false;
        QFont font;
        int need = -1;
    };
    QHash<int, TitleWidth> m_titleWidths;
    QObject* m_watchedWindow = nullptr;
    bool m_leftWindow = false; // the window lost the keyboard since it was last read
    QAction* m_cmdConfigGrid = nullptr;
    QAction* m_cmdChooseColumns = nullptr;
    QAction* m_cmdDefaultGrid = nullptr;
    qint64 m_listedRows = -1;
    int m_countGeneration = 0;
    // Last: it ends (a count still running waits) before the rest goes.
    std::unique_ptr<fb::BackgroundWork> m_counter;
};
