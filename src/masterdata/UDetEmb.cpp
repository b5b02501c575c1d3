/*
 * Shows a grid of packaging items and lets the user type how many of each came back for one
 * document, then stores the differences. The first showing fills the grid from FEMB and from the
 * lines already stored for IdFact; the table of those lines depends on Side, so both must be set
 * before the dialog is shown. Each row carries the item id and the quantity as loaded in its
 * cells' user data. Saving compares what was typed with that loaded quantity to choose between an
 * insert, an update, a delete or nothing.
 */
#include "masterdata/UDetEmb.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/UEmballage.h"
#include "ui/UFormHelpers.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {
const QColor kGrey(0xE6, 0xE6, 0xE6);
}

TfrmDetEmb::TfrmDetEmb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDetEmb"));
    setWindowTitle(QStringLiteral("Emballage Rendu"));
    resize(480, 360);
    auto* lay = new QVBoxLayout(this);
    lTiers = new QLabel(this);
    lTiers->setObjectName(QStringLiteral("lTiers"));
    lay->addWidget(lTiers);
    grdEmb = new QTableWidget(0, 4, this);
    grdEmb->setObjectName(QStringLiteral("grdEmb"));
    grdEmb->setHorizontalHeaderLabels(
        {QStringLiteral("N°"), QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Qté R")});
    grdEmb->verticalHeader()->setVisible(false);
    grdEmb->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEmb->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    lay->addWidget(grdEmb, 1);
    // This comes before the connects because they use the two buttons handed to it.
    lay->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::None, "btnOk", QStringLiteral("Valider")));
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // Starts false, so the dialog closes only when Save has returned true; a refused quantity
        // leaves it open with the typed text intact.
        bool saved = false;
        RunAction([&] { saved = Save(); });
        if (saved) accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDetEmb::~TfrmDetEmb() = default;

// "C" selects the FDET_EMB_CL table and any other Side falls to FDET_EMB_FR. The name goes into
// the SQL text because a table name cannot be a query parameter; it is one of these two constants,
// never typed text.
QString TfrmDetEmb::lineTable() const {
    return Side == QLatin1String("C") ? QStringLiteral("FDET_EMB_CL") : QStringLiteral("FDET_EMB_FR");
}

// Runs once per dialog: a later show event must not add the rows again or overwrite quantities
// being typed.
void TfrmDetEmb::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    // Stored quantities by item id, whole part only: 12.00 becomes "12".
    std::map<qint64, QString> stored;
    fb::Query l(DM()->NARDEX, QStringLiteral("SELECT ID_EMB, QTE FROM %1 WHERE ID_FACT=:ID_FACT").arg(lineTable()));
    l.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    l.Open();
    for (; !l.Eof(); l.Next())
        stored[l.FieldByIndex(0).AsInteger()] = QString::number(l.FieldByIndex(1).AsDecimal().integerPart());
    l.Close();
    // Every FEMB item gets a row, stored or not. A stored line whose item is not in FEMB gets
    // none, so Save does not touch it.
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB ORDER BY NO_ORD"));
    q.Open();
    auto fixed = [](const QString& t, Qt::Alignment a) {
        auto* it = new QTableWidgetItem(t);
        // Neither selectable nor editable, which leaves column 3 as the only one the user can type
        // in.
        it->setFlags(Qt::ItemIsEnabled);
        it->setTextAlignment(a);
        it->setBackground(kGrey);
        return it;
    };
    for (int n = 1; !q.Eof(); q.Next(), ++n) {
        const int r = grdEmb->rowCount();
        const qint64 emb = q.FieldByIndex(0).AsInteger();
        grdEmb->insertRow(r);
        grdEmb->setItem(r, 0, fixed(QString::number(n), Qt::AlignRight | Qt::AlignVCenter));
        auto* code = fixed(QString::number(emb), Qt::AlignCenter);
        // Save takes the id from here, not from the displayed text.
        code->setData(Qt::UserRole, emb);
        grdEmb->setItem(r, 1, code);
        grdEmb->setItem(
            r, 2,
            fixed(QStringLiteral(" ") + q.FieldByIndex(1).AsString().trimmed(), Qt::AlignLeft | Qt::AlignVCenter));
        const auto it = stored.find(emb);
        auto* qte = new QTableWidgetItem(it == stored.end() ? QStringLiteral("0") : it->second);
        qte->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        qte->setTextAlignment(Qt::AlignCenter);
        QFont f = qte->font();
        f.setBold(true);
        qte->setFont(f);
        // An invalid value means no line exists yet, which the text alone cannot tell: a stored 0
        // and a missing line both show "0".
        qte->setData(Qt::UserRole, it == stored.end() ? QVariant() : QVariant(it->second));
        grdEmb->setItem(r, 3, qte);
    }
    if (grdEmb->rowCount() > 0) grdEmb->setCurrentCell(0, 3);
}

