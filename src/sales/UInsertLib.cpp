#include "sales/UInsertLib.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// The line tables that take text lines, and which of the amount columns each
// has: the customer order's lines have no sign column, the order proposal's
// only a quantity. Names come from here only, never from the caller's text.
struct TextLineTable {
    const char* name;
    bool hasPrice; // P_UNIT, TVA, REMISE
    bool hasAvoir;
};
constexpr TextLineTable kTextLineTables[] = {
    {"FDET", true, true},      {"FDET_L", true, true},     {"FDET_P", true, true}, {"FDET_C_CLT", true, false},
    {"FDET_PC", false, false}, {"FDET_AF", true, true},    {"FDET_H", true, true}, {"FDET_C", true, true},
    {"FDET_DP", true, true},   {"FDET_AF_FR", true, true},
};

const TextLineTable* textLineTable(const QString& name) {
    for (const TextLineTable& t : kTextLineTables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

} // namespace

TfrmInsertLib::TfrmInsertLib(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInsertLib"));
    setWindowTitle(QStringLiteral("Insérer un libellé"));
    auto* lay = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Taper le libllé à insérer dans la facture"), this);
    prompt->setObjectName(QStringLiteral("lPrompt"));
    lay->addWidget(prompt);
    mmLib = new QPlainTextEdit(this);
    mmLib->setObjectName(QStringLiteral("mmLib"));
    mmLib->setTabChangesFocus(true);
    lay->addWidget(mmLib, 1);
    lay->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::Ok));
    btnCancel->setText(QStringLiteral("Fermer"));
    connect(btnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 200);
}

bool TfrmInsertLib::Apply() {
    const QString text = mmLib->toPlainText().left(MaxTextLength);
    if (text.trimmed().isEmpty()) {
        InfoBox(QStringLiteral("Veuillez taper le libellé SVP !"));
        mmLib->setFocus();
        return false;
    }
    bool written = false;
    {
        BusyCursor busy;
        RunAction([&] { written = DM()->WriteStep([&] { write(text); }); });
    }
    // After a failed write the text stays, so that it can be sent again.
    if (written) mmLib->clear();
    mmLib->setFocus();
    RunAction([this] { refreshLines(); });
    return written;
}

void TfrmInsertLib::write(const QString& text) {
    const TextLineTable* t = textLineTable(DetailTable);
    if (!t) throw std::runtime_error("Table de lignes inconnue : " + DetailTable.toStdString());
    const QString table = QLatin1String(t->name);
    fb::Connection& c = DM()->NARDEX;
    if (Mode != QLatin1String("I")) {
        fb::Query q(c,
                    QStringLiteral("UPDATE ") + table + QStringLiteral(" SET DESIG=:DESIG ") +
                        QStringLiteral("WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
        q.ParamByName(QStringLiteral("DESIG")).AsString(text);
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(Num);
        q.ExecSQL();
        return;
    }
    // The lines at and after the position move down, highest number first, so
    // that no two lines ever hold one number during the shift.
    {
        fb::Query q(c,
                    QStringLiteral("UPDATE ") + table +
                        QStringLiteral(" SET NUM=NUM + 1 WHERE ID_FACT=:ID_FACT AND NUM>=:NUM ORDER BY NUM DESC"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(Num);
        q.ExecSQL();
    }
    // A text line names only the columns its table has.
    QStringList cols = {QStringLiteral("ID_FACT"), QStringLiteral("NUM"), QStringLiteral("ID_ART"),
                        QStringLiteral("DESIG"), QStringLiteral("QTE")};
    if (t->hasPrice) cols << QStringLiteral("P_UNIT") << QStringLiteral("TVA") << QStringLiteral("REMISE");
    if (t->hasAvoir) cols << QStringLiteral("AVOIR");
    cols << QStringLiteral("CTL");
    QStringList params;
    for (const QString& col : cols) params << QLatin1Char(':') + col;
    fb::Query q(c,
                QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
                    QStringLiteral(") VALUES (") + params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(Num);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.ParamByName(QStringLiteral("DESIG")).AsString(text);
    q.ParamByName(QStringLiteral("QTE")).AsInteger(0);
    if (t->hasPrice)
        for (const char* col : {"P_UNIT", "TVA", "REMISE"}) q.ParamByName(QLatin1String(col)).AsInteger(0);
    if (t->hasAvoir) q.ParamByName(QStringLiteral("AVOIR")).AsInteger(0);
    q.ParamByName(QStringLiteral("CTL")).AsString(QStringLiteral("2"));
    q.ExecSQL();
}

void TfrmInsertLib::refreshLines() {
    if (DetailQuery && DetailQuery->isOpen()) DetailQuery->refresh();
}
