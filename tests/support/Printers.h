#pragma once
// How GoogleTest prints our value types in its failure messages.
#include <QString>
#include <ostream>
#include "platform/Money.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }
