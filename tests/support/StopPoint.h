#pragma once
// Killing a program part-way: a test starts one test of its own program in a
// child process, which runs until the named stop point of the code under test
// (NARDEX_TEST_STOP_AT) says it has arrived, and is then killed (SIGKILL).
#include <QProcessEnvironment>
#include <QString>

// Runs childTest (a gtest filter) with env plus NARDEX_TEST_STOP_AT=point and
// kills it once it stops there. Empty when it did; otherwise what went wrong,
// with what the child wrote.
QString KillChildAtStopPoint(const QString& childTest, const QString& point, QProcessEnvironment env);

// The id of a process that ran and has ended (a partial file named after it
// is one a killed program left).
qint64 EndedProcessId();
