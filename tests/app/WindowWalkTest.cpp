// Every window the menu opens, at the default font, in a session on a real
// dossier: each command button and menu item answers an Alt+letter of its own
// within its window or menu, the window's smallest size fits a 1366 x 768
// screen, and no field cuts the text it shows. The menu tree itself too.
//
// Then every window as it opens (at its own size, in the main window of a
// 1366 x 768 screen, laid out): each caption (label, box, button, group
// title) shows its text whole, no two visible neighbours overlap, and each
// grid shows its column titles, and its names and designations on the
// longest values the dossier's columns hold, whole wherever it has the room.
#include <QAbstractSpinBox>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QRadioButton>
#include <QScreen>
#include <QStackedLayout>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QMap>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include "core/UChangePassWord.h"
#include "documents/DocOpeners.h"
#include "support/MainWindowFixture.h"
#include "support/Rows.h"
#include "support/TestEnv.h"
#include "support/UserRows.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"

// The program's registration of every subsystem (src/app/Subsystems.cpp,
// built into this test program).
void RegisterSubsystems();

namespace {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

QString nameOf(const QWidget* w) {
    return w->objectName() + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className()) +
        QLatin1Char(')');
}

bool hasLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

// "Alt+F" for "&Fichier", empty without a mnemonic.
QString mnemonicOf(const QString& text) { return QKeySequence::mnemonic(text).toString(); }

// Letters and digits a mnemonic may sit on, upper case.
QSet<QChar> lettersOf(const QString& text) {
    QSet<QChar> all;
    for (const QChar c : text) {
        const QChar u = c.toUpper();
        if ((u >= QLatin1Char('A') && u <= QLatin1Char('Z')) || u.isDigit()) all << u;
    }
    return all;
}

// A caption that names its own function key ("F11") is reached by that key.
bool isFunctionKey(const QString& text) {
    return QKeySequence::fromString(text.trimmed()).count() == 1 && text.trimmed().startsWith(QLatin1Char('F'));
}

// No Alt+letter twice within a menu or a window (Alt and a shared letter
// would run, or only move to, another command than the one its caption
// shows), and each caption has one unless every letter of it is taken by the
// others of its menu or window.
void checkLetters(const QList<QPair<QString, QString>>& items, QStringList& faults) {
    QSet<QChar> taken;
    for (const auto& [what, text] : items) {
        const QString key = mnemonicOf(text);
        if (!key.isEmpty()) taken << key.back().toUpper();
    }
    QSet<QString> seen;
    for (const auto& [what, text] : items) {
        const QString key = mnemonicOf(text);
        if (key.isEmpty()) {
            if (!isFunctionKey(text) && !(lettersOf(text) - taken).isEmpty())
                faults << what + QStringLiteral(": no Alt+letter, while a letter of its own is free");
            continue;
        }
        if (seen.contains(key)) faults << what + QStringLiteral(": ") + key + QStringLiteral(" twice");
        seen << key;
    }
}

void checkMenu(const QMenu* menu, const QString& where, QStringList& faults) {
    QList<QPair<QString, QString>> items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !hasLetter(a->text())) continue;
        const QString item = where + QStringLiteral(" > ") + a->text();
        items.append({item, a->text()});
        if (a->menu()) checkMenu(a->menu(), item, faults);
    }
    checkLetters(items, faults);
}

// Shown now, or once the panels around it show (a search panel that opens
// as the user types, a valuation panel that opens on a step): a control
// hidden itself (a command kept for its menu item, one the session's rights
// hide) answers no letter.
bool shownOrWaiting(const QWidget* w, const QWidget* win) { return w->window() == win && !w->isHidden(); }

// Every control of the window an Alt+letter reaches: its buttons of every
// kind (commands, options, boxes to tick), its fields' captions and its
// titled boxes to tick. Two on one letter: Alt and that letter runs one of
// them, or only moves between them.
void checkButtons(QWidget* win, QStringList& faults) {
    QList<QPair<QString, QString>> items;
    auto add = [&](const char* kind, const QWidget* w, const QString& text) {
        items.append(
            {nameOf(win) + QLatin1String(kind) + w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"'),
             text});
    };
    for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
        if (!hasLetter(b->text()) || b->objectName().startsWith(QLatin1String("qt_"))) continue;
        const bool command = qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b);
        // A command counts where it is shown; an option or a box to tick
        // holds its letter in its panel even while the panel is folded.
        if (command ? !(b->window() == win && b->isVisibleTo(win)) : !shownOrWaiting(b, win)) continue;
        // without a letter of its own, a command of a panel not shown yet is not asked for one
        if (command || !mnemonicOf(b->text()).isEmpty()) add(": button ", b, b->text());
    }
    for (QPushButton* b : win->findChildren<QPushButton*>())
        if (!b->isVisibleTo(win) && shownOrWaiting(b, win) && !mnemonicOf(b->text()).isEmpty())
            add(": waiting button ", b, b->text());
    for (QLabel* l : win->findChildren<QLabel*>())
        if (l->buddy() && shownOrWaiting(l, win) && !mnemonicOf(l->text()).isEmpty()) add(": caption ", l, l->text());
    for (QGroupBox* g : win->findChildren<QGroupBox*>())
        if (g->isCheckable() && shownOrWaiting(g, win) && !mnemonicOf(g->title()).isEmpty())
            add(": box ", g, g->title());
    checkLetters(items, faults);
    for (QMenu* m : win->findChildren<QMenu*>())
        checkMenu(m, nameOf(win) + QStringLiteral(" menu ") + m->objectName(), faults);
}

// The room a line edit gives its text: its width less the frame and Qt's own
// margins (two pixels each side) and the text margins.
int textRoom(const QLineEdit* e) {
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    return e->width() - 2 * frame - 4 - m.left() - m.right();
}

int textRoom(const QAbstractSpinBox* s) {
    QStyleOptionSpinBox opt;
    opt.initFrom(s);
    opt.rect = s->rect();
    opt.frame = s->hasFrame();
    opt.buttonSymbols = s->buttonSymbols();
    opt.subControls = QStyle::SC_All;
    return s->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s).width() - 4;
}

