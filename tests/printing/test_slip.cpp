// Transfer and packaging notes, payment receipt and cheque deposit form read
// through their page model; every label and slip layout from the command line.
#include "platform/Format.h"
#include "printing/URptBonEmbCL.h"
#include "printing/URptBon_Transfert.h"
#include "printing/URptBord_VCR.h"
#include "printing/URptRecuVersement.h"
#include "support/PdfFiles.h"
#include "test_label_fixture.h"

using namespace report;
using namespace labeltest;

namespace {
// Fills in what the calling window hands to the note. Only id 40 gets the number 000012, any other
// id gets 000003, and the table name decides where the lines are read. The first test below
// expects this number followed by the year of DFact, as in "000012/2024".
void handOverTransfer(TfrmRptBon_Transfert& t, qint64 id, const char* table) {
    t.IdFact = id;
    t.NoFact = id == 40 ? QStringLiteral("000012") : QStringLiteral("000003");
    t.DFact = QDate(2024, 3, 15);
    t.HFact = QTime(10, 30);
    t.DetailTable = QString::fromLatin1(table);
    t.DepotSrcName = QStringLiteral("Dépôt central");
    t.DepotDstName = QStringLiteral("Magasin Blida");
    t.NB = QStringLiteral("Livrer avant midi");
}
} // namespace

// One form object is printed three times here, so the line counter and the settings have to be
// taken afresh inside Pages() and not once when the form is built.
TEST_F(LabelDbTest, TransferNoteNumbersItsLinesFromOneAtEveryPrint) {
    TfrmRptBon_Transfert frm;
    handOverTransfer(frm, 40, "FDET_TR");
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    EXPECT_EQ(TextOf(p, "vNo"), QStringLiteral("000012/2024"));
    EXPECT_EQ(TextOf(p, "vDate"), QStringLiteral("15/03/2024 à 10:30:00"));
    EXPECT_EQ(TextOf(p, "vSrc"), QStringLiteral("Dépôt central"));
    EXPECT_EQ(TextOf(p, "vDst"), QStringLiteral("Magasin Blida"));
    EXPECT_EQ(TextOf(p, "vNB"), QStringLiteral("Livrer avant midi"));
    EXPECT_EQ(TextOf(p, "lStatut"), QStringLiteral("SARL NARDEX TEST"));
    EXPECT_EQ(TextOf(p, "lVersion"), QStringLiteral("Nardex 1.0.0.1"));
    EXPECT_EQ(TextOf(p, "lPage"), QStringLiteral("Page : 1"));
    EXPECT_EQ(TextsOf(p, "dbNo"), QStringList({"1", "2", "3"}));
    // by NUM: 25 of pack 10, 3 of pack 12, 7 of an article without pack size
    EXPECT_EQ(TextsOf(p, "dbDesig"), QStringList({"Huile de table 5L", "Café moulu 250g", "Chambre froide"}));
    // The pack column is quantity / pack size "x" pack size: 25 / 10 gives "2.5x10". A quantity of
    // 3 is less than the pack of 12 and prints "--", and so does the article that has no pack
    // size.
    EXPECT_EQ(TextsOf(p, "dbColis"), QStringList({"2.5x10", "--", "--"}));
    EXPECT_EQ(TextsOf(p, "dbQte"), QStringList({"25.00", "3.00", "7.00"}));
    EXPECT_EQ(p.allNamed(QStringLiteral("shpCheck")).size(), 3u);
    // printed again from the preview: numbered from 1 again
    EXPECT_EQ(TextsOf(frm.Pages().pages[0], "dbNo"), QStringList({"1", "2", "3"}));

    // The setting lives in the shared working context and is switched on between two prints of the
    // same form: "25.00" becomes "25" without handing the document over again. It stays on for the
    // pending transfer below, where numbers and packs are compared but not quantities.
    WC().PrintIntegerQty = true;
    EXPECT_EQ(TextsOf(frm.Pages().pages[0], "dbQte"), QStringList({"25", "3", "7"}));

    // the pending transfer prints its own lines the same way
    TfrmRptBon_Transfert pending;
    // The table name goes with the id: transfer 41 has its lines in FDET_TR_ATT, and the command
    // line test further down gets "Document introuvable" for 41 when that table is not named.
    handOverTransfer(pending, 41, "FDET_TR_ATT");
    const Page pp = pending.Pages().pages[0];
    EXPECT_EQ(TextsOf(pp, "dbNo"), QStringList({"1", "2"}));
    EXPECT_EQ(TextsOf(pp, "dbColis"), QStringList({"4x1", "3x10"}));

    // any other line table is refused
    TfrmRptBon_Transfert other;
    // The id is a valid one, so the refusal comes from the table name alone. The exception leaves
    // Pages(), not the assignment of DetailTable, and the command line turns the same case into an
    // "Erreur :" message.
    handOverTransfer(other, 40, "FDET");
    EXPECT_THROW(other.Pages(), std::invalid_argument);
}

