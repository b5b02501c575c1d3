/*
 * Builds a customer column from a search box, a grid and a count label, and reads the customers
 * into it. `open` must run before the other calls have rows to work on. Typing asks the database
 * for the first matching id, then `setCurrent` looks that id up among the rows already read. Row
 * moves from any source leave through the one signal `currentChanged`.
 */
#include "masterdata/ClientPane.h"

#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "fb/Query.h"
#include "ui/UDBGrid.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

TClientPane::TClientPane(QWidget* parent) : QWidget(parent) {
    auto* left = new QVBoxLayout(this);
    left->setContentsMargins(0, 0, 0, 0);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Cherche "), this));
    edCherche = new QLineEdit(this);
    edCherche->setObjectName(QStringLiteral("edCherche"));
    search->addWidget(edCherche);
    left->addLayout(search);
    grdClient = new TDBGrid(this);
    grdClient->setObjectName(QStringLiteral("grdClient"));
    clients = new UQueryModel(this);
    clients->setKeyField(QStringLiteral("ID_CLIENT"));
    grdClient->setModel(clients);
    grdClient->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(grdClient, 1);
    lNbClients = new QLabel(this);
    lNbClients->setObjectName(QStringLiteral("lNbClients"));
    left->addWidget(lNbClients);

    // Connected after `setModel`, because a view gets a new selection model with its model and a
    // connection to the earlier one would go silent.
    connect(grdClient->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TClientPane::currentChanged);
    connect(edCherche, &QLineEdit::textEdited, this, [this](const QString& t) {
        RunAction([this, t] {
            if (t.isEmpty()) return;
            // Same order as the grid's query, so the match is the topmost one: "du" searches for
            // "DU%". The cut to 100 follows the upper-casing, which can lengthen text; 100
            // characters each escaped, plus the "%", make 201, within the 210 of the cast.
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("SELECT FIRST 1 ID_CLIENT FROM FCL WHERE UPPER(NOM) LIKE "
                                       "CAST(:P AS VARCHAR(210) CHARACTER SET UTF8) ESCAPE '\\' "
                                       "ORDER BY NOM, ID_CLIENT"));
            q.ParamByName(QStringLiteral("P"))
                .AsString(TListFrame::likeEscaped(t.toUpper().left(100)) + QStringLiteral("%"));
            q.Open();
            if (!q.Eof()) setCurrent(int(q.FieldByIndex(0).AsInteger()));
        });
    });
}

bool TClientPane::open(int keepId) {
    clients->setQuery(DM()->NARDEX, QStringLiteral("SELECT ID_CLIENT, NOM FROM FCL ORDER BY NOM, ID_CLIENT"));
    clients->open();
    clients->fetchAll();
    clients->setTitle(QStringLiteral("ID_CLIENT"), QStringLiteral("Code"));
    clients->setTitle(QStringLiteral("NOM"), QStringLiteral("Nom/Raison Sociale"));
    lNbClients->setText(QString::number(clients->rowCount()) + QStringLiteral(" Clients"));
    if (clients->rowCount() == 0) return false;
    // An id of -1 or one no longer listed gives row -1, which falls back to row 0.
    const int row = keepId != -1 ? clients->findRow(QStringLiteral("ID_CLIENT"), keepId) : -1;
    grdClient->setCurrentRowIndex(row >= 0 ? row : 0);
    return true;
}

int TClientPane::current() const {
    const QVariant v = grdClient->fieldValue(QStringLiteral("ID_CLIENT"));
    return v.isValid() ? v.toInt() : -1;
}

// An id the grid does not hold, such as a customer added since `open`, leaves the current row
// alone.
void TClientPane::setCurrent(int id) {
    const int row = clients->findRow(QStringLiteral("ID_CLIENT"), id);
    if (row >= 0) grdClient->setCurrentRowIndex(row);
}
