/*
 * Lays out the bank's cheque deposit slip twice in one tall title band and fills both copies from
 * the same fields. The constructor draws each copy through one helper, at offset 0 and at
 * CopyOffset, and gives the elements that may move or grow to one GrowingColumn per copy. The
 * values come in through the named bindings or, for an Id, from LoadPayment, which replaces all of
 * them. At generation onStart refuses a payment that is no cheque; the band's handler then writes
 * the texts by element name and places the two columns last.
 */
#include "printing/URptBord_VCR.h"
#include "core/UDossier.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include <algorithm>
#include <stdexcept>
#include <string_view>
#include "printing/DocBlocks.h"
#include "printing/GrowingText.h"
#include "printing/PaperStyle.h"
#include "printing/URptLabel.h"
#include "printing/URptRecuVersement.h"

using namespace report;
using namespace paper;

namespace {
constexpr double BordBandW = 718;

// The company's account under the slip's caption "Compte N° : ". The
// dossier's field starts with a caption of its own ("R.I.B : "): a value that
// carries one (text, then ":", before any digit) prints as stored, its caption
// once; a bare number takes the slip's caption.
QString accountLine(const QString& stored) {
    // "R.I.B : 007 12" has its colon at 6 with no digit before it, so it prints unchanged; "007
    // 12" has no colon and becomes "Compte N° : 007 12". A colon in first place is no caption,
    // hence the test for more than 0.
    const QString value = stored.trimmed();
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    bool ownCaption = colon > 0;
    for (qsizetype i = 0; ownCaption && i < colon; ++i)
        if (value.at(i).isDigit()) ownCaption = false;
    // The outer trim matters for an empty field only: the caption then prints without its trailing
    // blank.
    return ownCaption ? value : (QStringLiteral("Compte N° : ") + value).trimmed();
}

// Both copies get elements of the same names in the same band, shifted down by dy. A lookup by
// name therefore can't tell the copies apart, and code that fills them has to go through all the
// elements.
void addBordCopy(Band& t, double dy, paper::GrowingColumn& company) {
    auto at = [dy](double x, double y, double w, double h) { return QRectF(x, y + dy, w, h); };
    // bank agency
    t.addText(QStringLiteral("lAgence"), at(4, 5, 184, 20), QStringLiteral("Agence"), arial(12, Bold | Underline),
              Qt::AlignHCenter);
    // The tops come out at 28, 46 and 64, level with the address, city and account of the company
    // block beside them.
    for (int i = 1; i <= 3; ++i)
        t.addText(QStringLiteral("lAgence%1").arg(i), at(4, 10 + 18 * i, 184, 16), QString(), arial(10, Bold),
                  Qt::AlignHCenter);
    // company
    t.addText(QStringLiteral("lStatut"), at(193, 5, 332, 20), QString(), arial(12, Bold | Underline), Qt::AlignHCenter);
    t.addText(QStringLiteral("lAdresse"), at(193, 28, 332, 16), QString(), arial(10, Bold | Underline),
              Qt::AlignHCenter);
    t.addText(QStringLiteral("lVille"), at(193, 46, 332, 16), QString(), arial(10, Bold | Underline), Qt::AlignHCenter);
    t.addText(QStringLiteral("lCompte"), at(193, 64, 332, 16), QString(), arial(10, Bold | Underline),
              Qt::AlignHCenter);
    // a long name or address takes a second line, what follows moving down
    for (const char* n : {"lStatut", "lAdresse", "lVille", "lCompte"}) {
        // Searched from the end because, on the second call, the band already holds the first
        // copy's elements under these names; a forward search would put those into the second
        // column. Each name listed here must have been added above, as the result is dereferenced
        // directly.
        const auto& els = t.elements();
        auto it = std::find_if(els.rbegin(), els.rend(), [n](const auto& e) { return e->name == QLatin1String(n); });
        // The string_view makes this compare characters; two const char* would compare addresses.
        company.add(it->get(), n == std::string_view("lStatut") || n == std::string_view("lAdresse"));
    }
    // the table
    t.addRect(QStringLiteral("shpTable"), at(4, 180, 713, 141), 1);
    const struct {
        const char* name;
        const char* text;
        double x, w;
        Qt::Alignment a;
    } heads[] = {{"cBanque", "Banques tirés", 13, 133, Qt::AlignLeft},
                 {"cCheque", "N° Chèques", 154, 132, Qt::AlignLeft},
                 {"cTireur", "Tireurs", 294, 182, Qt::AlignLeft},
                 {"cSomme", "Sommes ", 486, 90, Qt::AlignRight},
                 {"cObs", "Observations", 584, 130, Qt::AlignLeft}};
    for (const auto& h : heads)
        t.addText(QString::fromLatin1(h.name), at(h.x, 184, h.w, 16), QString::fromUtf8(h.text), arial(10, Bold),
                  h.a | Qt::AlignTop);
    t.addLine(QStringLiteral("ruleHead"), at(4, 202, 713, 1));
    // the bank, the cheque's number and the drawer take as many lines as the
    // row has room for; the columns share the width by the lengths they hold
    for (double x : {150.0, 290.0, 480.0, 580.0}) t.addLine(QStringLiteral("col%1").arg(int(x)), at(x, 180, 1, 141));
    // The row starts at 208 and the total's rule lies at 285, which leaves 77 units for the cells
    // that grow.
    t.addText(QStringLiteral("vBanque"), at(8, 208, 138, 16), QString(), arial(10));
    t.addText(QStringLiteral("vCheque"), at(154, 208, 132, 16), QString(), arial(10));
    t.addText(QStringLiteral("vTireur"), at(294, 208, 182, 16), QString(), arial(10));
    // The heading, this amount and the total all end at x = 576, so the figures line up just left
    // of the column rule at 580.
    t.addText(QStringLiteral("vSomme"), at(483, 208, 93, 16), QString(), arial(10), Qt::AlignRight);
    t.addLine(QStringLiteral("ruleTotal"), at(4, 285, 713, 1));
    t.addText(QStringLiteral("vTotal"), at(483, 294, 93, 16), QString(), arial(10, Bold), Qt::AlignRight);
    // amount in words, place and date, signature
    t.addText(QStringLiteral("lArrete"), at(9, 324, 0, 0), QStringLiteral("Arrêté à la somme de : "), arial(10));
    // Wraps inside 47 units, ending at 393, just above the place and date line at 395.
    Element* words = t.addText(QStringLiteral("vLettres"), at(9, 346, 448, 47), QString(), arial(8, Bold | Italic));
    words->wrap = true;
    t.addText(QStringLiteral("vLieuDate"), at(9, 395, 440, 16), QString(), arial(10));
    t.addText(QStringLiteral("lGerant"), at(581, 345, 0, 0), QStringLiteral("Le Gérant"), arial(10, Bold));
}
} // namespace

