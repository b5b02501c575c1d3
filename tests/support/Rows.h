#pragma once
// Rows written straight into a dossier database for the tests: every value is
// bound as a parameter; table and column names come from the test's code.
//
// A value is converted to its column's type: text for a numeric column is read
// as a decimal ("12.5"), a double goes in as the decimal it prints, a null
// QVariant writes NULL. A required column the test does not name (NOT NULL,
// without a default) gets a neutral value: 0, '0', today, now. Each helper
// commits.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include "fb/Connection.h"

namespace rows {

// Column values of one row, by column name.
using Values = QMap<QString, QVariant>;

// The rows of `sql` as texts (values joined by "|", NULL as "<null>"), sorted:
// two row sets compared whatever order they were read in.
QStringList SortedTexts(fb::Connection& c, const QString& sql);

void Insert(fb::Connection& c, const QString& table, const Values& values);
// Inserts and returns the value the database gave `column` (a generator's id).
qint64 InsertReturning(fb::Connection& c, const QString& table, const Values& values, const QString& column);

// FART: the article `id` with its designation and the other columns given.
void Article(fb::Connection& c, qint64 id, const QString& desig, const Values& more = {});
// FCL: a customer.
void Client(fb::Connection& c, qint64 id, const QString& name, const Values& more = {});
// FFR: a supplier.
void Supplier(fb::Connection& c, qint64 id, const QString& name, const Values& more = {});
// FDEPOT: a depot; its id comes from the table's generator and is returned.
int Depot(fb::Connection& c, const QString& name);
// A document header of any kind (FENT, FENT_H, FENT_L, ...): id, number, date
// and the other columns given (the party, the amounts, ...).
void Header(fb::Connection& c, const QString& table, qint64 id, const QString& no, const QDate& date,
            const Values& more = {});
// FENT_CS: the till ticket `id` dated `date` (an invalid date leaves DFACT
// NULL) with the other columns given (the customer's id, which the ticket keeps
// as text, the time, the vendor, the amounts paid ...).
void Ticket(fb::Connection& c, qint64 id, const QDate& date, const Values& more = {});
// A document line of any kind (FDET, FDET_H, ...): an article line (CTL '1',
// AVOIR 1 unless given) with its quantity and unit price as stored; an
// invalid `price` leaves P_UNIT out (the kinds without one).
void Line(fb::Connection& c, const QString& table, qint64 idFact, int num, qint64 art, const QVariant& qte,
          const QVariant& price, const Values& more = {});
// T_NO_SERIE: a serial of a document's article (type 0 purchase, 1 sale, 2
// stock regularisation).
void Serial(fb::Connection& c, qint64 idFact, int type, qint64 art, const QString& serial, const Values& more = {});

// T_SECUR: the user's access `level` to a rights object (a menu item or a
// document right; the name as the program stores it, upper case).
void Right(fb::Connection& c, int userId, const QString& object, int level, int tvLevel = 0);

} // namespace rows
