// The grids' layouts kept on the data module's connection.
#include "core/UDM.h"

GridLayoutStore TDM::GridStore(const QString& userName) {
    return GridLayoutStore{&NARDEX, userName, [this](const std::function<void()>& step) { return WriteStep(step); }};
}
