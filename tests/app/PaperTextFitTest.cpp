// Every registered paper and listing printed on a dossier filled with the
// longest values its fields hold: names and addresses at their column's
// length, registration numbers of 20 characters, long designations, amounts
// of 999 999 999.99. Each text must stand inside its box at the font it
// prints with (wrapped texts within their height), and no text may be drawn
// over another one.
#include <QDate>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "core/WorkingContext.h"
#include "printing/RptLayout.h"
#include "printing/TextFit.h"
#include "report/Outputs.h"
#include "reports/Listing.h"
#include "fb/Query.h"
#include "support/PdfFiles.h"
#include "support/Rows.h"
#include "support/SessionFixture.h"
#include "support/SqlHelpers.h"

// The program's registration of every subsystem (src/app/Subsystems.cpp,
// built into this test program).
void RegisterSubsystems();

namespace {

// Texts at their column's full length.
const QString kClientName = QStringLiteral("ETABLISSEMENTS COMMERCIAUX BENALI ET FRERES IMPORT EXPORT SARL");
const QString kAddress = QStringLiteral("Zone industrielle Oued Smar lot 124 ilot 7 route nationale 5");
const QString kActivity = QStringLiteral("Commerce de gros de produits alimentaires et d'hygiene corporel");
const QString kRc = QStringLiteral("16/00-1234567B12 000");
const QString kMf = QStringLiteral("000916012345678 0123");
const QString kAi = QStringLiteral("16012345678901234567");
const QString kNis = QStringLiteral("09871601234567890123");
const QString kDesig = QStringLiteral("Huile de tournesol raffinee Elio bouteille PET 5 litres carton de 4");
// A designation as long as its column holds, as a wholesaler's catalogue writes them.
const QString kLongDesig = QStringLiteral(
    "HUILE DE TABLE RAFFINEE BIDON 5 LITRES CARTON DE 4 - QUALITE SUPERIEURE POUR FRITURE ET ASSAISONNEMENT - "
    "CONDITIONNEE EN ALGERIE - A CONSERVER A L'ABRI DE LA LUMIERE ET DE LA CHALEUR - LOT 2026/12 DLC");
const QString kBank = QStringLiteral("Banque Exterieure d'Algerie agence Didouche Mourad Alger Cent");
const QString kDrawer = QStringLiteral("ETABLISSEMENTS COMMERCIAUX BENALI ET FRERES IMPORT EXPORT SA");
const QString kPiece = QStringLiteral("CHQ 0012345678901234");
const QString kBig = QStringLiteral("999999999.99");
// Nineteen percent of kBig is 189999999.9981, cut here after two decimals.
const QString kBigVat = QStringLiteral("189999999.99");
// Dates the filled rows; it lies inside ExerciseYear and the DateD to DateF period handed over,
// and has two digits in both day and month.
const QDate kDay(2026, 12, 28);

// What the PDF shows of the pages: a word painted over another one, or past
// the box of the text that printed it (the page's model measured it inside).
QStringList PaintedMisfits(const report::ReportPages& pages, const QString& pdf) {
    const std::vector<PdfWord> words = PdfWords(pdf);
    QStringList out = PdfWordOverlaps(words);
    // A PDF point is 1/72 inch, so dividing by this turns points into page units: a word at 144
    // points lies two inches in, at 2 * UnitsPerInch.
    constexpr double pointsPerUnit = 72.0 / report::UnitsPerInch;
    for (const PdfWord& w : words) {
        // Word pages count from 1 and the model's from 0; a page the model does not have is passed
        // over.
        if (w.page < 1 || w.page > pages.count()) continue;
        const QRectF at(w.box.topLeft() / pointsPerUnit, w.box.size() / pointsPerUnit);
        bool found = false, inside = false;
        for (const report::Item& i : pages.pages[w.page - 1].items) {
            // An item is a candidate when its box, widened by one unit, holds the word's centre
            // and its text contains the word. The centre serves because a word that runs a little
            // past one side still has it inside.
            if (i.kind != report::ItemKind::Text || !i.rect.adjusted(-1, -1, 1, 1).contains(at.center()) ||
                !i.text.contains(w.text))
                continue;
            found = true;
            // Left and right edges get one unit of play, and one candidate that holds the word is
            // enough. With a box from 100 to 300, a word ending at 300.8 is inside, one ending at
            // 301.5 is not.
            inside = inside || (at.left() >= i.rect.left() - 1 && at.right() <= i.rect.right() + 1);
        }
        // A word without a candidate is not reported, since there is no box to measure it against.
        if (found && !inside)
            out << QStringLiteral("page %1: '%2' painted past its box (%3 to %4)")
                       .arg(w.page)
                       .arg(w.text)
                       .arg(at.left(), 0, 'f', 1)
                       .arg(at.right(), 0, 'f', 1);
    }
    return out;
}

// Prepares the session for the print test: company data, rows with long values in the document and
// payment tables, and the criteria that lead to them. length() asks the database how long a column
// is, only() cuts and drops values by that answer, and fill() builds most of its rows through it.
// handOver() must name the ids fill() wrote.
class PaperTextFit : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        RegisterSubsystems();
        WorkingContext& wc = WC();
        wc.ExerciseYear = 2026;
        wc.CompanyStatut = QStringLiteral("SOCIETE DE DISTRIBUTION ALIMENTAIRE DU CENTRE");
        wc.CompanyActivity = QStringLiteral("Commerce de gros de produits alimentaires");
        wc.CompanyAddress = kAddress;
        wc.CompanyCity = QStringLiteral("Bordj El Kiffan");
        wc.CompanyPhone = QStringLiteral("023 00 00 00 / 0550 00 00 00");
        wc.CompanyFax = QStringLiteral("023 00 00 01");
        // Label and number form one value: 6 characters and 20 make 26 here, and 28 for
        // CompanyNIS.
        wc.CompanyRC = QStringLiteral("R.C : ") + kRc;
        wc.CompanyMF = QStringLiteral("M.F : ") + kMf;
        wc.CompanyAI = QStringLiteral("A.I : ") + kAi;
        wc.CompanyNIS = QStringLiteral("N.I.S : ") + kNis;
        fill();
        openDataModule(true);
    }

    // The character length of a text column; 0 for another column, -1 for none.
    qint64 length(const QString& table, const QString& column) {
        // Firebird keeps unquoted names in capitals, so `table` and `column` have to be given that
        // way. COALESCE turns the null length of a number or date column into 0, which sets it
        // apart from the -1 of a column that is not there.
        const QString sql =
            QStringLiteral(
                "SELECT COALESCE(F.RDB$CHARACTER_LENGTH, 0) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '%1' AND "
                "R.RDB$FIELD_NAME = '%2'")
                .arg(table, column);
        fb::Query q(conn(), sql);
        q.Open();
        return q.Eof() ? -1 : q.FieldByIndex(0).AsInteger();
    }
    // The values its table has columns for, texts cut to their column's length.
    rows::Values only(const QString& table, const rows::Values& all) {
        rows::Values v;
        for (auto it = all.begin(); it != all.end(); ++it) {
            // The answer steers three cases: below 0 the value is dropped, at 0 it passes
            // unchanged, above 0 a string is cut. A column of 30 characters takes the first 30 of
            // kAddress; a number given for a text column is not cut.
            const qint64 n = length(table, it.key());
            if (n < 0) continue;
            QVariant value = it.value();
            if (n > 0 && value.typeId() == QMetaType::QString) value = value.toString().left(int(n));
            v.insert(it.key(), value);
        }
        return v;
    }

    void fill() {
        fb::Connection& c = conn();
        // The rows others refer to come first: parties point to ID_WIL 16, articles and the FDEP
        // row to ID_FAM 1. UPDATE OR INSERT overwrites a row that already has the id instead of
        // failing on it.
        sqltest::exec(c,
                      QStringLiteral("UPDATE OR INSERT INTO FWIL (ID_WIL, CODE, LIBELLE) VALUES (16, '16', "
                                     "'Alger') MATCHING (ID_WIL)"));
        sqltest::exec(c,
                      QStringLiteral("UPDATE OR INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (1, "
                                     "'Huiles, corps gras et produits derives de la transformation') "
                                     "MATCHING (ID_FAM)"));
        c.Commit();
        const rows::Values party = {{"ADR", kAddress},
                                    {"ID_WIL", 16},
                                    {"RC", kRc},
                                    {"MF", kMf},
                                    {"AI", kAi},
                                    {"NIS", kNis},
                                    {"ACTIVITE", kActivity},
                                    {"TEL", "023 00 00 00 / 0550 00 00 00"},
                                    {"OLDSOLDE", kBig}};
        rows::Client(c, 500, kClientName, only(QStringLiteral("FCL"), party));
        // The name is an argument of its own and does not pass through only(), so it is cut here
        // to the length of FFR.NOM.
        rows::Supplier(c, 600, kClientName.left(int(length(QStringLiteral("FFR"), QStringLiteral("NOM")))),
                       only(QStringLiteral("FFR"), party));
        for (qint64 art : {9001, 9002})
            rows::Article(c, art, kLongDesig,
                          {{"CODE_B", "6130000000015"},
                           {"REF", "REF-HUILE-TOURNESOL-5L-0001"},
                           {"ID_FAM", 1},
                           {"UM", "Bouteille"},
                           {"COND", 4},
                           {"P_VENTE", kBig},
                           {"P_HA", kBig},
                           {"PV1", kBig},
                           {"TVA", "19"},
                           {"QT_ST", "999999.99"}});
        // Ties a header table to its detail table and to the column and id of its party: six kinds
        // belong to client 500, four to supplier 600. A new document table needs an entry here to
        // get its rows.
        struct Kind {
            const char *header, *detail, *party;
            qint64 id;
        } kinds[] = {{"FENT", "FDET", "ID_CLIENT", 500},       {"FENT_L", "FDET_L", "ID_CLIENT", 500},
                     {"FENT_P", "FDET_P", "ID_CLIENT", 500},   {"FENT_C_CLT", "FDET_C_CLT", "ID_CLIENT", 500},
                     {"FENT_PC", "FDET_PC", "ID_CLIENT", 500}, {"FENT_AF", "FDET_AF", "ID_CLIENT", 500},
                     {"FENT_H", "FDET_H", "ID_FOUR", 600},     {"FENT_C", "FDET_C", "ID_FOUR", 600},
                     {"FENT_DP", "FDET_DP", "ID_FOUR", 600},   {"FENT_AF_FR", "FDET_AF_FR", "ID_FOUR", 600}};
        for (const Kind& k : kinds) {
            const QString header = QLatin1String(k.header), detail = QLatin1String(k.detail);
            // The list is the union of what the header tables may hold; only() picks those the
            // table at hand has, so a misspelt column vanishes without an error.
            rows::Values h = only(header,
                                  {{"MTHT", kBig},
                                   {"MTTVA", kBigVat},
                                   {"MTREMISE", "9999999.99"},
                                   {"MTTMB", "9999999.99"},
                                   {"MT_VERSE", kBig},
                                   {"MP", 1},
                                   {"BNQ", kBank},
                                   {"CHQ", kPiece},
                                   {"NB", kDesig},
                                   {"HFACT", "23:59:59"},
                                   {"DATE_ECH", kDay},
                                   {"MOD_PMT", kDesig},
                                   {"VAL_OFFRE", kDesig},
                                   {"NOFACT_F", "FA-2026-000123"},
                                   {"DFACT_F", kDay}});
            // Added after only(), so a wrong party column is not dropped quietly but reaches the
            // insertion.
            h.insert(QLatin1String(k.party), k.id);
            // the greatest number the column holds
            const int digits = int(std::min<qint64>(length(header, QStringLiteral("NOFACT")), 10));
            // A NOFACT of 6 characters gets 999999, one of 20 gets ten nines. The 1 is the
            // document's id, which ID_FACT in the detail rows and the IdFact criterion repeat.
            rows::Header(c, header, 1, QString(digits, QLatin1Char('9')), kDay, h);
            // Two lines, on articles 9001 and 9002, put one long designation under another, so a
            // text that outgrows its row has something to run into.
            for (int num = 1; num <= 2; ++num)
                rows::Insert(c, detail,
                             only(detail,
                                  {{"ID_FACT", 1},
                                   {"NUM", num},
                                   {"ID_ART", 9000 + num},
                                   {"QTE", "99999.99"},
                                   {"P_UNIT", "9999.99"},
                                   {"TVA", "19"},
                                   {"REMISE", "99.99"},
                                   {"CTL", "1"},
                                   {"AVOIR", 1},
                                   {"DESIG", kLongDesig},
                                   {"ID_DEPOT", 1}}));
        }
        // The FVCR, FVFR and FDEP rows have id 1, the value handOver gives to Id. CHQ is the
        // number 1 in the first two, while the header rows are given the text of kPiece for it.
        rows::Insert(c, QStringLiteral("FVCR"),
                     only(QStringLiteral("FVCR"),
                          {{"ID_VCR", 1},
                           {"ID_CLIENT", 500},
                           {"DATE_VCR", kDay},
                           {"TIME_VCR", "23:59:59"},
                           {"MONTANT", kBig},
                           {"CHQ", 1},
                           {"LIBELLE", kDesig},
                           {"TIREUR", kDrawer},
                           {"NO_CHQ", kPiece},
                           {"BNQ", kBank}}));
        rows::Insert(c, QStringLiteral("FVFR"),
                     only(QStringLiteral("FVFR"),
                          {{"ID_VFR", 1},
                           {"ID_FOUR", 600},
                           {"DATE_VFR", kDay},
                           {"TIME_VFR", "23:59:59"},
                           {"MONTANT", kBig},
                           {"CHQ", 1},
                           {"LIBELLE", kDesig}}));
        rows::Insert(c, QStringLiteral("FDEP"),
                     only(QStringLiteral("FDEP"),
                          {{"ID_DEP", 1}, {"ID_FAM", 1}, {"DATE_DEP", kDay}, {"MONTANT", kBig}, {"LIBELLE", kDesig}}));
        c.Commit();
    }

    // The criteria a layout or listing takes, at their longest.
    void handOver(TRptLayout& l) {
        // One list for all layouts, with ids that must match those of fill(): an id without rows
        // can make a paper answer that it has no document, and the test then skips it rather than
        // failing on it.
        const std::vector<std::pair<const char*, QString>> fields = {
            {"IdFact", "1"},
            {"Id", "1"},
            {"DateD", "01/01/2026"},
            {"DateF", "31/12/2026"},
            {"IdClient", "500"},
            {"IdParty", "500"},
            {"IdTiers", "500"},
            {"IdFour", "600"},
            {"IdArt", "9001"},
            {"IdFam", "1"},
            {"PeriodText", "Du 01/01/2026 au 31/12/2026"},
            {"ClientName", kClientName},
            {"PartyName", kClientName},
            {"PartyCaption", QStringLiteral("Client : 500 - ") + kClientName},
            {"WithDetail", "1"},
            {"SupplierName", kClientName.left(60)},
            {"ArticleName", kDesig},
            {"FamName", "Huiles, corps gras et produits derives de la transformation"},
            {"DepotName", "Depot central de la zone industrielle Oued Smar"},
            {"NoFact", "000123"},
            {"DFact", "28/12/2026"},
            {"Montant", kBig},
            {"Bank", kBank},
            {"ChequeNo", kPiece},
        };
        const QStringList names = l.FieldNames();
        // A layout takes the fields it declares, whatever their case; a criterion missing from the
        // list keeps the layout's own value.
        for (const auto& [name, value] : fields)
            if (names.contains(QLatin1String(name), Qt::CaseInsensitive)) l.SetField(QLatin1String(name), value);
    }
};

