#pragma once
// The stock of one article in each depot ("Quantité en dépôt"), read-only.
#include <QDialog>

class QLabel;
class QTableWidget;

class TfrmQteInDepot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQteInDepot(QWidget* parent = nullptr);
    qint64 IdArt = -1;
    QLabel* lDesig = nullptr;
    QTableWidget* grdDepots = nullptr; // "Dépôt", "Quantité"
    void Prepare(); // idempotent; done when the window shows

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_prepared = false;
};
