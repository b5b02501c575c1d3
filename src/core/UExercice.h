#pragma once
// The financial-year change ("Changer l'Exercice"): moves the program to another
// year of the current dossier, creating and seeding a missing local year from
// the year before. A change that fails leaves the session on its year.
#include <QDialog>
#include <QWidget>

class QFrame;
class QLabel;
class QStatusBar;
class QToolButton;

// A horizontal up-down control: two arrows that move a position by one within
// a range.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(int min, int max, QWidget* parent = nullptr);
    int Position() const { return m_position; }
    void SetPosition(int position); // kept within the range
    QToolButton* btnDown = nullptr; // left arrow, minus one
    QToolButton* btnUp = nullptr; // right arrow, plus one
Q_SIGNALS:
    void Changed(int position);

private:
    int m_min, m_max, m_position;
};

class TfrmChangeYear : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangeYear(QWidget* parent = nullptr);

    QLabel* lYear = nullptr;
    QFrame* Shape1 = nullptr;
    TUpDown* UpDown1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* StatusBar = nullptr;

    // The year's database file in the dossier's data folder.
    static QString YearFile(int year);
    // True when the year's file is missing and the year would be created here.
    static bool YearIsMissing(int year);

    void btnOkClick();
    // Shows the year and colours it: black when its file exists, silver when it
    // is missing (local databases only).
    void ShowYear();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ChangeYear();
    // The dialog's keys, whichever of its widgets holds the focus: the arrows,
    // + and - move the year, Enter confirms. False for any other key.
    bool yearKey(QKeyEvent* e);
};

// "Changer &Exercice" (F8): the dialog, then, when the year changed, the login
// again, the year-dependent labels and the company identity.
void ChangeYearMenuClick(QWidget* owner);
