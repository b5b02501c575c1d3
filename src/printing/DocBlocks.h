#pragma once
// Blocks shared by the A4 document layouts: money text, number on paper,
// payment mode, letterhead, document box, client block, row height by line
// count, the VAT breakdown and the logo.
#include <QImage>
#include <QString>
#include <array>
#include "platform/Money.h"
#include "report/Report.h"

// An amount with digits grouped by three with blanks, "." and the dossier's
// number of amount decimals (at least 2), "-" before negatives.
QString MoneyText(Money amount);
// NOFACT + "/" + the two last digits of the year; suffix + "-" + NOFACT when
// the dossier sets a document number suffix.
QString NumberOnPaper(const QString& nofact);
// "Espèce" .. "Versement" for MP 0..4, "??????" for anything else.
QString PaymentModeText(const QVariant& mp);
// The logo named by [INFORMATIONS] LOGO of the dossier NARDEX.INI, read from the
// dossier settings folder (base name only); a null image when missing or unreadable.
QImage LoadLogo();
// Row height of a detail line of the A4 invoice for n lines.
int InvoiceRowHeight(int lineCount);

// Five VAT slots (rate, base, VAT), empty = -1 in all three.
class VatTable {
public:
    struct Slot {
        Money rate = Money(-1), base = Money(-1), vat = Money(-1);
        bool used() const { return rate != Money(-1); }
    };
    void clear();
    // An article line: net unit price x quantity and its line amount.
    void add(Money rate, Money base, Money lineAmount);
    bool tooManyRates() const { return m_tooMany; }
    // Sorts by rate and applies the document discount rate to each base, the VAT
    // being computed again from the base.
    void finish(Money documentDiscountRate);
    const std::array<Slot, 5>& slots() const { return m_slots; }

private:
    std::array<Slot, 5> m_slots;
    bool m_tooMany = false;
};

// The letterhead of the A4 documents in a title band (names lStatut, lCapital,
// lActivite, lAdresse, lTel, lFax, lMF, lAI, lNIS, lRC, lRIB, imgLogo, rules).
void AddLetterhead(report::Band& title);
// Fills it from the company identity; with a logo the name and activity stand
// right of it and shrink until they fit.
void FillLetterhead(report::Band& title, const QImage& logo);

// The client block at (x, y) of the band: "DOIT :" cell, shadowed rounded box,
// name, address, activity and the registration numbers with their captions.
struct ClientData {
    bool found = false;
    QString name, address, activity, rc, nis, mf, ai;
};
void AddClientBlock(report::Band& band);
void FillClientBlock(report::Band& band, const ClientData& c);
