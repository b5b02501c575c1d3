#pragma once
// The extra barcodes of one article ("Autres codes barre").
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmOtherCodeB : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOtherCodeB(QWidget* parent = nullptr);
    qint64 IdArt = -1;
    QLabel* lArt = nullptr; // the designation, set by the caller
    QLineEdit* edCode = nullptr; // upper case, 14 characters; Enter adds
    QTableWidget* grdCodes = nullptr; // "Code barre"
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

    void Prepare(); // done when the window shows; idempotent
    bool AddCode(); // what Enter in the code field does
    bool DeleteCurrent(); // asks first
    // Another article holding the code, as the refusal names it; empty when none.
    QString CodeUsedElsewhere(const QString& code) const;
    static qint64 NextCodeBId();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reload(const QString& current = QString());
    bool m_prepared = false;
    bool m_canWrite = false;
};
