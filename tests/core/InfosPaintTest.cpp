// The information window is painted, text included, as soon as it is shown:
// callers start their long work right after show().
#include <QEvent>
#include <QLabel>
#include <gtest/gtest.h>
#include "core/UInfos.h"
#include "support/TestEnv.h"

namespace {
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};
} // namespace

TEST(InformationWindow, ItsTextIsPaintedBeforeShowReturns) {
    TfrmInfos w;
    w.lInfos->setText(QStringLiteral("Création de la base de données en cours ..."));
    PaintCounter counter;
    w.lInfos->installEventFilter(&counter);
    w.show(); // no message loop runs after this, as in the callers
    EXPECT_GT(counter.paints, 0);
    w.close();
}
