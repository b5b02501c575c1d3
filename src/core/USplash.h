#pragma once
// The start-up window: a borderless 507 x 277 picture centred on the screen with
// "Chargement en cours...". It frees itself when closed.
#include <QWidget>

class QLabel;

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    QLabel* lLoading = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Shows the splash window for `waitMs` milliseconds, fades it out and frees it.
// Window messages keep running meanwhile.
void ShowStartupSplash(int waitMs = 2000);