// The pack size arrives as a QVariant and three odd cases must stay apart: a null value and a text
// that is no number both give "--", while a numeric zero counts as a pack of one, so 7 prints as
// "7x1". The limit is inclusive, since 10 in packs of 10 gives "1x10". A fractional pack works
// too: 10 / 2.5 prints "4x2.5".
TEST_F(LabelDbTest, TransferPackTextDividesTheQuantityByThePackSizeWhenItFits) {
    struct Case {
        QVariant cond;
        const char* qte;
        const char* text;
    } cases[] = {
        {QVariant::fromValue(Money(10)), "25", "2.5x10"},
        {QVariant::fromValue(Money(10)), "10", "1x10"},
        {QVariant::fromValue(Money(12)), "3", "--"},
        {QVariant::fromValue(Money(0)), "7", "7x1"},
        {QVariant(), "7", "--"},
        {QVariant(QStringLiteral("abc")), "7", "--"},
        {QVariant::fromValue(Money::fromString(QStringLiteral("2.5"))), "10", "4x2.5"},
    };
    // PackText is called on the class, without a form or a document, so the rule is checked apart
    // from any page. The quantity is added to a failure's message to tell the cases apart, though
    // 25, 10 and 7 are not all unique in the table.
    for (const Case& c : cases)
        EXPECT_EQ(TfrmRptBon_Transfert::PackText(c.cond, Money::fromString(QString::fromLatin1(c.qte))),
                  QString::fromLatin1(c.text))
            << c.qte;
}

