#pragma once
// "Prix de Ventes par Clients": customers on the left, the chosen customer's
// client prices on the right; add (through the article picker), modify, delete
// and print them. IdClient: the customer to show first (-1 the first one).
#include <QDialog>
#include <functional>
#include "platform/Money.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TClientPane;
class TDBGrid;
class UQueryModel;

// The article picker the "add" command uses: answers the chosen article's id,
// designation and sale price. The articles' list registers it; until then the
// command stays disabled.
using ClientPriceArticlePicker = std::function<bool(int& idArt, QString& desig, Money& pVente)>;
void SetClientPriceArticlePicker(ClientPriceArticlePicker picker);

class TfrmPvClient : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPvClient(QWidget* parent = nullptr);
    ~TfrmPvClient() override;

    int IdClient = -1;

    QLineEdit* edCherche = nullptr;
    TDBGrid* grdClient = nullptr;
    TDBGrid* grdPrix = nullptr;
    QPushButton* btnNew = nullptr; // "Ajouter des articles"
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr; // "Supprimer l'article sélectionné"
    QPushButton* btnPrint = nullptr; // "Imprimer le listing des prix"
    QPushButton* btnClose = nullptr;
    QLabel* lNbClients = nullptr;
    QLabel* lNbArticles = nullptr;

    int currentClient() const;
    int currentArticle() const;
    int priceCount() const;
    void setCurrentClient(int id);

    void NewClick();
    void EditClick();
    void DeleteClick();
    void PrintClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openPrices();
    void updateButtons();
    void openDialog(const QString& mode, int idArt, const QString& desig, Money pVente, Money pvClient);
    TClientPane* m_pane = nullptr;
    UQueryModel* m_prices = nullptr;
    bool m_canWrite = false;
    bool m_shown = false;
};
