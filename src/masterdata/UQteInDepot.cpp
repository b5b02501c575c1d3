/*
 * Lists the quantity of one article in each depot, from QTE_IN_DEPOT. The caller sets IdArt, and
 * the text of lDesig, before the window shows; the show event then runs Prepare, which fills the
 * grid once.
 */
#include "masterdata/UQteInDepot.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/global.h"
#include "fb/Query.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

TfrmQteInDepot::TfrmQteInDepot(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmQteInDepot"));
    setWindowTitle(QStringLiteral("Quantité en dépôt"));
    auto* lay = new QVBoxLayout(this);
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    lay->addWidget(lDesig);
    grdDepots = ListGrid(this, "grdDepots", {QStringLiteral("Dépôt"), QStringLiteral("Quantité")});
    lay->addWidget(grdDepots, 1);
    auto* close = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    lay->addLayout(ButtonRow({}, {close}));
    resize(380, 300);
}

void TfrmQteInDepot::Prepare() {
    // Rows are appended without clearing the grid, so a second run, from a direct call followed by
    // the show event, would list each depot twice.
    if (m_prepared) return;
    m_prepared = true;
    // The left join keeps a quantity whose depot has no row in FDEPOT.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.ID_DEPOT, QT_ST, LIBELLE FROM QTE_IN_DEPOT A LEFT JOIN FDEPOT B "
                               "ON A.ID_DEPOT=B.ID_DEPOT WHERE A.ID_ART=:ID_ART ORDER BY LIBELLE"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // The row count before the insertion is the index of the new last row, which keeps the
        // query's order by depot name.
        const int r = grdDepots->rowCount();
        grdDepots->insertRow(r);
        grdDepots->setItem(r, 0, new QTableWidgetItem(q.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed()));
        auto* qty = new QTableWidgetItem(FormatAmount(1, q.FieldByName(QStringLiteral("QT_ST")).AsDecimal()));
        qty->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grdDepots->setItem(r, 1, qty);
    }
}

void TfrmQteInDepot::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}
