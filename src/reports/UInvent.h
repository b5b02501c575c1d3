#pragma once
// The stock statement by period ("Inventaire général", mnInventaire): for every
// article of a family (or all), the quantity at the start, in, out and at the
// end, for all depots or one, computed from the documents and stock moves so
// that any past period can be stated (reports/StockStatement.h). Nothing is
// written to the database. Its print is the listing "TfrmRptInvent", reached
// through the listings' registry.
#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>
#include "reports/StockStatement.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

// The rows the statement's window shows: per row only its number, the
// article's code and designation and the four quantity texts; everything
// else a cell shows (alignment, shade, the bold final stock) is given as the
// view asks. A statement of 100,000 articles thus holds a few megabytes, not
// an item object per cell.
class StockStatementGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StockStatementGrid(QObject* parent = nullptr);
    static constexpr int kColumns = 7;

    // Forgets every row (the views see the model reset).
    void clear();
    // Room for that many rows, so that a long statement's rows are not moved
    // as they are kept.
    void reserve(int rows);
    // Keeps a row; the views see it at the next flush().
    void append(int number, qint64 idArt, const QString& desig, const QStringList& texts);
    // Shows the rows kept since the last flush.
    void flush();
    // The text of a cell as the grid shows it.
    QString text(int row, int column) const;
    void setOpeningTitle(const QString& title);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    struct Row {
        int number = 0;
        qint64 idArt = 0;
        QString desig;
        std::array<QString, 4> texts;
    };
    std::vector<Row> m_rows;
    int m_shown = 0; // rows the views know of
    QStringList m_titles;
};

class TfrmInvent : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInvent(QWidget* parent = nullptr);
    ~TfrmInvent() override;

    QLineEdit* DateDeb = nullptr;
    QLineEdit* DateFin = nullptr;
    QComboBox* cmbFam = nullptr;
    QComboBox* cmbDepot = nullptr;
    QLabel* lDepot = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTableView* grdInvent = nullptr;
    StockStatementGrid* gridRows = nullptr; // grdInvent's rows
    QStatusBar* stBar = nullptr;

    // The statement (OK, Enter); false when the criteria were refused.
    bool btnOkClick();
    // The print (Imprimer, F10).
    void btnPrintClick();
    // The family's articles: the status bar's count.
    void cmbFamCloseUp();
    bool Running() const { return m_running; }
    // The depot and family the window uses (-1: all).
    qint64 DepotId() const;
    qint64 FamilyId() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void build();
    bool m_running = false;
    QList<QLabel*> m_panels;
};

void OpenInvent(QWidget* parent);
