#pragma once
// The start line of the tests that run several workstations as child
// processes: each child says it is ready (attached, its window open) and waits
// for the go file; the parent waits until all are ready, then writes the go
// file, so the children start together without a fixed pause.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// In a child: marks this process ready beside the go file.
inline void MarkReadyForGo(const QString& go) {
    QFile f(go + QStringLiteral(".ready-%1").arg(QCoreApplication::applicationPid()));
    (void)f.open(QIODevice::WriteOnly);
}

// In the parent: true once `children` processes are ready (events run meanwhile).
inline bool WaitUntilReadyForGo(const QString& go, int children, int ms = 60000) {
    const QFileInfo fi(go);
    const QStringList pattern{fi.fileName() + QStringLiteral(".ready-*")};
    return QTest::qWaitFor([&] { return fi.dir().entryList(pattern, QDir::Files).size() >= children; }, ms);
}
