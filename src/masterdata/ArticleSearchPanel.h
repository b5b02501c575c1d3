#pragma once
// The search panel of the article windows (the article list and the document
// article picker): the field box, the typed text, the three match modes and
// the extra-barcode button, hidden until the user starts a search.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>
#include "ui/UListFrame.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
namespace fb {
class Connection;
class Query;
} // namespace fb

struct ArticleSearchPanel {
    QWidget* pnlSearch = nullptr;
    QComboBox* cbSearchField = nullptr;
    QLineEdit* edSearch = nullptr;
    QRadioButton* rbBegin = nullptr;
    QRadioButton* rbHas = nullptr; // checked at creation
    QRadioButton* rbEnd = nullptr;
    QPushButton* btnOtherCodes = nullptr;
};

// The captions that differ between the windows.
struct ArticleSearchCaptions {
    QString begin, has, end, otherCodes;
};

ArticleSearchPanel BuildArticleSearchPanel(QWidget* parent, const ArticleSearchCaptions& captions);

// A character typed in the grid that opens the search panel with itself as
// the first letter of the search: a space, "*", "." or any printable
// character from "0" up.
bool StartsArticleSearch(const QString& typed);

// Whether a key typed in the grid goes to the search: while the panel is
// hidden, and also while its text is empty (emptying the text hands the
// keyboard back to the grid, and what is typed next starts a new search
// instead of being lost).
bool GridTypesIntoSearch(const QWidget* pnlSearch, const QLineEdit* edSearch);

// A search started from the list by the character `typed`: the panel shown,
// the text box focused and given `typed` through `setText`, the cursor after it.
void OpenArticleSearch(QWidget* pnlSearch, QLineEdit* edSearch, const QString& typed,
                       const std::function<void(const QString&)>& setText);

// Escape on an article window: a filtered list loses its filter (`cancel`),
// else an open search panel closes and the focus goes back to `grid`. False
// when there was neither: the window may close.
bool EscapeArticleSearch(bool filtered, QWidget* pnlSearch, QWidget* grid, const std::function<void()>& cancel);

// How long typing must pause before a search for a text anywhere in the
// column (or at its end) runs: such a search reads the whole catalogue, so
// keys typed quickly are never held by one search each.
constexpr int kArticleSearchPauseMs = 250;

// Connects the typing in `edSearch` to `search`: at once where `fromStart`
// says the search reads from the beginning (an index read) or the text is
// empty, else after kArticleSearchPauseMs without a key (the timer is a child
// of `owner`, named "tmSearchPause").
void ConnectArticleSearchTyping(QObject* owner, QLineEdit* edSearch, const std::function<bool()>& fromStart,
                                const std::function<void(const QString&)>& search);

// The list condition of a search for `text` in the column `field`: the text
// columns (REF, CODE_B, DESIG) match from the beginning, anywhere (`has`) or at
// the end (`end`), as typed or in capitals; any other column, read as text,
// matches from the beginning.
// `walk`: the designation index is read in order between the bounds of the
// text's case forms (ArticleSearchWalksIndex), instead of the rows found
// being sorted.
TListFrame::FilterTerm ArticleSearchTerm(const QString& text, const QString& field, bool has, bool end,
                                         bool walk = false);

// Whether that condition reads an index range (from the beginning, in a text
// column, a plain ASCII text the column can hold).
bool ArticleSearchReadsIndex(const QString& text, const QString& field, bool has, bool end);

// The article lists' order (by designation) while that search is shown.
QString ArticleListOrder(const QString& text, const QString& field, bool has, bool end, bool walk = false);

// Whether a search from the beginning of the designation finds many articles
// (more than kArticleSearchSortedMax, counted no further): their first screen
// comes sooner down the designation index than from sorting them all; a few
// are sorted at once. The limit is a screen of rows (the grid's first
// reading): beyond it the walk shows its screen from the first entries it
// reads, sooner than sorting them all, and the count, which reads each
// article it counts, stops one past it.
constexpr int kArticleSearchSortedMax = 100;
bool ArticleSearchWalksIndex(fb::Connection& c, const QString& text, const QString& field, bool has, bool end);

// The designation walk's choice of an article window, kept from one keystroke
// to the next: the count is taken only when the last one does not tell. While
// a text is typed on, the articles it begins with are among those of the
// shorter text; so a longer text than one found by few is found by few too,
// and a shorter one than one found by many by many. A longer text than one
// walked is walked too, without a count, when every designation of the
// walk's first screen (a full screen, more to come) begins with it: the walk
// for it then meets those same articles first, reading no entry the shorter
// text's walk did not read. Emptying the text or another kind of search
// forgets it (any text that reads no index range), and so does `reset` (the
// articles read again). Either way the rows are the same: the count only
// chooses how the engine reads them.
class ArticleSearchWalk {
public:
    bool walks(fb::Connection& c, const QString& text, const QString& field, bool has, bool end);
    // The choice as far as the last keystroke tells it, without reading:
    // none when it must be read (a search from the beginning of the
    // designation); false for any other search (nothing walks).
    std::optional<bool> known(const QString& text, const QString& field, bool has, bool end);
    // The choice for `text` read elsewhere (ReadArticleSearchRows), kept as
    // walks() keeps the count's.
    void told(const QString& text, const QString& field, bool many);
    // The first screen the walk for `text` showed: its designations, and
    // whether more rows followed. Told by the window after each reading that
    // walked.
    void firstScreen(const QString& text, const QStringList& designations, bool more);
    void reset() { m_seen.reset(); }

private:
    struct Seen {
        QString field, text; // the text in capitals
        bool many = false;
        QString screenText; // the text (in capitals) whose walk showed `screen`
        QStringList screen; // that walk's first screen, designations as read
        bool screenFull = false; // more rows followed it
    };
    std::optional<Seen> m_seen;
};

// The first rows of the article list for a search from the beginning of the
// designation that the last keystroke does not decide, read once down the
// index of the designations in capitals (`statement`: the list's columns,
// the condition "UPPER(DESIG) STARTING WITH :S_UPPER" and the list's own
// ones, in that index's order, at most kArticleSearchSortedMax + 1 rows and
// at least `screen` + 1), the choice and the rows at once:
// - few (at most kArticleSearchSortedMax): they are every article found,
//   put here in the designations' order as the engine sorts them, the rows
//   of the sorted form; unless two designations are equal (the engine's
//   sort alone tells their order): `shown` false, the list sorts them;
// - many, each designation read in capitals (no small letter): they are the
//   walk's first rows too. Every other article found has a designation
//   that is not below its capitals (a small letter's code is above its
//   capital's), themselves not below those read: in the walk it comes after
//   them. `rows` then holds the walk's first screen (`screen` rows), more
//   to come;
// - many, some of them not in capitals: `shown` false, the walk reads its
//   own rows.
struct ArticleSearchRows {
    bool many = false;
    bool shown = false; // `rows` are the list's first rows in its order
    bool more = false; // rows follow them
    std::vector<std::vector<QVariant>> rows;
};
// The condition and the order of that reading.
TListFrame::FilterTerm ArticleSearchCapitalsTerm(const QString& text);
QString ArticleSearchCapitalsOrder();
int ArticleSearchRowsLimit(int screen);
ArticleSearchRows ReadArticleSearchRows(fb::Query& statement, int screen);
