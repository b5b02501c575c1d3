#pragma once
// A session on a dossier: a private copy of the template dossier (the test's
// own attachment in conn()), a data module attached to the same copy, and the
// working context put back when the test ends.
#include <QString>
#include <memory>
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "support/DossierDb.h"
#include "support/SavedWorkingContext.h"
#include "support/SqlHelpers.h"

class SessionFixture : public DossierDbTest {
protected:
    using DossierDbTest::DossierDbTest;

    void TearDown() override {
        closeSession();
        DossierDbTest::TearDown();
    }

    // Attaches the data module to the copy with the working context's database
    // user; with asGlobal it becomes DM() as well.
    void openDataModule(bool asGlobal = false) {
        dm = std::make_unique<TDM>(nullptr, false);
        dm->NARDEX.Open(db->path(), WC().DbUser, WC().DbPassword);
        if (asGlobal) SetDM(dm.get());
    }
    // Releases the data module and restores the working context.
    void closeSession() {
        if (DM() == dm.get()) SetDM(nullptr);
        dm.reset();
        savedWc.restore();
    }

    // Reads and writes on the test's own attachment (see support/SqlHelpers.h);
    // reads follow `reads`.
    qint64 scalar(const QString& sql) { return sqltest::scalar(conn(), sql, reads); }
    QString text(const QString& sql) { return sqltest::text(conn(), sql, reads); }
    void exec(const QString& sql) { sqltest::exec(conn(), sql); }

    SavedWorkingContext savedWc;
    std::unique_ptr<TDM> dm;
    sqltest::Read reads = sqltest::Read::InTransaction;
};
