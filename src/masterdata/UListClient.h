#pragma once
// The customers list ("Clients"): the register from the main menu, the customer
// picker of the editors, payments, statements and criteria (see PartyList.h for
// the picker contract).
#include "masterdata/PartyList.h"

class TfrmListClient : public TPartyList {
    Q_OBJECT
public:
    explicit TfrmListClient(QWidget* parent = nullptr);

    int IdClient = -1; // in: the customer to position on; out: the chosen one
    QString ClientName; // out: the chosen customer's name

protected:
    int openRecord(int id) override;
    void printList() override;
    int& pickedId() override { return IdClient; }
    QString& pickedName() override { return ClientName; }
};