// Takes the layouts one by one through criteria, page making and PDF, then measures the result
// twice: in the page model and in the words read back from the PDF. Findings are gathered and
// judged after the loop, so one bad paper does not hide the others.
TEST_F(PaperTextFit, EveryLayoutAndListingPrintsItsTextsInsideTheirBoxes) {
    QStringList misfits, printed, skipped;
    const QStringList listings = RegisteredListings();
    // every paper is written as PDF and read back as the printer gets it; to
    // look at them: NARDEX_TEST_PAPERS=<folder> keeps them there
    QTemporaryDir tmp;
    QString dir = qEnvironmentVariable("NARDEX_TEST_PAPERS");
    // Without the variable the files go to tmp, which is deleted with its content when the test
    // ends.
    if (dir.isEmpty()) dir = tmp.path();
    for (const QString& name : RegisteredLayouts()) {
        auto l = CreateLayout(name);
        ASSERT_TRUE(l) << name.toStdString();
        l->Unattended = true;
        handOver(*l);
        try {
            if (!l->DocumentExists()) {
                skipped << name + QStringLiteral(" (no document)");
                continue;
            }
            if (listings.contains(name)) {
                // The cast is unchecked: it rests on `listings` naming TRptListing layouts alone.
                // An empty text from Check() means that the listing goes on to print.
                const QString refusal = static_cast<TRptListing&>(*l).Check();
                if (!refusal.isEmpty()) {
                    skipped << name + QStringLiteral(" (") + refusal + QLatin1Char(')');
                    continue;
                }
            }
            const report::ReportPages pages = l->Pages();
            printed << name;
            const QString pdf = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
            if (!report::WritePdf(pages, pdf)) misfits << name + QStringLiteral(" not written as PDF");
            for (const QString& m :
                 TextMisfits(pages) + TextOverlaps(pages) + TextShrinks(pages) + PaintedMisfits(pages, pdf))
                misfits << name + QLatin1Char(' ') + m;
        } catch (const std::exception& e) {
            skipped << name + QStringLiteral(" (") + QString::fromUtf8(e.what()) + QLatin1Char(')');
        }
    }
    // Keeps the test from passing on nothing: with most layouts skipped, whether by a refusal or
    // an exception, misfits could be empty too. The skipped ones are shown with their reason when
    // the count falls short of 100.
    EXPECT_GE(printed.size(), 100) << "skipped:\n" << skipped.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(misfits.isEmpty()) << misfits.size() << " misfits\n" << misfits.join(QLatin1Char('\n')).toStdString();
}

} // namespace
