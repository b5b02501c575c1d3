#pragma once
// The suppliers list ("Fournisseurs"): the register from the main menu and the
// supplier picker of the purchase side (see PartyList.h for the picker
// contract). Its search finds the names that begin with the text.
#include "masterdata/PartyList.h"

class TfrmListFour : public TPartyList {
    Q_OBJECT
public:
    explicit TfrmListFour(QWidget* parent = nullptr);

    int IdFour = -1; // in: the supplier to position on; out: the chosen one
    QString FourName; // out: the chosen supplier's name

protected:
    int openRecord(int id) override;
    void printList() override;
    int& pickedId() override { return IdFour; }
    QString& pickedName() override { return FourName; }
};
