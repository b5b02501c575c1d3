#pragma once
// The main window: a multiple-document frame with the company label at the
// bottom and the status bar. Its creation fills the working context.
#include <QList>
#include <QMainWindow>
#include "core/UStartup.h"

class QLabel;
class QMdiArea;
class QVBoxLayout;
class QWidget;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

    // The status bar's panels: 0 today's date, 1 the year, 2 the version,
    // 3 free, 4 the user, 5 "NT" / "MONO", 6 the date the year was opened,
    // 7 the database.
    static constexpr int StatusPanelCount = 8;
    QLabel* StatusPanel(int index) const;
    void SetStatusPanelText(int index, const QString& text);

    QMdiArea* MdiArea = nullptr;
    QWidget* pnlBottom = nullptr;
    QLabel* lClient = nullptr;
    // What the working-context loading gave; Fatal means the program must end.
    StartupResult StartupStatus = StartupResult::Ok;

protected:
    // The frame's layout, top to bottom: the client area, then the bottom panel.
    QVBoxLayout* FrameLayout = nullptr;

private:
    void FormCreate();
    QList<QLabel*> m_panels;
};
