#pragma once
// Reads an exchange file another installation wrote, shows what it holds and,
// on request, writes it into the open database: articles into the article
// table, or documents into the tables of the window that opened it.
//
// Tables and generator come from the kind's fixed entry (ExchangeKinds.h); a
// caller's names that do not match it are refused. The write right of the
// target's menu item is checked before anything is written. The documents
// are written a thousand per transaction, with their parties, articles,
// families and payment rows; a batch that fails is written again one document
// per step, so that an error stops the import there with the engine's
// message, the documents before it stay and the failing one leaves nothing.
// The article import is one step as a whole.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>
#include "maintenance/ExchangeRecords.h"

class QTreeWidget;
class QTableWidget;
class QPushButton;
class QStatusBar;
class QLabel;
class TDM;

namespace exch {
struct ExchangeKind;

struct ImportOutcome {
    int count = 0; // documents imported, or articles created
    qint64 lastId = -1; // ID_FACT of the last document, ID_ART of the last article
    // Documents: the numbers the first and last imported got, the date of the
    // last one, and what was created on the way.
    QString firstNumber, lastNumber;
    QDate lastDate;
    int partiesCreated = 0;
    int articlesCreated = 0;
    // Documents left out because the user would book them to no party, and
    // what was done with the documents whose party's id the dossier holds
    // under another name.
    int skipped = 0;
    QStringList partyNotes;
};

// Refuses (DenyWrite) a file holding a document the user may not write in
// `target`: a credit note needs the credit notes' menu item, every other
// document its kind's.
void RequireDocumentRights(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records);
// The documents of `records` (a file's content, in order) into the target
// kind. Throws on the first failing document, after the earlier ones were
// committed; `outcome` then tells what was imported.
void ImportDocuments(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records,
                     ImportOutcome& outcome, const std::function<void()>& progress = {});
// The articles of the file not yet in the table (by barcode, else by
// designation, as the table was before the import), in one writing step.
void ImportArticles(TDM& dm, const std::vector<TExchangeArtRec>& records, ImportOutcome& outcome,
                    const std::function<void()>& progress = {});

// What a file of document headers without any line is told (the import
// refuses it).
QString HeadersOnlyText(const QString& fileName = QString());

// Test hook: called inside the writing step for each document once its rows
// are prepared (the document's index from 0); a test throws from it to fail
// there.
void SetImportDocumentHook(std::function<void(int document)> hook);
} // namespace exch

class TfrmImpFromNardex : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImpFromNardex(QWidget* parent = nullptr);

    QString DocKind; // "V", "P", "L", "H", "C" or "A"
    QString HeaderTable;
    QString DetailTable;
    QString GenName;
    qint64 ImportedId = -1;

    // Above the file's content: what the import does with it (documents get a
    // new number and date; articles already there are left as they are).
    QLabel* lRule = nullptr;
    QTreeWidget* myTV = nullptr;
    QTableWidget* grdArt = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnClose = nullptr;
    QStatusBar* stBar = nullptr;

    // The file choice and its preview.
    void btnImportClick();
    // The import of the file previewed.
    void btnApplyClick();
    // The file previewed (kept between the preview and the import).
    QString FileName;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    bool LoadArtFile();
    bool LoadDocFile();
    QLabel* panel(int i) const;
    // The file's records as the import takes them: without its refused
    // documents when the user chose to import the others (false: nothing).
    bool acceptedRecords(std::vector<exch::TExchangeDocRec>& records, QString& error);
    bool m_shown = false;
    // The numbers of the refused documents the user chose to leave out, as
    // the preview told them: the import leaves them out without asking again.
    QStringList m_leftOut;
};

// What an import of documents of `kind` did, for its closing message.
QString ImportedDocumentsText(const exch::ExchangeKind& kind, const exch::ImportOutcome& outcome);
