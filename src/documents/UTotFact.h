#pragma once
// The floating running total ("Total") of the document being entered. One window
// for the whole run of line entry: ShowRunningTotal creates it on first use and
// reuses it; the windows that start a run of line entry free it when they close
// (FreeRunningTotal). Shown while a modal dialog is open, it floats over that
// dialog (whose modality would otherwise block it) and outlives it. It never
// covers the window the user types in: it moves beside it.
#include <QWidget>
#include "platform/Money.h"

class QLabel;

class TfrmTotFact : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTotFact(QWidget* parent = nullptr);
    ~TfrmTotFact() override;

    QLabel* lNbArt = nullptr; // article count, set by the caller
    QLabel* lTot = nullptr; // the total, set by ShowRunningTotal
    QLabel* lF10 = nullptr; // "F10 : Fermer"
    Money Amount; // the amount last shown

    // Writes the amount and shows or hides the window after ShowRunningTotalOn.
    void showAmount(Money amount);
    // Moves the total beside `working` (the dialog or picker the user types
    // in) when it covers it, inside the screen; it stays where it is when no
    // side has the room.
    void keepClearOf(QWidget* working);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void attachToModalDialog();
    void reparent(QWidget* owner);
};

// The running-total window; null when none exists, unless `create` asks for one.
TfrmTotFact* RunningTotalWindow(bool create = false);
// Frees the running-total window (its position is saved).
void FreeRunningTotal();
// Shows the amount in the running-total window, made on first use.
void ShowRunningTotal(Money amount);
