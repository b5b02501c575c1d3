#pragma once
// The article keys of the counter program ("Listing des Raccourcis"): article,
// designation, modifier (CTRL / SHIFT) and letter; edit, delete and print. Writing
// needs the write right on "mnRaccourcis".
#include <QDialog>

class QAction;
class QPushButton;
class TListFrame;

class TfrmListRacc : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListRacc(QWidget* parent = nullptr);
    ~TfrmListRacc() override;

    TListFrame* List = nullptr; // grdRacc
    QPushButton* btnClose = nullptr;
    QAction *mnEdit = nullptr, *mnDelete = nullptr, *mnPrint = nullptr;

    bool CanWrite() const { return m_canWrite; }
    void reject() override;

private:
    bool m_canWrite = false;
};
