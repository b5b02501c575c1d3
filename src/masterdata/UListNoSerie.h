#pragma once
// The serial numbers of one document line (T_NO_SERIE): entered one by one,
// deleted, searched. The rules keep a serial traceable: bought once, sold once,
// sold only after it was bought. The caller sets the members, shows the window
// modally and frees it.
#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;

class TfrmListNoSerie : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListNoSerie(QWidget* parent = nullptr);

    int IsSale = 0; // TYPE_ID written: 0 purchase, 1 sale, 2 stock regularisation, 3 and 4 returns (SerialRules.h)
    qint64 IdFact = -1;
    qint64 IdArt = -1;
    QString Desig;
    int Qte = 0; // the most serials the line may hold
    qint64 IdParty = -1;
    QString NoFact;
    QDate DFact;
    QString RightName; // "mnHa" or "mnFact"

    QLabel* lDesig = nullptr;
    QLineEdit* edNoSerie = nullptr; // "N° de série : "
    QTableWidget* grdSeries = nullptr; // "N° de série"
    QPushButton *btnSave = nullptr, *btnDelete = nullptr, *btnSearch = nullptr, *btnClose = nullptr;
    QStatusBar* statusBar = nullptr;

    void Prepare(); // the opening's steps; idempotent
    void Refresh();
    void AddSerial(); // Enter in the field, the save button
    // The traceability rules for a new serial of this window's type: empty when
    // accepted, else the refusal's message.
    QString CheckSerialRules(const QString& serial);
    void DeleteSerial(); // the current row
    void SearchSerial(); // asks for a serial and moves to it
    int SerialCount() const;
    QString CurrentSerial() const;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_prepared = false;
    bool m_canWrite = false;
};
