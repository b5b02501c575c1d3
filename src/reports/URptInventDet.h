#pragma once
// The print of the stock card ("Inventaire détaillé"): the rows of W_INVENT of
// this connection in date and time order, each with its quantity in or out
// ("-" for none), and the final stock. From the command line it builds the
// card of IdArt over DateD..DateF (IdDepot) first.
#include "reports/Listing.h"

class TFrmrptInventDet : public TRptListing {
    Q_OBJECT
public:
    explicit TFrmrptInventDet(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TFrmrptInventDet() override;

    QString ProductText; // "code : designation"
    QString PeriodText; // "Période du ... au ..."
    // The card to build first (command line); -1: the card already built.
    qint64 IdArt = -1;
    QDate DateD, DateF;
    qint64 IdDepot = -1;

    static QColor OutgoingTransferColor() { return QColor(0xF5, 0xF5, 0xF5); }

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    void finishBands();
    Money m_in, m_out;
};

void RegisterRptInventDet();
