#pragma once
// Customers on the left, every article on the right with the current customer's
// own figure beside it, typed in place article after article: the global
// client-price window (a price per customer and article, PV_CLT) and the quota
// window (a planned quantity, T_QUOTA_CLT) are this window configured by kind.
//
// What it guarantees: one row per customer and article (an existing pair is
// updated), a stored figure above 0, 0 deletes the pair's row, a negative figure
// is refused; a quota keeps its quantity taken when its planned quantity
// changes, and a new one starts with nothing taken.
#include <QDialog>
#include "platform/Money.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TClientPane;
class TDBGrid;
class UQueryModel;

enum class ClientArticleKind { Price, Quota };

class TClientArticleGrid : public QDialog {
    Q_OBJECT
public:
    TClientArticleGrid(ClientArticleKind kind, QWidget* parent);
    ~TClientArticleGrid() override;

    QLineEdit* edCherche = nullptr; // "Cherche ": moves to the first name beginning with the text
    TDBGrid* grdClient = nullptr;
    TDBGrid* grdArticle = nullptr;
    QLineEdit* edValue = nullptr; // the in-place field over the selected article row
    QPushButton* btnEdit = nullptr; // "Modifier les informations"
    QPushButton* btnDelete = nullptr; // "Supprimer l'article sélectionné"
    QPushButton* btnPrint = nullptr; // "Imprimer le listing des prix"
    QPushButton* btnClose = nullptr;
    QLabel* lNbClients = nullptr; // "n Clients"
    QLabel* lNbArticles = nullptr; // "n Articles"
    QLabel* lNbArtClt = nullptr; // "n Art/Clt"

    ClientArticleKind kind() const { return m_kind; }
    int currentClient() const; // -1 none
    int currentArticle() const; // -1 none
    void setCurrentClient(int id);
    void setCurrentArticle(int id);
    // The customer's figure for the current article as the grid shows it (empty: none).
    QString currentFigure() const;

    // The commands as their buttons run them (exceptions let through).
    void EditClick(); // shows or hides the in-place field
    void DeleteClick();
    void PrintClick();
    // Enter in the in-place field: checks, writes, re-reads, moves to the next
    // article. False when the value was refused or the write failed.
    bool StoreValue();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openClients();
    void openArticles();
    void placeEditor(bool reload = true);
    void requireWrite() const;
    ClientArticleKind m_kind;
    TClientPane* m_pane = nullptr;
    UQueryModel* m_articles = nullptr;
    qint64 m_articleCount = -1;
    bool m_canWrite = false;
    bool m_shown = false;
};
