#pragma once
// The list of one reference table (article families, brands, customer and
// expense families, sales representatives, drivers, vehicles, depots). The
// caller names the table; only the tables of the fixed list are opened.
#include <QDialog>
#include <QString>

class QPushButton;
class QAction;
class TListFrame;
struct TableDef;

class TfrmListTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListTable(QWidget* parent = nullptr);
    ~TfrmListTable() override;

    // Set by the caller before showing.
    QString TableName; // FFAM ...
    QString KeyField; // ID_FAM ...
    QString LabelField; // LIBELLE or NOM
    QString Title;
    QString RightName; // the menu item whose write right is checked
    int PickMode = 0; // 1: the OK button closes with OK

    // Fills the fields from the fixed list for `table` (the main menu's way in).
    bool SetTable(const QString& table);

    // Reads the right and the rows (done when the window shows; idempotent).
    // Throws when the table is not one of the fixed list.
    void Prepare();

    TListFrame* List = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    QAction* mnEdit = nullptr;
    QAction* mnDelete = nullptr;

    // The typed filter: rows whose label begins with it, case ignored.
    QString FilterText() const { return m_filter; }
    void TypeFilterKey(int key, const QString& text);

    qint64 CurrentId() const; // -1 on an empty list
    void EditCurrent(); // the edit command, exceptions let through
    void DeleteCurrent(); // the delete command, exceptions let through

    void reject() override; // Escape: clears the filter first

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    // After a depot is added or deleted: the dossier's count of depots and
    // the main window's transfer items follow.
    void depotsChanged();
    const TableDef* m_def = nullptr;
    bool m_canWrite = false;
    QString m_filter;
};

// Opens the list of `table` modally (not as a picker) under `parent`.
void ShowReferenceTable(const QString& table, QWidget* parent);
