// Entry point of every test program: a headless QApplication and a program
// folder of its own (NARDEX_HOME) in a temporary directory.
#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "support/TestEnv.h"
#include "support/Watchdog.h"

namespace {
QTemporaryDir* g_home = nullptr;

// Stops the program when one case runs longer than NARDEX_TEST_CASE_TIMEOUT
// seconds (300 by default), naming that case: a process runs a whole suite, so
// CTest's own time limit could not tell which case hung. The time a case
// spends in a WatchdogPause (waiting for a lock or a server) is not counted.
class CaseWatchdog : public ::testing::EmptyTestEventListener {
public:
    explicit CaseWatchdog(int seconds) : m_limit(seconds), m_thread([this] { watch(); }) {}
    ~CaseWatchdog() override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void pause() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_paused++ == 0) m_pausedAt = std::chrono::steady_clock::now();
        m_changed.notify_all();
    }
    void resume() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_paused == 0 || --m_paused > 0) return;
        m_deadline += std::chrono::steady_clock::now() - m_pausedAt;
        m_changed.notify_all();
    }

    void OnTestStart(const ::testing::TestInfo& info) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_case = std::string(info.test_suite_name()) + "." + info.name();
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        m_running = true;
        m_changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        m_changed.notify_all();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (!m_running || m_paused > 0) {
                m_changed.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_running && !m_stop &&
                m_paused == 0 && m_deadline == deadline) {
                std::fprintf(stderr, "\n[  TIMEOUT ] %s: still running after %lld s, stopping the test program\n",
                             m_case.c_str(), static_cast<long long>(m_limit.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_case;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::steady_clock::time_point m_pausedAt;
    int m_paused = 0;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the members above exist
};

CaseWatchdog* g_watchdog = nullptr;
// A process runs the cases of a suite one after the other: each starts from the
// working context and the data module as the one before it found them. Fixtures
// put back what they change (SavedWorkingContext); this is the safety net, and
// it names a case that left another data module set.
class CaseIsolation : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        m_saved = WC();
        m_dm = DM();
    }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (DM() != m_dm) {
            std::fprintf(stderr, "[  WARNING ] %s.%s left the data module set\n", info.test_suite_name(), info.name());
            SetDM(m_dm);
        }
        WC() = m_saved;
    }

private:
    WorkingContext m_saved;
    TDM* m_dm = nullptr;
};

// NARDEX_TEST_SCREEN ("1366x768") gives the headless platform one screen of that
// size (the window walk measures the windows on the screen a shop has; the
// platform's own screen is 800 x 600). The file lives until the program ends.
void useTestScreen(QTemporaryFile& config) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(qEnvironmentVariable("NARDEX_TEST_SCREEN"));
    if (!m.hasMatch() || (!platform.isEmpty() && platform != "offscreen")) return;
    config.setFileTemplate(QDir::tempPath() + QStringLiteral("/nardex-screen-XXXXXX.json"));
    if (!config.open()) return;
    config.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                     .arg(m.captured(1), m.captured(2))
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
}
} // namespace

QString testHome() { return g_home ? g_home->path() + QLatin1Char('/') : QString(); }

WatchdogPause::WatchdogPause() {
    if (g_watchdog) g_watchdog->pause();
}

WatchdogPause::~WatchdogPause() {
    if (g_watchdog) g_watchdog->resume();
}

int main(int argc, char** argv) {
    QTemporaryFile screenConfig;
    useTestScreen(screenConfig);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/nardex-test-XXXXXX"));
    g_home = &home;
    qputenv("NARDEX_HOME", home.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue("NARDEX_TEST_CASE_TIMEOUT", &ok);
    // The listeners list owns them and deletes them (ending the watchdog's thread) with itself.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseIsolation);
    g_watchdog = new CaseWatchdog(ok && limit > 0 ? limit : 300);
    ::testing::UnitTest::GetInstance()->listeners().Append(g_watchdog);
    int rc = RUN_ALL_TESTS();
    g_watchdog = nullptr;
    g_home = nullptr;
    return rc;
}
