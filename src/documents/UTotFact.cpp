#include "documents/UTotFact.h"
#include "ui/UEditHelpers.h"
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QHideEvent>
#include <QPointer>
#include <algorithm>
#include <vector>
#include "core/WorkingContext.h"
#include "core/UStartup.h"
#include "core/WindowPlace.h"
#include "core/global.h"
#include "platform/IniFile.h"
#include "platform/Busy.h"

namespace {
QPointer<TfrmTotFact>& instance() {
    static QPointer<TfrmTotFact> w;
    return w;
}

// The total is looked at, never typed into: it takes no focus from the line
// entry (its F10 reaches it through the line-entry windows).
constexpr Qt::WindowFlags kWindowFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;

// Where the user left the total; the first time, at its own small size in the
// top right-hand corner of the main window's free area, clear of the lines
// and of the pickers centred there.
void placeRunningTotal(QWidget* w) {
    if (IniFile(DossierIniFile()).ValueExists(w->objectName(), QStringLiteral("LEFT"))) {
        RestoreFormPosition(w);
        // Only the place is the user's: the total keeps its own small size
        // (an old stored size of a whole form would hide the line entry).
        w->resize(w->sizeHint());
        return;
    }
    // Its own small size: a geometry taken before its first showing (the
    // default size of a window never shown) is no size of its own.
    w->resize(w->sizeHint());
    const QRect area = MainFreeArea();
    if (!area.isValid()) return;
    QRect r(QPoint(0, 0), w->size().boundedTo(area.size()));
    r.moveTopRight(area.topRight());
    w->setGeometry(r);
}
// The places `r` may take, nearest its own place first: where it stands,
// beside each window to keep clear of (right, left, below, above), and the
// screen's corners; each inside `screen`.
std::vector<QRect> placesFor(const QRect& r, const std::vector<QRect>& windows, const QRect& screen) {
    auto clampTo = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    const int xMax = screen.right() - r.width() + 1, yMax = screen.bottom() - r.height() + 1;
    std::vector<QPoint> tries{r.topLeft()};
    for (const QRect& avoid : windows) {
        tries.push_back({avoid.right() + 1, clampTo(r.top(), screen.top(), yMax)});
        tries.push_back({avoid.left() - r.width(), clampTo(r.top(), screen.top(), yMax)});
        tries.push_back({clampTo(r.left(), screen.left(), xMax), avoid.bottom() + 1});
        tries.push_back({clampTo(r.left(), screen.left(), xMax), avoid.top() - r.height()});
    }
    for (const QPoint& p :
         {screen.topRight() - QPoint(r.width() - 1, 0), screen.bottomRight() - QPoint(r.width() - 1, r.height() - 1),
          screen.bottomLeft() - QPoint(0, r.height() - 1), screen.topLeft()})
        tries.push_back(p);
    std::vector<QRect> out;
    for (const QPoint& p : tries)
        if (const QRect c(p, r.size()); screen.contains(c)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [&r](const QRect& a, const QRect& b) {
        return (a.topLeft() - r.topLeft()).manhattanLength() < (b.topLeft() - r.topLeft()).manhattanLength();
    });
    return out;
}

bool meetsAny(const QRect& c, const std::vector<QRect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&c](const QRect& a) { return c.intersects(a); });
}

// The fields a user types in on `w`, in screen coordinates.
void typingFieldsOf(QWidget* w, std::vector<QRect>& out) {
    for (QWidget* f : w->findChildren<QWidget*>()) {
        if (IsTypingField(f) && f->isVisible()) out.push_back(QRect(f->mapToGlobal(QPoint(0, 0)), f->size()));
    }
}

} // namespace

TfrmTotFact::TfrmTotFact(QWidget* parent) : QWidget(parent, kWindowFlags) {
    setObjectName(QStringLiteral("frmTotFact"));
    setWindowTitle(QStringLiteral("Total"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* lay = new QGridLayout(this);
    auto* title = new QLabel(QStringLiteral("Total T.T.C"), this);
    title->setObjectName(QStringLiteral("lTitreTot"));
    lay->addWidget(title, 0, 0);
    lTot = new QLabel(this);
    lTot->setObjectName(QStringLiteral("lTot"));
    lTot->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = lTot->font();
    f.setPixelSize(24);
    f.setBold(true);
    lTot->setFont(f);
    lTot->setMinimumWidth(200);
    lay->addWidget(lTot, 0, 1);
    lNbArt = new QLabel(this);
    lNbArt->setObjectName(QStringLiteral("lNbArt"));
    lay->addWidget(lNbArt, 1, 0);
    lF10 = new QLabel(QStringLiteral("F10 : Fermer"), this);
    lF10->setObjectName(QStringLiteral("lF10"));
    lF10->setCursor(Qt::PointingHandCursor);
    lF10->installEventFilter(this);
    lay->addWidget(lF10, 1, 1, Qt::AlignRight);
    // Each window the user turns to (a picker, then the quantity dialog over
    // it) stays uncovered: the total moves out of its way.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!focused || !isVisible()) return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != this && top->windowHandle() == focused && top->isVisible()) keepClearOf(top);
    });
}

