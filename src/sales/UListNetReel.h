#pragma once
// The net takings, one row per day ("Nets Réels"). Opening makes sure today
// has its row (with the write right on "mnNet_R"); a row opens in the entry
// dialog; cancelling a day's takings sets its amount to 0.
#include <QDialog>

class QAction;
class QPushButton;
class TListFrame;

class TfrmListNetReel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListNetReel(QWidget* parent = nullptr);
    ~TfrmListNetReel() override;

    TListFrame* List = nullptr; // grdRD
    QPushButton* btnClose = nullptr;
    QAction *mnModif = nullptr, *mnDelete = nullptr;

    bool CanWrite() const { return m_canWrite; }

private:
    void refreshOnToday();
    bool m_canWrite = false;
};
