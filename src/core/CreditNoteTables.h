#pragma once
// The financial credit notes' tables, customer side (FENT_AF / FDET_AF,
// GEN_ID_FENT_AF) and supplier side (FENT_AF_FR / FDET_AF_FR,
// GEN_ID_FENT_AF_FR). Databases made before these notes existed lack them: the
// editors, the lists and the schema upgrade call EnsureTables, which creates
// each missing object on its own (generator, header table, line table) and
// commits its DDL before anything uses it. Running it again creates nothing.
#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

enum class CreditNoteSide { Customer, Supplier };

struct CreditNoteTables {
    QString header, lines, generator;
};
CreditNoteTables CreditNoteTablesOf(CreditNoteSide side);

// Returns the objects it created (empty when all were there). Database errors
// pass on; what was created before the error stays created.
QStringList EnsureTables(fb::Connection& c, CreditNoteSide side);
