#pragma once
// What the sources of the counter window share (UFact_V_Comptoir.cpp and its
// scanning, tender and paper parts): their names are unique in the folder, as
// its sources are compiled in batches.
#include <QString>
#include <QVariant>
#include "platform/Format.h"
#include "platform/Money.h"

// A grid or query value as an amount.
inline Money CounterMoneyOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

// An amount as the counter shows it (two decimals, no padding).
inline QString CounterAmountText(Money m) { return FormatCurrency(m).trimmed(); }

inline const QString kCounterCannotChange = QStringLiteral("La facture ne peut pas être modifiée !");
