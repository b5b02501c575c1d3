#include "core/WorkingContext.h"

WorkingContext& WC() {
    static WorkingContext ctx;
    return ctx;
}

QString ProgramVersionLine() { return QStringLiteral("Nardex ") + WC().AppVersion; }
