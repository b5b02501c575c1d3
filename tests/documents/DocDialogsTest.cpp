// The document search and filter dialogs: the two numbers, the period, the
// amounts, the party picker and the session's date.
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include "ui/DateField.h"
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include "core/UCalendar.h"
#include "core/WorkingContext.h"
#include "documents/UFilterFact.h"
#include "documents/UFindFact.h"
#include "support/SavedWorkingContext.h"
#include "support/TestEnv.h"

namespace {
// Gives the dialog what its caller would: the fields must be set before ShowModal(), since the
// window fills its edits from them. Kind H stands for the supplier side and V for the client side.
TfrmFilterFact* filterWith(TfrmFilterFact& f, const QString& kind) {
    f.DocKind = kind;
    f.IdParty = 42;
    f.PartyName = QStringLiteral("SARL EL AMEL");
    f.DateD = QDate(2026, 1, 1);
    f.DateF = QDate(2026, 12, 31);
    return &f;
}
} // namespace

TEST(FindFact, TheTwoNumbersExcludeEachOther) {
    TfrmFindFact dlg;
    dlg.lTypeFact->setText(QStringLiteral("Factures d'achat"));
    // The second number is disabled unless the caller enables it, so without this line the
    // exclusion could not be tried in both directions.
    dlg.edNoFactFour->setEnabled(true);
    // ShowModal() returns only when the dialog has closed, so everything done inside it is handed
    // over beforehand.
    ModalScript modal({[](QDialog* d) {
        auto* f = static_cast<TfrmFindFact*>(d);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Chercher ..."));
        typeInto(d, QStringLiteral("edNoFact"), QStringLiteral("12345678"));
        EXPECT_EQ(f->edNoFact->text(), QStringLiteral("1234567")); // at most 7
        EXPECT_FALSE(f->edNoFactFour->isEnabled());
        EXPECT_FALSE(f->lNoFactFour->isEnabled());
        // The background goes with the enabled state: grey while the other number is in use, white
        // once the field is free again.
        EXPECT_EQ(f->edNoFactFour->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
        typeInto(d, QStringLiteral("edNoFact"), QStringLiteral("   ")); // blanks only: free again
        EXPECT_TRUE(f->edNoFactFour->isEnabled());
        EXPECT_TRUE(f->lNoFactFour->isEnabled());
        EXPECT_EQ(f->edNoFactFour->palette().color(QPalette::Base), QColor(Qt::white));
        // The blanks are removed before the other number is typed, because the first field is
        // expected to be really empty after OK.
        typeInto(d, QStringLiteral("edNoFact"), QString());
        typeInto(d, QStringLiteral("edNoFactFour"), QStringLiteral("FA-2026/118"));
        EXPECT_FALSE(f->edNoFact->isEnabled());
        EXPECT_FALSE(f->lNoFact->isEnabled());
        clickButton(d, QStringLiteral("btnOk"));
        return -1;
    }});
    // The result is set by the button: 1 for btnOk or btnApply, 2 for btnCancel. These are the
    // dialogs' own values, as Qt's Rejected is 0.
    EXPECT_EQ(ShowModal(&dlg), 1);
    EXPECT_EQ(dlg.edNoFactFour->text(), QStringLiteral("FA-2026/118"));
    EXPECT_TRUE(dlg.edNoFact->text().isEmpty());

    TfrmFindFact dlg2;
    EXPECT_FALSE(dlg2.edNoFactFour->isEnabled()); // disabled until the caller offers it
    // The same ModalScript serves several dialogs: each push() adds the script for the next one to
    // open.
    modal.push([](QDialog* d) {
        clickButton(d, QStringLiteral("btnCancel"));
        return -1;
    });
    EXPECT_EQ(ShowModal(&dlg2), 2);
}

TEST(FilterFact, DefaultsLabelsAndAnyPaymentMode) {
    TfrmFilterFact f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Filtrer les factures"));
    EXPECT_TRUE(f.DocKind.isEmpty());
    EXPECT_TRUE(f.PartyName.isEmpty());
    EXPECT_EQ(f.IdParty, -1);
    // 255 means any payment mode. The combo box shows it as no selection, index -1, and Apply must
    // turn that -1 back into 255.
    EXPECT_EQ(f.MPIndex, 255);
    EXPECT_TRUE(f.MtMin.isZero());
    EXPECT_TRUE(f.MtMax.isZero());

    filterWith(f, QStringLiteral("H"));
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmFilterFact*>(d);
        EXPECT_EQ(w->lTiers->text(), QStringLiteral("Fournis.: "));
        EXPECT_EQ(w->edIdTiers->text(), QStringLiteral("42"));
        EXPECT_TRUE(w->edIdTiers->isReadOnly());
        EXPECT_EQ(w->edNomTiers->text(), QStringLiteral("SARL EL AMEL"));
        EXPECT_EQ(w->cmbMP->currentIndex(), -1);
        EXPECT_TRUE(w->cmbMP->currentText().isEmpty());
        EXPECT_EQ(w->cmbMP->count(), 5);
        EXPECT_EQ(w->cmbMP->itemText(4), QStringLiteral("A v o i r"));
        // No picker registered: the party button is still offered (used, it says so).
        EXPECT_TRUE(w->btnTiers->isEnabled());
        clickButton(d, QStringLiteral("btnApply"));
        return -1;
    }});
    EXPECT_EQ(ShowModal(&f), 1);
    EXPECT_EQ(f.MPIndex, 255);
    EXPECT_EQ(f.IdParty, 42);

    TfrmFilterFact v;
    filterWith(v, QStringLiteral("V"));
    // Any other value is the index in the combo box itself, so 1 selects the second entry, Chèque.
    v.MPIndex = 1;
    modal.push([](QDialog* d) {
        auto* w = static_cast<TfrmFilterFact*>(d);
        EXPECT_EQ(w->lTiers->text(), QStringLiteral("Client : "));
        EXPECT_EQ(w->cmbMP->currentText(), QStringLiteral("Chèque"));
        // Once a mode is chosen, this is how the user gets back to none: opening the list empties
        // the choice, and closing it without picking leaves index -1, hence 255 after Apply.
        w->cmbMP->showPopup(); // dropping the list down clears the choice
        EXPECT_EQ(w->cmbMP->currentIndex(), -1);
        w->cmbMP->hidePopup();
        clickButton(d, QStringLiteral("btnApply"));
        return -1;
    });
    EXPECT_EQ(ShowModal(&v), 1);
    EXPECT_EQ(v.MPIndex, 255);
}

