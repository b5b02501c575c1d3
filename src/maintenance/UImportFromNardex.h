#pragma once
// "Importation depuis Nardex ancien": brings a year of the earlier edition,
// kept in Paradox tables (one folder per dossier, one folder per year in it),
// into the open dossier year: sales and purchase invoices, pro-formas,
// delivery notes, opening stock, customer and supplier payments. A
// supervisor's tool.
//
// The dossier folder chosen with "Chemin" stays as chosen; the year folder
// is one name inside it. Every table and column the migration needs is
// checked before anything is written, a missing one named in French; the
// whole migration is one writing step, so a failure leaves the dossier as it
// was. The year's database notes each year folder migrated into it, and a
// second run from the same folder asks first.
//
// The old edition's codes of customers, suppliers and articles are not the
// dossier's ids. Before anything names them, every old code is matched to
// the dossier's row (the code an earlier run kept; an article's reference
// or barcode; the name) or that row is made, once; the pair is kept in the
// database (T_MIGR_CODE) and every migrated row, whichever step or tool
// writes it, takes the dossier's id. A tool that needs codes not given yet
// says which step gives them, and writes nothing. The old year's counter
// tickets and loans are not migrated.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include "platform/Money.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDM;

namespace migr {
// The migration of one year folder; `log` receives each step's text. The
// customers (FCL.DB), suppliers (FOUR.DB, with their CODE) and articles
// (FART.DB) are read from the dossier folder that holds the year folder.
// Payment rows the old edition wrote for a migrated invoice or purchase are
// written under the document's number in the dossier; the stock of the lines
// and of the opening stock goes to the counter's depot (the only depot, else
// the default one). Throws (std::runtime_error with a French message,
// fb::Error) with nothing written.
void MigrateYear(TDM& dm, const QString& yearFolder, const std::function<void(const QString&)>& log = {});
// When the year folder was migrated into the open year (invalid: never).
QDate YearMigratedOn(TDM& dm, const QString& yearFolder);
// Test hook: called inside the writing step after each step (2 .. 8); a
// test throws from it to fail the migration there.
void SetMigrationStepHook(std::function<void(int step)> hook);
// Whether a year folder name is one plain path component.
bool IsYearFolderName(const QString& name);

// The one-shot tools completing a migration. Each reads what it needs first
// (a missing table or column named in French) and writes in one writing
// step; the count of rows written (or found) comes back.
// Opening stock from the old SI table of `folder` (the year chosen), in place
// of T_STK_INIT.
int ToolOpeningStock(TDM& dm, const QString& folder);
// Customer payment ids made a letter and six digits.
int ToolRepairPaymentIds(TDM& dm);
// The names of the old customers (FCL of the dossier folder) found in FCL.
QStringList CheckClients(TDM& dm, const QString& dossierFolder);
// Payment ids still in the earlier edition's short form (a letter and five
// digits for customers, four for suppliers) widened by one "0".
int ToolWidenPaymentIds(TDM& dm);
// Family ids written into a copy of the old FART.DB, which replaces it once
// complete; the old file is kept under a dated name (returned in *kept).
int ToolFamilyIds(const QString& dossierFolder, QString* kept = nullptr);
// Customer opening balances (SC.DB of the year folder), each on the
// customer the migration gave the old code; one with a balance the dossier
// does not hold yet stops the tool.
int ToolCustomerBalances(TDM& dm, const QString& dossierFolder, const QString& yearFolder);
// Opening stock from the old articles' stock, for the articles that have no
// opening stock yet (the year's own, written by the migration or "S.I",
// stays: an article's opening stock is written once); *kept: the articles
// left as they were.
int ToolArticleStock(TDM& dm, const QString& dossierFolder, int* kept = nullptr);
// Supplier opening balances (SF.DB of the year folder) of the suppliers of
// FF.DB, each on the supplier the migration gave the old code.
int ToolSupplierBalances(TDM& dm, const QString& dossierFolder, const QString& yearFolder);
// Packaging balances and notes of the year folder, in place of what the
// tables held, on the customers and suppliers the migration gave the codes.
int ToolPackaging(TDM& dm, const QString& dossierFolder, const QString& yearFolder);
// Suppliers of the old FOUR table not in the dossier yet (by their code
// when the table has one, then by name) are made; the supplier generator
// then restarts 15 ids further, never below an id FFR holds.
int ToolSuppliers(TDM& dm, const QString& dossierFolder);
// The catalogue workbook (.xls, sheet "Catalogue": CODE, DESIG, DESIG1,
// FAMILLE, UM, P_HA, P_VENTE, PV1, PV2; only rows with a designation count).
// Every cell a tool reads is checked as a typed value before anything is
// written: a price as a typed price, a text against its column's length and
// code page. The first cell refused stops the tool with a French message
// naming the sheet, the row and the column, and nothing is written.
// Families: each distinct FAMILLE (trimmed) not yet in FFAM is added; a name
// already there, an earlier run's included, is not added again.
int ToolWorkbookFamilies(TDM& dm, const QString& workbook);
// Articles: each row finds its article (the code an earlier run kept, then
// the article whose reference or barcode holds the code, then the name) and
// brings it up to the catalogue, or makes it; a code already there under
// another name stops the tool, naming both. The family is found by name in
// FFAM (trimmed, exact), -1 when there is none; the VAT is the old article
// table's (FART.DB of `oldCatalogueFolder`, when given and it has one), else
// a new article's 17 and an existing article's own.
int ToolWorkbookArticles(TDM& dm, const QString& workbook, const QString& oldCatalogueFolder = QString());
// A price cell of the workbook, read as a typed price (a comma or a point
// before the decimals, blanks between thousands), divided by ten: the
// catalogue keeps ten times the price. An empty cell is 0. Anything else
// that is not such a number, a negative price, one beyond the column's
// range or one whose tenth has more than two decimals is refused (nullopt,
// the reason in *refusal).
std::optional<Money> WorkbookPrice(const QString& cell, QString* refusal = nullptr);
// The old balance of a customer or supplier code in the year folder (0 when none).
Money OldClientBalance(const QString& yearFolder, const QString& code);
Money OldSupplierBalance(const QString& yearFolder, const QString& code);
} // namespace migr

class TfrmImportFromNardex : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImportFromNardex(QWidget* parent = nullptr);

    QPushButton* BitBtn1 = nullptr; // "Chemin"
    QLabel* lPath = nullptr; // the earlier edition's dossier folder
    QLabel* lCode = nullptr;
    QLineEdit* edExer = nullptr; // the year folder's name
    QPushButton* btnGo = nullptr; // "OK"
    QListWidget* ListBox1 = nullptr; // the log
    // The tools, Button1 .. Button13 (Button4, "Check four", has no action).
    QPushButton* Buttons[13] = {};
    QPushButton* button(int n) const { return Buttons[n - 1]; }

    QString OldYearFolder;

    void BitBtn1Click();
    void btnGoClick();
    void ToolClick(int n);

private:
    void addLog(const QString& text);
    QString dossierFolder() const;
    QString yearFolder() const; // the year folder under the dossier folder, checked
};
