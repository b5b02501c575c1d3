#pragma once
// What the readers of one shop said: each invariant compares two figures for
// one thing (an article, a depot, a document, a party). A difference fails the
// case, with the shop's dump, unless its invariant is held back: then it is
// printed as "held back" and counted, never silently passed. The invariants
// held back are those the program does not hold yet; NARDEX_SHOP_HELD_BACK
// replaces the list ("none": every invariant enforced).
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>
#include "platform/Money.h"

namespace shops {

struct Difference {
    QString what; // "article 3", "depot 2 article 1", "FENT 000004"
    QString firstName, secondName;
    Money first, second;
};

class Verdict {
public:
    explicit Verdict(unsigned seed) : m_seed(seed) {}
    // Records a difference between two readers' figures for `what`.
    void same(const QString& invariant, const QString& what, const QString& firstName, Money first,
              const QString& secondName, Money second);
    // A reader that could not give its figure at all (a listing refused).
    void missing(const QString& invariant, const QString& what, const QString& reader);
    // Prints the differences (held back or not); fails the running test for
    // the enforced ones, with `dump`. True when nothing enforced differed.
    bool report(const QString& dump) const;
    std::set<QString> failedInvariants() const;

    static const QStringList& AllInvariants();
    static std::set<QString> HeldBack();

private:
    unsigned m_seed;
    std::map<QString, std::vector<Difference>> m_differences;
    std::map<QString, int> m_checked;
};

} // namespace shops
