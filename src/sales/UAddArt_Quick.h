#pragma once
// The quick article entry of the sales invoice ("Ajout d'Articles"): the
// article grid filtered by typing, and three boxes (packs, quantity, unit
// price); Enter chains grid, pack or quantity, price and OK, and each OK
// writes one invoice line at once.
//
// Each line takes the client's quota, carries the only depot (or the default
// one) and grows the invoice's total label by its signed total with its oil
// tax, as the invoice counts it.
#include <QDialog>
#include <QString>
#include <optional>
#include "platform/Money.h"
#include "documents/LinePrice.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class TDBGrid;
class UQueryModel;

class TfrmAddArt_Quick : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddArt_Quick(QWidget* parent = nullptr);
    ~TfrmAddArt_Quick() override;

    // ---- fields set by the invoice ----
    QString DocKind = QStringLiteral("V"); // lines are written for "V" only
    QString DetailTable = QStringLiteral("FDET");
    QString RightObject; // the editor's menu item ("mnFact", ...): the line needs its write right
    UQueryModel* DetailQuery = nullptr;
    qint64 IdFact = -1;
    qint64 IdParty = -1;
    int Avoir = 1;
    bool IsCreditNote = false;
    bool CheckStock = false; // the stock question
    int MP = 0; // 2 "Terme"
    Money CreditMax;
    Money PartyBalance;
    int ClientCategory = 0;
    Money RunningTotal; // the invoice's total to pay; grows with each line
    QLabel* TotalLabel = nullptr; // the invoice's own total label

    // ---- controls ----
    TDBGrid* grid = nullptr;
    UQueryModel* articles = nullptr;
    QLabel* lDesig = nullptr;
    QLabel* lEmballage = nullptr;
    QSpinBox* edNbPack = nullptr;
    QLineEdit* edQte = nullptr;
    QLineEdit* edPrix = nullptr;
    QLabel* lTotal = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelFilter = nullptr; // "Annuler le filtre"
    QStatusBar* status = nullptr;

    QString FilterText; // typed in the grid

    // Writes the line of the current article. False when refused or failed.
    bool OkAction();
    // Sets the filter text and filters the grid (as typing does).
    void SetFilter(const QString& text);
    int VisibleRowCount() const;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void done(int r) override;

private:
    void prepareShow();
    void currentChanged();
    void applyFilter();
    void showCount();
    void computeTotal();
    bool runOk();
    int currentRow() const;
    QVariant current(const char* field) const;

    QLabel* m_lPack = nullptr;
    QLabel* m_panels[4] = {};
    bool m_prepared = false;
    bool m_handlers = false;
    Money m_cond = Money(1);
    std::optional<Money> m_rulePrice; // the price the rule gave for the quantity shown
    doc::PriceQuery priceQuery(Money quantity) const;
    // While the price shown is the rule's, a change of quantity takes the
    // rule's price for it (a quantity bracket), both ways.
    void followPriceRule();
};
