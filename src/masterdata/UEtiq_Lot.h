#pragma once
// "Etiquette du lot": prints a batch label (batch number, manufacturing and
// expiry dates) and remembers the last values in LOT.INI of the dossier folder.
#include <QDialog>

class DateField;
class QLineEdit;
class QPushButton;

class TfrmEtiq_Lot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtiq_Lot(QWidget* parent = nullptr);

    QLineEdit* edLotNo = nullptr; // "N° du Lot : "
    DateField* dtFab = nullptr; // "Date de fabrication : "
    DateField* dtExp = nullptr; // "Date d'expiration : "
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

    static QString IniFileName(); // DossierSettingsDir + "LOT.INI"
    void Print(); // the batch label's preview; the window stays open
    void done(int r) override; // writes the values back

private:
    void load();
};
