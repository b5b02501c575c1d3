#pragma once
// The packaging types ("Emballages"): the list, ordered by order number, opens
// the record window on the chosen type and deletes the types nothing uses.
#include <QDialog>

class QAction;
class QPushButton;
class TListFrame;

// Whether an opening balance or a packaging-note line names the type: such a
// type is kept.
bool PackagingTypeInUse(qint64 idEmb);
inline const QString kPackagingInUse = QStringLiteral("Cet emballage est déjà traité, suppression impossible !");

class TfrmListEmballage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListEmballage(QWidget* parent = nullptr);
    ~TfrmListEmballage() override;

    TListFrame* List = nullptr;
    QPushButton* btnClose = nullptr;
    QAction *mnModif = nullptr, *mnDelete = nullptr;

    void OpenSelected();
    void DeleteSelected();
    void reject() override;

private:
    bool m_canWrite = false;
};
