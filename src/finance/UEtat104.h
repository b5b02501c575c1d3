#pragma once
// Statement 104 ("Etat 104"): the sales of a period per customer as the
// statement of customers that goes with the tax declaration: each customer's
// trade register, tax identification, tax article and address with the sales
// excluding tax (net of header discounts, invoices whose MTHT is 0 left out),
// the VAT and the total. From it: the customer's card, the grid's export, the
// statement's workbook, and the printed statement of the whole year sent
// straight to the default printer. Nothing is written.
#include <QDialog>
#include <functional>
#include "platform/Money.h"

class DateField;
class QMenu;
class QPrinter;
class QPushButton;
class QStatusBar;
class QLabel;
class TDBGrid;
class UQueryModel;

// The sheet layout of the statement's workbook: titles, year, column titles
// on row 6, the rows from row 9.
struct Etat104Sheet {
    QStringList titles;
    QList<QStringList> rows;
    int year = 0;
};
// Writes it into `fileName` (.xlsx); false with the reason in *why, no file left.
bool WriteEtat104Sheet(const Etat104Sheet& sheet, const QString& fileName, QString* why);

class TfrmEtat104 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEtat104(QWidget* parent = nullptr);
    ~TfrmEtat104() override;

    DateField* edDateD = nullptr;
    DateField* edDateF = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnMenu = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Fermer"
    TDBGrid* grdEtat104 = nullptr;
    QStatusBar* stBar = nullptr;
    QMenu* PopMenu = nullptr;
    QAction* mnClient = nullptr;
    QAction* mnSendToExcel = nullptr;
    QAction* Fermer1 = nullptr;

    // The printer the statement goes to: the workstation's default one. False
    // when there is none (nothing is printed). Tests point it to a PDF file.
    std::function<bool(QPrinter&)> SetUpPrinter;
    // Where the workbooks go (the user's temporary folder when empty), and how
    // a written one is opened (the desktop's application).
    QString ExportDir;
    std::function<void(const QString&)> OpenFile;

    void RunList(); // the list for the dates of the two edits
    int RowCount() const;
    void OpenClient();
    QString SendGridToExcel(); // the workbook written (empty on failure)
    QString ExportStatement(); // the workbook written (empty on failure)
    bool PrintStatement();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void build();
    QString exportDir() const;
    UQueryModel* m_model = nullptr;
    bool m_shown = false;
};

void OpenEtat104(QWidget* parent);