QString NotAChequeMessage() {
    return QStringLiteral("Ce versement est en espèces : le bordereau de versement ne s'imprime que pour un chèque.");
}

TfrmRptBord_VCR::TfrmRptBord_VCR(QObject* owner) : TRptLayout(owner) {
    // the command line's id: the payment, read whole
    bind(QStringLiteral("Id"), [this](const QString& v) {
        // Text that is not a number becomes id 0 here.
        const PaymentHandOver p = LoadPayment(v.trimmed().toLongLong());
        // m_found starts out true, so a caller that sets the fields itself passes DocumentExists;
        // only loading by Id can turn it false.
        m_found = p.found;
        Bank = p.bank;
        ChequeNo = p.chequeNo;
        Drawer = p.drawer;
        Cheque = p.cheque;
        DateVrs = p.date;
        Montant = p.montant;
        NoVrs = p.noVrs;
        PartyName = p.partyName;
        TimeVrs = p.time;
        IdParty = p.idParty;
        // True even when no payment was found: that outcome is reported by DocumentExists, not by
        // the binding.
        return true;
    });
    bind(QStringLiteral("Bank"), &Bank);
    bind(QStringLiteral("ChequeNo"), &ChequeNo);
    bind(QStringLiteral("Drawer"), &Drawer);
    bind(QStringLiteral("Cheque"), &Cheque);
    bind(QStringLiteral("DateVrs"), &DateVrs);
    bind(QStringLiteral("Montant"), &Montant);
    bind(QStringLiteral("NoVrs"), &NoVrs);
    bind(QStringLiteral("PartyName"), &PartyName);
    bind(QStringLiteral("TimeVrs"), &TimeVrs);
    bind(QStringLiteral("IdParty"), &IdParty);

    m_report.title = QStringLiteral("Bordereau de versement de chèques");
    // What the band leaves of A4's 210 mm is split equally, which centres the slip on the sheet.
    const double side = (210 - UnitsToMm(BordBandW)) / 2;
    m_report.page = PageSetup::A4().margins(side, 10, side, 5);
    // Twice the copy offset of 529 is 1058, so this one band holds both copies and they share a
    // page.
    bdTitle = m_report.addBand(BandKind::Title, 1059, QStringLiteral("bdTitle"));
    addBordCopy(*bdTitle, 0, m_company[0]);
    // Each copy is titled: the lower one goes to the bank on its own.
    for (const double offset : {0.0, double(CopyOffset)})
        bdTitle->addText(QStringLiteral("lTitre"), {153, 138 + offset, 420, 20},
                         QStringLiteral("BORDEREAU DE VERSEMENT DE CHEQUES"), arial(12, Bold | Italic | Underline));
    // The double rule runs from 501 to 508, between the upper copy's last line, ending at 411, and
    // the lower copy's first, starting at 534.
    bdTitle->addLine(QStringLiteral("ruleCopies1"), {0, 501, BordBandW, 3}, 3);
    bdTitle->addLine(QStringLiteral("ruleCopies2"), {0, 505, BordBandW, 3}, 3);
    addBordCopy(*bdTitle, CopyOffset, m_company[1]);
    bdTitle->beforePrint = [this](Band& b, bool&) { bdTitleBeforePrint(b); };
    m_report.onStart = [this] {
        // Tested at generation because Cheque is set after construction, by the caller or by the
        // Id binding.
        if (!Cheque) throw std::invalid_argument(NotAChequeMessage().toStdString());
    };
}

