#pragma once
// The packaging statement of one client or supplier ("Etat de la Consigne"):
// per packaging type, the opening quantity, the packs delivered with the
// party's documents, the packs returned and what remains, up to the date of
// its heading.
#include <QHash>
#include "reports/Listing.h"

class TfrmRptEtat_Emballage : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptEtat_Emballage(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptEtat_Emballage() override;

    QString Side = QStringLiteral("C");
    qint64 IdParty = -1;
    QString PartyName;
    QDate DateF;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    struct Figures3 {
        qint64 opening = 0, delivered = 0, returned = 0;
    };
    bool customers() const { return Side.trimmed().toUpper() != QLatin1String("F"); }
    Figures3 current() const;
    QHash<qint64, Figures3> m_figures;
};

class TfrmRptListBonCL : public TRptListing {
    Q_OBJECT
public:
    explicit TfrmRptListBonCL(fb::Connection* conn = nullptr, QObject* owner = nullptr);
    ~TfrmRptListBonCL() override;

    QString Side = QStringLiteral("C");
    qint64 IdParty = -1;
    QString PartyName;
    QDate DateD, DateF;

protected:
    void Prepare() override;
    void Open(QueryRows& rows) override;
    ListingShape Shape() override;

private:
    bool customers() const { return Side.trimmed().toUpper() != QLatin1String("F"); }
    std::unique_ptr<QueryRows> m_lines;
};

void RegisterEtatEmballage();
