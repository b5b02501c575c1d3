#pragma once
// The articles the program makes for a line or a row it meets (the
// migration's articles, an exchange file's line naming an article the dossier
// does not hold): the columns given, every other one as a new article's.
#include <QString>
#include "masterdata/NewRecords.h"

// Writes such articles through one prepared statement: the columns `values`
// gives (CODE_B, DESIG, REF, UM, ID_FAM, the prices and the VAT rate, COND,
// EMBALLAGE, STK_AL ...), the others as a new article's (shown, in no family,
// brand or packaging, no shelf, weight, stock, oil tax or price, one unit to
// the pack, an alert at 1, not perishable, black on white), made by `user` on
// the day given to `Write`.
class NewArticleWriter : public NewRecordWriter {
public:
    NewArticleWriter(fb::Connection& conn, const QString& user);
};
