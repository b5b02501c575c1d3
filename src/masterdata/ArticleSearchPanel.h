#pragma once
// The search panel of the article windows (the article list and the document
// article picker): the field box, the typed text, the three match modes and
// the extra-barcode button, hidden until the user starts a search.
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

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
