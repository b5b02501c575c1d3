#pragma once
// A disk that fills up: a small tmpfs mounted in a user and mount namespace of
// the test's own (`unshare -Urm`), so no root is needed. The parent test runs
// one test of its own program there as a child (RunOnSmallDisk); the child
// finds the disk with SmallDiskFolder() and fills it (FillDiskBut).
#include <QString>

struct SmallDiskRun {
    bool unavailable = false; // no user namespace here: the test is skipped
    QString failure; // empty when the child passed; else what it wrote
};

// Runs `childTest` (a gtest filter naming one test) with a fresh tmpfs of
// `size` ("6m", "512k") named by SmallDiskFolder() in the child.
SmallDiskRun RunOnSmallDisk(const QString& childTest, const QString& size);

// The small disk in the child; empty in any other run (the child test then
// skips).
QString SmallDiskFolder();

// Fills the disk of `folder` (with a file "filler") but for about `left`
// bytes; `left` 0 fills it to the last byte. False when it cannot.
bool FillDiskBut(const QString& folder, qint64 left);
