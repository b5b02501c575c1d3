#pragma once
// The non-modal information window shown during long operations: a message, an
// optional progress bar and, when the caller allows it, "Appuyer sur ESC pour
// annuler". The caller creates it, sets lInfos (and pBar), shows it, pumps
// messages between its steps and frees it, also when a step fails.
#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmInfos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInfos(QWidget* parent = nullptr);
    ~TfrmInfos() override;

    QLabel* lInfos = nullptr;
    QProgressBar* pBar = nullptr; // hidden until the caller shows it
    QLabel* lEsc = nullptr; // hidden at creation
    // Set when the user presses Escape; the caller polls it and clears it.
    bool Cancelled = false;

    // Shown, the window is painted at once (its text on screen before the caller's
    // work holds the message loop), waiting at most a second for the window
    // system to map it.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void restoreCursor();
    bool m_cursorSet = false; // this window put the hourglass up
};
