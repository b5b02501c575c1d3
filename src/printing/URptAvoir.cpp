/*
 * Lays out a credit voucher on one A4 template and fills it from the old table files. The
 * constructor builds the title, detail and summary bands once, with empty texts, and ties handlers
 * to them. When a generation starts, prepare() loads the voucher, its customer and its lines into
 * members; the title handler then reads the voucher and customer, and the detail handler reads the
 * current row. Elements are found by name, so the names given in the constructor and those tested
 * in the handlers must stay the same.
 */
#include "printing/URptAvoir.h"
#include "core/UDossier.h"

#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "printing/DocBlocks.h"
#include "printing/PaperStyle.h"

using namespace report;
using namespace paper;

namespace {
constexpr double AvoirBandW = 718;
// The columns: left edge, width, title.
struct AvoirCol {
    // Joins three places: the heading is "h" plus this text, the detail cell "v" plus it, and
    // prepare() stores the row value under it. Changing it in one place leaves the column empty.
    const char* field;
    const char* title;
    double x, w;
    Qt::Alignment align;
};
const AvoirCol kCols[] = {{"NUM", "No", 4, 36, Qt::AlignRight},
                          {"CODE", "Code", 44, 90, Qt::AlignLeft},
                          {"DESIG", "Désignation", 138, 280, Qt::AlignLeft},
                          {"QTE", "Quantité ", 422, 70, Qt::AlignRight},
                          {"PUNIT", "Px U. H.T", 496, 80, Qt::AlignRight},
                          {"OBS", "Observations", 580, 134, Qt::AlignLeft}};
} // namespace

TfrmRptAvoir::TfrmRptAvoir(QObject* owner) : TRptLayout(owner) {
    bind(QStringLiteral("NoFact"), &NoFact);
    // the command line's id: the voucher's number
    bind(
        QStringLiteral("Id"),
        [this](const QString& v) {
            // Pads the number to the four digits used for the search: "12" becomes "0012", while
            // "12345" stays as it is. Text that is not a number converts to 0 and gives "0000";
            // the setter still answers true.
            NoFact = QString::number(v.trimmed().toLongLong()).rightJustified(4, QLatin1Char('0'));
            return true;
        },
        [this] { return NoFact; }, &NoFact);
    bind(QStringLiteral("Folder"), &Folder);
    bind(QStringLiteral("CustomerFolder"), &CustomerFolder);

    m_report.title = QStringLiteral("Bon d'Avoir");
    m_report.page = PageSetup::A4().margins(10, 10, 10, 10);
    bdTitle = m_report.addBand(BandKind::Title, 250, QStringLiteral("bdTitle"));
    Band& t = *bdTitle;
    const char* heads[] = {"lStatut", "lActivite", "lCapital", "lRC", "lRIB", "lMF", "lAI", "lAdresse", "lTel", "lFax"};
    double y = 0;
    // The first line is larger and takes 18 units, the others 12: lActivite starts at 18, lCapital
    // at 30 and lFax at 114. The block ends at 128, just above the heading at 136.
    for (const char* h : heads) {
        t.addText(QLatin1String(h), {4, y, 420, 14}, QString(),
                  arial(h == heads[0] ? 12 : 8, h == heads[0] ? Bold : 0));
        y += h == heads[0] ? 18 : 12;
    }
    t.addText(QStringLiteral("lTitre"), {250, 136, 220, 22}, QStringLiteral("BON D'AVOIR"), arial(14, Bold | Underline),
              Qt::AlignHCenter);
    t.addText(QStringLiteral("lNo"), {4, 168, 200, 16}, QString(), arial(10, Bold));
    t.addText(QStringLiteral("lDate"), {4, 186, 200, 16}, QString(), arial(10));
    t.addText(QStringLiteral("lClient"), {420, 168, 296, 16}, QString(), arial(10, Bold));
    t.addText(QStringLiteral("lClientAdr"), {420, 186, 296, 16}, QString(), arial(9));
    t.addRect(QStringLiteral("shpHead"), {0, 222, AvoirBandW, 26}, 1);
    for (const AvoirCol& c : kCols)
        t.addText(QStringLiteral("h") + QLatin1String(c.field), {c.x, 227, c.w, 16}, QString::fromUtf8(c.title),
                  arial(9, Bold), c.align | Qt::AlignTop);
    // Runs at print time because the company data and the voucher are not known when the bands are
    // built. Elements that match no name, such as lTitre and the column headings, keep their fixed
    // text.
    t.beforePrint = [this](Band& b, bool&) {
        const WorkingContext& wc = WC();
        m_counter = 0;
        for (const auto& e : b.elements()) {
            const QString& n = e->name;
            if (n == QLatin1String("lStatut"))
                e->text = PrintedCompanyName();
            else if (n == QLatin1String("lActivite"))
                e->text = wc.CompanyActivity;
            else if (n == QLatin1String("lCapital"))
                e->text = wc.CompanyCapital;
            else if (n == QLatin1String("lRC"))
                e->text = wc.CompanyRC;
            else if (n == QLatin1String("lRIB"))
                e->text = wc.CompanyRIB;
            else if (n == QLatin1String("lMF"))
                e->text = wc.CompanyMF;
            else if (n == QLatin1String("lAI"))
                e->text = wc.CompanyAI;
            else if (n == QLatin1String("lAdresse"))
                e->text = QStringLiteral("Adresse : ") + wc.CompanyAddress;
            else if (n == QLatin1String("lTel"))
                e->text = QStringLiteral("Tél. : ") + wc.CompanyPhone;
            else if (n == QLatin1String("lFax"))
                e->text = QStringLiteral("Fax  : ") + wc.CompanyFax;
            else if (n == QLatin1String("lNo"))
                e->text = QStringLiteral("N° : ") + m_voucher.noFact;
            else if (n == QLatin1String("lDate"))
                e->text = QStringLiteral("Date : ") + FormatDate(m_voucher.dFact);
            else if (n == QLatin1String("lClient"))
                e->text = QStringLiteral("Client : ") + m_voucher.client + QStringLiteral("  ") + m_party.nom;
            else if (n == QLatin1String("lClientAdr"))
                e->text = m_party.adr;
        }
    };
    bdDetail = m_report.addBand(BandKind::Detail, 18, QStringLiteral("bdDetail"));
    for (const AvoirCol& c : kCols)
        bdDetail->addText(QStringLiteral("v") + QLatin1String(c.field), {c.x, 2, c.w, 14}, QString(), arial(9),
                          c.align | Qt::AlignTop);
    // vNUM is tested first because it also starts with "v" but has no value in the row map: its
    // number comes from the counter. For the other cells the "v" is cut off, so vDESIG reads
    // DESIG.
    bdDetail->beforePrint = [this](Band& b, bool&) {
        ++m_counter;
        const bool lines = WC().PrintVertLines;
        for (const auto& e : b.elements()) {
            if (e->name == QLatin1String("vNUM"))
                e->text = QString::number(m_counter);
            else if (e->name.startsWith(QLatin1Char('v')))
                e->text = m_rows.field(e->name.mid(1)).toString();
            else if (e->name.startsWith(QLatin1String("rule")))
                e->visible = lines;
        }
    };
    // Each rule stands 4 units left of the column that follows it, such as 40 before the Code
    // column at 44. The "rule" prefix lets the detail handler show or hide them.
    for (double x : {40.0, 134.0, 418.0, 492.0, 576.0})
        bdDetail->addLine(QStringLiteral("rule%1").arg(int(x)), {x, 0, 1, 18});
    bdSummary = m_report.addBand(BandKind::Summary, 12, QStringLiteral("bdSummary"));
    bdSummary->addLine(QStringLiteral("ruleEnd"), {0, 4, AvoirBandW, 1}, 1, Qt::DotLine);
    // The report keeps a pointer to this member, so prepare() must refill the same object and the
    // layout must outlive the report's use of it.
    m_report.source = &m_rows;
    m_report.onStart = [this] { prepare(); };
}

