#pragma once
// The transfer list ("Listing des Transferts") and, on the pending tables, the
// pending-transfer list (UListTransfert_Att.h): the transfers of a period (from
// the first day of the current month, widened month by month towards January
// while it holds none), search by number, sort by column, the editor on the
// chosen row, deletion and the printed listing.
#include <QDate>
#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;
class TListFrame;
struct TransferKind;

class TfrmListTransfert : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListTransfert(QWidget* parent = nullptr);
    ~TfrmListTransfert() override;

    TListFrame* List = nullptr;
    QLineEdit* edSearch = nullptr; // "Chercher"
    QPushButton* btnClose = nullptr;
    QAction* mnNew = nullptr; // "Nouveau transfert"
    QAction *mnModif = nullptr, *mnDelete = nullptr, *mnPrint = nullptr, *mnCancelFilter = nullptr;
    QDate DateD, DateF; // the period shown

    // Reads the list for the period, widening it towards January while empty.
    void Prepare();
    void Refresh(qint64 positionOnId = -1);
    // Moves to the first row whose number begins with the text.
    void Search(const QString& text);
    void OpenSelected();
    // The editor on a new transfer (the list empty or not).
    void OpenNew();
    void DeleteSelected();
    void reject() override;

protected:
    TfrmListTransfert(const TransferKind& kind, QWidget* parent);
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void setPeriodFilter();
    void openEditor(qint64 id, bool startNew);
    // Widens the period to the date of transfer `id`.
    void widenTo(qint64 id);
    const TransferKind& m_kind;
    bool m_prepared = false;
    bool m_canWrite = false;
};
