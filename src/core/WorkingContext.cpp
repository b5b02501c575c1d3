#include "core/WorkingContext.h"

WorkingContext& WC() {
    static WorkingContext ctx;
    return ctx;
}
