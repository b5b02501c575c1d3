#pragma once
// A paper's amount rows as a reader sees them on its page model: each caption
// (a text with a colon) and the amount on its line to its right, top to
// bottom, and the steps they make from the lines printed above them to the
// last total. Used by the printing tests and the random shops alike (header
// only: the programs that include it link the report layer).
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>
#include "platform/Money.h"
#include "report/PageModel.h"

namespace paperrows {

// A printed amount ("1 234.56", "-370.44") as money.
inline Money PrintedMoney(const QString& text);
// The text is an amount (blanks aside).
inline bool ReadsAsMoney(const QString& text);
// A caption's key: before its colon, lower case, without its accents (à, é)
// nor a bracketed part ("T.V.A (9% / 19%) :" gives "t.v.a").
inline QString CaptionKey(const QString& text);

struct Row {
    QString caption; // CaptionKey form
    Money amount;
    int page = 0;
    double top = 0;
};
// Every captioned amount of the pages, in reading order (page, then top);
// the lines' own cells ("db...") are neither captions nor amounts.
inline std::vector<Row> AmountRows(const report::ReportPages& pages);

// What a row does on its way to the total.
enum class Role {
    Start, // the first total: what the lines add up to ("Total H.T", "Total brut" ...)
    Addend, // added to what stands above it (discount as printed, VAT, oil tax, stamp)
    Subtotal, // what the rows above it lead to ("H.T Net", "Total Net", "Total" ...)
    Final, // the last amount ("Total à payer", "Total de l'avoir" ...)
    Other // a balance, a payment, a weight: not on the way
};
// A voucher's "A Payer" is the party's balance after it: not on the way.
inline Role RoleOf(const QString& caption, bool voucher);

// One total of a paper against what the lines and rows above it lead to.
struct Step {
    QString caption; // the total's
    QString from; // "printed lines" or "rows above"
    Money expected, printed;
};
// The steps of a paper: the article lines' amounts (items named dbTotal above
// the first total) to its first total, then each sub-total and the last
// amount against the total above them plus the rows between (a credit note's
// "Total de l'avoir" is what they give, whatever its sign). `linesComparable`
// false starts from the first total (lines printed tax-inclusive over pre-tax
// rows).
inline std::vector<Step> RowSteps(const report::ReportPages& pages, bool voucher, bool linesComparable = true);

// How a paper speaks of a credit note.
struct CreditWords {
    int doit = 0; // "DOIT :" / "Doit :" printed
    bool toPayFound = false; // a "Total à payer" amount
    Money toPay;
    bool givenFound = false; // a "Total de l'avoir" amount
    Money given;
};
inline CreditWords CreditWordsOf(const report::ReportPages& pages);

// ---- definitions ----


inline Money PrintedMoney(const QString& text) {
    return Money::fromString(QString(text).remove(QLatin1Char(' ')).remove(QChar(0xA0)));
}

inline bool ReadsAsMoney(const QString& text) {
    const QString t = QString(text).remove(QLatin1Char(' ')).remove(QChar(0xA0));
    if (t.isEmpty()) return false;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

inline QString CaptionKey(const QString& text) {
    QString t = text.section(QLatin1Char(':'), 0, 0).toLower();
    t.replace(QChar(0xE0), QLatin1Char('a')).replace(QChar(0xE9), QLatin1Char('e'));
    if (t.contains(QLatin1Char('('))) t = t.section(QLatin1Char('('), 0, 0);
    return t.simplified();
}

inline bool IsCell(const report::Item& i) { return i.name.startsWith(QLatin1String("db")); }

inline std::vector<Row> AmountRows(const report::ReportPages& pages) {
    std::vector<Row> rows;
    for (int pi = 0; pi < int(pages.pages.size()); ++pi) {
        const report::Page& page = pages.pages[size_t(pi)];
        for (const report::Item& cap : page.items) {
            if (cap.kind != report::ItemKind::Text || !cap.text.contains(QLatin1Char(':')) || IsCell(cap)) continue;
            Row r{CaptionKey(cap.text), Money(), pi, cap.rect.top()};
            const QString after = cap.text.section(QLatin1Char(':'), 1).trimmed();
            if (ReadsAsMoney(after)) {
                r.amount = PrintedMoney(after);
                rows.push_back(r);
                continue;
            }
            const report::Item* best = nullptr;
            for (const report::Item& val : page.items)
                if (val.kind == report::ItemKind::Text && &val != &cap && !IsCell(val) && ReadsAsMoney(val.text) &&
                    qAbs(val.rect.center().y() - cap.rect.center().y()) < 6 && val.rect.left() > cap.rect.left() &&
                    (!best || val.rect.left() < best->rect.left()))
                    best = &val;
            if (!best) continue;
            r.amount = PrintedMoney(best->text);
            rows.push_back(r);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.page != b.page ? a.page < b.page : a.top < b.top; });
    return rows;
}

inline Role RoleOf(const QString& caption, bool voucher) {
    static const QStringList starts{QStringLiteral("total h.t"),   QStringLiteral("total hors taxes"),
                                    QStringLiteral("total brut"),  QStringLiteral("total t.t.c brut"),
                                    QStringLiteral("total t.t.c"), QStringLiteral("total lignes")};
    static const QStringList addends{QStringLiteral("remise"),        QStringLiteral("total remise"),
                                     QStringLiteral("arrondi t.v.a"), QStringLiteral("t.v.a"),
                                     QStringLiteral("timbre"),        QStringLiteral("droit de timbre"),
                                     QStringLiteral("taxe/huiles")};
    static const QStringList subtotals{QStringLiteral("h.t net"), QStringLiteral("total net"),
                                       QStringLiteral("total t.t.c net"), QStringLiteral("total"),
                                       QStringLiteral("total produit")};
    static const QStringList finals{QStringLiteral("total a payer"), QStringLiteral("total de l'avoir"),
                                    QStringLiteral("montant total ttc"), QStringLiteral("net a payer"),
                                    QStringLiteral("total ttc")};
    if (starts.contains(caption)) return Role::Start;
    if (addends.contains(caption)) return Role::Addend;
    if (subtotals.contains(caption)) return Role::Subtotal;
    if (finals.contains(caption) || (!voucher && caption == QLatin1String("a payer"))) return Role::Final;
    return Role::Other;
}

inline std::vector<Step> RowSteps(const report::ReportPages& pages, bool voucher, bool linesComparable) {
    std::vector<Step> steps;
    std::vector<Row> rows;
    for (const Row& r : AmountRows(pages))
        if (RoleOf(r.caption, voucher) != Role::Other) rows.push_back(r);
    const auto first = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
        const Role role = RoleOf(r.caption, voucher);
        return role == Role::Start || role == Role::Subtotal || role == Role::Final;
    });
    if (first == rows.end()) return steps;
    // the article lines printed above it
    bool anyLine = false;
    Money lines;
    for (int pi = 0; pi <= first->page && pi < int(pages.pages.size()); ++pi)
        for (const report::Item& i : pages.pages[size_t(pi)].items)
            if ((i.name == QLatin1String("dbTotal") || i.name == QLatin1String("dbTOTAL")) && ReadsAsMoney(i.text) &&
                (pi < first->page || i.rect.top() < first->top)) {
                lines += PrintedMoney(i.text);
                anyLine = true;
            }
    Money running;
    bool started = anyLine && linesComparable;
    if (started) running = lines;
    for (auto it = first; it != rows.end(); ++it) {
        const Role role = RoleOf(it->caption, voucher);
        if (role == Role::Addend) {
            running += it->amount;
            continue;
        }
        // what a credit note gives: its total whatever the sign its lines are
        // stored with
        const bool given = it->caption == QLatin1String("total de l'avoir");
        if (started)
            steps.push_back({it->caption, it == first ? QStringLiteral("printed lines") : QStringLiteral("rows above"),
                             given ? running.abs() : running, it->amount});
        running = given && running < Money() ? Money() - it->amount : it->amount;
        started = true;
        if (role == Role::Final) break;
    }
    return steps;
}

inline CreditWords CreditWordsOf(const report::ReportPages& pages) {
    CreditWords w;
    for (const report::Page& p : pages.pages)
        for (const report::Item& i : p.items)
            if (i.kind == report::ItemKind::Text && CaptionKey(i.text) == QLatin1String("doit")) ++w.doit;
    for (const Row& r : AmountRows(pages)) {
        if (r.caption == QLatin1String("total a payer")) {
            w.toPayFound = true;
            w.toPay = r.amount;
        }
        if (r.caption == QLatin1String("total de l'avoir")) {
            w.givenFound = true;
            w.given = r.amount;
        }
    }
    return w;
}

} // namespace paperrows
