#pragma once
// What the counter's sources share (its window, the window's commands and the
// sale's state): their names are unique in the folder, as its sources are
// compiled in batches.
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
