#pragma once
// The stamp duty of a document: a formula of the dossier over the document's
// amounts, cut to the dossier's number of decimals and held under its ceiling.
// Pure computations: nothing here reads a setting or shows a window.
#include <QString>
#include "platform/Money.h"

// The dossier's rule (T_PARAMS TMB_FORMULE, TMB_NB_DEC, TMB_PLAFOND).
struct StampRule {
    QString formula; // empty: no stamp duty
    int decimals = 2; // decimals kept (cut, never rounded)
    Money ceiling; // 0: no ceiling
};

// The amounts of one document that a formula may name: HT, TVA, and TTC (HT +
// TVA - discount).
struct DocAmounts {
    Money ht, tva, discount;
};

// The duty, or the reason there is none: a formula that cannot be evaluated
// gives no duty and the message the caller shows.
struct StampResult {
    Money amount;
    QString error; // empty when the formula was evaluated
    bool ok() const { return error.isEmpty(); }
};

// "La formule de calcul du timbre est incorrecte ! \rVeuillez la revoir SVP"
extern const QString kStampFormulaError;

StampResult StampDuty(const StampRule& rule, const DocAmounts& amounts);

// The formula's value as text with two decimals (a lone number is returned as
// written), "" when it reduces to nothing, "E" when it cannot be evaluated.
QString EvalStampFormula(const QString& formula, const DocAmounts& amounts);
// A formula without words or parentheses.
QString EvalFlatExpression(const QString& text);