void TfrmRptBord_VCR::bdTitleBeforePrint(Band& b) {
    const WorkingContext& wc = WC();
    QString agency[3];
    for (int i = 0; i < 3; ++i) agency[i] = InstallationText(QStringLiteral("BANK_AGENCY_%1").arg(i + 1));
    const QString place = InstallationText(QStringLiteral("DEPOSIT_PLACE"));
    const QString date = FormatDate(DateVrs);
    // With a place the line reads "place, le date"; without one it starts at "Le", so no stray
    // comma is printed.
    const QString placeDate = place.isEmpty() ? QStringLiteral("Le ") + date : place + QStringLiteral(", le ") + date;
    // The slip carries a single cheque, so the same text serves as the row's amount and as the
    // total.
    const QString amount = MoneyText(Montant);
    const QString words = AmountInWords(Montant).toUpper();
    for (const auto& e : b.elements()) {
        const QString& n = e->name;
        // The length test keeps out the caption "lAgence", which has 7 characters and no digit.
        // "lAgence2" has 8 and takes agency[1].
        if (n.startsWith(QLatin1String("lAgence")) && n.size() == 8)
            e->text = agency[n.right(1).toInt() - 1];
        else if (n == QLatin1String("lStatut"))
            e->text = PrintedCompanyName();
        else if (n == QLatin1String("lAdresse"))
            e->text = wc.CompanyAddress;
        else if (n == QLatin1String("lVille"))
            e->text = wc.CompanyCity;
        else if (n == QLatin1String("lCompte"))
            e->text = accountLine(wc.CompanyRIB);
        else if (n == QLatin1String("vBanque"))
            e->text = Bank;
        else if (n == QLatin1String("vCheque"))
            e->text = ChequeNo;
        else if (n == QLatin1String("vTireur"))
            e->text = Drawer;
        else if (n == QLatin1String("vSomme") || n == QLatin1String("vTotal"))
            e->text = amount;
        else if (n == QLatin1String("vLettres"))
            e->text = words;
        else if (n == QLatin1String("vLieuDate"))
            e->text = placeDate;
        // Comes after the text is assigned, since the cell is sized to what it now holds.
        if (n == QLatin1String("vBanque") || n == QLatin1String("vCheque") || n == QLatin1String("vTireur"))
            paper::GrowToText(*e, 16);
    }
    // Has to follow the loop: the positions depend on the names and addresses just written into
    // both copies.
    for (paper::GrowingColumn& c : m_company) c.place();
}
