#pragma once
// The customer column of the client-price and quota windows: the "Cherche "
// box (moves to the first name beginning with the text), the customers grid
// (code, name) and the "n Clients" count.
#include <QWidget>

class QLabel;
class QLineEdit;
class TDBGrid;
class UQueryModel;

class TClientPane : public QWidget {
    Q_OBJECT
public:
    explicit TClientPane(QWidget* parent);

    QLineEdit* edCherche = nullptr;
    TDBGrid* grdClient = nullptr;
    QLabel* lNbClients = nullptr;
    UQueryModel* clients = nullptr;

    // Reads the customers and stands on `keepId` (the first one when it is not
    // there). False when there is none: no row change will be signalled.
    bool open(int keepId = -1);
    int current() const; // -1 none
    void setCurrent(int id);

Q_SIGNALS:
    void currentChanged();
};
