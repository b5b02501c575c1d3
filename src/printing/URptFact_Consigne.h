#pragma once
// The packaging till voucher ("Bon de Caisse avec Emballage"), A4 (or Letter)
// and A5: the invoice's article lines, the money footer, then the customer's
// account of returnable packaging (held before, delivered now, what remains).
//
// The rows are computed once per layout, before its first generation, into the
// work table CONSIGNE, marked with this connection's attachment: workstations
// printing at the same moment never see each other's rows. Later generations
// (print, export from the preview) print the same rows again.
#include <QDate>
#include <QHash>
#include <QImage>
#include <QTime>
#include <memory>
#include "documents/SalesLine.h"
#include "platform/Money.h"
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

class TfrmRptFact_Consigne : public TRptLayout {
    Q_OBJECT
public:
    explicit TfrmRptFact_Consigne(QObject* owner = nullptr) : TfrmRptFact_Consigne(false, owner) {}
    ~TfrmRptFact_Consigne() override;

    qint64 IdFact = 0;
    qint64 IdClient = 0;
    QString ClientName;
    qint64 IdChauf = 0;
    bool PrintBalances = false;

    report::Band* bdTitle;
    report::Band* bdGroupHeader;
    report::Band* bdDetail_Art;
    report::Band* bdGrpFooter;
    report::Band* pgFooter;

    // The invoice exists; the customer, his name and the driver not handed over
    // are taken from its header.
    bool DocumentExists() override;

    // Fills this connection's rows of CONSIGNE in one writing step (the layout
    // does it before its first generation). Throws on a database error, after
    // rolling back; false when the commit failed (the data module has said so).
    bool FillConsigne();
    // How many times the rows were computed (tests: printing again does not refill).
    int FillCount() const { return m_fillCount; }

protected:
    TfrmRptFact_Consigne(bool a5, QObject* owner);

private:
    struct Line {
        qint64 art = -1;
        int num = 0;
        Money qte, pUnit, remise;
        QString ctl, desig, cond;
        qint64 emb = -1;
        bool qteNull = true;
    };
    void build();
    void reportStart();
    void titleBeforePrint(report::Band& b);
    void groupHeaderBeforePrint(report::Band& b);
    void detailBeforePrint(report::Band& b, bool& print);
    void detailTexts(report::Band& b, bool& print);
    void footerBeforePrint(report::Band& b);
    void footerAfterPrint();
    void articleColumns();
    void packagingColumns();
    void readDocument();
    void readBalances();
    Money lineAmount(const Line& l) const; // what an article line prints

    bool m_a5;
    std::unique_ptr<QueryRows> qConsigne;
    std::vector<Line> m_lines;
    QHash<qint64, QString> m_embNames;
    QImage m_logo;
    // the invoice
    bool m_found = false;
    QDate m_date;
    QTime m_time;
    QString m_nofact, m_nofact1;
    int m_avoir = 1;
    int m_mp = 0;
    Money m_toPay, m_verse;
    LinePrices m_prices = LinePrices::PreTax; // as the document's lines hold them
    Money m_before, m_after, m_paid;
    Money m_linesSum, m_vat, m_stamp; // what the lines print, the VAT and the stamp duty
    QHash<QString, QRectF> m_footerPlaces; // the money footer's places as designed
    QString m_balanceCaption;
    bool m_filled = false;
    bool m_fillFailed = false;
    int m_fillCount = 0;
    int m_lineCounter = 0;
    bool m_packOn = false;
};

class TfrmRptFact_Consigne_A5 : public TfrmRptFact_Consigne {
    Q_OBJECT
public:
    explicit TfrmRptFact_Consigne_A5(QObject* owner = nullptr) : TfrmRptFact_Consigne(true, owner) {}
};

// The packs of a line of `qte` units of an article packed `cond` to the pack
// (`cond` as stored: empty or not a number is no pack size), by the one rule
// of every packaging figure (money/Figures.h LinePacks): whole packs when
// quantities go by pack, a credit note's negative quantity giving them back.
qint64 PacksFor(Money qte, const QString& cond, bool usePack);
