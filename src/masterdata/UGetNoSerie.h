#pragma once
// "Localiser un n° de série": finds a serial number in T_NO_SERIE and shows the
// purchase and the sale that hold it, each openable in its editor. The editors
// belong to the purchase and sales windows, which register their openers
// (documents/DocOpeners.h); unregistered, the display commands stay off.
#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmGetNoSerie : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGetNoSerie(QWidget* parent = nullptr);
    ~TfrmGetNoSerie() override;

    QLineEdit* edNoSerie;
    QPushButton* btnSearch;
    QLabel *lNoFactA, *lDateA, *lFour; // A C H A T
    QLabel *lNoFactV, *lDateV, *lClient; // V E N T E
    QPushButton* btnShowPurchase; // "Afficher l'achat"
    QPushButton* btnShowSale; // "Afficher la vente"
    QPushButton* btnClose;
    QAction* mnShowPurchase;
    QAction* mnShowSale;

    // The serial's documents (-1: none found).
    int PurchaseId = -1;
    int SaleId = -1;

    // Looks the typed serial up (trimmed; an empty text does nothing). The text
    // is bound, never pasted into the statement.
    void Search();
    void ShowPurchase();
    void ShowSale();

private:
    void clearResults();
};
