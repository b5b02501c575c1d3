#pragma once
// The stock-move record ("Régularisation des Stocks"): one signed quantity of
// one article in one depot, with a reason, a date and a unit price. Also the
// entry of a new article's starting stock (Mode "A").
#include <QDialog>
#include <QVector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class TRecordFrame;

class TfrmMvtStk : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMvtStk(QWidget* parent = nullptr);
    ~TfrmMvtStk() override;

    QString Mode = QStringLiteral("L"); // "A": starting stock of a new article
    qint64 IdArt = -1;
    qint64 IdMvt = -1; // the move shown; after a save, the saved one

    QLineEdit* edDate = nullptr; // dd/MM/yyyy
    QPushButton* btnCalendar = nullptr; // the calendar fills the date
    QLineEdit* edIdArt = nullptr; // read-only
    QLabel* lDesig = nullptr;
    QPushButton* btnPickArt = nullptr; // also F3
    QLineEdit* edQte = nullptr;
    QLineEdit* edPUnit = nullptr;
    QLineEdit* edLibelle = nullptr; // upper case
    QComboBox* cbDepot = nullptr; // shown with more than one depot
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    TRecordFrame* Record = nullptr;
    QString State() const;

    void Prepare(); // done when the window shows; idempotent
    void ShowMove(qint64 idMvt);
    void PickArticle(); // F3: the article list as a picker
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFields();
    QHBoxLayout* buildButtons();
    QStatusBar* buildStatusBar();
    void connectCommands();
    void connectRecord();
    void addSaveChecks();
    void setupSaving();
    void clearForNew();
    void loadMoves();
    QWidget* m_panel = nullptr; // the move's fields
    bool m_prepared = false;
    bool m_canWrite = false;
    qint64 m_depotId = -1; // the only depot, -1 with none
    int m_depotCount = 0;
    QVector<qint64> m_moves;
    qint64 m_savedId = -1;
};

// Opens the stock-move record for the starting stock of a new article.
void EnterStartingStock(qint64 idArt, const QString& desig, QWidget* parent);
