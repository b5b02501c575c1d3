#pragma once
// Dossier databases for tests.
//
// One template dossier database per test run (full schema and seeded rows) is
// created on first use in the run's temporary folder; every test that writes
// works on its own file copy of it, with an open connection, removed afterwards.
#include <QString>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include "fb/Connection.h"

// Which state of a new dossier a template holds.
enum class DossierStage {
    Opened, // as a new dossier is once the program has opened it and started its first session: schema,
    // seeded rows, upgrade, and the settings row (T_PARAMS) the session start writes
    Created, // just created: schema and seeded rows, before the first upgrade
};

// Path of this run's template dossier database; created on the first call.
// Throws fb::Error (or std::runtime_error) when it cannot be built; later calls
// throw the same failure again without retrying.
QString TemplateDossierPath(DossierStage stage = DossierStage::Opened);

// A file built once and shared by the test processes of one build of the test
// program (in NARDEX_TEST_CACHE; without it, once per process): the first
// process calls build(path) under a lock, the others wait for it. Returns its
// path; the callers copy it, never write it. A build that throws leaves no file
// and the exception goes on to the caller.
QString SharedTestFile(const QString& name, const std::function<void(const QString& path)>& build);

// Places a copy of the template at path (its folder made, a file already there
// replaced), readable and writable by its owner. False when the copy fails.
bool CopyTemplateDossier(const QString& path, DossierStage stage = DossierStage::Opened);

// Changes the dossier's settings row: runs "UPDATE T_PARAMS SET " + assignments
// and commits. Returns the rows it touched, which a test checks (1), so that a
// setting it means to change is never silently left as it was.
qint64 UpdateDossierParams(fb::Connection& c, const QString& assignments);

// A private copy of the template, opened (SYSDBA, UTF8) for the test.
class DossierDb {
public:
    explicit DossierDb(DossierStage stage = DossierStage::Opened);
    ~DossierDb(); // closes every connection and removes the copy
    DossierDb(const DossierDb&) = delete;
    DossierDb& operator=(const DossierDb&) = delete;

    fb::Connection& conn() { return *m_conn; }
    QString path() const { return m_path; }
    // Another attachment to the same copy (events, concurrent writers). The caller
    // must release it before the DossierDb goes away.
    std::unique_ptr<fb::Connection> openAnother() const;

private:
    QString m_path;
    std::unique_ptr<fb::Connection> m_conn;
};

// GoogleTest fixture: each test gets a fresh copy in `db`.
class DossierDbTest : public ::testing::Test {
protected:
    explicit DossierDbTest(DossierStage stage = DossierStage::Opened) : m_stage(stage) {}
    void SetUp() override { db = std::make_unique<DossierDb>(m_stage); }
    void TearDown() override { db.reset(); }
    fb::Connection& conn() { return db->conn(); }

    std::unique_ptr<DossierDb> db;

private:
    DossierStage m_stage;
};
