#pragma once
// The export of the open year for the central site: a new Firebird database
// of seventeen tables (masters, sales, purchases, opening stock, payments,
// stock moves, expenses, net takings) and one row naming this unit, created
// in the workstation's private temporary folder and packed into a zip archive
// in a folder the user chooses. The archive is written under a temporary name
// and takes its own only when complete: a failed export keeps an earlier one.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace fb {
class Connection;
}

// "NARDEX_" + unit (a signed byte: 255 reads -1) + "_" + year + ".DAT".
QString CentralExportFileName(int unitId, int year);

// The export database's creation script: WIN1252 text domains, the tables.
QString CentralExportSchema();

// Builds the export database `databaseFile` from `source` (created, filled,
// committed, closed) and packs it into `archive` (deflate, level 9), written
// beside it under a temporary name and renamed when complete. The database
// file is deleted in every case. `log` receives the steps' texts, `step` is
// called after each row. Throws fb::Error (or std::runtime_error) on failure,
// leaving any earlier archive as it was.
void ExportToCentral(fb::Connection& source, const QString& databaseFile, const QString& archive,
                     const std::function<void(const QString&)>& log = {}, const std::function<void()>& step = {});

class TfrmExport_To_Central : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExport_To_Central(QWidget* parent = nullptr);

    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lFileName = nullptr;
    QPlainTextEdit* mmMessage = nullptr;
    QProgressBar* pBar = nullptr;
    QStatusBar* stBar = nullptr;

    // The whole export (also F9): folder, names, overwrite question, export.
    void btnExportClick();
    // The export into a folder already chosen; true when the archive was made.
    bool ExportTo(const QString& folder);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void logLine(const QString& text);
};

// The menu item "&Exporter pour centralisation".
void OpenExportToCentral(QWidget* parent);
