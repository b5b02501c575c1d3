#pragma once
// The packaging-note list ("Bons d'Emballage - Client" / "- Fournisseur"): the
// notes of one side, newest first; opens the editor on the chosen note or on
// a new one (the first note of an empty list too), deletes notes and prints the party's listing. The caller sets Side ("C"
// customers, any other letter suppliers) and shows the window modally.
#include <QDialog>
#include <QString>

class QAction;
class QPushButton;
class QVBoxLayout;
class TListFrame;

class TfrmListEmb : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListEmb(QWidget* parent = nullptr);
    ~TfrmListEmb() override;

    QString Side = QStringLiteral("C");
    TListFrame* List = nullptr; // made by Prepare, for the side
    QPushButton* btnClose = nullptr;
    QAction *mnNew = nullptr, *mnModif = nullptr, *mnDelete = nullptr, *mnPrint = nullptr, *mnParty = nullptr;

    void Prepare(); // done when the window shows; idempotent
    void OpenSelected();
    void OpenNew(); // the editor on a new note; the list then stands on it
    void DeleteSelected();
    void PrintListing();
    void OpenParty();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool customers() const { return Side == QLatin1String("C"); }
    QVBoxLayout* m_lay = nullptr;
    bool m_canWrite = false;
};
