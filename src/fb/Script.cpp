/*
 * Cuts a script into statements and runs them in order on a connection it only holds by reference.
 * SplitStatements walks the text once, copying quoted text and comments whole, and a local lambda
 * decides at each terminator whether the piece is a statement, a new terminator or something to
 * drop. Run then sends COMMIT and ROLLBACK to the connection's own methods and executes the rest,
 * inside a savepoint when errors are ignored. The open transaction is shared by successive
 * statements, so a commit made for one also keeps the uncommitted work before it.
 */
#include "fb/Script.h"
#include "fb/Error.h"
#include <QRegularExpression>
#include <ibase.h>

namespace fb {

namespace {

// For comparison only: text inside quotes is upper-cased and its blanks squeezed too, so the
// statement executed must be the original one.
QString normalized(const QString& stmt) { return stmt.simplified().toUpper(); }

// Expects normalized text. A prefix counts only when it is the whole text or is followed by a
// space, so "SET STATISTICS INDEX X" is not taken for "SET STATS" and still reaches the server.
bool isClientCommand(const QString& up) {
    static const char* const prefixes[] = {"SET SQL DIALECT",
                                           "SET NAMES",
                                           "SET AUTODDL",
                                           "SET ECHO",
                                           "SET BAIL",
                                           "SET LIST",
                                           "SET STATS",
                                           "SET COUNT",
                                           "SET HEADING",
                                           "SET PLAN",
                                           "SET WARNINGS",
                                           "SET BLOB",
                                           "SET TIME",
                                           "SET ROWCOUNT",
                                           "CREATE DATABASE",
                                           "CREATE SCHEMA",
                                           "CONNECT",
                                           "INPUT",
                                           "OUTPUT",
                                           "SHOW",
                                           "QUIT",
                                           "EXIT"};
    for (const char* p : prefixes) {
        const QLatin1String pre(p);
        if (up == pre || up.startsWith(pre + QLatin1Char(' '))) return true;
    }
    return false;
}

// Each word carries its closing space, so "CREATED" does not match "CREATE ". The caller appends a
// space to the text, which lets a word standing alone match as well.
bool isDdlWord(const QString& up) {
    static const char* const words[] = {"CREATE ",  "ALTER ", "DROP ",   "RECREATE ",      "DECLARE ",
                                        "COMMENT ", "GRANT ", "REVOKE ", "SET GENERATOR ", "SET STATISTICS "};
    for (const char* w : words)
        if (up.startsWith(QLatin1String(w))) return true;
    return false;
}

} // namespace

Script::Script(Connection& c) : m_conn(c) {}

QStringList Script::SplitStatements(const QString& text) {
    QStringList out;
    QString term = QStringLiteral(";");
    QString cur;
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    auto finish = [&]() {
        // Comments go first, so that a SET TERM or client command written below a comment is still
        // recognized, and a piece made only of comments becomes empty.
        const QString s = Script::StripLeadingComments(cur);
        cur.clear();
        if (s.isEmpty()) return;
        auto m = setTerm.match(s);
        if (m.hasMatch()) {
            // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes "^" the
            // terminator. Semicolons inside a procedure body then no longer end the statement.
            term = m.captured(1);
            return;
        }
        if (isClientCommand(normalized(s))) return;
        out << s;
    };
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote needs no special case: 'it''s' is read as 'it' followed at once by
            // 's', and both are copied. An unclosed quote runs to the end of the text.
            int e = text.indexOf(c, i + 1);
            e = e < 0 ? n : e + 1;
            cur += QStringView(text).mid(i, e - i);
            i = e;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The line feed stays out of the copied comment and is added on a later turn. Without
            // it the next line would become part of the comment.
            int e = text.indexOf(QLatin1Char('\n'), i);
            e = e < 0 ? n : e;
            cur += QStringView(text).mid(i, e - i);
            i = e;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int e = text.indexOf(QLatin1String("*/"), i + 2);
            e = e < 0 ? n : e + 2;
            cur += QStringView(text).mid(i, e - i);
            i = e;
        } else if (QStringView(text).mid(i).startsWith(term, Qt::CaseInsensitive)) {
            // Reached only outside quotes and comments, because the branches above consume those
            // whole; a terminator inside them never splits a statement.
            finish();
            i += term.size();
        } else {
            cur += c;
            ++i;
        }
    }
    // The last statement may have no terminator, so what remains is handled like the others.
    finish();
    return out;
}

