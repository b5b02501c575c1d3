/*
 * Shows the unit prices one article had with one party and hands the chosen one back to the dialog
 * that asked. The opener registered at the end builds the window, fills in names, side and ids,
 * then shows it; showing triggers the one reading, so those fields must be set before. Rows come
 * from the current database and, when needed, from the previous year's, through the same query
 * code. Each grid row carries its exact price, which Apply copies into Price before closing with
 * OK; the opener passes it on only then.
 */
#include "sales/ULastPrice.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Colors.h"
#include "sales/LastPriceHook.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

namespace {

const QString kClientEmpty = QStringLiteral("Ce client n'a effectué aucun achat de cet article à ce jour  !");
const QString kSupplierEmpty = QStringLiteral("Aucun achat de cet article n'a été effectué à ce jour  !");

bool supplierSide(const QString& side) { return side == QLatin1String("F"); }

// The statement of a side; the client side shows the second numbering when the
// dossier uses it.
QString priceSql(bool supplier) {
    // The three statements return the same column names and take the same two parameters, so
    // readPrices handles them alike. DISTINCT works on price, date and number together: an article
    // on two lines of one invoice at the same price gives one row, at two prices two rows.
    if (supplier)
        return QStringLiteral(
            "SELECT DISTINCT P_UNIT, DFACT, NOFACT FROM FDET_H A LEFT JOIN FENT_H B ON A.ID_FACT=B.ID_FACT "
            "WHERE ID_ART=:ID_ART AND ID_FOUR=:ID_PARTY ORDER BY DFACT DESCENDING");
    // NOFACT1 is renamed NOFACT here, so the reader need not know which numbering is in use.
    if (WC().DocNumberFormat != 0)
        return QStringLiteral(
            "SELECT DISTINCT P_UNIT, DFACT, NOFACT1 AS NOFACT FROM FDET A LEFT JOIN FENT B ON A.ID_FACT=B.ID_FACT "
            "WHERE ID_ART=:ID_ART AND ID_CLIENT=:ID_PARTY ORDER BY DFACT DESCENDING");
    return QStringLiteral(
        "SELECT DISTINCT P_UNIT, DFACT, NOFACT FROM FDET A LEFT JOIN FENT B ON A.ID_FACT=B.ID_FACT "
        "WHERE ID_ART=:ID_ART AND ID_CLIENT=:ID_PARTY ORDER BY DFACT DESCENDING");
}

struct PriceRow {
    QString number;
    QDate date;
    Money price;
};

// Runs on whichever connection it is given, this year's or the previous one's. The rows are copied
// out in full, so the caller can close the connection before showing them.
std::vector<PriceRow> readPrices(fb::Connection& c, bool supplier, qint64 idArt, qint64 idParty) {
    std::vector<PriceRow> rows;
    fb::Query q(c, priceSql(supplier));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(idParty);
    for (q.Open(); !q.Eof(); q.Next())
        rows.push_back({q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed(),
                        q.FieldByName(QStringLiteral("DFACT")).AsDate(),
                        q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal()});
    return rows;
}

} // namespace

