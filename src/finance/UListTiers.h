#pragma once
// The loan parties (T_TIERS, "Tiers"): browsed from the menu, and the party
// picker of every loan window (PickMode). The list searches the names that
// begin with the typed text, whatever the case, and sorts on a clicked column.
#include <QDialog>

class QAction;
class QPushButton;
class TListFrame;

class TfrmListTiers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListTiers(QWidget* parent = nullptr);
    ~TfrmListTiers() override;

    bool PickMode = false;
    qint64 IdTiers = -1; // in: the party to stand on; out after OK: the chosen one, else -1
    QString TiersName; // out after OK

    TListFrame* List = nullptr;
    QAction* mnEdit = nullptr; // "Ajouter/Modifier"
    QAction* mnDelete = nullptr;
    QPushButton* btnOk = nullptr;

    void Prepare(); // done when the window shows
    void EditCurrent();
    void DeleteCurrent();
    qint64 CurrentId() const;
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_prepared = false;
    bool m_canWrite = false;
};

// The party's movements refused its deletion ("Ce tiers a déjà des
// Prêts/Emprunts !"), or the question, then both deletes. True when deleted.
bool AskAndDeleteTiers(qint64 idTiers);
// The picker: true with the chosen party on OK.
bool PickTiers(QWidget* parent, qint64 current, qint64* id, QString* name);
