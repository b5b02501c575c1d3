#pragma once
// The main window on the test run's program folder: the folder emptied before
// and after each test, the year's database a copy of the template dossier, a
// data module connected to it, and the window closed without questions.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include "core/UDM.h"
#include "core/UMain.h"
#include "core/WorkingContext.h"
#include "fb/Connection.h"
#include "support/SavedWorkingContext.h"
#include "support/TestEnv.h"

// Types a code and a password into the login dialog and presses OK.
inline void answerLogin(QDialog* d, const QString& code, const QString& password) {
    typeInto(d, QStringLiteral("edUser"), code);
    typeInto(d, QStringLiteral("edPassWord"), password);
    clickButton(d, QStringLiteral("btnOk"));
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override { clearHome(); }
    void TearDown() override {
        closeMainWindow();
        savedWc.restore();
        clearHome();
    }

    // Everything of the program folder but the test run's template database.
    static void clearHome();

    // Leaves without questions.
    void closeMainWindow() {
        if (frm) {
            WC().ForcedClose = true;
            frm->close();
        }
        frm.reset();
        dm.reset();
    }

    // The main window (working context), a copy of the template dossier as the
    // year's database, prepared through a connection of its own, then the data
    // module connected to it and attached to the window.
    void openDossier(const std::function<void(fb::Connection&)>& prepare = {});

    // Shows the main window; its login dialog is answered by the given step.
    void showMainWindow(ModalScript::Step login) {
        ModalScript modal({std::move(login)});
        frm->show();
        frm->FormShow();
    }

    SavedWorkingContext savedWc;
    std::unique_ptr<TfrmMain> frm;
    std::unique_ptr<TDM> dm;
};
