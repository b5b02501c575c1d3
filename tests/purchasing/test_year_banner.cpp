// "Montrer l'exercice": the document windows show the year banner when they
// open, and only with the setting on.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>
#include "core/UShowExer.h"
#include "sales/UFact.h"
#include "sales/UFact_V_Comptoir.h"
#include "salesdocs/UBL.h"
#include "test_ha_fixture.h"

namespace {

// Adds nothing to the base fixture, whose open() supplies the purchase window in the table below.
class YearBanner : public hatest::HaTest {};

// The banner's text seen while `open` runs (empty when none showed).
QString bannerWhile(const std::function<void()>& open) {
    QString seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* banner = qobject_cast<TfrmShowExer*>(w); banner && banner->isVisible())
                seen = banner->Panel1->text();
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

TEST_F(YearBanner, DocumentWindowsShowTheYearWhenTheyOpenWithTheSetting) {
    const QString year = QStringLiteral("EXERCICE  ") + QString::number(WC().ExerciseYear);
    struct Window {
        const char* what;
        std::function<std::unique_ptr<QWidget>()> open;
    };
    const std::vector<Window> windows = {
        {"the invoice", [] { return std::unique_ptr<QWidget>(salestest::OpenEditor<TFrmFact>(-1)); }},
        {"the delivery note",
         [] {
             auto w = std::make_unique<TFrmBL>();
             w->show();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
        {"the purchase", [this] { return std::unique_ptr<QWidget>(open()); }},
        {"the counter sale",
         [] {
             auto w = std::make_unique<TfrmFact_V_Comptoir>();
             w->show();
             return std::unique_ptr<QWidget>(std::move(w));
         }},
    };
    // Runs the four windows first without the setting, expecting an empty text, then with it,
    // expecting the year.
    for (const bool on : {false, true}) {
        WC().ShowExerciseBannerOn = on;
        for (const Window& w : windows) {
            // Declared outside the lambda so that the window stays open while the leftover banner
            // is looked for. It is destroyed before the next entry opens.
            std::unique_ptr<QWidget> window;
            const QString seen = bannerWhile([&] { window = w.open(); });
            EXPECT_EQ(seen, on ? year : QString()) << w.what << (on ? " with" : " without") << " the setting";
            // the banner is gone once the window is open
            for (QWidget* t : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<TfrmShowExer*>(t) && t->isVisible()) << w.what;
        }
    }
}

} // namespace
