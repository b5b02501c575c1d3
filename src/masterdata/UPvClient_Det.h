#pragma once
// "Prix de Ventes de : <name>": one customer's client prices, read-only, as the
// sales line entry shows them; "Modifier" opens the client-price window on that
// customer and reads the list again afterwards.
#include <QDialog>

class QLabel;
class QPushButton;
class TDBGrid;
class UQueryModel;

class TfrmPvClient_Det : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPvClient_Det(QWidget* parent = nullptr);
    ~TfrmPvClient_Det() override;

    int IdClient = -1; // in
    QString ClientName; // in

    TDBGrid* grdPrix = nullptr; // "Code", "Désignation", "Px de vente" (the client price)
    QPushButton* btnEdit = nullptr; // "Modifier"
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

    int rowCount() const;
    void EditClick();
    void Refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    UQueryModel* m_prices = nullptr;
    bool m_shown = false;
};
