#pragma once
// Small helpers shared by the data module's source files.
#include <QString>
#include <QStringList>
#include <exception>
#include "fb/Error.h"

namespace dm_detail {

// Table, column, generator and trigger names that go into SQL texts come from
// the program's own constants; they are still checked before use.
bool IsPlainName(const QString& name);
// Throws fb::Error("<what> incorrect : <name>") when the name is not plain.
const QString& CheckedName(const QString& name, const char* what);

// The text to show for any exception the database layer or the runtime throws.
QString MessageOf(const std::exception& e);

// Hourglass cursor, and the information window with its optional progress bar
// when the program has one. Restores everything when it goes away.
class BusyInfo {
public:
    BusyInfo(const QString& text, int steps);
    ~BusyInfo();
    BusyInfo(const BusyInfo&) = delete;
    BusyInfo& operator=(const BusyInfo&) = delete;
    void step();
    // The bar shows `done` of `total` (shown from the first call on).
    void progress(int done, int total);
    // Keeps the window readable a moment (only when it is really on screen).
    void pause(int ms);

private:
    class QWidget* m_window = nullptr;
};

} // namespace dm_detail
