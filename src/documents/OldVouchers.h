#pragma once
// The older credit vouchers ("Bon d'Avoir") kept in the earlier edition's
// Paradox table files: headers in FENTA.db, lines in FDETA.DB, the customers
// in FCL.db and the articles in FART.db of the dossier folder. File names are
// found whatever their case; text goes through the files' code page.
//
// A save writes complete new table files beside the old ones and replaces
// them only when both are written, so a failure leaves the vouchers as they
// were.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>
#include "platform/ParadoxTable.h"

struct OldVoucherLine {
    QString code, desig;
    double qte = 0, pUnit = 0;
    bool servi = false;
    QDate dServi;
};

struct OldVoucher {
    QString noFact; // 4 characters
    QDate dFact;
    QString client; // the customer's code in FCL.db
    QDate dateC, dateM;
    QString user;
    std::vector<OldVoucherLine> lines; // in their stored order (No)
};

class OldVoucherFiles {
public:
    // `folder` holds FENTA.db and FDETA.DB; missing tables are created empty
    // at the first save.
    explicit OldVoucherFiles(QString folder);

    bool Load(QString* error);
    QStringList Numbers() const; // every voucher number, in NoFact order
    bool Find(const QString& noFact, OldVoucher& voucher) const; // exact number
    // The greatest number + 1, left-padded with "0" to its four characters.
    QString NextNumber() const;
    // Replaces the voucher (header and all its lines) or adds it.
    bool Save(const OldVoucher& voucher, QString* error);

    QString Folder() const { return m_folder; }

private:
    QString path(const QString& name) const;
    ParadoxTable m_ent, m_det;
    QString m_folder;
};

// A customer or an article of the earlier edition's tables.
struct OldParty {
    QString code, nom, adr;
};
struct OldArticle {
    QString code, desig;
    double pVente = 0;
};
// FCL.db of `folder`, ordered by name; empty when the table is missing.
std::vector<OldParty> ReadOldCustomers(const QString& folder, QString* error = nullptr);
// The article whose Code is exactly `code` in FART.db of `folder`.
bool FindOldArticle(const QString& folder, const QString& code, OldArticle& article);