QStringList Script::Run(const QString& scriptText) {
    static const QString savepoint = QStringLiteral("NARDEX_SCRIPT_STEP");
    QStringList failures;
    const QStringList statements = SplitStatements(scriptText);
    const int total = int(statements.size());
    // Progress is reported at the top of the next round because several branches leave by
    // continue. The last statement is reported after the loop, which an exception skips.
    for (int done = 0; done < total; ++done) {
        // The statement before this one is through, whichever way it ended.
        if (m_progress && done > 0) m_progress(done, total);
        const QString& stmt = statements[done];
        const QString up = normalized(stmt);
        try {
            if (up == QLatin1String("COMMIT") || up == QLatin1String("COMMIT WORK")) {
                m_conn.Commit();
                continue;
            }
            if (up == QLatin1String("ROLLBACK") || up == QLatin1String("ROLLBACK WORK")) {
                m_conn.Rollback();
                continue;
            }
            if (!m_ignore) {
                // The type returned by the execution decides here, not the first word. Other
                // statements stay uncommitted, until a later schema change or COMMIT takes them
                // in.
                if (m_conn.ExecuteStatement(stmt) == isc_info_sql_stmt_ddl) m_conn.Commit();
                continue;
            }
            // Ignoring errors: a schema change runs in a transaction of its own, committed at
            // once (part of its work happens at commit); anything else is undone alone
            // through a savepoint when it fails.
            const bool ddl = isDdlWord(up + QLatin1Char(' '));
            // Earlier work is committed first, so that the rollback after a failed schema commit
            // cannot take it away.
            if (ddl && m_conn.InTransaction()) m_conn.Commit();
            m_conn.ExecuteImmediate(QStringLiteral("SAVEPOINT ") + savepoint);
            unsigned type = 0;
            try {
                type = m_conn.ExecuteStatement(stmt);
            } catch (const Error&) {
                try {
                    m_conn.ExecuteImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
                    // Rolling back to a savepoint leaves it in place, so it is released separately
                    // before the next statement sets one of the same name.
                    m_conn.ExecuteImmediate(QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY"));
                } catch (const Error&) {
                    // If the savepoint cannot be restored, the whole open transaction is given up,
                    // including earlier statements not yet committed.
                    if (m_conn.InTransaction()) m_conn.Rollback();
                }
                // Rethrows the statement's own error, not one met during the clean-up, so the
                // outer handler lists the real cause.
                throw;
            }
            m_conn.ExecuteImmediate(QStringLiteral("RELEASE SAVEPOINT ") + savepoint + QStringLiteral(" ONLY"));
            // Either test is enough: the first word, or the type the execution returned for a
            // statement the word list does not know.
            if (ddl || type == isc_info_sql_stmt_ddl) {
                try {
                    m_conn.Commit();
                } catch (const Error&) {
                    try {
                        // A failure of this rollback is swallowed so that the commit error is the
                        // one passed on.
                        m_conn.Rollback();
                    } catch (const Error&) {}
                    throw;
                }
            }
        } catch (const Error& e) {
            if (!m_ignore) {
                // The statement is in the error's engine text (for the log); the
                // message stays the French sentence.
                throw;
            }
            failures << stmt + QLatin1Char('\n') + e.engineMessage();
        }
    }
    if (m_progress && total > 0) m_progress(total, total);
    return failures;
}

QString Script::StripLeadingComments(const QString& s) {
    int i = 0, n = s.size();
    for (;;) {
        while (i < n && s[i].isSpace()) ++i;
        if (i + 1 < n && s[i] == QLatin1Char('-') && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (i + 1 < n && s[i] == QLatin1Char('/') && s[i + 1] == QLatin1Char('*')) {
            int e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    return s.mid(i).trimmed();
}

} // namespace fb
