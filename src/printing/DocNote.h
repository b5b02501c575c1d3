#pragma once
// The configurable A4 document of the delivery-note family and of the invoice
// variants: letterhead (company identity, fixed letterhead or framed), title and
// document box, client block, column set, line kinds with the frame fill, page
// bands with or without carry-forward, and one of the summary forms. Each layout
// class of the family is a DocStyle handed to this base, plus its own fields.
#include <QDate>
#include <QTime>
#include <memory>
#include <optional>
#include <vector>
#include "printing/DocBlocks.h"
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

enum class LetterheadKind { Company, Fixed, Framed };
enum class ClientForm { Coded, Doit, DoitCoded, Full, Captioned, CaptionedCode, NameAddress };
enum class SummaryKind {
    Note, // delivery note: HT, VAT, oil tax, total, driver
    NoteTtc, // delivery note split out of a tax-inclusive total
    NoteBalance, // delivery note with the customer's balances
    NoteFixed, // fixed-letterhead delivery note: HT, VAT, total
    OneTotal, // one "Montant Total TTC :"
    InvoiceRef, // totals without oil tax, due date
    InvoiceTtc, // tax-inclusive captions, placement table
    InvoiceQuorel, // Ref totals and the VAT breakdown
    InvoiceTtcQuorel, // fixed rows
    Proforma, // HT, discount, net, VAT, oil tax, stamp, total placed after the last row
    ProformaTtc, // the Proforma rows over the figures confirmed in the prepare step
    ProformaTtcQuorel, // tax-inclusive gross, discount, net, stamp; every row printed
    NoteOnly, // the note text alone, no totals
    CreditNote // the Proforma rows under the credit-note sentence
};
enum class QtyForm { MoneyText, Amount, Untrimmed };
enum class PaymentNames { Standard, Words, None };

struct DocStyle {
    bool invoice = false; // the invoice family (document box with payment mode)
    QString reportTitle;
    report::PageSetup page = report::PageSetup::A4();
    double bandWidth = 718;
    LetterheadKind letterhead = LetterheadKind::Company;
    bool logoFitting = true;
    bool noNisLine = false;
    double titleHeight = 333;
    QString titleText; // "BON  DE  LIVRAISON", "F A C T U R E"
    double titleFontPt = 16;
    ClientForm client = ClientForm::Coded;
    std::vector<DocColumn> columns;
    void setColumns(const DocColumnSet& set) {
        columns = set.columns;
        detailRules = set.detailRules;
        headerRules = set.headerRules;
    }
    double detailFontPt = 9;
    QString detailFamily = QStringLiteral("Arial");
    std::vector<double> detailRules; // empty: no rules in the rows
    std::vector<double> headerRules;
    bool rulesAlways = false; // column rules whatever PrintVertLines says
    double totalsRuleX = -1; // rules that also need the prices printed
    double packRuleX = -1; // rules that also need the pack column
    bool frameFill = true;
    double firstFrame = 715;
    double nextFrame = 600;
    bool frameByLineCount = false; // 704 / 722 / 572 by the number of lines
    int defaultRowHeight = 22;
    bool rowTable = true;
    bool pageBands = true;
    bool carryForward = false;
    QString footerCaption = QStringLiteral("BL No : ");
    bool versionInFooter = false;
    bool versionInSummary = true;
    bool askTotals = true; // "Voulez-vous imprimer les totaux ?"
    bool serials = false;
    bool desigArtAlways = false;
    bool discountInAmount = false;
    bool suffixNumber = true; // suffix rule; false: always NOFACT/YY
    bool suffixAsInvoiceRef = false;
    QtyForm qty = QtyForm::MoneyText;
    PaymentNames payment = PaymentNames::Standard;
    bool creditTitle = true; // "FACTURE D'AVOIR"
    bool creditNumberCaption = true; // "Avoir N° :"
    QString creditNumberText = QStringLiteral("Avoir N° :");
    bool oilTax = true;
    bool weight = false;
    bool vatTable = false;
    bool vatTableMessage = false;
    bool fixedQuestionDate = false; // "Imprimer la date facture ?"
    SummaryKind summary = SummaryKind::Note;
    double summaryHeight = 190;
    QString lineExtra; // extra columns of the line query (", REF")
    QString headerFields; // header query fields
    bool dueDate = true; // invoice summaries: the due date or payment delay
    bool fixedTables = false; // FENT / FDET whatever the fields say
    bool defaultInvoiceTables = false; // FENT / FDET at creation
    // A purchase document: FENT_H / FDET_H, the party block reads the supplier
    // (FFR by the header's ID_FOUR).
    bool supplierSide = false;
    QString creditTitleText = QStringLiteral("FACTURE D'AVOIR");
    // The layout's own table pairs (header, lines); the first one is set at
    // creation. Empty: the delivery-note and invoice tables.
    std::vector<std::pair<QString, QString>> ownTables;
    bool keepTitleText = false; // the title label keeps whatever the caller put in it
    bool headerRefOnPages = true; // invoice family: the document reference in the page header
    bool footerOnLastPage = false; // the page footer also prints under the summary
    bool offerTexts = false; // payment terms and offer validity in the summary
    bool fixedFrameDepth = false; // every row's rules take the frame depth from its own top
};

