#include "ShopVerdict.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <iostream>
#include <vector>

namespace shops {

// Every invariant the shops are held to, most important first.
const QStringList& Verdict::AllInvariants() {
    static const QStringList all{
        // stock
        QStringLiteral("stock.article_is_sum_of_depots"), // FART.QT_ST = sum of QTE_IN_DEPOT
        QStringLiteral("stock.article_at_year_end"), // FART.QT_ST = ArticleStockAt(31/12)
        QStringLiteral("stock.article_card_end"), // FART.QT_ST = the stock card's end
        QStringLiteral("stock.article_statement"), // FART.QT_ST = "Etat des Stocks" (all depots)
        QStringLiteral("stock.article_next_opening"), // FART.QT_ST = next year's FART.QT_ST
        QStringLiteral("stock.depot_at_year_end"), // QTE_IN_DEPOT = DepotStockAt(31/12)
        QStringLiteral("stock.depot_card_end"), // QTE_IN_DEPOT = the depot's stock card end
        QStringLiteral("stock.depot_statement"), // QTE_IN_DEPOT = "Etat des Stocks" of the depot
        QStringLiteral("stock.depot_next_opening"), // QTE_IN_DEPOT = next year's QTE_IN_DEPOT
        QStringLiteral("stock.value_next_opening"), // valued stock at 31/12 = next year's opening valued at 01/01
        QStringLiteral("stock.depot_exists"), // no stock row, line or opening names a depot that does not exist
        QStringLiteral("listing.total_is_sum_of_rows"), // a listing's printed total = the sum of its printed rows
        // the profit listings give one profit; the sales analyses the
        // journal's sales; the payments listings the payments; the suppliers'
        // balance listings the balance service
        QStringLiteral("listing.agree"),
        // the rows of the listings above add up to their sub-totals and totals
        QStringLiteral("listing.rows_add_up"),
        // the sales journal
        QStringLiteral("journal.document_pre_tax"), // a document's rows = its header's net pre-tax amount
        QStringLiteral("journal.ticket_pre_tax"), // a ticket's rows = its lines by the sales-line rule
        QStringLiteral("journal.total_vat"), // the journal's VAT total = the headers' and tickets' VAT
        QStringLiteral("journal.total_ttc"), // its T.T.C total = the documents' and the tickets' net of their discounts
        QStringLiteral("journal.total_is_sum_of_rows"), // the printed total = the sum of the printed rows
        // papers
        QStringLiteral("paper.to_pay"), // a paper's total to pay = the header's
        QStringLiteral("paper.road_pre_tax"), // the road invoice's pre-tax amount = the header's
        QStringLiteral("paper.road_lines"), // the road invoice's printed lines add up to its printed net H.T
        QStringLiteral("paper.road_vat"), // its VAT breakdown adds up to its printed net H.T and T.V.A
        QStringLiteral("paper.lines"), // a paper's lines add up to the header's net amount
        QStringLiteral("paper.vat"), // a paper's VAT breakdown adds up to the header's T.V.A
        // every paper of the print menus (and the till tickets' papers)
        QStringLiteral("paper.menu_to_pay"), // its amount to pay = its document's
        QStringLiteral("paper.rows_add_up"), // its lines, gross, discount, net, VAT and stamp add up as printed
        // its lines lead to its first total row, and that row with the rows
        // under it (discount, VAT, oil tax, stamp) to each total it prints
        QStringLiteral("paper.rows_lead_to_total"),
        // a credit note's papers: "Total de l'avoir" and what it gives, no
        // "DOIT", no amount to pay below zero
        QStringLiteral("paper.credit_note_one_way"),
        QStringLiteral("paper.balance_after"), // balance before it + the document - its payment
        QStringLiteral("paper.unknown_refused"), // a ticket that does not exist is refused
        // parties
        QStringLiteral("party.statement_closing"), // the statement's closing = the balance service
        QStringLiteral("party.next_opening"), // the balance service = next year's opening balance
        QStringLiteral("party.follow_up"), // the follow-up's balance and turnover = the services'
        QStringLiteral("packaging.next_opening"), // packaging balance = next year's SLD_EMB
        QStringLiteral("packaging.listing_per_party"), // packaging balance = the per-party packaging situation
        QStringLiteral("packaging.listing_cumulative"), // packaging balance = the cumulative receivables
        QStringLiteral("packaging.listing_per_type"), // the side's balances = the situation per packaging type
        QStringLiteral("party.listing_cumulative"), // the balance service = the cumulative receivables' amount due
        // a financial credit note counted once: on credit the balance takes
        // it, refunded the balance stays and the till moves by the refund
        QStringLiteral("party.credit_note_once"),
        QStringLiteral("party.kept_while_holding"), // a party holding money, packaging or a document is not deleted
        // discounts
        QStringLiteral(
            "discount.credit_note_mirrors_invoice"), // a credit note of an invoice's lines and discount = -its total
        QStringLiteral("discount.kept_after_setting"), // a saved document's total stays when the setting changes
        // the invoices and purchases sent to a second dossier through the exchange files
        QStringLiteral("exchange.document_total"), // each keeps its total to pay (and none is lost)
        QStringLiteral("exchange.kept_on_save"), // saved again in its editor, it keeps it
        QStringLiteral("exchange.party"), // it goes to the party of its name, or the local one the user chose
        QStringLiteral("exchange.stock"), // each depot there holds what the lines moved; each article its depots
        // the roads that copy a document: a duplicate, the copy to another
        // dossier, an invoice made of a delivery note
        QStringLiteral("copy.duplicate_payment"), // a duplicate's payment row is what a new invoice of its mode writes
        QStringLiteral("copy.duplicate_total"), // a duplicate asks what its invoice asked
        QStringLiteral("copy.dossier_total"), // a copy to another dossier asks what its invoice asked
        QStringLiteral("copy.dossier_articles_once"), // copied again, an invoice makes no new article there
        QStringLiteral("copy.note_invoice_total"), // an invoice made of one delivery note asks the note's amount
        // the same sale (customer, article, quantities) made by every road
        // that writes a sales line: the line dialog, the barcode entry, the
        // quick-entry window and the invoice's panel
        QStringLiteral("road.price"), // each proposes (and writes) the price of the shop's price facts
        QStringLiteral("road.stock"), // each writes or refuses as the setting and its depot's stock say
        QStringLiteral("road.date"), // a date picked in the calendar or typed gives the document that day
        // a payment deleted in its window gives the balance and the till back; made again, the same
        QStringLiteral("party.payment_redone"),
        // a saved invoice or purchase opened again and a line changed or deleted
        QStringLiteral("change.kept_stock"), // the kept stock follows the document's lines as stored
        QStringLiteral("change.line_as_typed"), // nothing asked or refused: the line is as typed, or gone
        QStringLiteral("change.party_follows_total"), // the balance and the till follow its total as its mode says
        QStringLiteral("change.lowered_not_short"), // a sale's line lowered in its own depot is never short
        // till
        QStringLiteral("till.situation_closing"), // the till situation's closing = the till's balance service
        QStringLiteral("till.next_opening"), // the till's balance at 31/12 = next year's opening till
        // the shop's cash, its financial credit notes by the till's rule = the
        // till situation's closing, the till's balance and the next opening till
        QStringLiteral("till.credit_notes_by_rule"),
        // the cheque statement's closing is the same whatever day it starts
        QStringLiteral("cheques.closing"),
    };
    return all;
}

// The invariants today's program does not hold yet: computed and printed,
// switched on one by one as the mends land (an entry leaves this list once
// its invariant holds on seeds 1..200).
std::set<QString> Verdict::HeldBack() {
    static const std::vector<const char*> kHeldBack{};
    std::set<QString> held;
    const QByteArray env = qgetenv("NARDEX_SHOP_HELD_BACK");
    if (!env.isNull()) {
        for (const QString& name : QString::fromUtf8(env).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (name.trimmed() != QLatin1String("none")) held.insert(name.trimmed());
        return held;
    }
    for (const char* name : kHeldBack) held.insert(QString::fromLatin1(name));
    return held;
}

void Verdict::same(const QString& invariant, const QString& what, const QString& firstName, Money first,
                   const QString& secondName, Money second) {
    Q_ASSERT(AllInvariants().contains(invariant));
    ++m_checked[invariant];
    if (qEnvironmentVariableIsSet("NARDEX_SHOP_SUMMARY"))
        std::cout << QStringLiteral("  seed %1 %2 %3: %4 %5, %6 %7")
                         .arg(m_seed)
                         .arg(invariant, what, firstName, first.toString(), secondName, second.toString())
                         .toStdString()
                  << std::endl;
    if (first != second) m_differences[invariant].push_back({what, firstName, secondName, first, second});
}

void Verdict::missing(const QString& invariant, const QString& what, const QString& reader) {
    ++m_checked[invariant];
    m_differences[invariant].push_back(
        {what + QStringLiteral(" (") + reader + QStringLiteral(" gave nothing)"), reader, QString(), Money(), Money()});
}

std::set<QString> Verdict::failedInvariants() const {
    std::set<QString> names;
    for (const auto& [name, diffs] : m_differences)
        if (!diffs.empty()) names.insert(name);
    return names;
}

bool Verdict::report(const QString& dump) const {
    const std::set<QString> held = HeldBack();
    QStringList enforced;
    // The listed invariants in their order, then any other a reader
    // recorded: a difference is never passed over for its name.
    QStringList invariants = AllInvariants();
    for (const auto& [name, diffs] : m_differences)
        if (!invariants.contains(name)) invariants << name;
    for (const QString& invariant : invariants) {
        const auto it = m_differences.find(invariant);
        if (it == m_differences.end() || it->second.empty()) continue;
        const bool isHeld = held.count(invariant) > 0;
        const auto checked = m_checked.find(invariant);
        QStringList lines;
        lines << QStringLiteral("shop seed %1: %2%3: %4 of %5 differ")
                     .arg(m_seed)
                     .arg(invariant, isHeld ? QStringLiteral(" (held back)") : QString())
                     .arg(it->second.size())
                     .arg(checked == m_checked.end() ? 0 : checked->second);
        for (const Difference& d : it->second)
            lines << QStringLiteral("    %1: %2 %3, %4 %5")
                         .arg(d.what, d.firstName, d.first.toString(), d.secondName, d.second.toString());
        std::cout << lines.join(QLatin1Char('\n')).toStdString() << std::endl;
        if (!isHeld) enforced << lines;
    }
    if (enforced.isEmpty()) return true;
    ADD_FAILURE() << enforced.join(QLatin1Char('\n')).toStdString() << "\n--- the shop ---\n" << dump.toStdString();
    return false;
}

} // namespace shops