void checkSize(QWidget* win, QStringList& faults) {
    QSize need = win->minimumSize().expandedTo(win->minimumSizeHint());
    if (!win->layout()) need = need.expandedTo(win->size()); // placed by hand: its own size
    if (need.width() > kScreenWidth || need.height() > kScreenHeight)
        faults << nameOf(win) + QStringLiteral(": needs %1 x %2").arg(need.width()).arg(need.height());
    for (QLineEdit* e : win->findChildren<QLineEdit*>()) {
        if (e->window() != win || !e->isVisibleTo(win) || qobject_cast<QAbstractSpinBox*>(e->parentWidget())) continue;
        if (e->echoMode() != QLineEdit::Normal || e->displayText().isEmpty()) continue;
        const int need = e->fontMetrics().horizontalAdvance(e->displayText());
        if (need > textRoom(e))
            faults << nameOf(win) + QStringLiteral(": field ") + e->objectName() + QStringLiteral(" cuts \"") +
                    e->displayText() + QStringLiteral("\" (%1 for %2)").arg(textRoom(e)).arg(need);
    }
    for (QDateTimeEdit* d : win->findChildren<QDateTimeEdit*>()) {
        if (d->window() != win || !d->isVisibleTo(win)) continue;
        const int need = d->fontMetrics().horizontalAdvance(d->text());
        if (need > textRoom(d))
            faults << nameOf(win) + QStringLiteral(": date ") + d->objectName() + QStringLiteral(" cuts \"") +
                    d->text() + QStringLiteral("\" (%1 for %2)").arg(textRoom(d)).arg(need);
    }
}

// ---------------------------------------------------------------- captions

QString quoted(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char('|')).replace(QLatin1Char('\r'), QLatin1Char('|'));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The text as drawn: "&&" is one ampersand, a single one marks the letter.
QString withoutMnemonic(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Shown in the window, and not within a panel folded to nothing (a sliding
// panel while closed).
bool shownIn(const QWidget* w, const QWidget* win) {
    if (w->window() != win || !w->isVisibleTo(win)) return false;
    for (const QWidget* p = w->parentWidget(); p && p != win; p = p->parentWidget())
        if (p->width() <= 0 || p->height() <= 0) return false;
    return true;
}

// A label's text against the room its frame, margin and indent leave; a
// word-wrapped label at its own width, every line of it in its height.
void checkLabel(QWidget* win, QLabel* l, QStringList& faults) {
    if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) return;
    QString text = l->text();
    const bool rich = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const int indent = l->indent() >= 0 ? l->indent()
        : l->frameWidth() > 0           ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                        : 0;
    room.setWidth(room.width() - indent);
    int flags = Qt::TextExpandTabs;
    if (l->buddy() && !rich) flags |= Qt::TextShowMnemonic;
    if (l->wordWrap()) flags |= Qt::TextWordWrap;
    const QRect need =
        l->fontMetrics().boundingRect(QRect(0, 0, l->wordWrap() ? room.width() : 100000, 100000), flags, text);
    if (need.width() > room.width() || need.height() > room.height())
        faults << nameOf(win) + QStringLiteral(": label ") + l->objectName() + QLatin1Char(' ') + quoted(l->text()) +
                QStringLiteral(" needs %1 x %2, has %3 x %4")
                    .arg(need.width())
                    .arg(need.height())
                    .arg(room.width())
                    .arg(room.height());
}

void checkButtonText(QWidget* win, QAbstractButton* b, QStringList& faults) {
    if (b->text().trimmed().isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    const char* what = " button ";
    int used = 0;
    if (qobject_cast<QCheckBox*>(b)) {
        contents = QStyle::SE_CheckBoxContents;
        what = " box ";
    } else if (qobject_cast<QRadioButton*>(b)) {
        contents = QStyle::SE_RadioButtonContents;
        what = " option ";
    } else if (auto* p = qobject_cast<QPushButton*>(b)) {
        if (p->menu()) used += b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
        if (!b->icon().isNull()) used += b->iconSize().width() + 4;
    } else {
        return;
    }
    const QRect room = b->style()->subElementRect(contents, &opt, b);
    const QString text = withoutMnemonic(b->text());
    const QSize need = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    if (need.width() + used > room.width() || need.height() > room.height())
        faults << nameOf(win) + QLatin1String(what) + b->objectName() + QLatin1Char(' ') + quoted(text) +
                QStringLiteral(" needs %1 x %2, has %3 x %4")
                    .arg(need.width() + used)
                    .arg(need.height())
                    .arg(room.width())
                    .arg(room.height());
}

void checkGroupTitle(QWidget* win, QGroupBox* g, QStringList& faults) {
    if (g->title().trimmed().isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.rect = g->rect();
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
    QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    if (g->isCheckable())
        title |= g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
    if (title.left() < 0 || title.right() >= g->width())
        faults << nameOf(win) + QStringLiteral(": group ") + g->objectName() + QLatin1Char(' ') + quoted(g->title()) +
                QStringLiteral(" needs %1, has %2").arg(title.width()).arg(g->width());
}

// How much the walk measured: a walk that measured nothing proves nothing.
struct Measured {
    int captions = 0;
    int grids = 0;
    int namesOnData = 0;
};
Measured& measured() {
    static Measured m;
    return m;
}

void checkCaptions(QWidget* win, QStringList& faults) {
    for (QLabel* l : win->findChildren<QLabel*>())
        if (shownIn(l, win)) {
            ++measured().captions;
            checkLabel(win, l, faults);
        }
    for (QAbstractButton* b : win->findChildren<QAbstractButton*>())
        if (shownIn(b, win)) checkButtonText(win, b, faults);
    for (QGroupBox* g : win->findChildren<QGroupBox*>())
        if (shownIn(g, win)) checkGroupTitle(win, g, faults);
}

// ---------------------------------------------------------------- overlaps

// The nearest Qt class of a widget ("QFrame" for a panel of the program).
QString qtClassOf(const QWidget* w) {
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
        const QString name = QString::fromLatin1(m->className());
        if (name.startsWith(QLatin1Char('Q'))) return name;
    }
    return QString();
}

// The children of plain containers are laid side by side; Qt's compound
// widgets (views, spin boxes, tabs, tool bars...) and stacks place theirs
// over one another on purpose.
bool placesSideBySide(const QWidget* parent) {
    static const QSet<QString> containers = {QStringLiteral("QWidget"),    QStringLiteral("QFrame"),
                                             QStringLiteral("QGroupBox"),  QStringLiteral("QDialog"),
                                             QStringLiteral("QStatusBar"), QStringLiteral("QMainWindow")};
    if (!containers.contains(qtClassOf(parent))) return false;
    return !qobject_cast<const QStackedLayout*>(parent->layout());
}

void checkOverlaps(QWidget* win, QStringList& faults) {
    QList<QWidget*> parents{win};
    parents += win->findChildren<QWidget*>();
    for (QWidget* p : parents) {
        if (!shownIn(p, win) || !placesSideBySide(p)) continue;
        QList<QWidget*> kids;
        for (QObject* o : p->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && w->isVisibleTo(win) && !w->geometry().isEmpty()) kids << w;
        }
        for (int i = 0; i < kids.size(); ++i)
            for (int j = i + 1; j < kids.size(); ++j) {
                const QRect common = kids[i]->geometry() & kids[j]->geometry();
                if (common.isEmpty()) continue;
                auto describe = [](QWidget* w) {
                    QString d = nameOf(w);
                    if (auto* l = qobject_cast<QLabel*>(w)) d += QLatin1Char(' ') + quoted(l->text());
                    if (auto* b = qobject_cast<QAbstractButton*>(w)) d += QLatin1Char(' ') + quoted(b->text());
                    if (auto* e = qobject_cast<QLineEdit*>(w)) d += QLatin1Char(' ') + quoted(e->displayText());
                    return d;
                };
                faults << nameOf(win) + QStringLiteral(": ") + describe(kids[i]) + QStringLiteral(" and ") +
                        describe(kids[j]) +
                        QStringLiteral(" overlap by %1 x %2").arg(common.width()).arg(common.height());
            }
    }
}

// ---------------------------------------------------------------- grids

// Columns of designations and names, measured on their data.
const QSet<QString> kNameFields = {
    QStringLiteral("DESIG"), QStringLiteral("DESIGNATION"), QStringLiteral("LIB_DESIG"), QStringLiteral("DESIG_ART"),
    QStringLiteral("NOM"),   QStringLiteral("NOM_CLIENT"),  QStringLiteral("NOM_FOUR"),  QStringLiteral("LIBELLE")};

int cellTextWidth(const QTableView* grid, const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = qMax(widest, fm.horizontalAdvance(line));
    // The item's text margins (the focus frame's and one pixel, each side) and the grid line.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    return widest + 2 * margin + (grid->showGrid() ? 1 : 0);
}

void checkGrid(QWidget* win, QTableView* grid, QStringList& faults) {
    QAbstractItemModel* model = grid->model();
    QHeaderView* header = grid->horizontalHeader();
    if (!model || !header->isVisible()) return;
    const int headerMargin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int rows = qMin(model->rowCount(), 200);
    struct Column {
        int logical;
        QString title;
        int titleNeed;
        int dataNeed;
        bool name;
    };
    QList<Column> columns;
    int total = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid->isColumnHidden(c) || header->sectionSize(c) <= 0) continue;
        Column col{c, model->headerData(c, Qt::Horizontal).toString(), 0, 0, false};
        for (const QString& line : col.title.split(QLatin1Char('\n')))
            col.titleNeed = qMax(col.titleNeed, header->fontMetrics().horizontalAdvance(line) + 2 * headerMargin);
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == c)
            col.titleNeed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + headerMargin;
        col.name = kNameFields.contains(GridFieldName(grid, c).toUpper());
        const QFontMetrics fm(GridColumnFont(grid, c));
        for (int r = 0; r < rows; ++r)
            col.dataNeed = qMax(col.dataNeed, cellTextWidth(grid, fm, model->index(r, c).data().toString()));
        total += qMax(col.titleNeed, col.dataNeed);
        if (col.name && rows > 0) ++measured().namesOnData;
        columns << col;
    }
    ++measured().grids;
    // Where every column could show its title and its data whole at once,
    // none may cut them.
    if (total > grid->viewport()->width()) return;
    for (const Column& col : columns) {
        const int width = header->sectionSize(col.logical);
        const QString where = nameOf(win) + QStringLiteral(": grid ") + grid->objectName() +
            QStringLiteral(" column ") + GridFieldName(grid, col.logical) + QLatin1Char(' ') + quoted(col.title);
        if (width < col.titleNeed)
            faults << where +
                    QStringLiteral(" cuts its title (%1 for %2, the grid has %3)")
                        .arg(width)
                        .arg(col.titleNeed)
                        .arg(grid->viewport()->width());
        if (col.name && width < col.dataNeed)
            faults << where +
                    QStringLiteral(" cuts its data (%1 for %2, the grid has %3)")
                        .arg(width)
                        .arg(col.dataNeed)
                        .arg(grid->viewport()->width());
    }
}

