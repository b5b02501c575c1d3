#pragma once
// One article key of the counter program ("Raccourcis"): the article and its
// combination, a modifier (Ctrl, Shift) with a letter. Ctrl with F, N, Q, T or V
// is the counter program's own and is refused; a second key for the same
// article or combination is only warned about. States "B" browse, "E" edit,
// "I" new; writing needs the write right on "mnRaccourcis".
#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmRaccourcis : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRaccourcis(QWidget* parent = nullptr);

    int IdRacc = 0; // in: the key to show

    QLineEdit* edIdArt = nullptr; // "Article : " (read-only)
    QPushButton* btnGetArt = nullptr; // the article picker
    QLabel* lDesig = nullptr;
    QComboBox* cmbCtrl = nullptr; // "Touche contrôle : " Ctrl, Shift
    QComboBox* cmbLetter = nullptr; // "Touche de combinaison : " A..Z
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnSave = nullptr, *btnCancel = nullptr,
                *btnClose = nullptr;
    QPushButton *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr;

    QString State() const { return m_state; }
    bool CanWrite() const { return m_canWrite; }
    int ShownId() const { return m_shownId; }

    // The actions, as their buttons run them (messages shown, false when refused).
    bool New();
    bool Edit();
    bool Delete();
    bool Save();
    void Cancel();
    bool PickArticle();
    // Letters refused with Ctrl: F, N, Q, T, V.
    static bool IsReserved(int ctrl, int letter);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void loadIds();
    void showKey(int idRacc);
    void setState(const QString& state);
    void move(int where); // 0 first, 1 prior, 2 next, 3 last
    QString m_state = QStringLiteral("B");
    bool m_canWrite = false;
    bool m_shown = false;
    int m_shownId = 0;
    std::vector<int> m_ids;
};
