// The names that tie the layers together resolve before a user meets them:
// the menu items and their handlers, the document and party openers, the
// layouts and listings by class name, and every row of the report catalogue,
// through its dispatch routine, to a registered listing. The names come from
// what the program registers, from the code that asks for them (the string
// literals of its sources, read here) and from the catalogue rows a new
// dossier and the upgrade write. A name without its class fails here.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include "core/HookSlots.h"
#include "core/MenuRegistry.h"
#include "core/UDM.h"
#include "core/USchemaUpgrade.h"
#include "core/WorkingContext.h"
#include "documents/DocKinds.h"
#include "documents/DocOpeners.h"
#include "fb/Query.h"
#include "printing/RptLayout.h"
#include "purchasing/UPurchaseLists.h"
#include "reports/CatalogueCriteria.h"
#include "reports/CatalogueReport.h"
#include "reports/Listing.h"
#include "reports/ReportDispatch.h"
#include "reports/UPrint.h"
#include "salesdocs/UDocList.h"
#include "support/DossierDb.h"
#include "support/MainWindowFixture.h"
#include "support/SqlHelpers.h"

// The program's registration of every subsystem (src/app/Subsystems.cpp,
// built into this test program).
void RegisterSubsystems();

namespace {

// ---- the sources ----

// A source text without its comments; string and character literals kept.
QString withoutComments(const QString& text) {
    QString out;
    out.reserve(text.size());
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                ++i;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                ++i;
            } else {
                if (c == QLatin1Char('"')) state = String;
                if (c == QLatin1Char('\'')) state = Char;
                out += c;
            }
            break;
        case Line:
            if (c == QLatin1Char('\n')) {
                state = Code;
                out += c;
            }
            break;
        case Block:
            if (c == QLatin1Char('\n')) out += c; // lines keep their numbers
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = Code;
                ++i;
            }
            break;
        case String:
        case Char:
            out += c;
            if (c == QLatin1Char('\\')) {
                out += next;
                ++i;
            } else if (c == (state == String ? QLatin1Char('"') : QLatin1Char('\''))) {
                state = Code;
            }
            break;
        }
    }
    return out;
}

struct Source {
    QString path; // under src/
    QString text; // without comments
};

const std::vector<Source>& sources() {
    static const std::vector<Source> all = [] {
        std::vector<Source> v;
        const QDir root(QStringLiteral(NARDEX_SOURCE_DIR "/src"));
        QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            v.push_back({root.relativeFilePath(path), withoutComments(QString::fromUtf8(f.readAll()))});
        }
        std::sort(v.begin(), v.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
        return v;
    }();
    return all;
}

int lineOf(const QString& text, qsizetype at) { return int(text.left(at).count(QLatin1Char('\n'))) + 1; }

