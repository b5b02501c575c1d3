#pragma once
// Warehouse papers of a sales invoice: the loading note grouped by depot (A4 or
// Letter by LoadingNotePaper, and A5), the loading note on an 80 mm roll, and
// the serial-number list.
#include <memory>
#include <QDate>
#include <QTime>
#include <optional>
#include <vector>
#include "printing/GrowingText.h"
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

// The header fields the warehouse papers take from their caller; whatever the
// caller leaves out is read from the invoice (FENT and its customer).
struct LoadingNoteFields {
    qint64 IdFact = 0;
    std::optional<QString> NoFact;
    std::optional<QDate> DFact;
    std::optional<QTime> HFact;
    std::optional<qint64> IdClient;
    std::optional<QString> ClientName;
    void fillFromInvoice(); // NoFact: NOFACT1 with the daily numbering, else NOFACT
    bool invoiceExists() const;
};

class TfrmRptBon_Charge : public TRptLayout {
    Q_OBJECT
public:
    // a5: the A5 layout (no stock column); else A4, or Letter when
    // LoadingNotePaper is not 0.
    explicit TfrmRptBon_Charge(bool a5 = false, QObject* owner = nullptr);
    ~TfrmRptBon_Charge() override;

    LoadingNoteFields Fields;
    qint64& IdFact = Fields.IdFact;

    bool DocumentExists() override { return Fields.invoiceExists(); }

    report::Band* bdTitle;
    report::Band* bdGroup; // one per depot
    report::Band* QRSubDetail1; // one per article line of the depot
    report::Band* pgFooter;

private:
    void reportStart();
    bool m_a5;
    std::unique_ptr<QueryRows> qDepot;
    std::unique_ptr<QueryRows> qDet;
    int m_lineCounter = 0;
};

class TfrmRptBon_Charge_A5 : public TfrmRptBon_Charge {
    Q_OBJECT
public:
    explicit TfrmRptBon_Charge_A5(QObject* owner = nullptr) : TfrmRptBon_Charge(true, owner) {}
};

// The loading note on the paper the dossier's setting names (the A5 layout for
// A5), as the invoice's print menu and the command line print it.
std::unique_ptr<TfrmRptBon_Charge> LoadingNoteForPaper();


// The loading note on an 80 mm roll, one page of exactly its own length.
class TfrmRptBon_Chrg_Tkt : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptBon_Chrg_Tkt(QObject* owner = nullptr);
    ~TfrmRptBon_Chrg_Tkt() override;

    // The rows to print, in the caller's order (the editor's lines). When none
    // are handed over, the invoice IdFact's lines are read in their order.
    struct Row {
        QString ctl;
        qint64 idArt = 0;
        QString qte; // the quantity as the editor holds it
    };
    std::optional<std::vector<Row>> Rows;
    qint64 IdFact = 0;
    std::optional<QString> NoFact, DateText, TimeText, ClientName;
    std::optional<qint64> IdClient;

    bool DocumentExists() override;

    double PageLengthMm() const { return m_report.page.sizeMm.height(); }
    int PrintedLines() const { return m_printed; }

    report::Band* bdTitle;
    report::Band* bdDetail;
    report::Band* bdSummary;

private:
    void reportStart();
    paper::GrowingColumn m_titleColumn;
    std::vector<Row> m_rows;
    size_t m_index = 0;
    int m_lineNo = 0;
    int m_printed = 0;
};

// The quantity of a ticket row: its text trimmed, without a decimal part that
// is all zeros (12.00 -> 12; 12.50 and 12.005 unchanged).
QString TicketQuantity(const QString& qte);

class TfrmRptList_Serie : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptList_Serie(QObject* owner = nullptr);
    ~TfrmRptList_Serie() override;

    qint64 IdFact = 0;
    QString HeaderTable = QStringLiteral("FENT");
    QString DetailTable = QStringLiteral("FDET");

    bool DocumentExists() override;

    report::Band* bdTitle;
    report::Band* DetailBand;
    report::Band* bdNoSerie;
    report::Band* bdSeparator;
    report::Band* pgFooter;

private:
    void reportStart();
    std::unique_ptr<QueryRows> qEnt;
    std::unique_ptr<QueryRows> qDet;
    QString m_clientName;
    QImage m_logo;
    int m_lineCounter = 0;
};
