/*
 * Lists the sales of a period per customer and turns them into a workbook or a printed statement.
 * RunList checks the two dates, binds them to kListSql and opens the model; its first run also
 * lays out the grid from kColumns. Both exports start from the grid and pass the finished file to
 * OpenFile, while printing takes its pages from a separate report and does not look at the grid.
 * WriteEtat104Sheet recognises the number and amount columns by their titles, so the titles in
 * kColumns and the ones it searches for have to stay alike.
 */
#include "finance/UEtat104.h"

#include <QAction>
#include <algorithm>
#include <array>
#include "ui/DateField.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/RightLevels.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "finance/PaymentViews.h"
#include "masterdata/UClient.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "report/Outputs.h"
#include "reports/URptETCLT.h"
#include "sales/SheetWriter.h"
#include "ui/GridExport.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace etat104 {

// The list's model: amounts as "### ### ### ##0.00", every second row shaded.
class Model : public UQueryModel {
public:
    using UQueryModel::UQueryModel;
    // Rows count from 0, so the odd ones are the second, the fourth and so on. The amounts are
    // recognised by the TOT_ prefix of their field, which a new amount column in kListSql needs to
    // get the same format. Only the displayed text is changed, and a missing value shows as blank,
    // not as zero.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::BackgroundRole && index.row() % 2 == 1) return QColor(0xEA, 0xEA, 0xEA);
        if (role == Qt::DisplayRole && fieldName(index.column()).startsWith(QLatin1String("TOT_"))) {
            const QVariant v = value(index.row(), index.column());
            return v.isValid() ? report_mask(v) : QVariant();
        }
        return UQueryModel::data(index, role);
    }

private:
    static QVariant report_mask(const QVariant& v) { return FormatCurrency(v.value<Money>()).trimmed(); }
};

// Field and title of each shown column, in the order they take on screen; ID_CLIENT is in the
// query but not here, so it stays hidden. The titles are more than captions: once trimmed, "No"
// and the three totals are what WriteEtat104Sheet looks for, and an amount column retitled only
// here would be written as text and lose its total.
const char* const kColumns[][2] = {{"NUM", "No"},
                                   {"NOM", "Nom/Raison sociale"},
                                   {"RC", "R.C"},
                                   {"MF", "Mat. Fiscal"},
                                   {"AI", "Art. ImpositionI"},
                                   {"ADR", "Adresse"},
                                   {"TOT_HT", "Total H.T "},
                                   {"TOT_TVA", "Total TVA "},
                                   {"TOT_TTC", "Total T.T.C "}};

// The customers' sums of the period in one statement, numbered in the list's
// order: the invoices grouped by customer id first (a narrow sort), numbered
// on the customers' names (homonyms stay apart by id) and ordered on that
// number, then each row given its customer's card (the left join keeps the
// numbered rows' order): the cards' wide columns are never sorted.
const char* const kListSql =
    "SELECT W.NUM, W.ID_CLIENT, B.NOM, B.RC, B.MF, B.AI, B.ADR, W.TOT_HT, W.TOT_TVA, W.TOT_TTC FROM (SELECT "
    "ROW_NUMBER() OVER (ORDER BY N.NOM, A.ID_CLIENT) AS NUM, A.ID_CLIENT, A.TOT_HT, A.TOT_TVA, A.TOT_TTC FROM (SELECT "
    "ID_CLIENT, SUM(MTHT - MTREMISE) AS TOT_HT, SUM(MTTVA) AS TOT_TVA, SUM(MTHT - MTREMISE + MTTVA) AS TOT_TTC FROM "
    "FENT WHERE (MTHT <> 0) AND (DFACT BETWEEN :DATE_D AND :DATE_F) GROUP BY ID_CLIENT) A LEFT JOIN FCL N ON "
    "A.ID_CLIENT = N.ID_CLIENT ORDER BY 1) W LEFT JOIN FCL B ON B.ID_CLIENT = W.ID_CLIENT";

// False leaves `printer` untouched, and PrintStatement then reports that there is no printer.
bool defaultPrinter(QPrinter& printer) {
    const QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull()) return false;
    report::SelectPrinter(printer, QString());
    return true;
}

} // namespace etat104

