#pragma once
// The inter-depot transfer note "BON DE TRANSFERT": the transfer's identity as
// its editor hands it over, and every line of the transfer (or pending
// transfer) with its running number, pack text and quantity.
#include <QDate>
#include <QTime>
#include <memory>
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

class TfrmRptBon_Transfert : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptBon_Transfert(QObject* owner = nullptr);
    ~TfrmRptBon_Transfert() override;

    qint64 IdFact = 0;
    QString NoFact;
    QDate DFact;
    QTime HFact;
    QString DetailTable = QStringLiteral("FDET_TR"); // or "FDET_TR_ATT"
    QString DepotSrcName, DepotDstName;
    QString NB;
    // Set with the id by SetField: the fields left empty are read from the transfer.
    bool ReadMissingFields = false;

    report::Band* bdTitle = nullptr;
    report::Band* QRSubDetail1 = nullptr; // the line rows
    report::Band* pgFooter = nullptr;

    // IdFact (or the command line's Id: the rest is then read from the
    // transfer), NoFact, DFact, HFact, DetailTable, DepotSrcName, DepotDstName, NB.
    bool DocumentExists() override;

    // "--", or the quantity in packs: QTE / pack size, "x", pack size.
    static QString PackText(const QVariant& cond, Money qte);
    int LineCounter() const { return m_lineCounter; }

private:
    void RptBon_TransfertBeforePrint();
    void bdTitleBeforePrint(report::Band& b);
    void QRSubDetail1BeforePrint(report::Band& b);
    QString headerTable() const;
    void checkTable() const;
    void fillFromTransfer();

    std::unique_ptr<QueryRows> qDet;
    int m_lineCounter = 0;
};
