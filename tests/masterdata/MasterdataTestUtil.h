#pragma once
// Shared set-up of the article and reference-data window tests: a dossier copy
// with the program's data module on it (the login tests' fixture), and small
// helpers that write fixture rows.
#include <QAbstractItemModel>
#include "core/LoginTestUtil.h"
#include "support/Rows.h"
#include "support/SqlHelpers.h"
#include "ui/UDBGrid.h"

namespace mdtest {

inline const QString kDenied = QStringLiteral("Alerte de sécurité : Ecriture non autorisée !");

class MasterdataTest : public logintest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        WC().CurrentUserName = QStringLiteral("MANAGER");
        WC().CurrentUserId = 1;
        WC().ExerciseYear = QDate::currentDate().year();
    }
    // Inserts a row and returns the value of `returning` the database gave it.
    qint64 insert(const QString& sql) { return sqltest::returning(conn(), sql); }
    // A row of a reference table; its key comes from the table's generator.
    qint64 addRef(const QString& table, const QString& key, const QString& label, const QString& text) {
        return rows::InsertReturning(conn(), table, {{key, 0}, {label, text}}, key);
    }
    // Forbids writing through `object` (level 1: read only) for user 1.
    void denyWrite(const QString& object) { rows::Right(conn(), 1, object.toUpper(), 1); }
};

// The text a grid shows in a row for a field.
inline QString cell(TDBGrid* grid, int row, const QString& field) {
    QAbstractItemModel* m = grid->model();
    return m->data(m->index(row, grid->columnOfField(field))).toString().trimmed();
}

} // namespace mdtest
