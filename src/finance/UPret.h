#pragma once
#include <functional>
// One loan movement ("Prêts" / "Emprunts"): type, date, amount, remark and
// party; new, edit, delete and the receipt. The movement is read, saved and
// deleted by its id, party and side, so that one carried row of the year
// closing (id 0) is edited alone.
#include <QDialog>

class QComboBox;
class QHBoxLayout;
class PartyPicker;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TRecordFrame;

class TfrmPret : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPret(QWidget* parent = nullptr);
    ~TfrmPret() override;

    bool Emprunt = false;
    qint64 IdPret = -1;
    qint64 IdTiers = -1;
    bool StartNew = false; // the window opens on a new movement
    // Told after each movement this window writes or deletes (its id, or -1
    // after a deletion), while the window stays open: the list behind shows
    // it at once.
    std::function<void(qint64)> Written;

    QLabel* libType = nullptr;
    QLabel* lTiers = nullptr;
    QPushButton* btnGetTiers = nullptr;
    QLineEdit* edDate = nullptr;
    QPushButton* btnDate = nullptr;
    QLineEdit* edMontant = nullptr;
    QLineEdit* edNota = nullptr;
    QComboBox* cmbType = nullptr;
    TRecordFrame* Record = nullptr;
    QString State() const;
    bool Shown() const { return m_exists; }

    void Prepare(); // done when the window shows
    void ShowRecord();
    void PickTiers();
    void PrintRecu();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    PartyPicker* m_picker = nullptr;
    QLabel* buildTitle();
    QWidget* buildFields();
    QHBoxLayout* buildButtons();
    QStatusBar* buildStatusBar();
    void connectCommands();
    void connectRecord();
    void addSaveChecks();
    void setupSaving();
    QWidget* m_panel = nullptr; // the movement's fields
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_exists = false;
    qint64 m_shownTiers = -1; // the party of the row shown (the key with IdPret)
};

// Fills a type list with the side's two kinds.
void FillLoanTypes(QComboBox* combo, bool emprunt);
