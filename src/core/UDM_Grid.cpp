// The grids' layouts kept on the data module's connection.
#include "core/UDM.h"

GridLayoutStore TDM::GridStore(const QString& userName) {
    // A layout is written as a step of the data module (nested in a caller's
    // step, it goes with that step), but a failed commit is never shown here:
    // it is thrown back to the layout's own writing, which tries once more and
    // keeps another workstation's layout on a conflict.
    return GridLayoutStore{&NARDEX, userName, [this](const std::function<void()>& step) {
                               if (m_writeDepth > 0) {
                                   step();
                                   return true;
                               }
                               auto rollback = [this] {
                                   try {
                                       if (NARDEX.IsOpen() && NARDEX.InTransaction()) NARDEX.Rollback();
                                   } catch (...) {}
                               };
                               ++m_writeDepth;
                               try {
                                   step();
                               } catch (...) {
                                   m_writeDepth = 0;
                                   rollback();
                                   throw;
                               }
                               m_writeDepth = 0;
                               try {
                                   NARDEX.Commit();
                               } catch (...) {
                                   rollback();
                                   throw;
                               }
                               return true;
                           }};
}
