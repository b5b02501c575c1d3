#pragma once
// The program-password dialog ("Mot de passe"): asks the program password and,
// once it is known (or when none is set), lets the user change it. A change is
// written to the installation settings and takes effect at the next start.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TfrmAwalProto : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAwalProto(QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* tsPassword = nullptr; // "Mot de passe"
    QWidget* tsChange = nullptr; // "Changement du mot de passe"
    QLineEdit* edPassword = nullptr;
    QPushButton* btnOk = nullptr;
    QLineEdit* edNewPassword = nullptr; // "Nouveau mot de passe"
    QLineEdit* edConfirm = nullptr; // "Confirmer"
    QPushButton* btnChange = nullptr; // "Changer"

    int failures() const { return m_failures; }
    bool changeTabVisible() const;

    void reject() override { done(2); }

private:
    void checkPassword();
    void changePassword();
    int m_failures = 0;
};
