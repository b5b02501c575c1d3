/*
 * Creates and configures the widgets and button rows that windows share, leaving ownership to the
 * parent passed in. The button functions differ mainly in their default and auto-default settings,
 * which decide what Enter presses in a dialog. Button rows come back as layouts without a parent,
 * so the caller has to add them to its own layout.
 */
#include "ui/UFormHelpers.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

namespace {
// Shows a label's whole text as its tooltip.
class WholeTextTip : public QObject {
public:
    using QObject::QObject;
    // Answers only for a label without a tooltip of its own, reading the text at hover time so
    // later changes show. Returning true ends the event, even for an empty label.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && event->type() == QEvent::ToolTip && label->toolTip().isEmpty()) {
            if (!label->text().isEmpty())
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), label->text(), label);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void WrapWithinWindow(QLabel* label) {
    label->setWordWrap(true);
    QSizePolicy p = label->sizePolicy();
    // Ignored keeps the text's width out of the layout's size hint, so a long name cannot push the
    // window wider.
    p.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(p);
    label->setMinimumWidth(40);
    // The label owns the filter and deletes it; call this once per label, as each call installs
    // another.
    label->installEventFilter(new WholeTextTip(label));
}

QPushButton* FormButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Qt turns auto-default on for buttons in a dialog, and a focused one would then take Enter.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> left, std::initializer_list<QPushButton*> right) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : left) row->addWidget(b);
    row->addStretch(1);
    for (QPushButton* b : right) row->addWidget(b);
    return row;
}

QHBoxLayout* OkCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, EnterKey enter, const char* okName,
                         const QString& okCaption) {
    ok = new QPushButton(okCaption, parent);
    ok->setObjectName(QString::fromLatin1(okName));
    cancel = new QPushButton(QStringLiteral("Annuler"), parent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    switch (enter) {
    case EnterKey::Ok:
        ok->setDefault(true);
        cancel->setAutoDefault(false);
        break;
    // Annuler keeps the auto-default a dialog gives it, so it takes Enter while focused; the Ok
    // case switches that off.
    case EnterKey::Focused: ok->setDefault(true); break;
    case EnterKey::None:
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
        break;
    }
    return ButtonRow({}, {ok, cancel});
}

QStatusBar* FormStatusBar(QWidget* parent, const char* name) {
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setSizeGripEnabled(false);
    return bar;
}

QStatusBar* RecordStatusBar(QWidget* parent, QLabel*& state) {
    QStatusBar* bar = FormStatusBar(parent);
    // Not returned to the caller, who can find it by its object name to fill it in.
    auto* user = new QLabel(bar);
    user->setObjectName(QStringLiteral("pnlUser"));
    state = new QLabel(bar);
    state->setObjectName(QStringLiteral("pnlState"));
    bar->addWidget(user);
    bar->addWidget(state);
    return bar;
}

QTableWidget* ListGrid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Stops editing by the user only; code can still fill and change the cells.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: navy; color: white; }"));
    return grid;
}
