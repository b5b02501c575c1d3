#pragma once
// The supplier's account statement ("Situation Fournisseur"): the statement
// window of USitClient.h on the supplier side.
#include "finance/USitClient.h"

class TfrmSitFour : public TStatementWindow {
    Q_OBJECT
public:
    explicit TfrmSitFour(QWidget* parent = nullptr);
    qint64& IdFour = IdParty;
    QLineEdit*& edCd_Four = edCode;
    QLabel*& lFour = lName;
};
