#pragma once
// The till voucher ("Bon de Caisse"): the short voucher of a sales invoice or a
// counter sale. One layout class prints every paper; what differs from one
// voucher to another (paper, columns and their moves, rules, title positions,
// the summary's form) is data, a VoucherStyle given by each layout.
//
// The voucher prints the header totals its caller hands over (the barcode
// voucher sums its own lines); the lines are the article lines of FDET.
#include <QDate>
#include <QSet>
#include <QTime>
#include <memory>
#include <vector>
#include "documents/SalesLine.h"
#include "platform/Money.h"
#include "printing/DocBlocks.h"
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

// "ESPECES", "CHEQUE", "TERME", and "VIREMENT" for any other payment mode.
QString VoucherPaymentWord(int mp);

enum class VoucherPaper { A4OrLetter, A4, A5, Small };
enum class VoucherCode { None, Code, Barcode, Ref };
// What enables the pack column: UsePack and PrintPackOnSlip, UsePack alone, never.
enum class VoucherPack { OnSlip, UsePackAlone, None };
enum class VoucherSummary { Model, A5, Small, Barcode };

struct VoucherCol {
    double capX = 0, capW = 0, cellX = 0, cellW = 0;
};

// A move of the quantity (and pack) columns in front of the designation when
// QtyColumnPos is not 1. desigW 0 keeps the width.
struct VoucherMoves {
    bool any = false;
    double packX = 0, qtyX = 0, desigX = 0, desigW = 0, packRuleX = 0, qtyRuleX = 0; // pack column on
    double offQtyX = 0, offDesigX = 0, offDesigW = 0, offQtyRuleX = 0; // pack column off
};

struct VoucherStyle {
    QString title;
    VoucherPaper paper = VoucherPaper::A4OrLetter;
    double top = 6, bottom = 5, left = 5, right = 10; // margins, mm
    double bandWidth = 734;
    bool numberAlways = false; // the number column whatever PrintLineNumbers says
    VoucherCode code = VoucherCode::Code;
    VoucherPack pack = VoucherPack::OnSlip;
    bool discount = true;
    bool tick = true;
    bool desigFromArticle = false; // the catalogue's designation (else the line's, then the article's name)
    bool hasPricesTTC = true;
    bool forcePricesTTC = false; // the barcode voucher prints tax-inclusive prices always
    bool hasIdChauf = true;
    bool hasPrintBalances = true;
    bool vertRulesObey = true;
    bool phone = true; // phone after the company line
    bool shortNumber = false; // NoFact alone under the daily numbering
    bool rowHeightByCount = false;
    bool fitDesignation = false; // 10 points down to 8 while too wide
    VoucherSummary summary = VoucherSummary::Model;
    bool driverLine = true;
    double nbTextY = 72;
    double headerY = 88, headerH = 19;
    bool headerRounded = false;
    double detailH = 19;
    double valuePt = 10;
    QString desigFamily = QStringLiteral("Arial");
    double desigPt = 10;
    VoucherCol no, code_, desig, packCol, qty, pu, rem, total;
    double tickX = 35;
    std::vector<double> detailRules, headerRules;
    // rules that need PrintLineNumbers (detail / header row)
    std::vector<double> numberRulesDetail, numberRulesHeader;
    double codeRuleX = -1; // detail rule shown exactly when QtyColumnPos is 1
    double packRuleX = -1, packRule2X = -1; // need the pack column
    double slipPackRuleX = -1; // needs PrintVertLines, UsePack and PrintPackOnSlip
    bool packRulesIgnoreVert = false;
    double qtyRuleX = -1;
    VoucherMoves moves;
    double pos1PackOffDesigW = 0; // QtyColumnPos 1 without packs (0: unchanged)
    double packOffDesigW = 0; // without packs, wherever the quantity stands (0: unchanged)
    // title band
    double titleH = 108;
    QRectF company{3, 0, 450, 18};
    QString companyFamily = QStringLiteral("Verdana");
    QRectF customer{456, 20, 255, 49};
    QString customerFamily = QStringLiteral("Arial");
    double customerPt = 12;
    QPointF avoir{314, 19};
    double capX = 6, capW = 70; // number caption; the date and payment captions start at 3
    double valueX = 77, dateValX = 77, payValX = 77;
    double noY = 22, dateY = 46, payY = 67;
    double numberCapPt = 10, numberValPt = 12;
    // A purchase document (FENT_H/FDET_H): the party is the supplier (FFR) and its
    // balance; "A Payer" prints always, the old balance by PrintOldBalance alone;
    // the title prints the party's address under its name; no check line, no driver.
    bool purchase = false;
};

