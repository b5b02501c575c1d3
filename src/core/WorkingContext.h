#pragma once
// The process's one copy of the values the running program works with: the
// installation, the open dossier's place, the session and the dossier's
// settings (Settings.h describes each group and how it loads and saves itself).
// Fields are reached as WC().Field; new code takes the one group it needs as a
// parameter (an InstallationSettings&, a const DossierSettings&, ...), which
// WC() gives by conversion.
#include "core/Settings.h"

struct WorkingContext : InstallationSettings, DossierPlace, SessionState, DossierSettings {
    InstallationSettings& installation() { return *this; }
    DossierPlace& place() { return *this; }
    SessionState& session() { return *this; }
    DossierSettings& dossier() { return *this; }
};

// The one working context of the process.
WorkingContext& WC();

// "Nardex " and the program's version, as papers and windows name the program.
QString ProgramVersionLine();

// The name the engine attaches a dossier's database by. A database of this
// machine (an empty server address) is opened by the embedded engine, except
// on a server installation: there this machine's server holds the dossier
// while the workstations work in it, so the program goes through that server
// too (LOCAL_SERVER, a colon, the file). A name that already names its server
// is returned as it is.
QString AttachName(const QString& database);
