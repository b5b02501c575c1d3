#pragma once
// Shared set-up of the article and reference-data window tests: a dossier copy
// with the program's data module on it (the login tests' fixture), and small
// helpers that write fixture rows.
#include <QAbstractItemModel>
#include "core/LoginTestUtil.h"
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
    qint64 insert(const QString& sql) {
        fb::Query q(conn(), sql);
        q.ExecSQL();
        const qint64 id = q.FieldCount() > 0 ? q.FieldByIndex(0).AsInteger() : 0;
        conn().Commit();
        return id;
    }
    qint64 addRef(const QString& table, const QString& key, const QString& label, const QString& text) {
        return insert(
            QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (0, '%4') RETURNING %2").arg(table, key, label, text));
    }
    // Forbids writing through `object` (level 1: read only) for user 1.
    void denyWrite(const QString& object) {
        exec(QStringLiteral("INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                            "VALUES (1, '%1', 1, 0, 0, 0)")
                 .arg(object.toUpper()));
    }
};

// The text a grid shows in a row for a field.
inline QString cell(TDBGrid* grid, int row, const QString& field) {
    QAbstractItemModel* m = grid->model();
    return m->data(m->index(row, grid->columnOfField(field))).toString().trimmed();
}

} // namespace mdtest