// Side chooses which party the note belongs to: "C" reads a customer and "F" a supplier, and the
// caption, the party's number and the name follow from it. Both sides share the title and the A5
// page.
TEST_F(LabelDbTest, PackagingNotePrintsTheCustomerOrTheSupplierSide) {
    struct Case {
        const char* side;
        qint64 id;
        const char* caption;
        const char* partyId;
        const char* name;
        const char* number;
        QStringList labels, quantities;
    } cases[] = {
        {"C", 50, "Client : ", "500", "SARL CLIENT UN", "00007", {"Palette bois", "Caisse plastique"}, {"3", "12"}},
        {"F", 51, "Fournis.: ", "700", "ETS FOURNISSEUR", "00003", {"Caisse plastique"}, {"40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        TfrmRptBonEmbCL frm;
        frm.Side = QString::fromLatin1(c.side);
        frm.IdFact = c.id;
        // The document is looked up before printing, with Side and IdFact already set, because the
        // answer depends on both: note 50 exists for "C" and not for "F", as the end of this test
        // shows.
        ASSERT_TRUE(frm.DocumentExists());
        ReportPages pages = frm.Pages();
        ASSERT_EQ(pages.count(), 1);
        EXPECT_NEAR(pages.pages[0].size.width(), MmToUnits(148), 0.01); // A5
        const Page& p = pages.pages[0];
        EXPECT_EQ(TextOf(p, "lTitre"), QStringLiteral("Bons de Consigne - Rendue"));
        EXPECT_EQ(TextOf(p, "lParty"), QString::fromUtf8(c.caption));
        EXPECT_EQ(TextOf(p, "dbPartyId"), QString::fromLatin1(c.partyId));
        EXPECT_EQ(TextOf(p, "dbNom"), QString::fromLatin1(c.name));
        EXPECT_EQ(TextOf(p, "dbNoFact"), QString::fromLatin1(c.number));
        EXPECT_EQ(TextsOf(p, "dbLibelle"), c.labels); // in the packaging types' order
        // Only the number of packaging ids is compared, one for each label. Their values are left
        // open.
        EXPECT_EQ(TextsOf(p, "dbIdEmb").size(), c.labels.size());
        EXPECT_EQ(TextsOf(p, "dbQte"), c.quantities);
        EXPECT_TRUE(Named(p, "ruleEnd"));
    }
    TfrmRptBonEmbCL wrongSide;
    wrongSide.Side = QStringLiteral("F");
    wrongSide.IdFact = 50; // a customer note asked on the supplier side
    EXPECT_FALSE(wrongSide.DocumentExists());
}

// A single page carries two copies of the receipt, so a text that is printed at all turns up twice
// in the lists below. The same payment is printed first without and then with the balance box, and
// the setting stays on for the cheque and the loan that follow.
TEST_F(LabelDbTest, ReceiptPrintsTwoCopiesAndItsBalanceBoxOnlyWithTheSettingAndATime) {
    TfrmRptRecuVersement frm;
    // Setting Id by name is enough to fill the receipt from payment 60: party, amount, mode and
    // date are not handed over separately.
    ASSERT_TRUE(frm.SetField(QStringLiteral("Id"), QStringLiteral("60"))); // cash, as the payments window hands it
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    Page p = pages.pages[0];
    EXPECT_EQ(TextsOf(p, "vNoVrs"), QStringList({"60", "60"}));
    EXPECT_EQ(TextsOf(p, "vPartyName"), QStringList({"SARL CLIENT UN", "SARL CLIENT UN"}));
    EXPECT_EQ(TextsOf(p, "vMontant"), QStringList({"1 500.00", "1 500.00"}));
    // QStringList(2, x) is a list of two equal entries, one for each copy. The expected words come
    // from AmountInWords itself, so this checks that the receipt prints that function's result and
    // says nothing about its wording.
    EXPECT_EQ(TextsOf(p, "vLettres"), QStringList(2, AmountInWords(Money(1500))));
    EXPECT_EQ(TextsOf(p, "vMode"), QStringList({"ESPECES", "ESPECES"}));
    // A cash payment has neither bank nor cheque number, and both places print "/" instead of
    // staying blank.
    EXPECT_EQ(TextsOf(p, "vBank"), QStringList({"/", "/"}));
    EXPECT_EQ(TextsOf(p, "vCheque"), QStringList({"/", "/"}));
    EXPECT_EQ(TextsOf(p, "vDate"), QStringList({"15/03/2024", "15/03/2024"}));
    auto nos = p.allNamed(QStringLiteral("vNoVrs"));
    // The second copy is the first one moved down by CopyOffset. Comparing the two tops catches a
    // copy that is drawn at another distance or over the first.
    EXPECT_NEAR(nos[1]->rect.top() - nos[0]->rect.top(), TfrmRptRecuVersement::CopyOffset, 1e-6);
    EXPECT_TRUE(p.allNamed(QStringLiteral("shpSolde")).empty()); // the setting is off

    WC().PrintOldBalance = true;
    p = frm.Pages().pages[0];
    // opening 11 900, nothing else before this payment of 1 500 at 10:00:00
    EXPECT_EQ(TextsOf(p, "vOldSolde"), QStringList({"11 900.00", "11 900.00"}));
    EXPECT_EQ(TextsOf(p, "vVersement"), QStringList({"1 500.00", "1 500.00"}));
    // The new balance is the old one less the payment: 11 900.00 - 1 500.00 = 10 400.00.
    EXPECT_EQ(TextsOf(p, "vNewSolde"), QStringList({"10 400.00", "10 400.00"}));
    // The caption carries the payment's own date and time, as the balance is read at that moment
    // and not at the time of printing.
    EXPECT_EQ(TextOf(p, "lNewSolde"), QStringLiteral("Nouveau solde au 15/03/2024 à 10:00:00"));
    EXPECT_EQ(p.allNamed(QStringLiteral("shpSolde")).size(), 2u);

    // the cheque payment
    TfrmRptRecuVersement cheque;
    cheque.SetField(QStringLiteral("Id"), QStringLiteral("61"));
    p = cheque.Pages().pages[0];
    EXPECT_EQ(TextOf(p, "vMode"), QStringLiteral("CHEQUE"));
    EXPECT_EQ(TextOf(p, "vBank"), QStringLiteral("BNA Blida"));
    EXPECT_EQ(TextOf(p, "vCheque"), QStringLiteral("1234567"));
    // The cheque starts where the cash payment ended, so its old balance is 10 400.00. Taking off
    // 2 500.50 leaves 7 899.50.
    EXPECT_EQ(TextOf(p, "vOldSolde"), QStringLiteral("10 400.00"));
    EXPECT_EQ(TextOf(p, "vNewSolde"), QStringLiteral("7 899.50"));

    // the loan window hands no time: no balance box (its readings would run backwards)
    TfrmRptRecuVersement loan;
    loan.NoVrs = QStringLiteral("12");
    loan.DateVrs = QDate(2024, 3, 15);
    loan.IdParty = 500;
    loan.PartyName = QStringLiteral("M. PRETEUR");
    loan.Montant = Money(800);
    // A null QTime and midnight both count as "no time". Midnight is a valid QTime, so a test for
    // validity alone would still print the box in the second round.
    for (const QTime& t : {QTime(), QTime(0, 0)}) {
        loan.TimeVrs = t;
        p = loan.Pages().pages[0];
        // PrintOldBalance is still on from above, which leaves the lacking time as the reason for
        // the missing box. The two copies of the receipt are printed all the same.
        EXPECT_TRUE(p.allNamed(QStringLiteral("vOldSolde")).empty());
        EXPECT_TRUE(p.allNamed(QStringLiteral("shpSolde")).empty());
        EXPECT_EQ(TextsOf(p, "vPartyName").size(), 2);
        EXPECT_TRUE(TextsOf(p, "vMode").isEmpty()); // left empty by this caller
    }
}

// All fields are handed over by hand, without a payment id. The bank's address lines and the place
// come from installation settings, which have to be stored before Pages() is called.
TEST_F(LabelDbTest, DepositFormPrintsTwoCopiesWithTheAmountInCapitalWords) {
    setInstallation(QStringLiteral("BANK_AGENCY_1"), QStringLiteral("BNA Agence 512"));
    setInstallation(QStringLiteral("BANK_AGENCY_2"), QStringLiteral("Boulevard Larbi Tebessi"));
    setInstallation(QStringLiteral("DEPOSIT_PLACE"), QStringLiteral("Blida"));
    TfrmRptBord_VCR frm;
    frm.Bank = QStringLiteral("BNA Blida");
    frm.ChequeNo = QStringLiteral("1234567");
    frm.Drawer = QStringLiteral("M. AMRANI");
    frm.DateVrs = QDate(2024, 3, 16);
    frm.Montant = Money::fromString(QStringLiteral("2500.50"));
    frm.Cheque = true;
    ReportPages pages = frm.Pages();
    ASSERT_EQ(pages.count(), 1);
    const Page& p = pages.pages[0];
    // The form prints the words in capitals, so the expected text goes through toUpper() as well.
    // It is built from the same amount that the figures below show as "2 500.50".
    const QString words = AmountInWords(frm.Montant).toUpper();
    EXPECT_EQ(words, words.toUpper());
    EXPECT_EQ(TextsOf(p, "vLettres"), QStringList({words, words}));
    EXPECT_EQ(TextsOf(p, "vSomme"), QStringList({"2 500.50", "2 500.50"}));
    EXPECT_EQ(TextsOf(p, "vTotal"), QStringList({"2 500.50", "2 500.50"}));
    EXPECT_EQ(TextsOf(p, "vTireur"), QStringList({"M. AMRANI", "M. AMRANI"}));
    // The place comes from DEPOSIT_PLACE and the date from DateVrs, joined by ", le ".
    EXPECT_EQ(TextsOf(p, "vLieuDate"), QStringList({"Blida, le 16/03/2024", "Blida, le 16/03/2024"}));
    EXPECT_EQ(TextsOf(p, "lAgence1"), QStringList({"BNA Agence 512", "BNA Agence 512"}));
    // BANK_AGENCY_1 and BANK_AGENCY_2 are set above and a third line is not. An empty line leaves
    // no text on either copy.
    EXPECT_TRUE(TextsOf(p, "lAgence3").isEmpty()); // a line the installation leaves empty
    EXPECT_EQ(TextsOf(p, "lCompte").first(), QStringLiteral("Compte N° : 001 00123 0123456789 12"));
    // Both copies are titled, the lower one at the copy's offset.
    EXPECT_EQ(TextsOf(p, "lTitre"),
              QStringList({"BORDEREAU DE VERSEMENT DE CHEQUES", "BORDEREAU DE VERSEMENT DE CHEQUES"}));
    const auto titles = p.allNamed(QStringLiteral("lTitre"));
    ASSERT_EQ(titles.size(), 2u);
    // The caption and the sum are both measured against CopyOffset, so the title and the body of
    // the lower copy must have moved by the same distance.
    EXPECT_NEAR(titles[1]->rect.top() - titles[0]->rect.top(), TfrmRptBord_VCR::CopyOffset, 1e-6);
    auto sums = p.allNamed(QStringLiteral("vSomme"));
    EXPECT_NEAR(sums[1]->rect.top() - sums[0]->rect.top(), TfrmRptBord_VCR::CopyOffset, 1e-6);
}

// The company's account is printed once: a stored value that carries its own
// caption (the dossier's field starts as "R.I.B : ") is printed as stored, a
// bare number under the slip's caption.
TEST_F(LabelDbTest, DepositFormPrintsTheCompanysAccountOnce) {
    // The caption is left out when the stored text brings its own, written "R.I.B" or "RIB". The
    // first row holds a caption without a number: it still counts as captioned and prints as it
    // is, less the blank at its end. An empty value gives the slip's caption alone.
    const struct {
        const char* stored;
        const char* printed;
    } cases[] = {
        {"R.I.B : ", "R.I.B :"},
        {"R.I.B : 001 00123 0123456789 12", "R.I.B : 001 00123 0123456789 12"},
        {"RIB: 007 99999 0000011111 40", "RIB: 007 99999 0000011111 40"},
        {"001 00123 0123456789 12", "Compte N° : 001 00123 0123456789 12"},
        {"", "Compte N° :"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The account belongs to the working context and not to the form, so it is set before the
        // form is filled and printed.
        WC().CompanyRIB = QString::fromUtf8(c.stored);
        TfrmRptBord_VCR frm;
        // Payment 61 is the cheque. Payment 60 is cash and could not be used here, because the
        // form refuses it.
        ASSERT_TRUE(frm.SetField(QStringLiteral("Id"), QStringLiteral("61")));
        const Page p = frm.Pages().pages.at(0);
        const QString printed = QString::fromUtf8(c.printed);
        EXPECT_EQ(TextsOf(p, "lCompte"), QStringList({printed, printed}));
    }
}

// A cash payment has no deposit slip: the command line refuses it and writes
// no file.
TEST_F(LabelDbTest, DepositFormIsRefusedForACashPayment) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slip.pdf"));
    QString msg;
    // Payment 60 exists, so this is not the "Document introuvable" case: the command finds it,
    // refuses it for its mode and returns 1 with the reason in msg.
    EXPECT_EQ(RunPdfCommand({QStringLiteral("TfrmRptBord_VCR"), QStringLiteral("60"), file}, &msg), 1);
    EXPECT_EQ(msg,
              QStringLiteral("Erreur : Ce versement est en espèces : le bordereau de versement ne s'imprime que "
                             "pour un chèque."));
    EXPECT_FALSE(QFile::exists(file));
    // handed over without the cheque flag, the form is not generated
    TfrmRptBord_VCR handed;
    // An amount alone does not make a cheque: Cheque keeps its default, and Pages() throws before
    // any page is returned.
    handed.Montant = Money::fromString(QStringLiteral("200"));
    EXPECT_THROW(handed.Pages(), std::invalid_argument);
}

TEST_F(LabelDbTest, EveryLabelAndSlipLayoutRendersFromTheCommandLine) {
    // The label size comes from the working context, which gives the 50 mm pages in the table.
    // Other layouts keep a width of their own (45 mm for TfrmRptEtiqArt45_35) or take it from a
    // field, as LabelWidthMM=60 does.
    WC().LabelWidth = 50;
    WC().LabelHeight = 30;
    // The arguments are written without the output file, which the loop inserts at index 2. Each
    // row therefore needs at least a layout and an id, and its "name=value" fields move up behind
    // the file.
    struct Case {
        QStringList args; // layout, id, fields
        const char* text; // a text of the PDF
        double widthMm; // of its first page
    } cases[] = {
        {{"TfrmRptEtiqArt", "1", "LabelCount=2"}, "124.00 DA", 50},
        {{"TfrmRptEtiqArt_A4", "2", "LabelCount=6"}, "Café moulu 250g", 210},
        {{"TfrmRptEtiqArt45_35", "1"}, "119.00 DA", 45},
        {{"TfrmRptEtiq_Lot", "0", "BatchNumber=L-77", "ManufactureDate=01/03/2024", "ExpiryDate=31/03/2024"},
         "L-77",
         50},
        {{"TfrmRptEtiqNomClt", "500"}, "SARL CLIENT UN", 50},
        {{"TfrmRptGondole", "0"}, "Chambre froide", 210},
        {{"TfrmRptGondole_Etiq", "1", "LabelWidthMM=60", "LabelHeightMM=25"}, "100.00", 60},
        {{"TfrmRptGondole_Ref", "2"}, "CM-250", 210},
        {{"TfrmRptGondole_Ref_Pelm", "1"}, "HT-5", 210},
        {{"TfrmRptSmall_Gondole", "30"}, "????", 297},
        {{"TfrmRptBon_Transfert", "41", "DetailTable=FDET_TR_ATT"}, "000003/2024", 210},
        {{"TfrmRptBon_Transfert", "40", "NB=Fragile"}, "Fragile", 210},
        {{"TfrmRptBonEmbCL", "51", "Side=F"}, "ETS FOURNISSEUR", 148},
        {{"TfrmRptRecuVersement", "61"}, "BNA Blida", 210},
        {{"TfrmRptBord_VCR", "61", "DateVrs=20/03/2024"}, "20/03/2024", 210},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const QString file = dir.filePath(QStringLiteral("%1.pdf").arg(++n));
        QStringList args = c.args;
        // The command expects layout, id, file, then fields: {"TfrmRptBonEmbCL", "51", "Side=F"}
        // becomes {"TfrmRptBonEmbCL", "51", "13.pdf" with its folder, "Side=F"}.
        args.insert(2, file);
        QString msg;
        ASSERT_EQ(RunPdfCommand(args, &msg), 0) << msg.toStdString();
        EXPECT_TRUE(PdfText(file).contains(QString::fromUtf8(c.text)));
        EXPECT_NEAR(PdfPageSizeMm(file).width(), c.widthMm, 0.3);
    }
    // 1.pdf belongs to the first row of the table, whose LabelCount=2 gives one page per label.
    // Moving another row to the top would break this check.
    EXPECT_EQ(PdfPageCount(dir.filePath("1.pdf")), 2);

    // Two kinds of refusal share the exit code 1: a layout or document that cannot be found, and a
    // layout that raises an error, whose text follows "Erreur : ". TfrmRptBon_Transfert 41 is
    // refused because its lines are in the pending table, which is not named here.
    struct Refused {
        QStringList args;
        const char* message;
    } refused[] = {
        {{"TfrmRptEtiquette", "1"}, "État inconnu : TfrmRptEtiquette"},
        {{"TfrmRptEtiqArt", "77"}, "Document introuvable : TfrmRptEtiqArt n° 77"},
        {{"TfrmRptEtiqNomClt", "501"}, "Document introuvable : TfrmRptEtiqNomClt n° 501"},
        {{"TfrmRptGondole", "77"}, "Document introuvable : TfrmRptGondole n° 77"},
        {{"TfrmRptSmall_Gondole", "31"}, "Document introuvable : TfrmRptSmall_Gondole n° 31"},
        {{"TfrmRptBon_Transfert", "41"}, "Document introuvable : TfrmRptBon_Transfert n° 41"},
        {{"TfrmRptBonEmbCL", "52"}, "Document introuvable : TfrmRptBonEmbCL n° 52"},
        {{"TfrmRptRecuVersement", "99"}, "Document introuvable : TfrmRptRecuVersement n° 99"},
        {{"TfrmRptBord_VCR", "99"}, "Document introuvable : TfrmRptBord_VCR n° 99"},
        {{"TfrmRptBon_Transfert", "40", "DetailTable=FDET"},
         "Erreur : Table de lignes inconnue pour le bon de transfert : FDET"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.args.join(QLatin1Char(' ')).toStdString());
        // The same file name serves for each refusal. That works as long as none of them writes
        // it: a file left by one case would make the later ones fail too.
        const QString file = dir.filePath(QStringLiteral("refused.pdf"));
        QStringList args = r.args;
        args.insert(2, file);
        QString msg;
        EXPECT_EQ(RunPdfCommand(args, &msg), 1);
        EXPECT_EQ(msg, QString::fromUtf8(r.message));
        EXPECT_FALSE(QFile::exists(file));
    }
}