void TfrmDetEmb::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

bool TfrmDetEmb::Save() {
    if (!DM()->CanWrite(PackagingNoteRight(Side), WC().CurrentUserId)) DenyWrite();
    // Every typed quantity first: a whole number of pieces.
    for (int r = 0; r < grdEmb->rowCount(); ++r) {
        // All rows are checked before the first write, so a bad quantity in the last row leaves
        // the earlier ones unsaved too.
        const QString t = grdEmb->item(r, 3)->text().trimmed();
        if (t.isEmpty()) continue;
        const std::optional<Money> m = ReadTypedNumber(t, NumericFormat{4, true, 15}).value;
        // 2.5 is refused because cutting its decimals gives 2, while 2.0 passes; 1000000000 is
        // refused as above the limit.
        QString refusal;
        if (!m)
            refusal = QStringLiteral("Quantité rendue non numérique !");
        else if (m->truncDecimals(0) != *m || m->abs() > Money(999999999))
            refusal = QStringLiteral("La quantité rendue doit être un nombre entier !");
        if (!refusal.isEmpty()) {
            // Puts the cursor on the refused cell, so the user finds it once the message is
            // closed.
            grdEmb->setCurrentCell(r, 3);
            InfoBox(refusal);
            return false;
        }
    }
    return DM()->WriteStep([&] {
        fb::Connection& c = DM()->NARDEX;
        const QString table = lineTable();
        for (int r = 0; r < grdEmb->rowCount(); ++r) {
            QTableWidgetItem* cell = grdEmb->item(r, 3);
            const QString t = cell->text().trimmed();
            const qint64 emb = grdEmb->item(r, 1)->data(Qt::UserRole).toLongLong();
            const QVariant stored = cell->data(Qt::UserRole);
            const Money typed = ReadTypedNumber(t, NumericFormat{4, true, 15}).value.value_or(Money());
            // An emptied cell counts as 0.
            const bool none = t.isEmpty() || typed.isZero();
            const qint64 v = none ? 0 : typed.integerPart();
            // With 5 stored, typing 0 deletes the line, 7 updates it and 5 writes nothing. With no
            // line stored, 3 inserts one and 0 writes nothing, so this dialog never stores a zero
            // quantity.
            if (stored.isValid()) {
                if (none) {
                    fb::Query d(c,
                                QStringLiteral("DELETE FROM %1 WHERE ID_FACT=:ID_FACT AND ID_EMB=:ID_EMB").arg(table));
                    d.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                    d.ParamByName(QStringLiteral("ID_EMB")).AsInteger(emb);
                    d.ExecSQL();
                } else if (v != stored.toLongLong()) {
                    fb::Query u(
                        c,
                        QStringLiteral("UPDATE %1 SET QTE=:QTE WHERE ID_FACT=:ID_FACT AND ID_EMB=:ID_EMB").arg(table));
                    u.ParamByName(QStringLiteral("QTE")).AsInteger(v);
                    u.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                    u.ParamByName(QStringLiteral("ID_EMB")).AsInteger(emb);
                    u.ExecSQL();
                }
            } else if (!none) {
                fb::Query i(c,
                            QStringLiteral("INSERT INTO %1 (ID_FACT, ID_EMB, QTE) VALUES (:ID_FACT, :ID_EMB, :QTE)")
                                .arg(table));
                i.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                i.ParamByName(QStringLiteral("ID_EMB")).AsInteger(emb);
                i.ParamByName(QStringLiteral("QTE")).AsInteger(v);
                i.ExecSQL();
            }
        }
    });
}
