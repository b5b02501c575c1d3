#include "core/UMain.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include "core/WorkingContext.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Gestion Commerciale"));
    resize(1024, 720);

    auto* frame = new QWidget(this);
    FrameLayout = new QVBoxLayout(frame);
    FrameLayout->setContentsMargins(0, 0, 0, 0);
    FrameLayout->setSpacing(0);

    MdiArea = new QMdiArea(frame);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    FrameLayout->addWidget(MdiArea, 1);

    pnlBottom = new QWidget(frame);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(28);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(6, 0, 6, 0);
    lClient = new QLabel(pnlBottom);
    lClient->setObjectName(QStringLiteral("lClient"));
    lClient->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(19);
    f.setBold(true);
    lClient->setFont(f);
    bottom->addWidget(lClient, 1);
    FrameLayout->addWidget(pnlBottom);
    setCentralWidget(frame);

    const int widths[StatusPanelCount] = {75, 40, 80, 40, 70, 40, 75, 700};
    for (int i = 0; i < StatusPanelCount; ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // At least the panel's width; wider when its text needs it.
        panel->setMinimumWidth(widths[i]);
        statusBar()->addWidget(panel, i + 1 < StatusPanelCount ? 0 : 1);
        m_panels << panel;
    }

    FormCreate();
}

QLabel* TfrmMain::StatusPanel(int index) const {
    return index >= 0 && index < m_panels.size() ? m_panels[index] : nullptr;
}

void TfrmMain::SetStatusPanelText(int index, const QString& text) {
    if (QLabel* p = StatusPanel(index)) p->setText(text);
}

void TfrmMain::FormCreate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StartupStatus = LoadWorkingContext();
    if (StartupStatus != StartupResult::Fatal) {
        lClient->setText(WC().CompanyStatut);
        if (StartupStatus == StartupResult::Ok)
            SetStatusPanelText(5, WC().OptServerInstall ? QStringLiteral("NT") : QStringLiteral("MONO"));
    }
    QApplication::restoreOverrideCursor();
}