TEST(FilterFact, MaximumFollowsTheMinimumOnlyWhileItWasZero) {
    TfrmFilterFact f;
    filterWith(f, QStringLiteral("V"));
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmFilterFact*>(d);
        // The maximum starts at zero and so takes the 100 typed as minimum. The copying stops when
        // the field is left, not when the maximum ceases to be zero.
        typeInto(d, QStringLiteral("edMtMin"), QStringLiteral("100"));
        EXPECT_EQ(w->edMtMax->text(), QStringLiteral("100"));
        // Leaving the field ends the following.
        w->edMtMax->setFocus();
        // The event is also sent by hand, because setFocus() brings about a real focus change only
        // in an active window, which a test run cannot count on.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w->edMtMin, &out);
        typeInto(d, QStringLiteral("edMtMin"), QStringLiteral("250"));
        EXPECT_EQ(w->edMtMax->text(), QStringLiteral("100"));
        w->cmbMP->setCurrentIndex(2);
        clickButton(d, QStringLiteral("btnApply"));
        return -1;
    }});
    EXPECT_EQ(ShowModal(&f), 1);
    EXPECT_EQ(f.MtMin, Money(250));
    EXPECT_EQ(f.MtMax, Money(100));
    EXPECT_EQ(f.MPIndex, 2);

    // A maximum already given does not follow.
    TfrmFilterFact g;
    filterWith(g, QStringLiteral("V"));
    g.MtMax = Money(5000);
    modal.push([](QDialog* d) {
        auto* w = static_cast<TfrmFilterFact*>(d);
        typeInto(d, QStringLiteral("edMtMin"), QStringLiteral("100"));
        // Compared as amounts and not as texts, so the way the field writes 5000, with decimals or
        // separators, does not matter.
        EXPECT_EQ(Money::fromString(w->edMtMax->text()), Money(5000));
        clickButton(d, QStringLiteral("btnApply"));
        return -1;
    });
    EXPECT_EQ(ShowModal(&g), 1);
    EXPECT_EQ(g.MtMax, Money(5000));
}

