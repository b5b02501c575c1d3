#pragma once
// The article picker answered as a user choosing one article: the list read,
// the row of `articleId` made current and chosen. The picker then stays open
// for the next article, as it does, and the script lets it go. Any other
// window is refused.
#include <QVariant>
#include "sales/UAddArt.h"
#include "support/TestEnv.h"

namespace salestest {

inline ModalScript::Step ChoosesArticle(int articleId) {
    return [articleId](QDialog* d) {
        auto* p = qobject_cast<TfrmAddArt*>(d);
        if (!p) return int(QDialog::Rejected);
        p->Prepare();
        p->List->refresh(QVariant(articleId));
        p->ChooseCurrent();
        return int(QDialog::Rejected);
    };
}

} // namespace salestest