// Places the columns by their titles and not by fixed positions, so the sheet stays right when
// columns are moved or hidden in the grid. The amounts are added up here from the rows received,
// with no query of its own.
bool WriteEtat104Sheet(const Etat104Sheet& sheet, const QString& fileName, QString* why) {
    SheetCells m;
    // Columns count from 0, as the loop over the titles shows, so the headings stand in the third
    // one.
    constexpr int C = 2;
    m.text(1, C, QStringLiteral("ETAT DES CLIENTS (104)"));
    m.text(3, C, QStringLiteral("EXERCICE ") + QString::number(sheet.year));
    // The columns as shown: the row number and the amounts are figures, the
    // customer's name, registration numbers and address texts.
    const QStringList amounts{QStringLiteral("Total H.T"), QStringLiteral("Total TVA"), QStringLiteral("Total T.T.C")};
    // A value of -1 means the column is not among the titles; for an amount this also drops its
    // total line below.
    int numberColumn = -1;
    std::array<int, 3> amountColumn{-1, -1, -1};
    for (int c = 0; c < sheet.titles.size(); ++c) {
        // The grid's titles may end in a space, and the comparison needs an exact match. "Total
        // TVA " becomes "Total TVA", found at position 1 of `amounts`, so amountColumn[1] receives
        // this column.
        const QString title = sheet.titles[c].trimmed();
        m.text(6, c, title);
        if (title == QLatin1String("No")) numberColumn = c;
        if (const qsizetype a = amounts.indexOf(title); a >= 0) amountColumn[size_t(a)] = c;
    }
    int row = 9;
    std::array<Money, 3> totals{};
    for (const QStringList& r : sheet.rows) {
        for (int c = 0; c < r.size(); ++c) {
            // The search answers two questions at once: whether this column holds an amount, and
            // which total it belongs to. With the amounts in columns 6, 7 and 8, column 7 is found
            // at position 1 and adds to totals[1]; column 2 is not found and is written as it is
            // shown. An absent amount's -1 can never equal a column.
            const auto a = std::find(amountColumn.begin(), amountColumn.end(), c);
            if (a != amountColumn.end()) {
                // The rows carry texts, so the amount is parsed back into Money, both to be summed
                // and to reach the sheet as a number that formulas can use.
                const Money amount = Money::fromString(r[c].trimmed());
                totals[size_t(a - amountColumn.begin())] += amount;
                m.number(row, c, amount, 2);
            } else {
                // Only the row number is flagged as a figure. A registration number such as 00123
                // would lose its leading zeros if it were taken for one.
                m.printed(row, c, r[c], c == numberColumn);
            }
        }
        ++row;
    }
    // The statement's three totals, as its paper prints them: a line each,
    // the captions in one column left of the amounts, each total under its column.
    const char* captions[3] = {"Total H.Taxes : ", "Total T.V.A : ", "Total  T.T.C : "};
    // Starts past the last column, moves to the leftmost amount shown, then one step to its left,
    // but not below the first column. With nine columns and the amounts in 6, 7 and 8, the
    // captions go in column 5.
    int captionColumn = int(sheet.titles.size());
    for (int c : amountColumn)
        if (c >= 0) captionColumn = std::min(captionColumn, c);
    captionColumn = std::max(0, captionColumn - 1);
    ++row;
    for (size_t t = 0; t < totals.size(); ++t) {
        // An amount that is not shown has no line here, and the next total moves up in its place.
        if (amountColumn[t] < 0) continue;
        m.text(row, captionColumn, QString::fromUtf8(captions[t]));
        m.at(row, captionColumn).style.bold = true;
        m.number(row, amountColumn[t], totals[t], 2);
        m.at(row, amountColumn[t]).style.bold = true;
        ++row;
    }
    return WriteSheetCells(m, fileName, why);
}

TfrmEtat104::TfrmEtat104(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEtat104"));
    setWindowTitle(QStringLiteral("Etat 104"));
    resize(900, 540);
    // Both are read at the moment of printing or exporting, so they can be replaced at any time
    // after construction.
    SetUpPrinter = etat104::defaultPrinter;
    OpenFile = OpenSheetFile;
    build();
}

TfrmEtat104::~TfrmEtat104() = default;

