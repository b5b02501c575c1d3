#pragma once
// The returned-packaging dialog ("Emballage Rendu"): one row per packaging type
// with the quantity the shown note records as returned; only that quantity is
// typed. The editor sets Side, IdFact and the caption of lTiers, shows it
// modally and reads the note's lines again afterwards.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

class TfrmDetEmb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetEmb(QWidget* parent = nullptr);
    ~TfrmDetEmb() override;

    QString Side = QStringLiteral("C");
    qint64 IdFact = -1;
    QLabel* lTiers = nullptr;
    QTableWidget* grdEmb = nullptr; // N°, Code, Désignation, Qté R
    QPushButton* btnOk = nullptr; // "Valider"
    QPushButton* btnCancel = nullptr;

    void Prepare(); // done when the window shows; idempotent
    // Writes the typed quantities; false (nothing written) when one is refused.
    bool Save();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString lineTable() const;
    bool m_prepared = false;
};
