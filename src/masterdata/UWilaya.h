#pragma once
// The wilaya record: code (two characters) and label.
#include <QDialog>

class QLineEdit;
class TRecordFrame;

class TfrmWilaya : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWilaya(QWidget* parent = nullptr);
    ~TfrmWilaya() override;

    qint64 IdWil = -1; // the wilaya shown; after a new one is saved, its id

    QLineEdit* edCode = nullptr; // at most the column's two characters
    QLineEdit* edLib = nullptr;
    TRecordFrame* Record = nullptr;
    QString State() const;

    // The wilaya (other than `exceptId`) carrying `code`: "CODE - LIBELLE", empty for none.
    static QString CodeExists(const QString& code, qint64 exceptId);
    void LoadFromList();
    void UpdateControls();
    void Prepare(); // done when the window shows; idempotent
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_canWrite = false;
    bool m_prepared = false;
    bool m_exists = false;
    qint64 m_savedId = -1;
};