void TfrmEtat104::build() {
    auto* lay = new QVBoxLayout(this);
    auto* crit = new QHBoxLayout;
    // The period starts as the whole open exercise, which is what the first list covers.
    const int year = WC().ExerciseYear;
    edDateD = PeriodEdit(this, "edDateD", QDate(year, 1, 1));
    edDateF = PeriodEdit(this, "edDateF", QDate(year, 12, 31));
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer le listing"));
    btnExcel = FormButton(this, "btnExcel", QStringLiteral("Excel"));
    btnExcel->setToolTip(QStringLiteral("Exporter vers Excel"));
    btnMenu = FormButton(this, "btnMenu", QStringLiteral("Menu"));
    btnMenu->setToolTip(QStringLiteral("Afficher un menu contextuel"));
    BitBtn1 = FormButton(this, "BitBtn1", QStringLiteral("Fermer"));
    crit->addWidget(new QLabel(QStringLiteral("Du :"), this));
    crit->addWidget(edDateD);
    crit->addWidget(new QLabel(QStringLiteral("Au :"), this));
    crit->addWidget(edDateF);
    crit->addWidget(btnOk);
    crit->addStretch();
    crit->addWidget(btnPrint);
    crit->addWidget(btnExcel);
    crit->addWidget(btnMenu);
    crit->addWidget(BitBtn1);
    lay->addLayout(crit);

    grdEtat104 = new TDBGrid(this);
    grdEtat104->setObjectName(QStringLiteral("grdEtat104"));
    grdEtat104->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEtat104->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEtat104->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(grdEtat104, 1);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    // Four labels named stPanel0 to stPanel3; the last one stretches over the space that remains.
    // showEvent finds the ones it fills by these names, so a change of name has to be made in both
    // places.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("stPanel%1").arg(i));
        stBar->addWidget(panel, i == 3 ? 1 : 0);
    }
    lay->addWidget(stBar);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    mnClient = PopMenu->addAction(QStringLiteral("Client"));
    mnClient->setObjectName(QStringLiteral("mnClient"));
    mnSendToExcel = PopMenu->addAction(QStringLiteral("Vers Excel"));
    mnSendToExcel->setObjectName(QStringLiteral("mnSendToExcel"));
    Fermer1 = PopMenu->addAction(QStringLiteral("Fermer"));
    Fermer1->setObjectName(QStringLiteral("Fermer1"));

    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { RunList(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { PrintStatement(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { RunAction([this] { ExportStatement(); }); });
    // The menu opens just below the button: its lower left corner is converted to screen
    // coordinates, which popup expects.
    connect(btnMenu, &QPushButton::clicked, this,
            [this] { PopMenu->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(mnClient, &QAction::triggered, this, [this] { RunAction([this] { OpenClient(); }); });
    connect(mnSendToExcel, &QAction::triggered, this, [this] { RunAction([this] { SendGridToExcel(); }); });
    connect(Fermer1, &QAction::triggered, this, &QDialog::reject);
    connect(grdEtat104, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { OpenClient(); }); });
}

void TfrmEtat104::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Position, status bar and first list are done once. A later show event must not run the query
    // again and move the user's selection back to the first row.
    if (m_shown) return;
    m_shown = true;
    RestoreFormPosition(this);
    static_cast<QLabel*>(stBar->findChild<QLabel*>(QStringLiteral("stPanel0")))->setText(WC().CurrentUserName);
    static_cast<QLabel*>(stBar->findChild<QLabel*>(QStringLiteral("stPanel2")))
        ->setText(QString::number(WC().ExerciseYear));
    RunAction([this] { RunList(); });
}

void TfrmEtat104::RunList() {
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    // Without an accepted period the list on screen stays as it was.
    if (!period) return;
    BusyCursor busy;
    if (!m_model) {
        // The model is created on the first run and kept; later runs only change the two dates and
        // open it again. As an example of the sums, an invoice with MTHT 1000, MTREMISE 100 and
        // MTTVA 171 adds 900 to TOT_HT, 171 to TOT_TVA and 1071 to TOT_TTC.
        m_model = new etat104::Model(DM()->NARDEX, QString::fromLatin1(etat104::kListSql), this);
        m_model->setKeyField(QStringLiteral("ID_CLIENT"));
    }
    m_model->ParamByName(QStringLiteral("DATE_D")).AsDate(period->from);
    m_model->ParamByName(QStringLiteral("DATE_F")).AsDate(period->to);
    m_model->open();
    // Every row is brought in at once, so that the row count is that of the whole list and not of
    // the part scrolled to so far.
    m_model->fetchAll();
    // The layout is done once, after the query is open and its fields can be looked up. Later runs
    // leave the grid's columns as they stand.
    if (grdEtat104->model() != m_model) {
        grdEtat104->setModel(m_model);
        const int count = m_model->columnCount();
        // All columns are hidden first and only those in kColumns shown again, so a field added to
        // the query does not appear until it is listed there.
        for (int c = 0; c < count; ++c) grdEtat104->setColumnHidden(c, true);
        int visual = 0;
        for (const auto& col : etat104::kColumns) {
            const int c = m_model->fieldIndex(QLatin1String(col[0]));
            if (c < 0) continue;
            grdEtat104->setColumnHidden(c, false);
            m_model->setTitle(c, QString::fromUtf8(col[1]));
            // moveSection works on screen positions, so the field's index is translated first. NUM
            // goes to position 0; NOM, third in the query, moves from 2 to 1 and pushes the hidden
            // ID_CLIENT to the right, and so on down the list.
            grdEtat104->horizontalHeader()->moveSection(grdEtat104->horizontalHeader()->visualIndex(c), visual++);
            // Among the listed fields only the TOT_ ones begin with T; another field with that
            // initial would be aligned to the right as well.
            if (col[0][0] == 'T') m_model->setAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        m_model->setAlignment(m_model->fieldIndex(QStringLiteral("NUM")), Qt::AlignCenter);
        QFont bold = grdEtat104->font();
        bold.setBold(true);
        for (const char* f : {"TOT_HT", "TOT_TTC"}) m_model->setColumnFont(m_model->fieldIndex(QLatin1String(f)), bold);
        grdEtat104->setColumnWidth(m_model->fieldIndex(QStringLiteral("NOM")), 200);
    }
    // With a current row from the start, the customer's card can be opened without clicking in the
    // list first.
    if (m_model->rowCount() > 0) grdEtat104->setCurrentRowIndex(0);
}

int TfrmEtat104::RowCount() const { return m_model ? m_model->rowCount() : 0; }

void TfrmEtat104::OpenClient() {
    // The number comes from the hidden ID_CLIENT column. It is invalid or null without a current
    // row, or on a line that sums invoices carrying no customer number, and then there is no card
    // to open.
    const QVariant id = grdEtat104->fieldValue(QStringLiteral("ID_CLIENT"));
    if (!id.isValid() || id.isNull()) return;
    TfrmClient card(this);
    card.IdClient = int(id.toLongLong());
    ShowModal(&card);
}

QString TfrmEtat104::exportDir() const { return ExportDir.isEmpty() ? UserTempDir() : ExportDir; }

// The list as the grid shows it, as every grid exports.
QString TfrmEtat104::SendGridToExcel() {
    QString error;
    const QString file =
        ExportGridToExcel(grdEtat104, NewSheetFileName(exportDir(), QStringLiteral("Export")), QString(), &error);
    // An empty file name with no error text ends quietly; a message appears only when there is a
    // reason to give.
    if (file.isEmpty()) {
        if (!error.isEmpty()) MsgBox(error, mtError, MsgButtons(mbOK));
        return QString();
    }
    if (OpenFile) OpenFile(file);
    return file;
}

// The statement's workbook: the grid's shown columns and rows under the
// statement's titles, opened with the desktop's application.
QString TfrmEtat104::ExportStatement() {
    BusyCursor busy;
    Etat104Sheet sheet;
    // The heading carries the open exercise, whatever dates the list was run for.
    sheet.year = WC().ExerciseYear;
    QList<ShownColumn> columns;
    ReadShownGrid(grdEtat104, columns, sheet.rows);
    // The titles are copied in the order of the shown columns, so that position c means the same
    // column in `titles` and in each row.
    for (const ShownColumn& c : columns) sheet.titles << c.title;
    const QString file = NewSheetFileName(exportDir(), QStringLiteral("Etat104"));
    QString why;
    if (!WriteEtat104Sheet(sheet, file, &why)) {
        MsgBox(QStringLiteral("L'état 104 n'a pas pu être exporté vers le fichier %1 :\r%2").arg(file, why), mtError,
               MsgButtons(mbOK));
        return QString();
    }
    if (OpenFile) OpenFile(file);
    return file;
}

// The printed statement covers the whole year, whatever the window's dates;
// it goes to the default printer without a preview.
bool TfrmEtat104::PrintStatement() {
    CheckReportRight(QStringLiteral("RPT_ET_CLT"));
    QPrinter printer(QPrinter::HighResolution);
    // An unset function counts as no printer. This is settled before the report builds its pages,
    // so nothing is prepared that could not be printed.
    if (!SetUpPrinter || !SetUpPrinter(printer)) {
        MsgBox(QStringLiteral("Aucune imprimante par défaut n'est installée : l'état 104 n'a pas été imprimé."),
               mtError, MsgButtons(mbOK));
        return false;
    }
    TfrmRptETCLT rpt;
    const report::ReportPages pages = rpt.Pages();
    if (!report::PrintPages(pages, printer)) {
        MsgBox(QStringLiteral("L'impression n'a pas pu commencer sur l'imprimante %1 : l'état 104 n'a pas été imprimé.")
                   .arg(printer.printerName()),
               mtError, MsgButtons(mbOK));
        return false;
    }
    return true;
}

// Accepting, rejecting and closing the window all end in done, so the position is saved from this
// one place.
void TfrmEtat104::done(int result) {
    SaveFormPosition(this);
    QDialog::done(result);
}

void OpenEtat104(QWidget* parent) {
    TfrmEtat104 dlg(parent);
    ShowModal(&dlg);
}
