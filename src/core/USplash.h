#pragma once
// The start-up window: a borderless 507 x 277 picture centred on the screen with
// "Chargement en cours...". It frees itself when closed.
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    QLabel* lLoading = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The start-up splash: shown as soon as it is made, it stays on the screen
// while the program loads behind it (its main window, the connection), and
// goes at Finish once it has been shown for the time asked, fading out. A
// window that opens meanwhile (a question, a message, a progress window) makes
// it go at once. The window messages keep running while it waits.
class StartupSplash {
public:
    StartupSplash();
    ~StartupSplash();
    StartupSplash(const StartupSplash&) = delete;
    StartupSplash& operator=(const StartupSplash&) = delete;

    // Waits until the splash has been shown `minimumMs` in all, then fades it
    // out and frees it.
    void Finish(int minimumMs = 2000);
    // Whether the splash is still on the screen.
    bool Shown() const { return !m_splash.isNull(); }
    // Shows `window` (through `show`) under the splash, which stays above it
    // and does not give way to it: the window is drawn while the splash stays
    // its time, and stands there once it goes.
    void ShowUnder(QWidget* window, const std::function<void()>& show);

private:
    class GiveWay;
    void CloseNow();

    QPointer<TfrmSplash> m_splash;
    QPointer<QWidget> m_under; // the window shown under it
    QElapsedTimer m_shown;
    std::unique_ptr<GiveWay> m_giveWay;
};
