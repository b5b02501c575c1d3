#pragma once
// The list of stock moves ("Listing des Mvts de stock").
#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;
class QWidget;
class TListFrame;

class TfrmListMvtStk : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListMvtStk(QWidget* parent = nullptr);
    ~TfrmListMvtStk() override;

    TListFrame* List = nullptr;
    QWidget* pnlSearch = nullptr;
    QLineEdit* edSearch = nullptr; // "Rechercher ...."
    QPushButton* btnClose = nullptr;
    QAction *mnModif = nullptr, *mnDelete = nullptr, *mnCancelFilter = nullptr, *mnPrint = nullptr;

    // The designation must begin with the text as typed or in capitals.
    void SetSearchText(const QString& text);
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_canWrite = false;
};
