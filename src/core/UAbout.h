#pragma once
// The "A propos ..." box: the program's name and version. Escape closes it.
#include <QDialog>

class QLabel;

class TfrmSplashEx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSplashEx(QWidget* parent = nullptr);
    QLabel* lTitle = nullptr; // "Nardex " + version
    QLabel* lVersion = nullptr; // "Version : " + version
    QLabel* lSlogan = nullptr; // "La Gestion commerciale simplifiée"

    void done(int r) override;

private:
    bool m_closing = false;
};
