#pragma once
// "Listing des Promotions": every promotion with its article, newest first.
#include <QDialog>
#include <QVariant>

class QAction;
class TListFrame;

class TfrmListPromo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListPromo(QWidget* parent = nullptr);
    ~TfrmListPromo() override;

    TListFrame* List = nullptr;
    QAction *mnModif = nullptr, *mnDelete = nullptr, *mnPrint = nullptr;

    void Reload(const QVariant& key = QVariant());
    void Modify(); // opens the record window on the current row
    void Delete();
    void reject() override;

private:
    bool m_canWrite = false;
};
