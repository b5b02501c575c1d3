#pragma once
// Runs a script of statements the way isql does: SET TERM, comments, COMMIT,
// schema changes committed as they succeed.
#include <QString>
#include <QStringList>
#include <functional>
#include "fb/Connection.h"

namespace fb {

class Script {
public:
    explicit Script(Connection& c);
    // The upgrade ignores failing statements: each failure is undone alone and
    // the script carries on.
    void SetIgnoreErrors(bool on) { m_ignore = on; }
    // Called after each statement with the number run so far and the
    // script's count (a window's progress bar follows it).
    void SetProgress(std::function<void(int done, int total)> progress) { m_progress = std::move(progress); }
    // Runs every statement; returns the failures ("statement\nmessage") when
    // ignoring errors, throws fb::Error on the first failure otherwise.
    // COMMIT statements commit; DDL statements are committed as they succeed;
    // the rest is left in the open transaction for the caller to commit.
    QStringList Run(const QString& scriptText);
    // The statements of a script, without their terminators; SET TERM and
    // isql-only commands (SET SQL DIALECT, SET NAMES, CREATE DATABASE, ...) are
    // consumed; statements made only of comments are dropped.
    static QStringList SplitStatements(const QString& scriptText);
    // Text of a statement without its leading comments and blanks.
    static QString StripLeadingComments(const QString& statement);

private:
    Connection& m_conn;
    bool m_ignore = false;
    std::function<void(int, int)> m_progress;
};

} // namespace fb