void checkGrids(QWidget* win, QStringList& faults) {
    for (QTableView* g : win->findChildren<QTableView*>())
        if (shownIn(g, win)) checkGrid(win, g, faults);
}

// Everything a window shows, as it opened.
void checkLayout(QWidget* win, QStringList& faults) {
    if (win->layout()) win->layout()->activate();
    QApplication::processEvents();
    checkCaptions(win, faults);
    checkOverlaps(win, faults);
    checkGrids(win, faults);
}

// The longest values the dossier's columns hold: names and designations at
// their columns' full length, on the documents and lists that show them.
QString longText(const QString& start, int length) {
    QString t = start;
    while (t.size() < length) t += QStringLiteral(" QUINCAILLERIE GENERALE ET MATERIAUX");
    return t.left(length).trimmed();
}


// ---------------------------------------------------------------- letters at work

// Which control an Alt+letter reaches, without running it: the shortcut
// event is caught on its way to the control.
// (`passOn`: the control runs as well).
class ShortcutCatcher : public QObject {
public:
    explicit ShortcutCatcher(bool passOn = false) : m_passOn(passOn) { qApp->installEventFilter(this); }
    ~ShortcutCatcher() override { qApp->removeEventFilter(this); }
    QList<QObject*> reached;
    QString names() const {
        QStringList n;
        for (QObject* o : reached)
            n << o->objectName() + QLatin1Char(':') + QString::fromLatin1(o->metaObject()->className());
        return n.join(QLatin1Char(' '));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Shortcut) return false;
        reached << o;
        return !m_passOn;
    }

private:
    bool m_passOn;
};

// The key of a caption's Alt+letter, 0 without one.
int letterKey(const QString& text) {
    const QKeySequence k = QKeySequence::mnemonic(text);
    return k.isEmpty() ? 0 : k[0].key();
}

