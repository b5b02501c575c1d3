#pragma once
// The packaging type record ("Emballages"): order number, label (capitals),
// short name and deposit price of one type. The caller sets IdEmb and shows the
// window modally; afterwards IdEmb is the type last shown.
#include <QDialog>
#include <vector>

class QLineEdit;
class QPushButton;
class TRecordFrame;

class TfrmEmb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEmb(QWidget* parent = nullptr);
    ~TfrmEmb() override;

    qint64 IdEmb = -1;

    QLineEdit* edIdEmb = nullptr; // never editable
    QLineEdit* edNoOrd = nullptr;
    QLineEdit* edLibelle = nullptr;
    QLineEdit* edDiminutif = nullptr;
    QLineEdit* edPrix = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    TRecordFrame* Record = nullptr;
    QString State() const;

    void Prepare(); // done when the window shows; idempotent
    void ShowRecord(qint64 id);
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void loadIds();
    void clearRecord(); // the empty record of "I" or of no type
    bool m_prepared = false;
    bool m_canWrite = false;
    std::vector<qint64> m_ids;
    qint64 m_savedId = -1;
};
