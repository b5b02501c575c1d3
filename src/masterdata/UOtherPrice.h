#pragma once
// "Autres prix": the quantity brackets of one article (T_OTHER_PRICE), each a
// price for the quantities from QTE_MIN to QTE_MAX. Every bracket written here
// has QTE_MIN > 0, QTE_MAX >= QTE_MIN, and neither bound strictly inside
// another bracket of the article (shared bounds, copies and enclosing brackets
// are accepted).
#include <QString>
#include <vector>
#include "masterdata/ArticlePriceDialog.h"
#include "platform/Money.h"

class QLineEdit;
class QTableWidget;
class QWidget;

class TfrmOtherPrice : public ArticlePriceDialog {
    Q_OBJECT
public:
    explicit TfrmOtherPrice(QWidget* parent = nullptr);

    qint64 IdArt = -1; // -1: the user picks the article

    struct Bracket {
        qint64 id = 0;
        Money min, max, price;
    };
    std::vector<Bracket> Brackets; // the article's, by QTE_MIN, QTE_MAX

    QTableWidget* grdPrices = nullptr; // "Qté Min", "Qté Max", "Prix"
    QWidget* pnlEdit = nullptr;
    QLineEdit *edQteMin = nullptr, *edQteMax = nullptr, *edPrix = nullptr;

    void SelectArticle(); // "Sélectionner un article"
    void OpenArticle(qint64 idArt, const QString& desig);
    void Refresh(qint64 keepId = -1);
    void NewPrice();
    void EditPrice();
    bool SavePrice(); // btnSaveClick: true when stored
    void DeletePrice();
    void CancelEdit();
    int CurrentRow() const;
    void UpdateButtons();

protected:
    void opened() override;
    bool saveEntry() override { return SavePrice(); }
};