// The set-up the A5 and the small-paper vouchers share: 5 mm margins at the
// top, bottom and left, the number column always, neither code, discount nor
// tick column, the daily number alone, a rounded column header row 31 high, the
// customer in 10 points, the number caption in 12 points and the values at 84.
VoucherStyle HalfPageVoucher();
// What the article references change on a voucher: the reference column, the
// catalogue's designation, no driver nor phone, no column moves.
VoucherStyle WithReferences(VoucherStyle s);
// The voucher of a purchase document: the supplier, the catalogue's
// designation, no driver, no balances question.
VoucherStyle OnPurchase(VoucherStyle s);
// The designation in 8 points, left as it is whatever its width.
VoucherStyle SmallDesignation(VoucherStyle s);

class TVoucherBase : public TRptLayout {
    Q_OBJECT
public:
    explicit TVoucherBase(const VoucherStyle& style, QObject* owner = nullptr);
    ~TVoucherBase() override;

    qint64 IdFact = 0;
    QString NoFact;
    QDate DFact;
    QTime HFact;
    qint64 IdClient = 0;
    QString ClientName;
    qint64 IdChauf = 0;
    int MP = 0;
    QString NB;
    Money MtHT, MtTVA, MtRemise, MtTH, MtTmb, MtVerse;
    int Avoir = 0;
    bool PrintBalances = true;
    bool PricesTTC = false;
    QString PartyAddress; // purchase documents: printed under the party's name

    report::Band* bdTitle;
    report::Band* bdDetail;
    report::Band* bdSummary;
    report::Band* pgFooter;

    const VoucherStyle& Style() const { return m_style; }
    // The command line's check: the document exists; the fields not handed over
    // are taken from its header row, as the invoice editor hands them over.
    bool DocumentExists() override;
    int LineCounter() const { return m_lineCounter; }

protected:
    void reportStart();
    void titleBeforePrint(report::Band& b);
    void fitCaptions(report::Band& b);
    void detailBeforePrint(report::Band& b);
    void summaryBeforePrint(report::Band& b);
    // the summary's steps: the driver, the balances, the totals as the paper
    // sets them out, a credit note's caption, the figures fitted to their room
    void summaryDriverLine(report::Band& b);
    void summaryBalances(report::Band& b, Money net, bool balances, bool oldBalance);
    void summaryTotalsBox(report::Band& b, Money net, bool balances);
    double stackTotalsRows(report::Band& b, bool rows);
    void summarySmallTotals(report::Band& b, Money net, bool balances);
    void summaryBarcodeTotals(report::Band& b);
    void summaryCreditNoteTotal(report::Band& b);
    void fitSummaryFigures(report::Band& b);
    void footerBeforePrint(report::Band& b, bool& print);
    void buildTitle();
    void buildColumns();
    void buildSummary();
    QString lineTable() const; // FDET, or FDET_H for a purchase document
    QString lineSql() const;
    bool packColumnOn() const;

    VoucherStyle m_style;
    // The article lines, read as the pages are laid out; rowCount() counts them
    // up to A5RowHeightCountLimit only, all the row height needs.
    std::unique_ptr<QueryRows> qDet;
    int m_lineCounter = 0;
    Money m_lineSum;
    // the lines' tax-inclusive amounts before their discounts (what they print
    // with tax-inclusive prices): the voucher's gross
    Money m_lineGross;
    double m_rowHeight = 0; // a line's row before its designation wraps
    bool m_packOn = false;
    // A counter sale's lines hold tax-inclusive prices: printed as they are.
    LinePrices m_prices = LinePrices::PreTax;
    // Pre-tax lines printed at tax-inclusive prices: what they lack of the
    // document's amount before its discount (its VAT taken on each rate's
    // base), printed on a row of its own.
    Money m_rounding;
    bool m_netLines = false; // the lines print after their own discount
};
