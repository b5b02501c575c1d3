#pragma once
// The stock card ("Inventaire détaillé par article", mnInventDet): one row per
// stock movement of one article over a period, in date and time order, with
// the quantity in or out and the running balance, the totals in, out and
// final, and the source of each row opened by a double click. The card is
// written into the work table W_INVENT (rows of this connection only) in one
// writing step, its running balance computed before the rows are written.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QTime>
#include <functional>
#include <vector>
#include "platform/Money.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace fb {
class Connection;
}

struct StockCardRequest {
    qint64 idArt = -1;
    QDate from, to;
    qint64 depot = -1; // -1: all depots (no transfer rows)
    QTime now; // the time of day the move and opening rows take (invalid: now)
};

struct StockCardTotals {
    int rows = 0;
    Money in, out;
    Money final() const { return in - out; }
};

// Builds the card of the request into W_INVENT on the connection (emptied
// first) and returns its totals. `quiet`: no information window.
StockCardTotals BuildStockCard(fb::Connection& c, const StockCardRequest& request, bool quiet = true,
                               QWidget* parent = nullptr);

// The source a card row names: its kind ("V", "H", "CS", "S", "E", "M") and
// id; an empty kind for the opening row.
struct CardSource {
    QString kind;
    qint64 id = 0;
};
CardSource CardSourceOf(const QString& noPiece, qint64 idPiece);

// The final stock in packs: the quotient with up to four decimals and the
// pack name, "???  " and the name for a pack of 0.
QString CardPackText(Money finalStock, Money cond, const QString& pack);

class TfrmInventDet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInventDet(QWidget* parent = nullptr);
    ~TfrmInventDet() override;

    QLineEdit* edCd_Prod = nullptr;
    QLabel* lDesig = nullptr;
    QPushButton* btnFindArt = nullptr;
    QLineEdit* DateDeb = nullptr;
    QLineEdit* DateFin = nullptr;
    QComboBox* cmbDepot = nullptr;
    QLabel* lDepot = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    QTableWidget* grdInv = nullptr;
    QLabel* pnlIN = nullptr;
    QLabel* pnlOUT = nullptr;
    QLabel* pnlSF = nullptr;
    QLabel* lPack = nullptr;

    // The article chosen (the picker's result).
    void SetArticle(qint64 idArt, const QString& desig);
    void btnFindArtClick();
    // Builds the card (OK, Enter); false when the criteria were refused.
    bool btnOkClick();
    void btnPrintClick();
    // Opens the source of the grid's current row.
    void grdInvDblClick();
    // What opens a source (kind, id); the editors by default.
    std::function<void(const QString& kind, qint64 id)> OpenSource;
    qint64 DepotId() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void showCard();
    void openSource(const QString& kind, qint64 id);
    Money m_cond;
    QString m_pack;
    std::vector<qint64> m_idPiece;
};

void OpenInventDet(QWidget* parent);
