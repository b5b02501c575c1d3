/*
 * Holds the fixed list of document and article kinds that can be exported or imported, with their
 * tables, generator and captions, and finds one by its code.
 */
#include "maintenance/ExchangeKinds.h"

namespace exch {

namespace {
// The values are positional: each row must follow the field order of ExchangeKind.
const ExchangeKind kExchangeKinds[] = {
    {"V", "FENT", "FDET", "GEN_ID_FENT", "mnFact", false, 6, "Exporter les Ventes", "Importation de factures de ventes",
     "Factures de vente"},
    {"P", "FENT_P", "FDET_P", "GEN_ID_FENT_P", "mnListProf", false, 5, "Exporter les Proformas",
     "Importation de factures proformas", "Proformas"},
    {"L", "FENT_L", "FDET_L", "GEN_ID_FENT_L", "mnListBL", false, 5, "Exporter les B.Ls", "Importation de B.Ls",
     "B.Ls"},
    {"H", "FENT_H", "FDET_H", "GEN_ID_FENT_H", "mnHa", true, 5, "Exporter les Achats",
     "Importation de factures d'achats", "Factures d'achat"},
    {"C", "FENT_C", "FDET_C", "GEN_ID_FENT_C", "mnBC", true, 5, "Exporter les B.Cs", "Importation de B.Cs", "B.Cs"},
    {"A", "FART", "", "GEN_ID_ART", "mnListArt", false, 0, "Exporter les Articles", "Importation d'articles",
     "Articles"},
};
} // namespace

// The code must match exactly, case included: "V" finds the sales row, "v" gives nullptr, which
// callers have to test. The pointer leads into the static list, so it stays valid and is not to be
// deleted.
const ExchangeKind* ExchangeKindOf(const QString& kind) {
    for (const ExchangeKind& k : kExchangeKinds)
        if (kind == QLatin1String(k.kind)) return &k;
    return nullptr;
}

} // namespace exch
