#pragma once
// The frame the stock documents' windows stand on (the inter-depot transfer,
// the packaging note): a numbered and dated header kept by a record frame (the
// states B/I/E and their buttons, the save checks, the writing step, the close
// question), prior and next, the grid of lines with its pop-up menu, and the
// deletion of a line after its question.
//
// A window describes its document with a StockDocTraits and fills the hooks where
// it differs: the fields it adds to the header and the checks on them, the
// header values it writes, how it shows a document and reads its lines, how it
// browses and deletes. Its constructor lays the parts out in its own order
// (addHeaderPanel, addRecordButtons, addLineGrid) between its own widgets.
#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QFormLayout;
class QHBoxLayout;
class QKeySequence;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class TRecordFrame;
enum class RecordState;
namespace fb {
class Query;
}

// F6 of the stock windows: the calendar, shown without blocking, unless one is open.
void ShowCalendarOnce(QWidget* parent);
// The keys every stock window has: F5 the calculator, F6 the calendar.
void AddStockWindowKeys(QWidget* window);
// A date field's "..." button: the calendar on the field's date; its choice fills the field.
void ConnectCalendarButton(QPushButton* button, QLineEdit* date, QWidget* parent);
// A date typed as "DD/MM/YYYY" (invalid otherwise).
QDate ParseStockDate(const QString& text);
// The "Date : " row of a form: the field and its calendar button, created in `panel`.
void AddDateRow(QFormLayout* form, QWidget* panel, QLineEdit*& date, QPushButton*& button);

// What a stock document's header differs by (code constants and the window's texts).
struct StockDocTraits {
    int numberWidth = 4; // numbers proposed and typed are padded with zeros to this width
    int numberMaxLength = 6;
    QString numberMissing; // the number field is empty
    QString numberTaken; // a typed number another document has
    QString dateInvalid;
    QString dateOutsideYear;
    int dateBoxType = 0; // the box type of the two date messages
};

class TStockDocFrame : public QDialog {
    Q_OBJECT
public:
    ~TStockDocFrame() override;

    qint64 IdFact = -1;

    QWidget* pnlHeader = nullptr;
    QLineEdit* edNoFact = nullptr;
    QLineEdit* edDate = nullptr;
    QPushButton* btnCalendar = nullptr;
    TRecordFrame* Record = nullptr; // btnNew, btnEdit, btnDelete, btnSave, btnCancel, btnClose
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QTableWidget* grdLines = nullptr;
    QMenu* popup = nullptr; // the grid's pop-up menu

    QString State() const; // "B", "I", "E"
    void Prepare(); // done when the window shows; idempotent
    QString NextNumber(); // the proposed number, padded
    virtual void UpdateButtons() = 0;

protected:
    TStockDocFrame(const StockDocTraits& traits, QWidget* parent);

    // ---------- building, in the window's order ----------
    QVBoxLayout* frameLayout() const { return m_lay; }
    // The header panel with the number and date rows; the window adds its rows to the form.
    QFormLayout* addHeaderPanel();
    // The record frame's row with prior and next in front; the window inserts its buttons.
    QHBoxLayout* addRecordButtons(const QString& priorTip, const QString& nextTip);
    // The line grid (its pop-up menu on the right button).
    void addLineGrid(const QStringList& headers);
    // A click that runs inside RunAction.
    void onClick(QPushButton* b, std::function<void()> f);
    // A pop-up entry that clicks its button when the button is enabled; with a
    // key, the key does the same in the whole window.
    QAction* addPopupEntry(const char* name, const QString& caption, QPushButton* b, const QKeySequence& key);
    // A window key that clicks its button when the button is enabled.
    void addButtonKey(const char* name, const QKeySequence& key, QPushButton* b);

    // Empties the grid, opens `q` (the window's header row, :ID_FACT bound to
    // `id`) and shows its NOFACT and DFACT; false, with the number and date
    // emptied and IdFact -1, when there is no such row.
    bool openHeader(fb::Query& q, qint64 id);

    // ---------- the window's document ----------
    virtual QString headerTable() const = 0;
    virtual QString generatorName() const = 0; // of the header's ids
    virtual QString writeRight() const = 0; // the menu item whose right governs writing
    virtual void prepareDocument() = 0; // the rest of Prepare: lookups, the first document shown
    virtual void showDocument(qint64 id) = 0; // no such id: the empty header
    virtual void readLines() = 0;
    virtual void browse(int direction) = 0; // -1 prior, +1 next
    virtual void deleteDocument() = 0; // asks and deletes the shown document
    virtual void clearForNew() {} // the window's header fields for "I"
    virtual void headerStateChanged(RecordState) {}
    // The window's own header columns (DFACT, HFACT, DATEM and USERID are the frame's).
    virtual void headerValues(QVariantMap& v) = 0;
    virtual void documentSaved(qint64 id) = 0; // shows the saved document
    // Line commands wait while this is false (an open line entry).
    virtual bool linesIdle() const { return true; }
    // Deletes the line of grid row `row`, inside the writing step.
    virtual void deleteLineRow(int row) = 0;

    // Asks, then deletes the selected line (each window's DeleteLine); nothing
    // while no document is shown, during an entry or while the window's own
    // line entry is open.
    void deleteSelectedLine();

    void showEvent(QShowEvent* e) override;
    void requireWrite();
    bool canWrite() const { return m_canWrite; }
    QString proposedNumber() const { return m_proposed; }

private:
    void wireRecord();
    StockDocTraits m_traits;
    QVBoxLayout* m_lay = nullptr;
    bool m_prepared = false;
    bool m_canWrite = false;
    QString m_proposed; // the number proposed by New
    qint64 m_savedId = -1;
    QString m_savedNumber; // the number the save stored
};
