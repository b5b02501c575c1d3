#pragma once
// The user's own temporary folder: the system's temporary folder +
// "/nardex-" + the user's name, created when missing with mode 0700. Every
// export, sheet and working file of a session goes there, so that two users of
// one machine never share (nor block) a folder.
#include <QString>

// The folder (created if need be); a folder of another user under that name
// is never used: a new private one is made beside it. Empty when none can be made.
QString UserTempFolder();
