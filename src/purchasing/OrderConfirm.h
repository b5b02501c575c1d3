#pragma once
// The confirmation of a purchase order: a new purchase invoice (FENT_H /
// FDET_H) holding the order's lines, written in one step. The order itself is
// left as it is, so confirming it again makes a further purchase.
#include <QDate>
#include <QString>
#include <QTime>
#include "platform/Money.h"

class TDM;

struct OrderConfirmation {
    qint64 orderId = -1; // FENT_C.ID_FACT
    qint64 supplierId = -1;
    QString note; // the order's N.B
    QDate day; // the purchase's date (today)
    QTime time;
    QString userName;
    qint64 depotId = -1; // the depot of the purchase lines (-1 none)
};

// The purchase's number width (FENT_H).
inline constexpr int kPurchaseNumberWidth = 5;

// Writes the purchase header (the next purchase number, given up for the next
// one when another workstation stores it meanwhile; mode "Terme", nothing paid,
// no driver, no supplier number or date) and one line per order line, pseudo-
// lines included, in the order's line order, with their discounts, through
// the documents' line writer (an article line in the depot given, or by the
// writer's rule when it names none; its stock rows created where missing);
// the order's discount comes with them, and the purchase's totals are its
// lines' as the purchase counts them. Header and lines land together or not
// at all.
// Returns the new purchase's id; -1 when the numbers are used up (*refusal) or
// the commit failed (shown). Database errors pass on after the rollback.
qint64 ConfirmOrder(TDM& dm, const OrderConfirmation& in, QString* refusal = nullptr);