void TfrmTotFact::keepClearOf(QWidget* working) {
    if (!working || working == this || !isVisible()) return;
    QScreen* scr = working->screen() ? working->screen() : QGuiApplication::primaryScreen();
    if (!scr) return;
    const QRect screen = scr->availableGeometry();
    // Every window the user works in now (the picker under the quantity
    // dialog included), and the fields typed in on them.
    std::vector<QRect> windows, fields;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const bool busy = top == working || (top->isModal() && top->isVisible());
        if (top == this || !busy || !top->isVisible()) continue;
        windows.push_back(top->frameGeometry());
        typingFieldsOf(top, fields);
    }
    const QRect now = frameGeometry();
    if (!meetsAny(now, windows)) return;
    // The frame's margins around the inside.
    const QMargins frame(geometry().left() - now.left(), geometry().top() - now.top(), now.right() - geometry().right(),
                         now.bottom() - geometry().bottom());
    const std::vector<QRect> places = placesFor(now, windows, screen);
    // Clear of every window if it can be, else of every field typed in.
    for (const std::vector<QRect>* avoid : {&windows, &fields})
        for (const QRect& c : places)
            if (!meetsAny(c, *avoid)) {
                setGeometry(c.marginsRemoved(frame));
                return;
            }
}

TfrmTotFact::~TfrmTotFact() {
    if (isVisible()) SaveFormPosition(this);
}

void TfrmTotFact::showAmount(Money amount) {
    Amount = amount;
    lTot->setText(FormatCurrency(amount));
    if (WC().ShowRunningTotalOn) {
        // The total is only looked at: the focus stays where the user types.
        const QPointer<QWidget> typing = QApplication::focusWidget();
        attachToModalDialog();
        show();
        keepClearOf(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                      : QApplication::activeWindow());
        if (typing && typing != this && QApplication::focusWidget() != typing) {
            typing->activateWindow();
            typing->setFocus(Qt::OtherFocusReason);
        }
    } else {
        hide();
    }
    ProcessMessages();
}

// Lines are entered in modal dialogs, and a modal dialog blocks every window
// that is not its own: the total becomes a floating tool window of the modal
// dialog on top so that F10 and "F10 : Fermer" reach it. When that dialog goes
// away the total is given back to no owner instead of being freed with it.
void TfrmTotFact::attachToModalDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && (modal == this || isAncestorOf(modal))) modal = parentWidget();
    if (modal == parentWidget()) return;
    if (QWidget* old = parentWidget()) disconnect(old, &QObject::destroyed, this, nullptr);
    reparent(modal);
    if (modal) connect(modal, &QObject::destroyed, this, [this] { reparent(nullptr); });
}

// Changing the owner hides the window: it comes back where it was.
void TfrmTotFact::reparent(QWidget* owner) {
    // The inside's place: the frame is not known again until the window is shown.
    const QRect where = geometry();
    const bool wasVisible = isVisible();
    // A window never shown has no place of its own yet: it gets one when shown.
    const bool placed = testAttribute(Qt::WA_WState_ExplicitShowHide) || wasVisible;
    if (wasVisible) SaveFormPosition(this);
    setParent(owner, kWindowFlags);
    if (placed) setGeometry(where);
    if (wasVisible) show();
}

void TfrmTotFact::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) placeRunningTotal(this);
    QWidget::showEvent(e);
}

// Hidden by F10, by "F10 : Fermer", by its close button or by the option: the
// position is kept for the next showing.
void TfrmTotFact::hideEvent(QHideEvent* e) {
    if (!e->spontaneous()) SaveFormPosition(this);
    QWidget::hideEvent(e);
}

void TfrmTotFact::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F10) {
        WC().ShowRunningTotalOn = !WC().ShowRunningTotalOn;
        showAmount(Amount);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TfrmTotFact::eventFilter(QObject* o, QEvent* e) {
    if (o == lF10 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        WC().ShowRunningTotalOn = false;
        hide();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

TfrmTotFact* RunningTotalWindow(bool create) {
    if (!instance() && create) instance() = new TfrmTotFact(nullptr);
    return instance().data();
}

void FreeRunningTotal() { delete instance().data(); }

void ShowRunningTotal(Money amount) { RunningTotalWindow(true)->showAmount(amount); }