// Each button of a window shown: its Alt+letter reaches that button and no
// other control (a letter typed into a field, or taken by another control,
// would not do what the caption says).
void checkLettersReach(QWidget* win, QStringList& faults) {
    win->show();
    win->activateWindow();
    QApplication::processEvents();
    for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
        if (b->window() != win || !b->isVisible() || !b->isEnabled()) continue;
        const int key = letterKey(b->text());
        if (!key) continue;
        ShortcutCatcher catcher;
        QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == win
            ? QApplication::focusWidget()
            : win;
        QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
        QApplication::processEvents();
        if (catcher.reached != QList<QObject*>{b})
            faults << nameOf(win) +
                    QStringLiteral(": Alt+%1 of \"%2\" reaches [%3]").arg(QChar(key), b->text(), catcher.names());
    }
    win->hide();
}

// What a command opened: its first window of the program ("objectName
// (class) 'title'"), else its first message, else nothing.
struct Opened {
    QStringList windows;
    QString first(const MsgBoxScript& box) const {
        if (!windows.isEmpty()) return windows.front();
        return box.calls.empty() ? QString() : QStringLiteral("message \"") + box.calls.front().text + QLatin1Char('"');
    }
};

void fillLongestValues(fb::Connection& c) {
    const QDate day(QDate::currentDate().year(), 1, 15);
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        rows::Article(c, 9000 + i, longText(QStringLiteral("ARTICLE ") + n, 200),
                      {{QStringLiteral("REF"), longText(QStringLiteral("REF") + n, 60)}});
        rows::Client(c, 9000 + i, longText(QStringLiteral("CLIENT ") + n, 300),
                     {{QStringLiteral("ADR"), longText(QStringLiteral("ADRESSE ") + n, 60)}});
        rows::Supplier(c, 9000 + i, longText(QStringLiteral("FOURNISSEUR ") + n, 60),
                       {{QStringLiteral("ADR"), longText(QStringLiteral("ADRESSE ") + n, 60)}});
        rows::Header(c, QStringLiteral("FENT"), 9000 + i, QStringLiteral("00900") + n, day,
                     {{QStringLiteral("ID_CLIENT"), 9000 + i}});
        rows::Line(c, QStringLiteral("FDET"), 9000 + i, 1, 9000 + i, 1, 100,
                   {{QStringLiteral("DESIG"), longText(QStringLiteral("ARTICLE ") + n, 200)}});
        rows::Header(c, QStringLiteral("FENT_H"), 9000 + i, QStringLiteral("00900") + n, day,
                     {{QStringLiteral("ID_FOUR"), 9000 + i},
                      {QStringLiteral("NOFACTFOUR"), longText(QStringLiteral("FR-") + n, 20)}});
        rows::Line(c, QStringLiteral("FDET_H"), 9000 + i, 1, 9000 + i, 1, 100,
                   {{QStringLiteral("DESIG"), longText(QStringLiteral("ARTICLE ") + n, 200)}});
    }
}

class WindowWalk : public MainWindowFixture {};

