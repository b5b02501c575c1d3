#pragma once
// "Promotions": the promotional prices of one article (T_PROMO), each for a
// range of days of the financial year. Every promotion written here has valid
// dates of the open year, an end not before its start, neither day strictly
// inside another promotion of the article (shared days, copies and enclosing
// ranges are accepted), and a price above the sale price only when the user
// confirmed it.
#include <QDate>
#include <QString>
#include <vector>
#include "masterdata/ArticlePriceDialog.h"
#include "platform/Money.h"

class QLineEdit;
class QWidget;

class TfrmPromo : public ArticlePriceDialog {
    Q_OBJECT
public:
    explicit TfrmPromo(QWidget* parent = nullptr);

    qint64 IdArt = -1; // -1: a new promotion at once
    qint64 IdPromo = -1; // the promotion to show

    struct Promo {
        qint64 id = 0;
        QDate from, to;
        Money price;
    };
    std::vector<Promo> Promos; // the article's
    int Current = -1; // index in Promos of the promotion shown
    Money PVente; // the article's sale price

    QWidget* pnlData = nullptr;
    QLineEdit *edDateD = nullptr, *edDateF = nullptr, *edPrix = nullptr, *edPVente = nullptr;
    QPushButton *btnCalD = nullptr, *btnCalF = nullptr;

    void OpenArticle(qint64 idPromo);
    void ShowCurrent();
    void NewPromo(); // "Nouveau prix": then the article picker
    void SelectArticle();
    void EditPromo();
    bool SavePromo();
    void DeletePromo();
    void CancelEdit();
    void PickDate(QLineEdit* field);
    void UpdateButtons();

protected:
    void opened() override;
    bool saveEntry() override { return SavePromo(); }
};
