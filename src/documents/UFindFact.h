#pragma once
// Document-number search ("Chercher ..."): the document number or the supplier's
// own number, never both. The caller sets lTypeFact, enables the supplier fields
// when they apply, and reads the fields after OK.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmFindFact : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFindFact(QWidget* parent = nullptr);
    QLabel* lTypeFact = nullptr;
    QLabel* lNoFact = nullptr; // "Taper le N°"
    QLineEdit* edNoFact = nullptr; // at most 7 characters
    QLabel* lNoFactFour = nullptr; // "No Facture fournisseur"
    QLineEdit* edNoFactFour = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void reject() override { done(2); }

private:
    bool eventFilter(QObject* o, QEvent* e) override;
    static void paintState(QLineEdit* ed);
};