TfrmLastPrice::TfrmLastPrice(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLastPrice"));
    setWindowTitle(QStringLiteral("Derniers prix appliqués"));
    auto* lay = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    lClientCaption = new QLabel(QStringLiteral("Au client : "), this);
    lClientCaption->setObjectName(QStringLiteral("lClientCaption"));
    lClient = new QLabel(this);
    lClient->setObjectName(QStringLiteral("lClient"));
    lArticle = new QLabel(this);
    lArticle->setObjectName(QStringLiteral("lArticle"));
    for (QLabel* l : {lClient, lArticle}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    head->addWidget(lClientCaption, 0, 0);
    head->addWidget(lClient, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Pour l'article :"), this), 1, 0);
    head->addWidget(lArticle, 1, 1);
    head->setColumnStretch(1, 1);
    lay->addLayout(head);

    grdPrices = ListGrid(this, "grdPrices",
                         {QStringLiteral("N° Facture"), QStringLiteral("Date"), QStringLiteral("Px Unitaire")});
    grdPrices->horizontalHeader()->setStretchLastSection(false);
    grdPrices->setColumnWidth(0, 70);
    grdPrices->setColumnWidth(1, 80);
    grdPrices->setColumnWidth(2, 120);
    lay->addWidget(grdPrices, 1);
    connect(grdPrices, &QTableWidget::cellDoubleClicked, this, [this] { Apply(); });

    // The panel and the grid both sit in the layout with the same stretch; Prepare leaves just one
    // of them visible. The texts start as the client side's and are replaced there for a supplier.
    pnlEmpty = new QWidget(this);
    pnlEmpty->setObjectName(QStringLiteral("pnlEmpty"));
    auto* e = new QVBoxLayout(pnlEmpty);
    lEmpty = new QLabel(kClientEmpty, pnlEmpty);
    lEmpty->setObjectName(QStringLiteral("lEmpty"));
    lEmpty->setWordWrap(true);
    lEmpty->setAlignment(Qt::AlignCenter);
    e->addWidget(lEmpty);
    pnlEmpty->setVisible(false);
    lay->addWidget(pnlEmpty, 1);

    QPushButton* cancel = nullptr;
    lay->addLayout(OkCancelRow(this, btnOk, cancel, EnterKey::Ok, "btnOk", QStringLiteral("Appliquer ce prix")));
    cancel->setText(QStringLiteral("Fermer"));
    connect(btnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    StatusBar1 = FormStatusBar(this);
    lay->addWidget(StatusBar1);
    resize(360, 380);
}

// The reading waits for the show because the caller sets Side, IdArt and IdParty after
// construction.
void TfrmLastPrice::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

QString TfrmLastPrice::PreviousYearDatabase() {
    const WorkingContext& wc = WC();
    QString name = wc.DatabaseName;
    QString host;
    // The address counts as a host only when a colon follows it at the very start, so a local path
    // with a drive letter keeps its colon. With the address "srv", "srv:C:/x/D01_NARDEX_2026.FDB"
    // splits into "srv" and the path after it.
    if (!wc.ServerAddress.isEmpty() && name.startsWith(wc.ServerAddress + QLatin1Char(':'))) {
        host = wc.ServerAddress;
        name = name.mid(host.size() + 1);
    }
    // "D01_NARDEX_2026.FDB": the year stands at characters 12 to 15.
    const QString yearText = QFileInfo(name).fileName().mid(11, 4);
    bool ok = false;
    const int year = yearText.toInt(&ok);
    // The position is fixed, so a shorter prefix gives no year: "D1_NARDEX_2026.FDB" yields
    // "026.", which is not a number. The length test refuses a name cut short, such as one ending
    // in "20". For 2026 the file looked for ends in "_NARDEX_2025.FDB".
    if (!ok || yearText.size() != 4) return QString();
    const QString file =
        wc.DossierDataDir + wc.DossierCode + QStringLiteral("_NARDEX_") + QString::number(year - 1) + ".FDB";
    // A server's path is the server's own: only the server can tell whether it exists.
    if (!host.isEmpty()) return host + QLatin1Char(':') + file;
    return QFileInfo::exists(file) ? file : QString();
}

void TfrmLastPrice::addRow(const QString& number, const QDate& date, Money price) {
    const int r = grdPrices->rowCount();
    grdPrices->insertRow(r);
    auto* no = new QTableWidgetItem(number);
    no->setTextAlignment(Qt::AlignCenter);
    auto* d = new QTableWidgetItem(FormatDate(date));
    d->setTextAlignment(Qt::AlignCenter);
    auto* p = new QTableWidgetItem(FormatCurrency(price) + QStringLiteral("   "));
    p->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The cell's text is formatted and padded for display; Apply takes the amount from this data
    // instead of parsing it back.
    p->setData(Qt::UserRole, QVariant::fromValue(price));
    grdPrices->setItem(r, 0, no);
    grdPrices->setItem(r, 1, d);
    grdPrices->setItem(r, 2, p);
    // Every second row tinted, the first one white.
    if (r % 2 == 1)
        for (QTableWidgetItem* it : {no, d, p}) it->setBackground(ColorFromWin(16053492));
}

void TfrmLastPrice::Prepare() {
    if (m_prepared) return;
    // Set before anything is read, so that showing the window again does not append the same rows
    // twice.
    m_prepared = true;
    Price = Money(-1);
    const bool supplier = supplierSide(Side);
    if (supplier) {
        lClientCaption->setText(QStringLiteral("Fournis.: "));
        lEmpty->setText(kSupplierEmpty);
    }
    for (const PriceRow& r : readPrices(DM()->NARDEX, supplier, IdArt, IdParty)) addRow(r.number, r.date, r.price);

    // Early in the year, or with few rows, the previous year's prices follow.
    const int month = SessionToday().month();
    // The count is of this year's rows, already in the grid. In January and February the previous
    // year is read whatever the count; from March on, three rows still bring it in and four do
    // not.
    if (month <= 2 || grdPrices->rowCount() < 4) {
        const QString previous = PreviousYearDatabase();
        if (!previous.isEmpty()) {
            // A previous year that cannot be reached adds nothing: the window
            // still shows what this year has.
            try {
                fb::Connection c;
                c.Open(AttachName(previous), WC().DbUser, WC().DbPassword);
                // Rows go to the grid only after the connection is closed, so a database error at
                // any step here leaves none of the previous year's rows rather than a part of
                // them.
                const std::vector<PriceRow> rows = readPrices(c, supplier, IdArt, IdParty);
                if (c.InTransaction()) c.Commit();
                c.Close();
                for (const PriceRow& r : rows) addRow(r.number, r.date, r.price);
            } catch (const fb::Error&) {}
        }
    }

    // Counts the rows of both years. With none, the disabled button also makes Apply refuse;
    // otherwise the first row is made current, so OK works without a click.
    const int n = grdPrices->rowCount();
    StatusBar1->showMessage(QString::number(n) + QStringLiteral(" Enreg."));
    if (n == 0) {
        pnlEmpty->setVisible(true);
        grdPrices->setVisible(false);
        btnOk->setEnabled(false);
        resize(width(), 245);
    } else {
        grdPrices->setCurrentCell(0, 0);
        grdPrices->setFocus();
    }
}

// Also runs on a double click in the grid, hence the test of the button's state here as well as
// the row's. A refusal leaves Price unchanged and the window open.
bool TfrmLastPrice::Apply() {
    const int r = grdPrices->currentRow();
    if (!btnOk->isEnabled() || r < 0 || !grdPrices->item(r, 2)) return false;
    Price = grdPrices->item(r, 2)->data(Qt::UserRole).value<Money>();
    accept();
    return true;
}

void RegisterLastPriceWindow() {
    // The window lives for one request and takes the active modal dialog as its parent. The
    // request's price is written only when true is returned; closing without a choice, or a Price
    // still at its -1 mark, leaves it as it was.
    SetLastPriceOpener([](LastPriceRequest& r) {
        TfrmLastPrice w(QApplication::activeModalWidget());
        w.lClient->setText(r.partyName);
        w.lArticle->setText(r.articleTitle);
        w.Side = r.side;
        w.IdParty = r.idParty;
        w.IdArt = r.idArt;
        if (ShowModal(&w) != QDialog::Accepted || w.Price < Money()) return false;
        r.price = w.Price;
        return true;
    });
}
