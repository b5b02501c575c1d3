#pragma once
// One loan party ("Fiche Tiers"): name (trimmed, in capitals), address,
// telephone and remark; new, edit, delete and the save checks in their order.
#include <QDialog>

class QLineEdit;
class TRecordFrame;

class TfrmTiers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTiers(QWidget* parent = nullptr);
    ~TfrmTiers() override;

    qint64 IdTiers = -1; // the party shown; after a save, the saved one

    QLineEdit* edCode = nullptr;
    QLineEdit* edNom = nullptr;
    QLineEdit* edAdr = nullptr;
    QLineEdit* edTel = nullptr;
    QLineEdit* edNota = nullptr;
    TRecordFrame* Record = nullptr;
    QString State() const;

    // Another party (than `exceptId`) with that name.
    static bool NameExists(const QString& name, qint64 exceptId);
    void ShowRecord();
    void Prepare();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_exists = false;
    qint64 m_savedId = -1;
};
