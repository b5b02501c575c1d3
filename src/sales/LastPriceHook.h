#pragma once
// How the line dialogs open the last-prices window without depending on it:
// the window registers its opener once (SetLastPriceOpener), the dialogs ask
// through OpenLastPrices.
#include <QString>
#include <functional>
#include "platform/Money.h"

struct LastPriceRequest {
    QString side; // "F" supplier, "C" customer
    qint64 idParty = -1;
    qint64 idArt = -1;
    QString partyName; // lClient
    QString articleTitle; // lArticle
    Money price; // out: the chosen price
};
using LastPriceOpener = std::function<bool(LastPriceRequest&)>;

void SetLastPriceOpener(LastPriceOpener opener);
bool HasLastPriceOpener();
// Shows the window; true with request.price set when a price was chosen.
bool OpenLastPrices(LastPriceRequest& request);
