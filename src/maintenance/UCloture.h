#pragma once
// The year closing window: carries the open year's final figures into the
// next year's database (customers, suppliers, final stock, loans, and for the
// supervisor the loyalty points once more), each step on demand, each one
// transaction on the next year (maintenance/YearClosing.h). Each step that
// ran to its end is marked done beside its button, with its day and time; the
// marks are kept in the dossier's settings per closed year, so the window
// shows a closing already made when it opens again. Escape and "Fermer"
// close it (Escape first closes the valuation panel, and during a step asks
// to stop it). The window's steps make one closing: the next year is written
// with forced writes off from the first step, and set back to them and synced
// when the window closes (ClosingWrites). "Tout transférer" runs the
// customers', suppliers', stock and loans steps at the same time
// (SideBySideClosing), each with its bar in the window and its mark when it
// ends.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>
#include "fb/Connection.h"
#include "maintenance/YearClosing.h"

class QDateTime;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class TfrmInfos;

class TfrmCloture : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCloture(QWidget* parent = nullptr);
    ~TfrmCloture() override;

    QFrame* pnlMain = nullptr;
    QPushButton* btnClient = nullptr;
    QPushButton* btnFour = nullptr;
    QPushButton* BtnArt = nullptr;
    QPushButton* btnPret = nullptr;
    QPushButton* btnOldPoint = nullptr;
    QPushButton* btnAll = nullptr; // "Tout transférer"
    QLabel* lExer = nullptr;
    QFrame* pnlEval = nullptr;
    QRadioButton* rdLastPrice = nullptr;
    QRadioButton* rdFichePrice = nullptr;
    QRadioButton* rdCump = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr; // "Fermer"
    // Beside each step: empty, or "✓ Fait le <day> à <time>" once it ran to its end.
    QLabel* lClientDone = nullptr;
    QLabel* lFourDone = nullptr;
    QLabel* lArtDone = nullptr;
    QLabel* lPretDone = nullptr;
    QLabel* lOldPointDone = nullptr;
    // Beside each step, shown while the steps run side by side: its progress.
    QProgressBar* pbClient = nullptr;
    QProgressBar* pbFour = nullptr;
    QProgressBar* pbArt = nullptr;
    QProgressBar* pbPret = nullptr;
    QStatusBar* stBar = nullptr;

    // The next year's database, reached by its own connection.
    fb::Connection NwNardex;
    QString NextYearName; // its connection string
    // Set when a year after the next one exists: what the user is to do
    // after this closing (told at the opening and after each step).
    QString LaterYearNote;
    // Set by Escape during a step, cleared when a step starts.
    bool StopRequested = false;
    // Test hook: called after each row of a step (before the stop is looked at).
    std::function<void(int done)> OnRow;
    // Test hook: called in a step's own thread after each of its rows when the
    // steps run side by side (the step's setting key, the rows done).
    std::function<void(const QString& step, int done)> OnStepRow;
    // True while steps run side by side and have been asked to stop (by the
    // user or by a step's failure).
    bool SideBySideStopping() const;

    // Opening: finds and connects the next year (messages when it is missing,
    // not complete or unreachable), enables the transfer buttons when it is there.
    void FormShow();
    bool Connected() const { return m_connected; }
    int StockValuationCode() const; // 0 last price, 1 card price, 2 average
    // The steps of the closed year that ran to their end (their setting keys:
    // CLIENTS, FOURNISSEURS, ARTICLES, PRETS, POINTS), as the window shows them.
    QStringList DoneSteps() const;

    void btnClientClick();
    void btnFourClick();
    void BtnArtClick();
    void btnOkClick();
    void btnCancelClick();
    void btnPretClick();
    void btnOldPointClick();
    // Chooses the stock's valuation, then runs the customers', suppliers',
    // stock and loans steps side by side.
    void btnAllClick();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The next year is missing or unfinished: says how to create it and offers
    // to open the year dialog.
    void offerNextYear(const QString& notReady, int year);
    // Confirms, checks the right, runs the step with its progress window and
    // says how it ended.
    void runStep(const QString& stepKey, const QString& question, const QString& progressText, const QString& doneText,
                 const std::function<YearClosing::Outcome(YearClosing&, const YearClosing::Progress&)>& step);
    // The four steps at once, after one confirmation; each step's bar moves
    // in the window, each finished step is marked; a failure names its step.
    void runSideBySide(StockValuation valuation);
    struct Lane;
    std::vector<Lane> sideBySideLanes(StockValuation valuation) const;
    bool confirmSideBySide(int year);
    // Moves each step's bar as the step tells its rows (from its own thread).
    SideBySideClosing::Told barsTeller(const std::vector<Lane>& lanes);
    // Marks each step that ran to its end and says how the steps ended.
    void reportSideBySide(const std::vector<Lane>& lanes, const std::vector<SideBySideClosing::Result>& results,
                          QStringList notes, int year);
    QLabel* doneLabel(const QString& stepKey) const;
    QString laterYearNote(int year) const;
    // What a step's end message adds: the records it added or carried under
    // another id, and the later year's note.
    QString doneNotes(const QStringList& notes) const;
    // Once a window, after a step ran to its end: what the two years hold
    // differently that the closing does not carry (YearClosing::Differences).
    QString differencesNote(YearClosing& closing);
    bool m_differencesTold = false;
    // Shows a step's mark from its day and time (nothing when it is not valid).
    void showDone(const QString& stepKey, const QDateTime& when);
    // Reads the marks kept for the closed year; records one step's.
    void loadDone();
    void recordDone(const QString& stepKey, const QDateTime& when);
    bool askStop();
    int closedYear() const;
    // Ends the closing (forced writes on, the next year synced); a failure is
    // told, the next opening of the year makes it durable.
    void endClosing();
    bool m_connected = false;
    bool m_shown = false;
    bool m_running = false;
    bool m_evalForAll = false; // the valuation panel opened by "Tout transférer"
    SideBySideClosing* m_sideBySide = nullptr; // while it runs
    ClosingWrites m_writes{NwNardex};
};

// The menu item "C&lôturer Exercice".
void OpenYearClosing(QWidget* parent);
