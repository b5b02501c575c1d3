// Entry point of every test program: a headless QApplication and a program
// folder of its own (NARDEX_HOME) in a temporary directory.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/TestEnv.h"

namespace {
QTemporaryDir* g_home = nullptr;
}

QString testHome() { return g_home ? g_home->path() + QLatin1Char('/') : QString(); }

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/nardex-test-XXXXXX"));
    g_home = &home;
    qputenv("NARDEX_HOME", home.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    g_home = nullptr;
    return rc;
}
