#pragma once
// What the article's price dialogs share (the prices by quantity, the
// promotions): the tool bar of commands, the article's designation, the status
// bar with the user, the year and the day, the write right read at the opening,
// the browse ("B"), insert ("I") and edit ("E") states, and the question on
// closing while typed values are not saved.
#include <QDialog>
#include <QString>
#include <vector>
#include "fb/Query.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

class ArticlePriceDialog : public QDialog {
    Q_OBJECT
public:
    QLabel* lDesig = nullptr;
    QString State = QStringLiteral("B");
    QPushButton *btnSelectArt = nullptr, *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr,
                *btnSave = nullptr, *btnCancel = nullptr, *btnClose = nullptr;
    QStatusBar* statusBar = nullptr;

    void Prepare(); // the opening's steps; idempotent

    void done(int r) override;
    void reject() override;

protected:
    // The tool bar and the designation; the dialog adds its own fields to
    // `form()`, then calls addStatusBar().
    ArticlePriceDialog(const QString& rightsObject, QWidget* parent);
    QVBoxLayout* form() const { return m_layout; }
    void addStatusBar();
    bool canWrite() const { return m_canWrite; }
    // Stores the entry in one writing step: a new row of `table` for the
    // article `idArt` when `creating`, `id` then taking the next value of
    // `generator`; else the row `id` (key column `key`) updated with the same
    // values. False when the step failed.
    bool storeEntry(const QString& table, const QString& key, const QString& generator, bool creating, qint64 idArt,
                    qint64& id, const std::vector<fb::Binding>& values);
    // Deletes the row `id` of `table` in one writing step.
    void deleteEntry(const QString& table, const QString& key, qint64 id);

    // After the common opening steps (write right, position, status panels).
    virtual void opened() = 0;
    // "Valider les informations": true when stored.
    virtual bool saveEntry() = 0;

    void showEvent(QShowEvent* e) override;

private:
    QString m_right;
    QVBoxLayout* m_layout = nullptr;
    bool m_prepared = false;
    bool m_canWrite = false;
};

// Whether either bound of [lo, hi] lies strictly inside (a, b): shared bounds,
// copies and enclosing ranges pass.
template <class T>
bool BoundStrictlyInside(const T& lo, const T& hi, const T& a, const T& b) {
    return (a < lo && lo < b) || (a < hi && hi < b);
}
