#pragma once
// The working context of MANAGER at the document editors: the program folder
// `home` with a dossier folder D01/ of its own (no NARDEX.INI), an
// administrator who is no supervisor, no day offset, the exercise `year`,
// amounts to 2 decimals, no packs, a shortage or a credit limit refused, and
// the depot mode asked for without a default depot. A test sets what it wants
// otherwise after it.
#include <QDir>
#include <QFile>
#include <QString>
#include "core/WorkingContext.h"

// MANAGER's session in the program folder `home` (dossier folder D01/), an
// administrator who is no supervisor, no day offset.
inline void UseManagerSession(const QString& home) {
    WorkingContext& wc = WC();
    wc.AppDir = home;
    wc.DossierSettingsDir = home + QStringLiteral("D01/");
    QDir().mkpath(wc.DossierSettingsDir);
    wc.IsSupervisor = false;
    wc.IsAdministrator = true;
    wc.CurrentUserId = 1;
    wc.CurrentUserName = QStringLiteral("MANAGER");
    wc.SessionDayOffset = 0;
    wc.WorkstationDayOffset = 0;
}

inline void UseEditorSession(const QString& home, int year, bool multiDepot) {
    UseManagerSession(home);
    WorkingContext& wc = WC();
    QFile::remove(wc.DossierSettingsDir + QStringLiteral("NARDEX.INI"));
    wc.ExerciseYear = year;
    wc.UsePack = false;
    wc.GlobalDiscountAsAmount = false;
    wc.MultiDepot = multiDepot;
    wc.StockShortageAction = 1;
    wc.CreditLimitAction = 1;
    wc.EditDesignation = false;
    wc.EditPurchasePrice = true;
    wc.AmountDecimals = 2;
    wc.DefaultDepotId = -1;
    wc.ShowRunningTotalOn = false;
}
