#pragma once
// The rows of table RAPPORT (the report catalogue) that the schema writes. The
// reports are declared in the reports layer, above this one: it registers the
// rows of its declarations at start-up, and the creation of a dossier and its
// upgrade write them from here. A program that registers none (one that links
// no report) writes no catalogue row.
#include <QString>
#include <functional>
#include <vector>

namespace fb {
class Connection;
}

// One catalogue row as the schema writes it. Titles are UTF-8.
struct CatalogueRowData {
    int id = 0; // ID_RAPPORT in a new dossier (0: not written there)
    int number = 0; // NO_RAPPORT
    QString code; // RAPPORT
    QString title; // TITRE
    int group = 0; // GROUPE_ID
    int order = 0; // CODE
    int page = 0; // NO_PAGE
    int paper = 0; // PAPER
    int period = 0; // PERIODE
    int numdeb = 0, numfin = 0;
    int visible = 1;
    bool seed = false; // written into a new dossier (with its id)
    bool upgrade = false; // written by the upgrade when its number is missing
};

// Adds a source of catalogue rows (called once per source at start-up; a
// source registered twice is kept once).
using CatalogueRowSource = std::vector<CatalogueRowData> (*)();
void RegisterCatalogueRows(CatalogueRowSource source);
// Every registered row, sources in the order they came.
std::vector<CatalogueRowData> RegisteredCatalogueRows();

// A new dossier's rows: every seed row, in the order of their ids, each with
// its id (the before-insert trigger replaces it by the next GEN_ID_TABLE
// value, which in a new database is the same number). Does not commit.
void InsertSeedCatalogueRows(fb::Connection& c);
// The upgrade's rows of one number, inserted as they are (no test of presence).
// Returns how many rows were inserted. Does not commit.
int InsertUpgradeCatalogueRows(fb::Connection& c, int number);
// The numbers of the upgrade's rows, ascending, once each.
std::vector<int> UpgradeCatalogueNumbers();
