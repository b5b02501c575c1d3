#pragma once
// "Prix de vente par client": enters one client price. The caller sets Mode
// ("I" new, "E" modify), IdClient, IdArt, the captions lClient and lArticle, the
// article's price (edPVente) and the client price (edPvClient, 0 for a new one);
// the OK result means the price was written.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmModifPvClient : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModifPvClient(QWidget* parent = nullptr);

    QString Mode = QStringLiteral("I");
    int IdClient = -1;
    int IdArt = -1;
    QLabel* lClient = nullptr; // customer id + " - " + name
    QLabel* lArticle = nullptr; // article id + " - " + designation
    QLineEdit* edPVente = nullptr; // the article's own price, read-only
    QLineEdit* edPvClient = nullptr; // the client price
    QPushButton* btnOk = nullptr; // "Valider"
    QPushButton* btnCancel = nullptr; // "Annuler"

    // Checks and writes; false when refused or the write failed.
    bool Save();
};
