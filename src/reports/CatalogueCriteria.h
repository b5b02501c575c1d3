#pragma once
// What the report catalogue hands to its dispatch: one value read from the
// window's controls when the user prints. No listing reads a widget: the
// dispatch takes what each routine needs from here (checks, hand-over).
//
// Texts of the code edits stay texts (the routines check them: empty, not a
// number); lookup combos are resolved to ids, -1 when they hold no value.
#include <QDate>
#include <QString>
#include <functional>

struct CataloguePeriod {
    QDate from, to; // invalid: the text did not read as a date
};

struct CatalogueCriteria {
    // The selected catalogue row.
    int reportNo = 0; // NO_RAPPORT
    QString reportCode; // RAPPORT, trimmed
    QString title; // TITRE
    qint64 reportId = -1;

    int exerciseYear = 0;
    int paper = 255; // cmbPaper's index when it is enabled, else 255
    QString periodText; // the period caption the print button built

    // Period controls as the window holds them after the print button
    // (a chosen month has already been written into the two dates).
    QString dateDebText, dateFinText; // DateDeb, DateFin
    bool dateDebEnabled = false;
    int month = 0; // cmbMois: 0 none, 1..12
    // The three readings of the period: (A) the dates when DateDeb holds a
    // text, else the month; (B) the same, tested on DateDeb being enabled;
    // (C) the two dates as they stand.
    CataloguePeriod periodA, periodB, periodC;
    QDate endDate; // DateFin read as a date (DateF := DateFin)

    // Articles page.
    qint64 family = -1; // cmbFam
    QString familyName;
    qint64 excludedFamily = -1; // cmbFamEx
    QString excludedFamilyName;
    QString filterText; // edTextSearch, trimmed, upper case
    QString letters; // the letter buttons down, in order ("ABZ"); empty: none
    qint64 depot = -1; // cmbDepot
    QString depotName;

    // Customer page.
    QString customerCode; // edCode
    QString customerName; // ledClient
    bool withDetail1 = false;

    // Invoices page.
    int typeFact = 0; // cmbTypeFact's index
    QString typeFactText;
    bool withDetail = false;
    int caisse = 0; // cmbCaisse: 0 all, 1 sales invoices, 2 till tickets
    QString userKey; // key of cmbUser as text (user code, driver or vendor id), empty for none
    QString userName; // cmbUser's text

    // Period page.
    int sort = 0; // cmbTri
    QString supplierCode; // edFour
    QString supplierName; // lFour
    qint64 familyNw = -1; // cmbFamNw
    QString familyNwName;
    qint64 profitArticle = -1; // the tag of btnGetArt
    QString profitArticleName; // lDesig

    // Expenses page.
    qint64 expenseFamily = -1; // cmbFamDep
    QString expenseFamilyName;
    bool expenseDetail = false; // chkDetDep

    // Palmarès page (the article fields also serve the pages they are moved to).
    QString palmCustomerCode; // edCodeClt
    QString palmCustomerName; // lClient
    QString articleCode; // edCodeArt (as typed; the routines trim it)
    QString articleName; // lArticle
    qint64 palmFamily = -1; // cmbFam_Palm
    QString palmFamilyName;

    // Sales against purchases page.
    QString salesFromText, salesToText; // DateDebV, DateFinV
    bool salesDatesEnabled = true;
    int salesMonth = 0; // cmbMoisV
    QString purchasesFromText, purchasesToText; // DateDebH, DateFinH
    bool purchasesDatesEnabled = true;
    int purchasesMonth = 0; // cmbMoisH
    bool detail7 = true; // chkDetail

    // Customer payments page.
    QString vcrCode, vcrName; // edVCR, lVCR
    bool vcrOutsideInvoices = false; // chkTypeVrsC
    int paymentType = 0; // cmbMP: 0 cash, 1 cheque, 2 all
    bool vcrShown = false; // the customer fields are shown (code "RPT_LIST_VCR_D")

    // Supplier payments page.
    QString vfrCode, vfrName; // edVFR, lVFR
    bool vfrOutsideInvoices = false; // chkTypeVrsF
    bool vfrShown = false; // code "RPT_LIST_VFR_D"

    // Packaging page.
    QString packagingPartyCode = QStringLiteral("-1"); // edClt_Emb
    QString packagingPartyName; // lClt_Emb
    qint64 commercial = -1; // cmbCom
    QString commercialName;

    // Whether a code typed in a criteria edit names a row of the dossier: the
    // checks refuse a code that names none with the field's message, as they
    // refuse a text that is not a number. The catalogue looks the codes up in
    // the dossier; unset, every code of zero or more counts as naming one.
    enum class CodeTable { Customer, Supplier, Article };
    std::function<bool(CodeTable, qint64)> codeExists;
};
