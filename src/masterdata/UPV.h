#pragma once
// "Autres prix de vente": an article's four price levels with their margins
// over the purchase price, adjusted by price or by margin; F5 to F8 choose a
// level as the line's price. Closing offers to store changed levels in the
// article (under the articles' write right).
#include <QDialog>
#include "platform/Money.h"

class QLineEdit;
class QPushButton;

class TfrmPV : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPV(QWidget* parent = nullptr);
    ~TfrmPV() override;

    int IdArt = -1; // in
    Money ChosenPrice = Money(-1); // out: the chosen level's price, -1 none

    QLineEdit* edPHA = nullptr; // "Achat :" read-only
    QLineEdit* edPVente = nullptr; // "Vente : " read-only
    QLineEdit* edPV[4] = {}; // "Prix 1 : " ... (edPV1 ... edPV4)
    QLineEdit* edMarge[4] = {}; // edMarge1 ... edMarge4
    QPushButton* btnOk[4] = {}; // "OK (F5)" ... "OK (F8)"
    QPushButton* btnArticle = nullptr; // "Article (Ctrl-A)"
    QPushButton* btnClose = nullptr;

    // A level's margin over the purchase price (0 when either is not above 0).
    static Money MarginOf(Money pha, Money price);
    // The price a margin gives, cut to the cent.
    static Money PriceOf(Money pha, Money margin);

    void ChooseLevel(int level); // 1..4
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    Money levelPrice(int i) const;
    Money m_pha;
    Money m_read[4];
    bool m_updating = false;
    bool m_shown = false;
};