TEST_F(WindowWalk, EveryMenuItemAndEveryWindowHasItsOwnLettersAndFitsTheScreen) {
    RegisterSubsystems();
    ASSERT_EQ(QApplication::primaryScreen()->size(), QSize(kScreenWidth, kScreenHeight))
        << "run with NARDEX_TEST_SCREEN=1366x768 (CTest sets it)";
    openDossier([](fb::Connection& c) {
        InsertUser(c, {.id = 2, .code = QStringLiteral("ADMIN2"), .password = QStringLiteral("BOSS"), .type = 0});
        fillLongestValues(c);
    });
    showMainWindow([](QDialog* d) {
        answerLogin(d, QStringLiteral("ADMIN2"), QStringLiteral("BOSS"));
        return -1;
    });
    ASSERT_FALSE(frm->SessionCancelled);
    // The program opens its main window maximized.
    frm->showMaximized();
    QApplication::processEvents();

    QStringList faults;
    for (QAction* top : frm->menuBar()->actions()) {
        if (!hasLetter(top->text())) continue;
        if (mnemonicOf(top->text()).isEmpty()) faults << top->text() + QStringLiteral(": no Alt+letter");
        if (top->menu()) checkMenu(top->menu(), top->text(), faults);
    }

    // Every item with a window behind it; leaving the program or the session
    // ends the walk, so those two are not chosen.
    const QSet<QString> skipped = {QStringLiteral("mnClose"), QStringLiteral("mnConnexion")};
    QStringList seen;
    QMap<QAction*, QString> opens; // what each item opens when chosen
    for (QAction* item : frm->MenuItems()) {
        if (item->menu() || !item->isEnabled() || skipped.contains(item->objectName())) continue;
        SCOPED_TRACE(item->objectName().toStdString());
        MsgBoxScript box({}, mrNo);
        Opened opened;
        int depth = 0;
        SetModalResponder([&](QDialog* d) {
            QApplication::processEvents();
            // Qt's own dialogs (files, printers) are not the program's.
            if (!QString::fromLatin1(d->metaObject()->className()).startsWith(QLatin1Char('Q'))) {
                opened.windows << nameOf(d) + QStringLiteral(" '") + d->windowTitle() + QLatin1Char('\'');
                if (depth > 0) {
                    // opened by a letter of a window walked: its own letters, once
                    if (!seen.contains(nameOf(d))) {
                        seen << nameOf(d);
                        checkButtons(d, faults);
                    }
                    return int(QDialog::Rejected);
                }
                ++depth;
                seen << nameOf(d);
                checkButtons(d, faults);
                checkSize(d, faults);
                checkLayout(d, faults);
                checkLettersReach(d, faults);
                --depth;
            }
            return int(QDialog::Rejected);
        });
        item->trigger();
        QApplication::processEvents();
        SetModalResponder(nullptr);
        opens[item] = opened.first(box);
    }

    // The same items reached by the keyboard: the menu's Alt+letter, then the
    // letters down to the item; and each item's shortcut. Each opens what the
    // item opens.
    frm->activateWindow();
    QApplication::processEvents();
    QString keysReached; // the controls the last keys reached
    QStringList menusSeen; // the menus they opened
    auto openedByKeys = [&](const std::function<void()>& keys) {
        MsgBoxScript box({}, mrNo);
        ShortcutCatcher catcher(true);
        Opened opened;
        SetModalResponder([&](QDialog* d) {
            if (!QString::fromLatin1(d->metaObject()->className()).startsWith(QLatin1Char('Q')))
                opened.windows << nameOf(d) + QStringLiteral(" '") + d->windowTitle() + QLatin1Char('\'');
            return int(QDialog::Rejected);
        });
        keys();
        QApplication::processEvents();
        SetModalResponder(nullptr);
        keysReached = catcher.names();
        // a menu left open (a letter that chose nothing) is closed
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        frm->activateWindow();
        QApplication::processEvents();
        return opened.first(box);
    };
    int byLetters = 0, byShortcut = 0;
    std::function<void(QMenu*, QList<int>, const QString&)> walkLetters = [&](QMenu* menu, QList<int> path,
                                                                              const QString& where) {
        for (QAction* a : menu->actions()) {
            const int key = letterKey(a->text());
            // a menu or item the session hides (the till's in a shop without it) has no letter to reach
            if (a->isSeparator() || !a->isEnabled() || !a->isVisible() || !key || skipped.contains(a->objectName()))
                continue;
            QList<int> keys = path;
            keys << key;
            const QString what = where + QStringLiteral(" > ") + a->text();
            if (a->menu()) {
                walkLetters(a->menu(), keys, what);
                continue;
            }
            if (!opens.contains(a)) continue;
            const QString got = openedByKeys([&] {
                menusSeen.clear();
                QTest::keyClick(frm.get(), Qt::Key(keys.front()), Qt::AltModifier);
                for (int i = 1; i < keys.size(); ++i) {
                    QApplication::processEvents();
                    QWidget* popup = QApplication::activePopupWidget();
                    if (!popup) return;
                    if (auto* m = qobject_cast<QMenu*>(popup)) menusSeen << m->title();
                    QTest::keyClick(popup, Qt::Key(keys[i]));
                }
            });
            ++byLetters;
            if (got != opens[a])
                faults << what + QStringLiteral(" by its letters opens [") + got + QStringLiteral("], chosen [") +
                        opens[a] + QStringLiteral("]; the keys reached [") + keysReached +
                        QStringLiteral("], opened [") + menusSeen.join(QLatin1Char('|')) + QLatin1Char(']');
        }
    };
    for (QAction* top : frm->menuBar()->actions())
        if (top->menu() && top->isVisible() && letterKey(top->text()))
            walkLetters(top->menu(), {letterKey(top->text())}, top->text());
    for (QAction* item : frm->MenuItems()) {
        if (item->shortcut().isEmpty() || !opens.contains(item)) continue;
        const QString got = openedByKeys([&] { QTest::keySequence(frm.get(), item->shortcut()); });
        ++byShortcut;
        if (got != opens[item])
            faults << item->text() + QLatin1Char(' ') + item->shortcut().toString() + QStringLiteral(" opens [") + got +
                    QStringLiteral("], chosen [") + opens[item] + QStringLiteral("]; the keys reached [") +
                    keysReached + QLatin1Char(']');
    }
    // the main window's own buttons
    for (QAbstractButton* b : frm->findChildren<QAbstractButton*>()) {
        const int key = letterKey(b->text());
        if (!key || !b->isVisible() || !b->isEnabled() || b->window() != frm.get()) continue;
        ShortcutCatcher catcher;
        QTest::keyClick(frm.get(), Qt::Key(key), Qt::AltModifier);
        QApplication::processEvents();
        if (catcher.reached != QList<QObject*>{b})
            faults << QStringLiteral("main window: Alt+%1 of \"%2\" reaches [%3]")
                          .arg(QChar(key), b->text(), catcher.names());
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    EXPECT_GT(byLetters, 60);
    EXPECT_GT(byShortcut, 10);
    checkLayout(frm.get(), faults);
    // The password dialog as the first run shows it, for MANAGER's password.
    {
        TfrmChangePassWord dlg(frm.get());
        dlg.SetFirstRun(true);
        SetModalResponder([&](QDialog* d) {
            QApplication::processEvents();
            checkLayout(d, faults);
            return int(QDialog::Rejected);
        });
        ShowModal(&dlg);
        SetModalResponder(nullptr);
    }
    seen.removeDuplicates();
    EXPECT_GT(seen.size(), 40) << seen.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(measured().captions, 300);
    EXPECT_GT(measured().grids, 40);
    EXPECT_GT(measured().namesOnData, 10);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

// ---------------------------------------------------------------- commands that act

// A command a window shows acts, or is not shown: each button and menu item
// of every window the menu or a document opener reaches, on a dossier that
// has a row in each list and a document of each kind, is enabled in one of
// the states the window goes through (at rest, changing its record, making a
// new one). Left out, each with its reason: the commands that wait on a
// choice or on figures the walk does not make.
struct LeftDisabled {
    const char* window; // the window's class
    const char* command; // the button's or menu item's objectName (or its quoted caption)
    const char* reason;
};
constexpr const char* kComputed = "the print waits for the figures the window computes";
constexpr const char* kArticleBasket = "the basket's commands wait for articles put in it";
constexpr const char* kExportBasket = "the export basket's commands wait for documents put in it";
constexpr const char* kCustomerChosen =
    "opened from the menu on no customer: the payments' commands wait for the customer chosen";
constexpr const char* kSupplierChosen =
    "opened from the menu on no supplier: the payments' commands wait for the supplier chosen";
constexpr const char* kSaleLines = "the line commands wait for a sale with lines";
constexpr const char* kNextYear = "the transfers wait for the next year's database, made by the closing";
constexpr const char* kUserChosen = "the rights and their commands wait for a user chosen";
const LeftDisabled kLeftDisabled[] = {
    {"TfrmCaByClient", "btnRetire", "\"<\" and \"<<\" take back customers chosen into the analysis"},
    {"TfrmCaByClient", "btnRetireAll", "\"<\" and \"<<\" take back customers chosen into the analysis"},
    {"TfrmCloture", "BtnArt", kNextYear},
    {"TfrmCloture", "btnClient", kNextYear},
    {"TfrmCloture", "btnFour", kNextYear},
    {"TfrmCloture", "btnPret", kNextYear},
    {"TfrmCloture", "btnAll", kNextYear},
    {"TfrmConnect", "btnOk", "OK waits for a dossier chosen in the list"},
    {"TfrmDataTransfert", "btnTransfert", "the transfer waits for a dossier chosen"},
    {"TfrmDossier", "btnAnnuler", "saving and cancelling wait for a dossier being typed"},
    {"TfrmDossier", "btnValider", "saving and cancelling wait for a dossier being typed"},
    {"TfrmEtat_VT_Qte", "btnPrint", kComputed},
    {"TfrmEtat_Vente_Art", "btnPrint", kComputed},
    {"TfrmFact_V_Comptoir", "mnReopen", "a paid sale is reopened: the walk opens one being entered"},
    {"TfrmFact_V_Comptoir", "btnDelLine", kSaleLines},
    {"TfrmFact_V_Comptoir", "btnModifLine", kSaleLines},
    {"TfrmFact_V_Comptoir", "btn_Minus", kSaleLines},
    {"TfrmFact_V_Comptoir", "btn_Plus", kSaleLines},
    {"TfrmInvent", "btnPrint", kComputed},
    {"TfrmInventDet", "btnOk", "the card is built once an article is chosen"},
    {"TfrmInventDet", "btnPrint", "the print waits for a card with rows"},
    {"TfrmListArticle", "mnDeleteBasket", kArticleBasket},
    {"TfrmListArticle", "mnExportBasket", kArticleBasket},
    {"TfrmListArticle", "mnPrintBasketShelves", kArticleBasket},
    {"TfrmListArticle", "mnRemoveAll", kArticleBasket},
    {"TfrmListArticle", "mnRemoveFromBasket", kArticleBasket},
    {"TfrmListArticle", "mnTransfer", kArticleBasket},
    {"TfrmListBC", "mnExporter", kExportBasket},
    {"TfrmListBC", "mnRetire", kExportBasket},
    {"TfrmListBC", "mnRetireAll", kExportBasket},
    {"TfrmListBL", "mnExporter", kExportBasket},
    {"TfrmListBL", "mnRetire", kExportBasket},
    {"TfrmListBL", "mnRetireAll", kExportBasket},
    {"TfrmListFact", "mnExportBasket", kExportBasket},
    {"TfrmListFact", "mnRemoveAll", kExportBasket},
    {"TfrmListFact", "mnRemoveBasket", kExportBasket},
    {"TfrmListFact", "btnExportBasket", kExportBasket},
    {"TfrmListFact", "btnRemoveAll", kExportBasket},
    {"TfrmListFact", "btnRemoveBasket", kExportBasket},
    {"TfrmListHa", "mnExporter", kExportBasket},
    {"TfrmListHa", "mnRetire", kExportBasket},
    {"TfrmListHa", "mnRetireAll", kExportBasket},
    {"TfrmListVCR", "mnPrintList", kCustomerChosen},
    {"TfrmListVCR", "mnPrintRecu", kCustomerChosen},
    {"TfrmListVCR", "mnCA", kCustomerChosen},
    {"TfrmListVCR", "mnDelete", kCustomerChosen},
    {"TfrmListVCR", "mnModif", kCustomerChosen},
    {"TfrmListVCR", "mnSitClt", kCustomerChosen},
    {"TfrmListVCR", "mnSolde", kCustomerChosen},
    {"TfrmListVCR", "btnDelete", kCustomerChosen},
    {"TfrmListVCR", "btnModif", kCustomerChosen},
    {"TfrmListVCR", "btnPrint", kCustomerChosen},
    {"TfrmListVFR", "mnCA", kSupplierChosen},
    {"TfrmListVFR", "mnDelete", kSupplierChosen},
    {"TfrmListVFR", "mnModif", kSupplierChosen},
    {"TfrmListVFR", "mnPrintList", kSupplierChosen},
    {"TfrmListVFR", "mnPrintRecu", kSupplierChosen},
    {"TfrmListVFR", "mnSitClt", kSupplierChosen},
    {"TfrmListVFR", "mnSolde", kSupplierChosen},
    {"TfrmListVFR", "btnDelete", kSupplierChosen},
    {"TfrmListVFR", "btnModif", kSupplierChosen},
    {"TfrmListVFR", "btnPrint", kSupplierChosen},
    {"TfrmRecapPret", "btnPrint", kComputed},
    {"TfrmSecure", "mnDenied", kUserChosen},
    {"TfrmSecure", "mnReadOnly", kUserChosen},
    {"TfrmSecure", "mnReadWrite", kUserChosen},
    {"TfrmSecure", "btnCancel", kUserChosen},
    {"TfrmSecure", "btnOk", kUserChosen},
    {"TfrmSecure", "btnReset", kUserChosen},
    {"TfrmSitClient", "mnDetail", "the statement waits for a customer chosen"},
    {"TfrmSitClient", "mnShow", "the statement waits for a customer chosen"},
    {"TfrmSitClient", "btnOk", "the statement waits for a customer chosen"},
    {"TfrmSitFour", "mnDetail", "the statement waits for a supplier chosen"},
    {"TfrmSitFour", "mnShow", "the statement waits for a supplier chosen"},
    {"TfrmSitFour", "btnOk", "the statement waits for a supplier chosen"},
    {"TfrmSitPret", "btnPrint", kComputed},
    {"TfrmSit_Glob", "btnPrint", kComputed},
};

// "TFrmBL: mnBL > mnInsS_Tot" is "TFrmBL" and "mnInsS_Tot".
const LeftDisabled* leftDisabled(const QString& command) {
    const QString window = command.section(QStringLiteral(": "), 0, 0);
    const QString name = command.section(QStringLiteral(": "), 1).section(QStringLiteral(" > "), -1);
    for (const LeftDisabled& l : kLeftDisabled)
        if (window == QLatin1String(l.window) && name == QString::fromUtf8(l.command)) return &l;
    return nullptr;
}

// "TFrmBL: btnArticle" for a button, "TFrmBL: mnBL > mnInsS_Tot" for a menu item.
QString commandName(const QWidget* win, const QObject* command, const QMenu* menu = nullptr) {
    QString name = QString::fromLatin1(win->metaObject()->className()) + QStringLiteral(": ");
    if (menu) name += (menu->objectName().isEmpty() ? menu->title() : menu->objectName()) + QStringLiteral(" > ");
    return name + command->objectName();
}

struct CommandSeen {
    QString caption;
    bool enabled = false;
};
using CommandsSeen = QMap<QString, CommandSeen>;

// A caption shown twice in one menu: the user cannot tell which of the two
// acts ("TFrmHA: PopupMenu1 \"Extras ...\"").
QSet<QString>& captionsTwice() {
    static QSet<QString> s;
    return s;
}

void noteCaptionsTwice(const QWidget* win, const QMenu* m) {
    QSet<QString> captions;
    for (const QAction* a : m->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString caption = withoutMnemonic(a->text()).trimmed();
        if (caption.isEmpty()) continue;
        if (captions.contains(caption))
            captionsTwice() << QString::fromLatin1(win->metaObject()->className()) + QStringLiteral(": ") +
                    (m->objectName().isEmpty() ? m->title() : m->objectName()) + QLatin1Char(' ') + quoted(caption);
        captions << caption;
    }
}

void noteCommands(QWidget* win, CommandsSeen& seen) {
    QApplication::processEvents();
    for (QAbstractButton* b : win->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b)) continue;
        // Qt's own buttons (a calendar's, a tab bar's) are not the program's commands.
        if (b->objectName().isEmpty() || b->objectName().startsWith(QLatin1String("qt_")) || !shownIn(b, win)) continue;
        CommandSeen& c = seen[commandName(win, b)];
        c.caption = b->text().isEmpty() ? b->toolTip() : b->text();
        c.enabled |= b->isEnabled();
    }
    for (QMenu* m : win->findChildren<QMenu*>()) {
        if (!m->menuAction()->isVisible()) continue;
        Q_EMIT m->aboutToShow(); // a menu that sets its items as it opens
        noteCaptionsTwice(win, m);
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || a->menu() || !a->isVisible() || a->text().isEmpty()) continue;
            CommandSeen& c = seen[commandName(win, a, m) + (a->objectName().isEmpty() ? quoted(a->text()) : QString())];
            c.caption = a->text();
            c.enabled |= a->isEnabled() && m->menuAction()->isEnabled();
        }
    }
}

