#pragma once
// Completes a missing pack size and pack label before a line is entered by pack
// ("Mise à jour Article"). The update is written in the caller's transaction,
// without a commit: it becomes durable with the line's commit and is undone
// when the line is abandoned (the caller rolls back).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmUpdatePack : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUpdatePack(QWidget* parent = nullptr);
    qint64 IdArt = -1;
    QLabel* lCode = nullptr;
    QLabel* lDesig = nullptr;
    QLineEdit* edEmb = nullptr; // pack label, upper case
    QLineEdit* edCond = nullptr; // pack size
    QPushButton* btnOk = nullptr;
    bool Apply(); // OK: checks, updates FART, closes with OK
};
