#pragma once
// The list of the wilayas (FWIL): opens the wilaya record, deletes a wilaya no
// customer or supplier names.
#include <QDialog>

class QAction;
class QPushButton;
class TDBGrid;
class TListFrame;

class TfrmListWilaya : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListWilaya(QWidget* parent = nullptr);
    ~TfrmListWilaya() override;

    bool PickMode = false; // the list behaves the same either way

    TListFrame* List = nullptr;
    TDBGrid* grdWil = nullptr;
    QPushButton* btnModif = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;
    QAction* mnModif = nullptr;
    QAction* mnDelete = nullptr;

    void Reload(const QVariant& idWil = QVariant());
    void UpdateControls();
    qint64 CurrentId() const; // -1 on an empty list
    void reject() override;

private:
    void openRecord();
    bool m_canWrite = false;
};

// The deletion of a wilaya, shared by the list and the record: refuses a wilaya
// a customer or a supplier names, asks, deletes under a writing step. True when
// deleted.
bool AskAndDeleteWilaya(qint64 idWil);
