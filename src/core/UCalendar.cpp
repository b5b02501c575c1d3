#include "core/UCalendar.h"
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "ui/UFormHelpers.h"

TfrmCalendar::TfrmCalendar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendrier"));
    auto* lay = new QVBoxLayout(this);

    myCalend = new QCalendarWidget(this);
    myCalend->setObjectName(QStringLiteral("myCalend"));
    myCalend->setLocale(QLocale(QLocale::French, QLocale::France));
    myCalend->setFirstDayOfWeek(Qt::Saturday);
    myCalend->setGridVisible(true);
    // The session's "today" (the date chosen at the login) once connected.
    myCalend->setSelectedDate(WC().DbConnected ? SessionToday() : QDate::currentDate());
    lay->addWidget(myCalend);

    auto* months = new QHBoxLayout;
    btnPrevMonth = new QPushButton(QStringLiteral("Mois précédent"), this);
    btnPrevMonth->setObjectName(QStringLiteral("btnPrevMonth"));
    btnNextMonth = new QPushButton(QStringLiteral("Mois suivant"), this);
    btnNextMonth->setObjectName(QStringLiteral("btnNextMonth"));
    months->addWidget(btnPrevMonth);
    months->addWidget(btnNextMonth);
    lay->addLayout(months);

    lay->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::Focused));

    for (auto* b : {btnPrevMonth, btnNextMonth}) b->setAutoDefault(false);
    connect(btnPrevMonth, &QPushButton::clicked, this,
            [this] { myCalend->setSelectedDate(myCalend->selectedDate().addMonths(-1)); });
    connect(btnNextMonth, &QPushButton::clicked, this,
            [this] { myCalend->setSelectedDate(myCalend->selectedDate().addMonths(1)); });
    connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // Double click (or Enter) on a day.
    connect(myCalend, &QCalendarWidget::activated, this, [this](QDate) { done(1); });
}