// The window at rest, then changing its record and making a new one, each
// given up afterwards.
void walkStates(QWidget* win, CommandsSeen& seen) {
    noteCommands(win, seen);
    for (const char* state : {"btnEdit", "btnNew"}) {
        auto* b = win->findChild<QPushButton*>(QLatin1String(state));
        if (!b || b->window() != win || !b->isVisible() || !b->isEnabled()) continue;
        b->click();
        noteCommands(win, seen);
        auto* cancel = win->findChild<QPushButton*>(QStringLiteral("btnCancel"));
        if (cancel && cancel->isEnabled() && cancel->isVisible()) cancel->click();
        QApplication::processEvents();
    }
}

// The header tables of the document kinds.
const QStringList kDocumentTables = {QStringLiteral("FENT"),       QStringLiteral("FENT_L"),  QStringLiteral("FENT_P"),
                                     QStringLiteral("FENT_C_CLT"), QStringLiteral("FENT_PC"), QStringLiteral("FENT_AF"),
                                     QStringLiteral("FENT_H"),     QStringLiteral("FENT_C"),  QStringLiteral("FENT_DP"),
                                     QStringLiteral("FENT_AF_FR")};

// A document of each kind with two article lines, and a packaging note of
// each side.
void fillDocuments(fb::Connection& c) {
    const QDate day = QDate::currentDate(); // within the period every list opens on
    for (int i = 1; i <= 2; ++i) rows::Article(c, 8000 + i, QStringLiteral("ARTICLE %1").arg(i));
    rows::Client(c, 8001, QStringLiteral("CLIENT DU PARCOURS"));
    rows::Supplier(c, 8001, QStringLiteral("FOURNISSEUR DU PARCOURS"));
    const struct {
        const char *header, *lines;
        bool supplier, prices;
    } kinds[] = {{"FENT", "FDET", false, true},        {"FENT_L", "FDET_L", false, true},
                 {"FENT_P", "FDET_P", false, true},    {"FENT_C_CLT", "FDET_C_CLT", false, true},
                 {"FENT_PC", "FDET_PC", false, false}, {"FENT_AF", "FDET_AF", false, true},
                 {"FENT_H", "FDET_H", true, true},     {"FENT_C", "FDET_C", true, true},
                 {"FENT_DP", "FDET_DP", true, false},  {"FENT_AF_FR", "FDET_AF_FR", true, true}};
    for (const auto& k : kinds) {
        rows::Header(c, QLatin1String(k.header), 8001, QStringLiteral("08001"), day,
                     {{k.supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"), 8001}});
        const QString lines = QLatin1String(k.lines);
        for (int num = 1; num <= 2; ++num) {
            rows::Values v{{QStringLiteral("ID_FACT"), 8001},
                           {QStringLiteral("NUM"), num},
                           {QStringLiteral("ID_ART"), 8000 + num},
                           {QStringLiteral("QTE"), 2}};
            if (k.prices) v.insert(QStringLiteral("P_UNIT"), 100);
            if (lines != QLatin1String("FDET_CS")) v.insert(QStringLiteral("CTL"), QStringLiteral("1"));
            if (!QStringList{QStringLiteral("FDET_C_CLT"), QStringLiteral("FDET_PC"), QStringLiteral("FDET_CS")}
                     .contains(lines))
                v.insert(QStringLiteral("AVOIR"), 1);
            rows::Insert(c, lines, v);
        }
    }
    // A row in each list the menu opens: payments, expenses, stock moves,
    // loans, promotions, shortcuts, a pending transfer, a customer price, a
    // till ticket, a driver.
    const QTime now(10, 0);
    const auto id = [](const char* column) { return std::pair{QLatin1String(column), QVariant(8001)}; };
    const std::pair<const char*, rows::Values> lists[] = {
        {"FVCR",
         {id("ID_VCR"),
          id("ID_CLIENT"),
          {"DATE_VCR", day},
          {"TIME_VCR", now},
          {"MONTANT", 50},
          {"CHQ", 0},
          {"ID", ""}}},
        {"FVFR",
         {id("ID_VFR"), id("ID_FOUR"), {"DATE_VFR", day}, {"TIME_VFR", now}, {"MONTANT", 50}, {"CHQ", 0}, {"ID", ""}}},
        {"FDEP", {id("ID_DEP"), {"DATE_DEP", day}, {"TIME_DEP", now}, {"MONTANT", 20}, {"LIBELLE", "LOYER"}}},
        {"MVT_STK", {id("ID_MVT"), {"DATE_MVT", day}, id("ID_ART"), {"SENS", 1}, {"QTE", 5}, {"ID_DEPOT", 1}}},
        {"T_TIERS", {id("ID_TIERS"), {"NOM", "PRÊTEUR"}}},
        {"T_PRET",
         {id("ID_PRET"), id("ID_TIERS"), {"PRET_EMPRUNT", 0}, {"TYPE_PRET", 0}, {"DATE_P", day}, {"MONTANT", 100}}},
        {"T_PROMO", {id("ID_PROMO"), id("ID_ART"), {"DATE_D", day}, {"DATE_F", day}, {"QTE", 1}, {"PRIX", 90}}},
        {"T_RACCOURCIS", {id("ID_RACC"), id("ID_ART"), {"T_CTRL", 1}, {"T_LETTER", 65}}},
        {"FENT_TR_ATT",
         {id("ID_FACT"), {"NOFACT", "008001"}, {"DFACT", day}, {"ID_DEPOT_SRC", 1}, {"ID_DEPOT_DST", 1}}},
        {"PV_CLT", {id("ID_CLIENT"), id("ID_ART"), {"P_VENTE", 95}}},
        {"FENT_CS", {id("ID_FACT"), {"ID_CLIENT", "8001"}, {"DFACT", day}, {"MT_CHQ", 0}, {"MT_ESP", 100}}},
        {"FCHAUF", {id("ID_CHAUF"), {"NOM", "KARIM"}}},
    };
    for (const auto& [table, values] : lists) rows::Insert(c, QLatin1String(table), values);
    rows::Insert(c, QStringLiteral("FEMB"),
                 {{QStringLiteral("ID_EMB"), 8001},
                  {QStringLiteral("NO_ORD"), 1},
                  {QStringLiteral("LIBELLE"), QStringLiteral("CASIER")},
                  {QStringLiteral("PRIX"), 100}});
    for (const bool customer : {true, false}) {
        const QString side = customer ? QStringLiteral("CL") : QStringLiteral("FR");
        rows::Values head{{QStringLiteral("ID_FACT"), 8001},
                          {QStringLiteral("NOFACT"), QStringLiteral("08001")},
                          {QStringLiteral("DFACT"), day}};
        if (customer)
            head.insert(QStringLiteral("ID_CLIENT"), 8001);
        else {
            head.insert(QStringLiteral("ID_FOUR"), 8001);
            head.insert(QStringLiteral("ANNEE"), day.year());
        }
        rows::Insert(c, QStringLiteral("FENT_EMB_") + side, head);
        rows::Insert(c, QStringLiteral("FDET_EMB_") + side,
                     {{QStringLiteral("ID_FACT"), 8001}, {QStringLiteral("ID_EMB"), 8001}, {QStringLiteral("QTE"), 3}});
    }
}

TEST_F(WindowWalk, NoCommandShownStaysDisabledInEveryState) {
    RegisterSubsystems();
    openDossier([](fb::Connection& c) {
        InsertUser(c, {.id = 2, .code = QStringLiteral("ADMIN2"), .password = QStringLiteral("BOSS"), .type = 0});
        fillDocuments(c);
    });
    showMainWindow([](QDialog* d) {
        answerLogin(d, QStringLiteral("ADMIN2"), QStringLiteral("BOSS"));
        return -1;
    });
    ASSERT_FALSE(frm->SessionCancelled);

    CommandsSeen seen;
    QSet<QString> windows;
    int depth = 0;
    SetModalResponder([&](QDialog* d) {
        // Qt's own dialogs, and the windows a window walked opens, are closed at once.
        if (QString::fromLatin1(d->metaObject()->className()).startsWith(QLatin1Char('Q')) || depth > 0)
            return int(QDialog::Rejected);
        ++depth;
        windows << QString::fromLatin1(d->metaObject()->className());
        walkStates(d, seen);
        --depth;
        return int(QDialog::Rejected);
    });
    {
        MsgBoxScript box({}, mrNo);
        const QSet<QString> skipped = {QStringLiteral("mnClose"), QStringLiteral("mnConnexion")};
        for (QAction* item : frm->MenuItems()) {
            if (item->menu() || !item->isVisible() || skipped.contains(item->objectName())) continue;
            CommandSeen& c = seen[commandName(frm.get(), item)];
            c.caption = item->text();
            c.enabled |= item->isEnabled();
            if (!item->isEnabled()) continue;
            SCOPED_TRACE(item->objectName().toStdString());
            item->trigger();
            QApplication::processEvents();
        }
        // Each kind's editor on its greatest number, a payment of each side,
        // the counter sale.
        for (const QString& table : kDocumentTables +
                 QStringList{QStringLiteral("FVCR"), QStringLiteral("FVFR"), QStringLiteral("FENT_V_COMPTOIR")}) {
            SCOPED_TRACE(table.toStdString());
            EXPECT_TRUE(HasDocOpener(table));
            OpenDocumentOf(table, frm.get(), -1);
            QApplication::processEvents();
        }
    }
    SetModalResponder(nullptr);

    // The ten document editors and both packaging windows were walked.
    for (const char* editor : {"TFrmFact", "TFrmBL", "TFrmFactProf", "TfrmBC_Client", "TfrmPropCmd", "TfrmFact_Avoir_F",
                               "TFrmHA", "TFrmBC", "TfrmDProf", "TfrmFact_Avoir_F_FR", "TfrmListEmb"})
        EXPECT_TRUE(windows.contains(QLatin1String(editor))) << editor;
    QStringList faults;
    QSet<const LeftDisabled*> excused;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (it->enabled) continue;
        if (const LeftDisabled* l = leftDisabled(it.key()))
            excused << l;
        else
            faults << it.key() + QLatin1Char(' ') + quoted(it->caption);
    }
    // An exception that no longer holds is taken out of the table.
    for (const LeftDisabled& l : kLeftDisabled)
        if (!excused.contains(&l))
            faults << QLatin1String(l.window) + QStringLiteral(": ") + QString::fromUtf8(l.command) +
                    QStringLiteral(": in the table, yet enabled or not shown");
    EXPECT_GT(seen.size(), 1000);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " commands never enabled:\n"
                                  << faults.join(QLatin1Char('\n')).toStdString();
    QStringList twice = captionsTwice().values();
    twice.sort();
    EXPECT_TRUE(twice.isEmpty()) << twice.size() << " captions shown twice in one menu:\n"
                                 << twice.join(QLatin1Char('\n')).toStdString();
}

} // namespace
