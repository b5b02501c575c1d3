#pragma once
// Scripted answers of the line dialogs, as a user gives them, for the editors
// whose lines are added and changed through the article picker and the
// quantity dialog (the invoice, the road invoice).
#include <QDialog>
#include <QVariant>
#include <gtest/gtest.h>
#include "sales/UAddArt.h"
#include "sales/UQte.h"
#include "ui/UListFrame.h"
#include "support/TestEnv.h"

namespace salestest {

// The article picker: chooses article `idArt` from its list; the picker then
// closes itself (rejected, as its own choice leaves it).
inline ModalScript::Step pickArticle(qint64 idArt) {
    return [idArt](QDialog* d) {
        auto* p = qobject_cast<TfrmAddArt*>(d);
        EXPECT_NE(p, nullptr);
        if (!p) return int(QDialog::Rejected);
        p->Prepare();
        p->List->refresh(QVariant(idArt));
        p->ChooseCurrent();
        return int(QDialog::Rejected);
    };
}

// The quantity dialog: types the quantity and the price, presses OK.
inline ModalScript::Step quantity(const QString& qte, const QString& price) {
    return [qte, price](QDialog* d) {
        auto* q = qobject_cast<TfrmQte*>(d);
        EXPECT_NE(q, nullptr);
        if (!q) return int(QDialog::Rejected);
        typeInto(q, QStringLiteral("edQte"), qte);
        q->cmbPrix->setEditText(price);
        return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

} // namespace salestest