// Uses the same folder choice and search as prepare(), so the answer agrees with what would print.
// The voucher found is dropped; prepare() loads it again.
bool TfrmRptAvoir::DocumentExists() {
    OldVoucherFiles files(Folder.isEmpty() ? WC().DossierSettingsDir : Folder);
    OldVoucher v;
    return files.Load(nullptr) && files.Find(NoFact, v);
}

void TfrmRptAvoir::prepare() {
    // The voucher is chosen by comparing its number, never through a filter text.
    OldVoucherFiles files(Folder.isEmpty() ? WC().DossierSettingsDir : Folder);
    // Both are emptied first, so a number that is not found prints blank fields instead of the
    // voucher of an earlier run.
    m_voucher = OldVoucher{};
    m_party = OldParty{};
    if (files.Load(nullptr)) files.Find(NoFact, m_voucher);
    // The loop does not stop at a match, so the last customer with the code wins. Without a match
    // the name and address stay empty and only the code prints.
    for (const OldParty& p : ReadOldCustomers(CustomerFolder.isEmpty() ? WC().DossierSettingsDir : CustomerFolder))
        if (p.code == m_voucher.client) m_party = p;
    m_rows.rows.clear();
    for (const OldVoucherLine& l : m_voucher.lines) {
        QVariantMap r;
        r.insert(QStringLiteral("CODE"), l.code);
        r.insert(QStringLiteral("DESIG"), l.desig);
        r.insert(QStringLiteral("QTE"), Money::fromDouble(l.qte).toString());
        r.insert(QStringLiteral("PUNIT"), MoneyText(Money::fromDouble(l.pUnit)));
        r.insert(QStringLiteral("OBS"), l.servi ? QStringLiteral("Servi le ") + FormatDate(l.dServi) : QString());
        m_rows.rows.push_back(r);
    }
    m_counter = 0;
}
