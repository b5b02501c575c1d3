#pragma once
// "Autres prix": the quantity brackets of one article (T_OTHER_PRICE), each a
// price for the quantities from QTE_MIN to QTE_MAX. Every bracket written here
// has QTE_MIN > 0, QTE_MAX >= QTE_MIN, and neither bound strictly inside
// another bracket of the article (shared bounds, copies and enclosing brackets
// are accepted).
#include <QDialog>
#include <QString>
#include <vector>
#include "platform/Money.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;

class TfrmOtherPrice : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOtherPrice(QWidget* parent = nullptr);

    qint64 IdArt = -1; // -1: the user picks the article
    QLabel* lDesig = nullptr;

    struct Bracket {
        qint64 id = 0;
        Money min, max, price;
    };
    QString State = QStringLiteral("B");
    std::vector<Bracket> Brackets; // the article's, by QTE_MIN, QTE_MAX

    QTableWidget* grdPrices = nullptr; // "Qté Min", "Qté Max", "Prix"
    QWidget* pnlEdit = nullptr;
    QLineEdit *edQteMin = nullptr, *edQteMax = nullptr, *edPrix = nullptr;
    QPushButton *btnSelectArt = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr,
                *btnSave = nullptr, *btnCancel = nullptr, *btnClose = nullptr;
    QStatusBar* statusBar = nullptr;

    void Prepare(); // the opening's steps; idempotent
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

    void done(int r) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_prepared = false;
    bool m_canWrite = false;
};