class TDocNoteLayout : public TRptLayout {
    Q_OBJECT
public:
    explicit TDocNoteLayout(DocStyle style, QObject* owner = nullptr);
    ~TDocNoteLayout() override;

    qint64 IdFact = 0;
    QString HeaderTable = QStringLiteral("FENT_L");
    QString DetailTable = QStringLiteral("FDET_L");
    // The answer to the totals question; asked in the prepare step when not set.
    std::optional<bool> PrintTotals;

    report::Band* pgHeader = nullptr;
    report::Band* bdTitle = nullptr;
    report::Band* DetailBand = nullptr;
    report::Band* bdSerial = nullptr;
    report::Band* bdSummary = nullptr;
    report::Band* pgFooter = nullptr;

    bool DocumentExists() override;
    const DocStyle& Style() const { return m_style; }

    int LineCounter() const { return m_lineCounter; }
    int RowHeight() const { return m_rowHeight; }
    double FrameHeight() const { return m_frameHeight; }

protected:
    virtual void prepare();
    virtual void fillSummary(report::Band& s);
    virtual void started() {} // after the report start: header and lines are open
    void checkTables() const;
    QString numberText() const;
    QString docRef() const; // NOFACT/YY + "  du " + DFACT
    Money headerMoney(const char* name) const;
    // "CLIENT :" or "FOURNISSEUR :": the party block's caption on a credit note
    QString partyCaption() const;

    DocStyle m_style;
    std::unique_ptr<QueryRows> qEnt;
    std::unique_ptr<QueryRows> qDet;
    ClientData m_client;
    QString m_clientId;
    QImage m_logo;
    int m_lineCounter = 0;
    int m_rowHeight = 22;
    double m_frameHeight = 0;
    Money m_oilTax;
    Money m_subTotal; // the printed line amounts since the last sub-total line
    Money m_weight;
    VatTable m_vat;
    // The prices a sales document's lines hold: a counter sale's lines print
    // their tax-inclusive amounts whatever the paper's prices.
    LinePrices m_prices = LinePrices::PreTax;
    QString m_headerLeft;
    std::optional<bool> m_printDate;
    // tax-inclusive delivery note: the figures confirmed in the prepare step
    Money m_ttcHT, m_ttcVAT, m_ttcTotal, m_ttcStamp;
    // the party block reads the supplier (FFR, header's ID_FOUR) instead of the customer
    bool m_supplierParty = false;
    // delivery note with balances
    Money m_balanceBefore, m_balanceAfter, m_paid, m_documentTotal;
    // what the lines printed in their amount column add up to
    Money m_printedLines;
    // the tax-inclusive papers' pre-tax lines: what they lack of the document's
    // amount before its discount (TaxInclusiveRounding)
    Money m_rounding;
    int m_creditSign = 0; // a credit note: the sign that turns its stored total into what it gives

private:
    void buildTitle();
    void buildDetail();
    void buildSummary();
    void buildPageBands();
    void reportStart();
    void titleBeforePrint(report::Band& b);
    void fillFramedNameAndAddress(report::Band& b);
    void detailBeforePrint(report::Band& b);
    void serialBeforePrint(report::Band& b, bool& print);
    void sizeRules(double h);
    void clipRules(report::ReportPages& pages);
    void fillDueDate(report::Band& s);
    // The summary, one part per kind of paper.
    struct SummaryFields;
    void fillDriverAndNote(SummaryFields& f);
    void fillNoteTotals(SummaryFields& f, bool totals);
    void fillNoteBalance(SummaryFields& f);
    void fillInvoiceTotals(SummaryFields& f);
    void fillVatRecap(SummaryFields& f);
    void fillProformaTotals(SummaryFields& f);
    void fillTaxInclusiveInvoiceTotals(SummaryFields& f);
    QString colName(ColKind k) const;
    bool packShown() const;
};

// Client-name fitting: the font loses one point while the wrapped text is taller
// than limit, and stops at 6 points.
void FitNameFont(report::Element& name, double limit);
// The pack text of a line: QTE / c "x" c when COND is a number c (0 counts as
// 1) not above QTE, else "--".
QString PackText(Money qte, const QString& cond);
