#pragma once
// "Petites gondoles": small shelf boards of 7 columns by 8 rows of article
// cells, filled by dragging articles from the list beside the board, stored in
// T_SMALL_GOND (one row per filled cell; a board lives while it has rows) and
// printed as small shelf labels.
//
// Cell positions: NUM = row x 7 + column + 1 (rows and columns from 0), so 1 to 56.
// Every write checks the write right of the article list's menu item.
#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;

class TfrmSmallGondoles : public QDialog {
    Q_OBJECT
public:
    static constexpr int Cols = 7, Rows = 8;
    static int Position(int row, int col) { return row * Cols + col + 1; }

    explicit TfrmSmallGondoles(QWidget* parent = nullptr);

    qint64 IdGond = -1; // the board shown; -1 for a new board until its first article
    QString State = QStringLiteral("B"); // "B" browse, "I" new board
    int BoardNo = 0; // the number shown (1 = first board)

    QTableWidget* grdBoard = nullptr;
    QTableWidget* grdArticles = nullptr; // "Ident.", "Désignation"
    QLineEdit* edSearch = nullptr; // "Chercher : "
    QComboBox* cbFamille = nullptr; // "Famille : "
    QLabel* lBoardNo = nullptr;
    QPushButton *btnNew = nullptr, *btnCancel = nullptr, *btnDeleteBoard = nullptr, *btnRemoveArticle = nullptr,
                *btnPrint = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnClose = nullptr, *btnMenu = nullptr;
    QWidget* toolBar = nullptr;
    QStatusBar* statusBar = nullptr;

    void Prepare(); // opening: the boards, the families, the articles, the last board
    void LoadBoard();
    void FillArticleList();
    // A drop of an article from the list on a cell: refused when the article is
    // already on the board; otherwise stored at that position (replacing the
    // cell's article). True when stored.
    bool DropArticle(qint64 idArt, int row, int col);
    // A drop of a filled cell on another cell: the two exchange their articles.
    void DropCell(int fromRow, int fromCol, int toRow, int toCol);
    void PlaceArticle(qint64 idArt, int position);
    void SwapCells(int fromPosition, int toPosition);
    void RemoveCell(int position);
    bool ArticleNotOnBoard(qint64 idArt);
    void SizeCells();
    void UpdateButtons();

    void NewBoard(); // "Nouveau"
    void DeleteBoard(); // "Supprimer le tableau"
    void RemoveSelected(); // "Supprimer l'article"
    void PriorBoard();
    void NextBoard();
    void Print();

    // What the cell shows (its designation; empty when free).
    QString CellText(int row, int col) const;
    qint64 CellArticle(int row, int col) const;
    int BoardCount() const { return int(m_boards.size()); }

    void reject() override; // Esc: cancels a new board, else closes
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void requireWrite() const;
    void readBoards();
    void showBoardNo();
    bool m_prepared = false;
    std::vector<qint64> m_boards;
    int m_index = -1;
};
