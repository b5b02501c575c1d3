#pragma once
// The program's free helper routines: amount formatting and amount in words,
// cutting of decimals, padding, number tests, window positions, process
// formats, name tables.
#include <QDate>
#include <QString>
#include <QStringList>
#include "platform/Format.h"
#include "platform/Money.h"
#include "ui/WindowEffects.h"

class QWidget;

// --- process-wide tables ---
extern const QString PaymentModeNames[5]; // 0 "Espèce", 1 "Chèque", 2 "Terme", 3 "Virement", 4 "Versement"
// Slots of the copy lists (the tables of a new year and their generators).
inline constexpr int kCopySlots = 32;
extern QString CopyTableList[kCopySlots];
void ClearCopyTableList();

// --- formatting with the dossier's settings ---
// FormatAmount with WC().AmountDecimals.
QString FormatAmount(int decimalsFlag, Money amount);
// Quantities at the dossier's precision ("Nbre de décimales"): the decimals a
// grid, a picker, a listing or a paper shows them with, the setting's when
// above 2, else 2.
int QuantityDecimals();
// A quantity at that precision: 12.345 is "12.345" at 3 decimals (cut, never
// rounded, as it was typed), "1 234.50" at 2; digits grouped by three.
QString FormatQuantity(Money quantity);
QString JoinConditions(const QString& field, const QString& op, const QString& word, const QStringList& values);

// --- windows ---
void SaveFormPosition(QWidget* form);
void RestoreFormPosition(QWidget* form);
void SetPanelEditable(QWidget* panel, bool editable);

// Starts the desktop's calculator (the [INSTALLATION] CALCULATOR setting of the
// program's NARDEX.INI); an error box when none can be started.
void RunCalculator();

// --- small windows (their dialogs live in their own units) ---
void ShowExerciseBanner();
bool AskProgramPassword();
