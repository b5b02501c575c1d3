#pragma once
// "Situation Globale": at a chosen date, the stock valued at its average
// purchase cost by family, the money in and out, the customers' and the
// suppliers' balances, as a tree, with the assets ("Créances"), the
// liabilities ("Dettes") and their difference ("E c a r t"); printed through
// TfrmRptSit_Glob, which reads the tree the window holds.
#include <QDialog>
#include <QString>
#include <vector>
#include "money/GlobalSituation.h"
#include "printing/RptLayout.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The tree's node texts, as the window shows them (labels and amounts padded
// to fixed widths around " = ").
QString SituationRootText(const QString& label, Money amount);
QString SituationGroupText(const QString& label, Money amount, bool stockFamily);
QString SituationLeafText(const SituationLeaf& leaf, bool inCustomerFamily);

// One printed line of the situation: its level in the tree and its text.
struct SituationLine {
    int level = 0;
    QString text;
};

class TfrmSit_Glob : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSit_Glob(QWidget* parent = nullptr);
    ~TfrmSit_Glob() override;

    QTreeWidget* myTV = nullptr;
    QLineEdit* edDateSF = nullptr;
    QPushButton *btnCalend = nullptr, *btnOk = nullptr, *btnPrint = nullptr;
    QLabel *lCreance = nullptr, *lDette = nullptr, *lEcart = nullptr;

    // Builds the situation at the date typed (the Ok button).
    void Build();
    // The tree's nodes in tree order.
    std::vector<SituationLine> Lines() const;
    void Print();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fill(const GlobalSituation& s);
};

// The print of the situation; `detail` prints the articles and parties too.
class TfrmRptSit_Glob : public TRptLayout {
    Q_OBJECT
public:
    TfrmRptSit_Glob(std::vector<SituationLine> lines, QString dateText, QString assets, QString liabilities,
                    QString gap, QObject* owner = nullptr);
    // The answer to "Voulez-vous imprimer le détail ?", asked by the window when not given.
    bool Detail = false;

private:
    std::vector<SituationLine> m_lines;
    std::size_t m_index = 0;
};

void OpenGlobalSituation(QWidget* parent);