// The constants the sources define by a literal, named k + a capital as the
// house names them: `const QString kName = QStringLiteral("X")` and
// `const char* kName = "X"` (or `kName[]`).
const std::map<QString, QString>& constants() {
    static const std::map<QString, QString> all = [] {
        std::map<QString, QString> m;
        static const QRegularExpression def(QStringLiteral(
            R"re(const\s+(?:QString|char\s*\*|char)\s+(k[A-Z]\w*)(?:\[\])?\s*=\s*(?:QStringLiteral\(|QLatin1String\()?"([^"]*)")re"));
        for (const Source& s : sources())
            for (const QRegularExpressionMatch& m2 : def.globalMatch(s.text)) m[m2.captured(1)] = m2.captured(2);
        return m;
    }();
    return all;
}

// One place the code asks for a name: its file and line, the argument's text,
// and the names read from it (its literals and the constants it names).
struct Ask {
    QString where;
    QString argument;
    QStringList names;
};

// The first argument of every call of one of `functions` in the sources,
// except their definitions and declarations (an argument that declares a
// parameter) and the files that hold the registry itself.
std::vector<Ask> asksOf(const QStringList& functions, const QStringList& registryFiles) {
    std::vector<Ask> asks;
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    static const QRegularExpression identifier(QStringLiteral(R"(\b[A-Za-z_]\w*\b)"));
    static const QRegularExpression declaration(QStringLiteral(R"(^\s*(const\s|QString\s*&|QString\s+\w+\s*$))"));
    for (const Source& s : sources()) {
        if (registryFiles.contains(s.path)) continue;
        for (const QString& fn : functions) {
            const QRegularExpression call(QStringLiteral(R"((?<![\w.>:])%1\s*\()").arg(fn));
            for (const QRegularExpressionMatch& m : call.globalMatch(s.text)) {
                // the first argument: up to a comma or the closing parenthesis at its level
                int depth = 0;
                qsizetype i = m.capturedEnd();
                QString arg;
                bool inString = false;
                for (; i < s.text.size(); ++i) {
                    const QChar c = s.text[i];
                    if (inString) {
                        if (c == QLatin1Char('\\')) {
                            arg += c;
                            arg += s.text[++i];
                            continue;
                        }
                        if (c == QLatin1Char('"')) inString = false;
                    } else if (c == QLatin1Char('"')) {
                        inString = true;
                    } else if (c == QLatin1Char('(')) {
                        ++depth;
                    } else if (c == QLatin1Char(')')) {
                        if (depth == 0) break;
                        --depth;
                    } else if (c == QLatin1Char(',') && depth == 0) {
                        break;
                    }
                    arg += c;
                }
                arg = arg.simplified();
                if (arg.isEmpty() || declaration.match(arg).hasMatch()) continue;
                Ask a{QStringLiteral("%1:%2").arg(s.path).arg(lineOf(s.text, m.capturedStart())), arg, {}};
                for (const QRegularExpressionMatch& l : literal.globalMatch(arg)) a.names << l.captured(1);
                for (const QRegularExpressionMatch& id : identifier.globalMatch(arg)) {
                    auto c = constants().find(id.captured(0));
                    if (c != constants().end()) a.names << c->second;
                }
                asks.push_back(a);
            }
        }
    }
    return asks;
}

// Names the code computes where it asks: the file, the argument as written,
// and why the names it takes are checked elsewhere. A new computed ask fails
// until it is listed here with its reason.
struct ComputedAsk {
    const char* file;
    const char* argument;
    const char* why;
};

// The asks of one registry whose names `resolves` does not find, and the
// computed asks not listed in `computed`.
QStringList unresolved(const std::vector<Ask>& asks, const std::function<bool(const QString&)>& resolves,
                       const std::vector<ComputedAsk>& computed) {
    QStringList faults;
    for (const Ask& a : asks) {
        if (a.names.isEmpty()) {
            const bool listed = std::any_of(computed.begin(), computed.end(), [&](const ComputedAsk& c) {
                return a.where.startsWith(QLatin1String(c.file) + QLatin1Char(':')) &&
                    a.argument == QLatin1String(c.argument);
            });
            if (!listed) faults << a.where + QStringLiteral(": a computed name (") + a.argument + QLatin1Char(')');
            continue;
        }
        for (const QString& n : a.names)
            if (!resolves(n)) faults << a.where + QStringLiteral(": ") + n;
    }
    return faults;
}

std::string lines(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

// ---- the catalogue's declarations against the schema's rows ----

// A RAPPORT row as text, every column but the id.
QString rowText(int no, const catalogue::Row& r) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11")
        .arg(no)
        .arg(r.group)
        .arg(r.order)
        .arg(QString::fromUtf8(r.title), QString::fromUtf8(r.code))
        .arg(r.page)
        .arg(r.paper)
        .arg(r.period)
        .arg(r.numdeb)
        .arg(r.numfin)
        .arg(r.visible);
}

QStringList storedRows(fb::Connection& c) {
    QStringList rows;
    fb::Query q(c,
                QStringLiteral("SELECT NO_RAPPORT, GROUPE_ID, CODE, TITRE, RAPPORT, NO_PAGE, PAPER, PERIODE, NUMDEB, "
                               "NUMFIN, VISIBLE FROM RAPPORT"));
    for (q.Open(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < 11; ++i) cells << q.FieldByIndex(i).AsString().trimmed();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

QStringList declaredRows(catalogue::RowSource wanted) {
    QStringList rows;
    for (const CatalogueReport& r : CatalogueReports())
        for (const catalogue::Row& row : r.rows)
            if (row.source == wanted || row.source == catalogue::RowSource::Both) rows << rowText(r.number, row);
    rows.sort();
    return rows;
}

// What one list holds that the other lacks, row by row.
QStringList rowDifferences(const QStringList& declared, const QStringList& stored, const QString& source) {
    QStringList faults;
    QStringList left = stored;
    for (const QString& d : declared)
        if (!left.removeOne(d)) faults << source + QStringLiteral(" lacks the declared row ") + d;
    for (const QString& s : left) faults << source + QStringLiteral(" writes an undeclared row ") + s;
    return faults;
}

// Reports declared without a catalogue row, each with its reason: a row a
// user edits in the catalogue's editor is the only way to them.
const std::map<int, const char*>& declaredWithoutRow() {
    static const std::map<int, const char*> numbers = {
        {70, "the turnover and payments listing: no row of a new dossier nor of the upgrade names it"},
    };
    return numbers;
}

// One declaration per number, each row with a code and a page of the window,
// each variant with its listing.
TEST(CatalogueDeclarations, EveryDeclarationIsWhole) {
    QStringList faults;
    int previous = 0;
    for (const CatalogueReport& r : CatalogueReports()) {
        const QString what = QStringLiteral("report %1: ").arg(r.number);
        if (r.number <= previous) faults << what + QStringLiteral("declared twice or out of order");
        previous = r.number;
        if (r.number < 1 || r.number > 255) faults << what + QStringLiteral("a number NO_RAPPORT cannot hold");
        if (r.variants.empty()) faults << what + QStringLiteral("no listing");
        for (const catalogue::Variant& v : r.variants)
            if (!v.listing.name || !v.listing.create || !v.listing.create())
                faults << what + QStringLiteral("a variant creates no listing");
        if (r.rows.empty() != (declaredWithoutRow().count(r.number) > 0))
            faults << what +
                    (r.rows.empty() ? QStringLiteral("no catalogue row reaches it")
                                    : QStringLiteral("has rows, still listed as without"));
        for (const catalogue::Row& row : r.rows) {
            if (row.page < 0 || row.page > 10) faults << what + QStringLiteral("page %1").arg(row.page);
            if (QString::fromUtf8(row.code).isEmpty()) faults << what + QStringLiteral("a row without code");
        }
        EXPECT_EQ(CatalogueReportFor(r.number), &r);
    }
    EXPECT_GE(CatalogueReports().size(), 69u);
    EXPECT_EQ(CatalogueReportFor(49), nullptr);
    EXPECT_EQ(CatalogueReportFor(0), nullptr);
    // a code no declaration knows shows the controls shown unless hidden
    EXPECT_EQ(CatalogueShownFor(QStringLiteral("RPT_MAISON")), unsigned(catalogue::kShownUnlessHidden));
    EXPECT_TRUE(faults.isEmpty()) << lines(faults);
}

// ---- the program, registered, on a dossier ----

class Registries : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        RegisterSubsystems();
        openDossier();
    }
};

// Menu items that stay greyed on purpose, each with its reason.
const std::map<QString, const char*>& greyedOnPurpose() {
    static const std::map<QString, const char*> items = {};
    return items;
}

TEST_F(Registries, EveryMenuItemHasItsHandlerAndEveryHandlerItsItem) {
    ASSERT_GT(sources().size(), 400u) << NARDEX_SOURCE_DIR;
    QSet<QString> tree;
    QStringList faults;
    for (QAction* item : frm->MenuItems()) {
        const QString name = item->objectName();
        tree << name.toUpper();
        if (item->menu()) continue;
        const bool greyed = greyedOnPurpose().count(name) > 0;
        if (!RegisteredMenuHandler(name) && !greyed) faults << name + QStringLiteral(": no handler");
        if (RegisteredMenuHandler(name) && greyed) faults << name + QStringLiteral(": has a handler, still listed");
    }
    EXPECT_GT(tree.size(), 100);
    for (const auto& [name, why] : greyedOnPurpose())
        if (!tree.contains(name.toUpper())) faults << name + QStringLiteral(": listed, not in the menu");
    // every handler registered names an item of the tree
    for (const QString& name : RegisteredMenuItemNames())
        if (!tree.contains(name)) faults << name + QStringLiteral(": a handler without its menu item");
    // every item the code asks for has its handler
    const std::vector<Ask> asks =
        asksOf({QStringLiteral("RegisteredMenuHandler"), QStringLiteral("openReferenceList")},
               {QStringLiteral("core/MenuRegistry.h"), QStringLiteral("core/MenuRegistry.cpp")});
    EXPECT_GE(asks.size(), 5u);
    static const std::vector<ComputedAsk> computed = {
        {"core/UMain_Menu.cpp", "it.key()", "the menu tree's own items, checked above"},
        {"masterdata/UClient.cpp", "menuItem", "openReferenceList's parameter: its callers are read as asks"},
    };
    faults << unresolved(
        asks, [](const QString& n) { return bool(RegisteredMenuHandler(n)); }, computed);
    EXPECT_TRUE(faults.isEmpty()) << lines(faults);
}

// The single windows a lower layer opens through an upper one: each is a
// named slot that its subsystem fills at start-up. A slot left empty, a list
// whose listing has no printer, or a menu item that two subsystems register
// (so that the handler kept would depend on their order) fails here.
TEST_F(Registries, EverySlotIsFilledAndEveryItemRegisteredOnce) {
    QStringList faults;
    const QStringList slotNames = HookSlotNames();
    for (const char* name :
         {"LastPriceOpener", "InvoiceListingPrinter", "TillProfitHandler", "CounterExchangeExport", "TicketEditor",
          "ClientPriceArticlePicker", "BasketExporter", "PartyPicker", "ExchangeWindows"})
        if (!slotNames.contains(QLatin1String(name))) faults << QLatin1String(name) + QStringLiteral(": no slot");
    for (const QString& name : EmptyHookSlots()) faults << name + QStringLiteral(": empty after the registration");
    for (const DocListConfig& c :
         {ListBLConfig(), ListFactProfConfig(), ListBC_ClientConfig(), ListFact_Avoir_FConfig(), ListHaConfig(),
          ListBCConfig(), ListDProfConfig(), ListFact_Avoir_F_FRConfig()})
        if (!c.listingTitle.isEmpty() && !HasDocListingPrinter(c.headerTable))
            faults << c.headerTable + QStringLiteral(": \"") + c.listingTitle +
                    QStringLiteral("\" without its printer");
    for (const QString& item : MenuRegistryFaults()) faults << item + QStringLiteral(": registered twice");
    EXPECT_TRUE(faults.isEmpty()) << lines(faults);
}

// Document headers no editor opens, each with its reason.
const std::map<QString, const char*>& headersWithoutEditor() {
    static const std::map<QString, const char*> tables = {
        {QStringLiteral("FENT_XT"), "the road copy of an invoice: written and printed from the invoice, not edited"},
        {QStringLiteral("FENT_TR"), "stock transfers: their own window in masterdata opens them"},
        {QStringLiteral("FENT_TR_ATT"), "transfers waiting for their depot: read by the transfer window"},
    };
    return tables;
}

TEST_F(Registries, EveryDocumentAndPartyWindowAskedForIsRegistered) {
    QStringList faults;
    // every document kind's header table opens in its editor
    for (const doc::LineTable& t : doc::LineTables()) {
        const bool without = headersWithoutEditor().count(t.header) > 0;
        if (HasDocOpener(t.header) == without)
            faults << t.header + (without ? QStringLiteral(": listed, has an opener") : QStringLiteral(": no opener"));
    }
    const QStringList registry{QStringLiteral("documents/DocOpeners.h"), QStringLiteral("documents/DocOpeners.cpp")};
    static const std::vector<ComputedAsk> documents = {
        {"finance/USitClient.cpp", "table",
         "the statement sides' document and credit-note headers, document kinds' headers checked above"},
        {"finance/USuivi_Tiers.cpp", "TablesOf(side()).docs", "FENT or FENT_H, document kinds' headers"},
        {"salesdocs/UDocList.cpp", "m_cfg.headerTable", "each document list's kind, document kinds' headers"},
    };
    const std::vector<Ask> docAsks =
        asksOf({QStringLiteral("OpenDocumentOf"), QStringLiteral("HasDocOpener")}, registry);
    EXPECT_GE(docAsks.size(), 10u);
    faults << unresolved(
        docAsks, [](const QString& n) { return HasDocOpener(n); }, documents);
    const std::vector<Ask> partyAsks =
        asksOf({QStringLiteral("OpenPartyWindow"), QStringLiteral("HasPartyOpener")}, registry);
    EXPECT_GE(partyAsks.size(), 6u);
    faults << unresolved(partyAsks, [](const QString& n) { return HasPartyOpener(n); }, {});
    EXPECT_TRUE(faults.isEmpty()) << lines(faults);
}

TEST_F(Registries, EveryLayoutAndListingNamedInTheCodeIsRegistered) {
    QStringList faults;
    // what is registered creates
    const QStringList layouts = RegisteredLayouts();
    EXPECT_GT(layouts.size(), 100);
    for (const QString& name : layouts)
        if (!CreateLayout(name)) faults << name + QStringLiteral(": registered, creates nothing");
    for (const QString& name : RegisteredListings()) {
        if (!CreateListing(name)) faults << name + QStringLiteral(": registered listing, creates nothing");
        if (!layouts.contains(name)) faults << name + QStringLiteral(": a listing that is no layout");
    }
    // every class name the code writes (asks, tables, registrations) is one
    static const QRegularExpression className(QStringLiteral(R"re("(T[Ff]rm[Rr]pt\w+)")re"));
    int named = 0;
    for (const Source& s : sources())
        for (const QRegularExpressionMatch& m : className.globalMatch(s.text)) {
            ++named;
            if (!layouts.contains(m.captured(1)))
                faults << QStringLiteral("%1:%2: %3")
                              .arg(s.path)
                              .arg(lineOf(s.text, m.capturedStart()))
                              .arg(m.captured(1));
        }
    EXPECT_GT(named, 150);
    // and the asks whose name is computed are known
    static const std::vector<ComputedAsk> computed = {
        {"printing/RptLayout.cpp", "layoutName", "the command line's name, refused with \"État inconnu\""},
        {"sales/URecap_Caisse.cpp", "className", "runTillReport's parameter: its callers' names are read above"},
        {"reports/ReportDispatch.cpp", "name", "the dispatch table's classes: the catalogue's test below"},
        {"reports/ReportDispatch.cpp", "QLatin1String(v.listing.name)", "the declared reports' classes, as above"},
        {"reports/ReportDispatch.cpp", "o.listingClass", "the dispatch table's classes, as above"},
    };
    faults << unresolved(
        asksOf({QStringLiteral("CreateLayout"), QStringLiteral("CreateListing")},
               {QStringLiteral("printing/RptLayout.h"), QStringLiteral("reports/Listing.h"),
                QStringLiteral("reports/Listing.cpp")}),
        [&](const QString& n) { return layouts.contains(n); }, computed);
    EXPECT_TRUE(faults.isEmpty()) << lines(faults);
}

// ---- the report catalogue ----

struct CatalogueRow {
    int no;
    QString code, title;
};

std::vector<CatalogueRow> catalogueRows(fb::Connection& c) {
    std::vector<CatalogueRow> rows;
    fb::Query q(c, QStringLiteral("SELECT NO_RAPPORT, RAPPORT, TITRE FROM RAPPORT ORDER BY NO_RAPPORT, RAPPORT"));
    for (q.Open(); !q.Eof(); q.Next())
        rows.push_back({int(q.FieldByIndex(0).AsInteger()), q.FieldByIndex(1).AsString().trimmed(),
                        q.FieldByIndex(2).AsString().trimmed()});
    return rows;
}

// Criteria as a user fills them on the row's page, so that no routine's check
// refuses.
CatalogueCriteria filled(const CatalogueRow& row) {
    CatalogueCriteria c;
    c.reportNo = row.no;
    c.reportCode = row.code;
    c.exerciseYear = 2024;
    c.paper = 1;
    c.periodText = QStringLiteral("Mois de Mars 2024");
    c.dateDebText = QStringLiteral("01/03/2024");
    c.dateFinText = QStringLiteral("31/03/2024");
    c.dateDebEnabled = true;
    c.periodA = c.periodB = c.periodC = {QDate(2024, 3, 1), QDate(2024, 3, 31)};
    c.endDate = QDate(2024, 3, 31);
    c.family = c.excludedFamily = c.familyNw = c.palmFamily = c.expenseFamily = 3;
    c.depot = c.commercial = c.profitArticle = 2;
    c.customerCode = c.palmCustomerCode = c.supplierCode = c.articleCode = c.vcrCode = c.vfrCode =
        c.packagingPartyCode = QStringLiteral("12");
    c.typeFact = 1;
    c.caisse = 1;
    c.salesDatesEnabled = c.purchasesDatesEnabled = true;
    c.salesFromText = c.purchasesFromText = QStringLiteral("01/03/2024");
    c.salesToText = c.purchasesToText = QStringLiteral("31/03/2024");
    // the payment pages show the party's fields for these two codes
    c.vcrShown = row.code == QLatin1String("RPT_LIST_VCR_D");
    c.vfrShown = row.code == QLatin1String("RPT_LIST_VFR_D");
    return c;
}

// Catalogue numbers whose rows print nothing on purpose, each with its reason.
const std::map<int, const char*>& unavailableOnPurpose() {
    static const std::map<int, const char*> numbers = {};
    return numbers;
}

// The faults of the rows: a number without routine, a routine whose listing
// class is not registered, a check that refuses filled criteria.
QStringList catalogueFaults(const std::vector<CatalogueRow>& rows, const QString& source) {
    QStringList faults;
    for (const CatalogueRow& row : rows) {
        const bool unavailable = unavailableOnPurpose().count(row.no) > 0;
        QString created;
        const DispatchOutcome o = PrepareCatalogueReport(filled(row), [&created](const QString& name) {
            created = name;
            return CreateListing(name);
        });
        const QString what = QStringLiteral("%1 row %2 %3 \"%4\": ").arg(source).arg(row.no).arg(row.code, row.title);
        if (unavailable) {
            if (o.kind == DispatchOutcome::Ready) faults << what + QStringLiteral("prints, still listed");
            continue;
        }
        switch (o.kind) {
        case DispatchOutcome::Nothing: faults << what + QStringLiteral("no routine"); break;
        case DispatchOutcome::NotYet: faults << what + QStringLiteral("no listing ") + o.listingClass; break;
        case DispatchOutcome::Refused: faults << what + QStringLiteral("refused: ") + o.message; break;
        case DispatchOutcome::Ready:
            if (created != o.listingClass || !o.listing) faults << what + QStringLiteral("created nothing");
            if (!o.refusedFields.isEmpty())
                faults << what + QStringLiteral("fields refused: ") + o.refusedFields.join(QLatin1Char(','));
            break;
        }
    }
    return faults;
}

TEST_F(Registries, EveryCatalogueRowReachesARegisteredListing) {
    QStringList faults;
    // the rows of a new dossier
    DossierDb created(DossierStage::Created);
    const std::vector<CatalogueRow> seeded = catalogueRows(created.conn());
    EXPECT_GE(seeded.size(), 60u);
    faults << catalogueFaults(seeded, QStringLiteral("seed"));
    // the rows the upgrade adds to a dossier that lacks them
    created.conn().ExecuteImmediate(QStringLiteral("DELETE FROM RAPPORT"));
    created.conn().Commit();
    UpgradeSchema(created.conn());
    if (created.conn().InTransaction()) created.conn().Commit();
    const std::vector<CatalogueRow> upgraded = catalogueRows(created.conn());
    EXPECT_GE(upgraded.size(), 10u);
    faults << catalogueFaults(upgraded, QStringLiteral("upgrade"));
    for (const auto& [no, why] : unavailableOnPurpose())
        if (std::none_of(seeded.begin(), seeded.end(), [no](const CatalogueRow& r) { return r.no == no; }))
            faults << QStringLiteral("%1: listed, no catalogue row").arg(no);
    // and every class the dispatch table names is registered
    for (const QString& name : DispatchListingClasses())
        if (!CreateListing(name)) faults << QStringLiteral("dispatch: ") + name + QStringLiteral(" not registered");
    faults << DispatchFieldMismatches();
    EXPECT_TRUE(faults.isEmpty()) << lines(faults);
}

// A new dossier's catalogue, every column with the id its rights are given
// by ("REPORT_<id>"), as the dossiers created before the rows came from the
// declarations hold it (catalogue-rows.txt); the rows the upgrade adds to a
// dossier that has none are the declared ones, row for row.
TEST_F(Registries, NewAndUpgradedDossiersHoldTheDeclaredCatalogueRows) {
    QFile file(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/catalogue-rows.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QStringList expected;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.startsWith(QLatin1Char('#'))) expected << line;
    ASSERT_EQ(expected.size(), 70);

    DossierDb created(DossierStage::Created);
    QStringList seeded;
    {
        fb::Query q(created.conn(),
                    QStringLiteral("SELECT ID_RAPPORT, GROUPE_ID, CODE, TITRE, RAPPORT, NO_RAPPORT, NO_PAGE, PAPER, "
                                   "PERIODE, NUMDEB, NUMFIN, VISIBLE FROM RAPPORT ORDER BY ID_RAPPORT"));
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList cells;
            for (int i = 0; i < 12; ++i) cells << q.FieldByIndex(i).AsString().trimmed();
            seeded << cells.join(QLatin1Char('|'));
        }
    }
    EXPECT_EQ(seeded, expected);
    EXPECT_EQ(sqltest::scalar(created.conn(), QStringLiteral("SELECT GEN_ID(GEN_ID_TABLE, 0) FROM RDB$DATABASE")), 70);

    // the rows the upgrade adds to a dossier that has none
    created.conn().ExecuteImmediate(QStringLiteral("DELETE FROM RAPPORT"));
    created.conn().Commit();
    UpgradeSchema(created.conn());
    if (created.conn().InTransaction()) created.conn().Commit();
    const QStringList upgraded = storedRows(created.conn());
    EXPECT_GE(upgraded.size(), 15);
    EXPECT_TRUE(
        rowDifferences(declaredRows(catalogue::RowSource::Upgrade), upgraded, QStringLiteral("the upgrade")).isEmpty())
        << lines(rowDifferences(declaredRows(catalogue::RowSource::Upgrade), upgraded, QStringLiteral("the upgrade")));
}

// The controls a row's checks read, and where they put the focus, are on the
// page that row shows: a check that reads a control of another page tests
// what was typed there earlier (or kept from the last opening), out of the
// user's sight.
// Reports whose check reads a control of another page, each with its reason.
const std::map<int, const char*>& checkOffItsPage() {
    static const std::map<int, const char*> numbers = {
        {51, "the discounts listing on the period page takes the customer page's code (-1 when empty)"},
    };
    return numbers;
}

QStringList checksOffTheirPage(const QString& source) {
    QStringList faults;
    fb::Connection& c = DM()->NARDEX;
    c.ExecuteImmediate(QStringLiteral("UPDATE RAPPORT SET VISIBLE = 1"));
    c.Commit();
    TfrmPrint w;
    w.show();
    QApplication::processEvents();
    fb::Query q(c, QStringLiteral("SELECT NO_RAPPORT, TITRE FROM RAPPORT ORDER BY NO_RAPPORT"));
    for (q.Open(); !q.Eof(); q.Next()) {
        const int no = int(q.FieldByIndex(0).AsInteger());
        const QString title = q.FieldByIndex(1).AsString().trimmed();
        const QString what = QStringLiteral("%1 row %2 \"%3\": ").arg(source).arg(no).arg(title);
        const auto nodes = w.TVReport->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
        if (nodes.size() != 1) {
            faults << what + QStringLiteral("%1 nodes in the tree").arg(nodes.size());
            continue;
        }
        w.TVReport->setCurrentItem(nodes.first());
        QWidget* page = w.pgControl->currentWidget();
        const CatalogueReport* report = CatalogueReportFor(no);
        if (!report || checkOffItsPage().count(no)) continue;
        for (const catalogue::Variant& v : report->variants)
            for (const catalogue::Check& check : v.checks) {
                auto* control = w.findChild<QWidget*>(QString::fromUtf8(check.focus));
                if (!control || !page->isAncestorOf(control))
                    faults << what + QString::fromUtf8(check.focus) +
                            QStringLiteral(" is not on page %1").arg(w.pgControl->currentIndex());
            }
    }
    return faults;
}

TEST_F(Registries, EveryCatalogueRowsChecksReadTheControlsOfItsPage) {
    WC().IsSupervisor = true;
    QStringList faults = checksOffTheirPage(QStringLiteral("seed"));
    // the rows the upgrade adds to a dossier that has none
    DM()->NARDEX.ExecuteImmediate(QStringLiteral("DELETE FROM RAPPORT"));
    DM()->NARDEX.Commit();
    UpgradeSchema(DM()->NARDEX);
    if (DM()->NARDEX.InTransaction()) DM()->NARDEX.Commit();
    faults << checksOffTheirPage(QStringLiteral("upgrade"));
    EXPECT_TRUE(faults.isEmpty()) << lines(faults);
}

} // namespace