TEST(FilterFact, ReversedPeriodBadAmountAndCancelChangeNothing) {
    // Set up before the dialog opens, so that it catches the boxes raised while the modal script
    // is running.
    MsgBoxScript msgs;
    TfrmFilterFact f;
    filterWith(f, QStringLiteral("V"));
    f.MtMin = Money(10);
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmFilterFact*>(d);
        // The period ends one day before it starts, 31 May against 1 June, the smallest reversal
        // there is. Apply must then give its message and leave the dialog open.
        w->edDateD->setDate(QDate(2026, 6, 1));
        w->edDateF->setDate(QDate(2026, 5, 31));
        clickButton(d, QStringLiteral("btnApply"));
        EXPECT_TRUE(d->isVisible());
        // The period is put right first, so that the second message can only come from the amount.
        w->edDateF->setDate(QDate(2026, 6, 30));
        // A letter in an amount is told as it is typed, with its message, and
        // stays for the user to mend.
        typeInto(d, QStringLiteral("edMtMax"), QStringLiteral("12a"));
        EXPECT_EQ(w->edMtMax->text(), QStringLiteral("12a"));
        clickButton(d, QStringLiteral("btnCancel"));
        return -1;
    }});
    EXPECT_EQ(ShowModal(&f), 2);
    // One box for the period and one for the letter; Cancel adds none, even with a bad amount
    // still in the field.
    ASSERT_EQ(msgs.calls.size(), 2u);
    EXPECT_EQ(msgs.calls[0].text, QStringLiteral("La Date de fin période est inférieure à la date de début !"));
    EXPECT_EQ(msgs.calls[0].type, mtInformation);
    EXPECT_TRUE(msgs.calls[1].text.startsWith(QStringLiteral("« a » n'est pas accepté")));
    // Cancel leaves the fields as the caller gave them.
    EXPECT_EQ(f.DateD, QDate(2026, 1, 1));
    EXPECT_EQ(f.DateF, QDate(2026, 12, 31));
    EXPECT_EQ(f.MtMin, Money(10));
    EXPECT_EQ(f.IdParty, 42);
}

TEST(FilterFact, PartyButtonUsesThePickerOfItsSide) {
    struct Call {
        bool supplier;
        int id;
    };
    std::vector<Call> calls;
    QString seenCodeDuringPick = QStringLiteral("unset");
    // Points to the dialog under test, so that the picker can read its code field while the call
    // is still running. It must be set before each ShowModal().
    TfrmFilterFact* current = nullptr;
    SetPartyPicker([&](bool supplier, int& id, QString& name) {
        calls.push_back({supplier, id});
        seenCodeDuringPick = current->edIdTiers->text();
        // False means that nothing was chosen, and id and name are left as they came. The client
        // side returns true with the party 7 filled in.
        if (supplier) return false; // the user closes the list
        id = 7;
        name = QStringLiteral("ETS BENALI");
        return true;
    });
    TfrmFilterFact f;
    current = &f;
    filterWith(f, QStringLiteral("V"));
    ModalScript modal({[](QDialog* d) {
        auto* w = static_cast<TfrmFilterFact*>(d);
        EXPECT_TRUE(w->btnTiers->isEnabled());
        clickButton(d, QStringLiteral("btnTiers"));
        EXPECT_EQ(w->edIdTiers->text(), QStringLiteral("7"));
        EXPECT_EQ(w->edNomTiers->text(), QStringLiteral("ETS BENALI"));
        clickButton(d, QStringLiteral("btnApply"));
        return -1;
    }});
    EXPECT_EQ(ShowModal(&f), 1);
    EXPECT_EQ(f.IdParty, 7);
    EXPECT_EQ(f.PartyName, QStringLiteral("ETS BENALI"));
    // Asserted first, because the entry is indexed just below.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].supplier);
    EXPECT_EQ(calls[0].id, 42); // positioned on the current code
    EXPECT_TRUE(seenCodeDuringPick.isEmpty()); // emptied before the list opens

    // Supplier side, picker closed without a choice: no party any more.
    TfrmFilterFact h;
    current = &h;
    filterWith(h, QStringLiteral("H"));
    modal.push([](QDialog* d) {
        clickButton(d, QStringLiteral("btnTiers"));
        clickButton(d, QStringLiteral("btnApply"));
        return -1;
    });
    EXPECT_EQ(ShowModal(&h), 1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].supplier);
    // The code was emptied before the list opened, and a picker that returns false does not bring
    // 42 back: the filter is left with no party.
    EXPECT_EQ(h.IdParty, -1);
    EXPECT_TRUE(h.PartyName.isEmpty());
    // The picker is shared by all filter dialogs and refers to local variables of this test, so it
    // has to be removed before they go out of scope. Other tests also expect that none is
    // registered.
    SetPartyPicker(nullptr);
}

TEST(SessionDate, CalendarAndFilterOpenOnTheSessionsToday) {
    // A session whose login date is four days after the workstation's: both
    // windows open on that date; without a connection, on the workstation's.
    SavedWorkingContext savedWc;
    // The offset of 4 is set in both rounds, so only DbConnected makes the difference: today plus
    // four days when connected, plain today when not.
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        WC().DbConnected = connected;
        WC().WorkstationDayOffset = 4;
        const QDate expected = QDate::currentDate().addDays(connected ? 4 : 0);
        // Both windows are built anew in each round, after the context has been set, and read
        // without being shown: the date is already there once they are constructed.
        TfrmCalendar cal;
        EXPECT_EQ(cal.myCalend->selectedDate(), expected);
        TfrmFilterFact f;
        EXPECT_EQ(f.edDateD->date(), expected);
        EXPECT_EQ(f.edDateF->date(), expected);
    }
    // WC() is shared by the whole program, so the values changed above are put back for the tests
    // that follow.
    savedWc.restore();
}
