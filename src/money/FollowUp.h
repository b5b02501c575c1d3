#pragma once
// The follow-up of a customer or supplier at a date: the opening balance of
// the year, the turnover up to the date (its documented rule, financial credit
// notes lowering it), the payments up to the date (less the money given
// back for refunded financial credit notes; a note's row is no payment), the
// new balance (the balance functions' figure at the end of the date) and the
// date of the document with the highest number up to the date. A party's
// figures come from one statement that reads each of its tables once
// (Figures::PartyStandingAt), kept prepared while the FollowUp lives: the
// window asks once per party moved to.
#include <QDate>
#include "money/Figures.h"

struct FollowUpFigures {
    Money opening; // OLDSOLDE
    Money turnover;
    Money paid;
    Money balance;
    QDate lastDocument; // invalid: no document up to the date
    int documents = 0; // documents up to the date
};

class FollowUp {
public:
    FollowUp(fb::Connection& conn, PartySide side, int exerciseYear = 0);
    ~FollowUp();
    FollowUpFigures At(qint64 party, const QDate& date);

private:
    PartySide m_side;
    Figures m_figures;
};

// "Lundi 3 Mars 2025": weekday, day, month and year in words; empty for an invalid date.
QString DateInWords(const QDate& d);
