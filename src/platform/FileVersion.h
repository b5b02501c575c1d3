#pragma once
// Version of the program file. On Linux the program carries no version resource:
// the four numbers come from the build (the project version given to CMake).
#include <QString>

// The four numbers of the program's version (major, minor, release, build).
struct FileVersionNumbers {
    int major = 0, minor = 0, release = 0, build = 0;
};

// The version of the given program file formatted with `format`, whose "%d"
// placeholders take the four numbers in order ("%%" gives a "%"). Only the
// program's own file carries a version: any other file, or a missing one, gives
// an empty text.
QString FileVersionText(const QString& programFile, const QString& format);

// The build's version numbers; false when the build carries none.
bool ProgramVersion(FileVersionNumbers* out);
