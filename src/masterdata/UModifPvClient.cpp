/*
 * Asks for the price one customer pays for one article and writes it to PV_CLT. The caller fills
 * the ids, captions and prices before showing the dialog; the OK button runs Save, which checks
 * the typed price, then updates the pair's row or inserts it.
 */
#include "masterdata/UModifPvClient.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "fb/Query.h"
#include "platform/Money.h"
#include "ui/UFormHelpers.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

TfrmModifPvClient::TfrmModifPvClient(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmModifPvClient"));
    setWindowTitle(QStringLiteral("Prix de vente par client"));
    auto* lay = new QVBoxLayout(this);
    lClient = new QLabel(this);
    lClient->setObjectName(QStringLiteral("lClient"));
    lArticle = new QLabel(this);
    lArticle->setObjectName(QStringLiteral("lArticle"));
    edPVente = new QLineEdit(this);
    edPVente->setObjectName(QStringLiteral("edPVente"));
    edPVente->setReadOnly(true);
    edPvClient = new QLineEdit(this);
    edPvClient->setObjectName(QStringLiteral("edPvClient"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Client : "), lClient);
    form->addRow(QStringLiteral("Article : "), lArticle);
    form->addRow(QStringLiteral("Px de vente : "), edPVente);
    form->addRow(QStringLiteral("PV Client : "), edPvClient);
    lay->addLayout(form);
    lay->addLayout(OkCancelRow(this, btnOk, btnCancel));
    btnOk->setText(QStringLiteral("Valider"));
    connect(btnOk, &QPushButton::clicked, this, [this] {
        RunAction([this] {
            // The dialog closes only when Save reports success, so after a refusal the typed price
            // is still there to correct.
            if (Save()) done(QDialog::Accepted);
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The text is first read under the price format, which can refuse it with its own message, and
// only then compared with zero. Both refusals put the focus back on the price.
bool TfrmModifPvClient::Save() {
    const TypedNumber typed = ReadTypedNumber(edPvClient->text(), PriceFormat(QStringLiteral("Prix de vente"), 2));
    if (typed.refused()) {
        InfoBox(typed.refusal);
        edPvClient->setFocus();
        return false;
    }
    const std::optional<Money> price = typed.value;
    // A field that yields no number is treated like zero or a negative price. Testing price first
    // also keeps the dereference valid.
    if (!price || *price <= Money()) {
        InfoBox(QStringLiteral("Le prix de vente doit être supérieur à zéro !"));
        edPvClient->setFocus();
        return false;
    }
    return DM()->WriteStep([&] {
        fb::Connection& c = DM()->NARDEX;
        // A pair holds one price: a new price for a customer and article that
        // already have one replaces it.
        fb::Query u(c,
                    QStringLiteral("UPDATE PV_CLT SET P_VENTE=:P_VENTE WHERE ID_CLIENT=:ID_CLIENT AND "
                                   "ID_ART=:ID_ART"));
        u.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(*price);
        u.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
        u.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        // This return leaves the lambda, not Save. For customer 7 and article 42 with a price
        // already stored, the update touches one row and the insert is skipped; with none stored
        // it touches zero rows and the insert follows.
        if (u.ExecSQL() > 0) return;
        fb::Query i(c,
                    QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (:ID_CLIENT, :ID_ART, "
                                   ":P_VENTE)"));
        i.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(*price);
        i.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(IdClient);
        i.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        i.ExecSQL();
    });
}
