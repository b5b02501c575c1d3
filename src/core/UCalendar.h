#pragma once
// The calendar ("Calendrier"): weeks start on Saturday; a double click on a day
// answers OK. The caller reads myCalend->selectedDate() after OK.
#include <QDialog>

class QCalendarWidget;
class QLineEdit;
class QPushButton;

class TfrmCalendar : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCalendar(QWidget* parent = nullptr);
    QCalendarWidget* myCalend = nullptr;
    QPushButton* btnPrevMonth = nullptr; // "Mois précédent"
    QPushButton* btnNextMonth = nullptr; // "Mois suivant"
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void reject() override { done(2); }
};

// The day a date field holds, read as ReadTypedDate reads it; invalid when none.
QDate ReadDayText(const QString& text);

// A double click on the date typed in `edit` ("dd/MM/yyyy") opens the calendar
// on that date (today when it reads no date); OK writes the chosen day back.
void CalendarOnDoubleClick(QLineEdit* edit);
