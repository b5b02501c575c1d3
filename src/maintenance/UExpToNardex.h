#pragma once
// "Exporter vers Nardex": writes the documents of one kind that the caller
// put into the export basket, or the articles marked for export, into an
// exchange file for another installation (.ndx documents, .art articles).
//
// The records go to a temporary file beside the target, which replaces the
// target (or receives the target's old content first, when the user adds to
// it) only once every record is written: a failed export leaves the target
// as it was, Confirmed clear and the reason in the error box.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QTableWidget;
class QPushButton;
class QStatusBar;
class QMenu;
namespace fb {
class Connection;
}

namespace exch {
// Document ids of a basket, as integers; entries that are not numbers are left out.
std::vector<qint64> BasketIds(const QStringList& basket);
// Writes the records of the kind ("V", "P", "L", "H", "C": those documents;
// "A": the articles marked TO_EXPORT) into `path`, replacing it or, with
// `append`, after its old content. `progress` is called after each document
// or article. Returns the number of documents or articles written; throws
// (fb::Error, std::runtime_error with a French message) with the target
// untouched. A text longer than its field of the file is cut to it, as the
// format wants: each one is told in *cut, when given, by its document (and
// line) or article, its field and its length.
int WriteExchangeFile(fb::Connection& c, const QString& kind, const std::vector<qint64>& ids, const QString& path,
                      bool append, const std::function<void()>& progress = {}, QStringList* cut = nullptr);
// Test hook: called before each document or article is written; a test
// throws from it to fail the export there.
void SetExportRowHook(std::function<void(int row)> hook);
} // namespace exch

class TfrmExpToNardex : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExpToNardex(QWidget* parent = nullptr);

    QString DocKind; // set by the caller before showing
    bool Confirmed = false; // the file was written completely

    QTableWidget* grdFact = nullptr;
    QTableWidget* grdArt = nullptr;
    QPushButton* btnToNardex = nullptr;
    QPushButton* btnMenu = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* pmMenu = nullptr;
    QStatusBar* stBar = nullptr;

    // The export: save dialog, overwrite question, records, message.
    void btnToNardexClick();
    // The name the save dialog proposes: "Nardex_" + day and month unpadded.
    static QString ProposedName(const QDate& day);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormShow();
    std::vector<qint64> m_ids; // the documents shown, in their order
    bool m_shown = false;
};
