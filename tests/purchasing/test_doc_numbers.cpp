// The number of a new document in every editor of the frame, through its
// window: a typed number is kept, padded as the kind pads it, and refused with
// the kind's message when another document has it; the proposal the user kept
// moves on to the next free number when another workstation stored it
// meanwhile. With the daily numbering the invoice does the same with its daily
// second number.
#include <functional>
#include "purchasing/UBC.h"
#include "purchasing/UDProf.h"
#include "purchasing/UFact_Avoir_F_FR.h"
#include "purchasing/UHA.h"
#include "sales/UFact.h"
#include "salesdocs/UBC_Client.h"
#include "salesdocs/UBL.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "salesdocs/UPropCmd.h"
#include "salesdocs/test_prof_fixture.h"

using namespace proftest;

namespace {

struct Kind {
    const char* name;
    std::function<std::unique_ptr<DocumentEditor>()> open;
    const char* table;
    int width;
    bool supplier;
    const char* taken;
};

template <class Editor>
std::function<std::unique_ptr<DocumentEditor>()> editor() {
    return [] {
        auto w = std::make_unique<Editor>();
        w->IdFact = -1;
        return std::unique_ptr<DocumentEditor>(std::move(w));
    };
}

const Kind kKinds[] = {
    {"pro-forma", editor<TFrmFactProf>(), "FENT_P", 5, false, "Ce N° de la proforma est déjà attribué !"},
    {"customer order", editor<TfrmBC_Client>(), "FENT_C_CLT", 5, false, "Ce N° du BL est déjà attribué !"},
    {"order proposal", editor<TfrmPropCmd>(), "FENT_PC", 5, false, "Ce N° du BL est déjà attribué !"},
    {"customer credit note", editor<TfrmFact_Avoir_F>(), "FENT_AF", 5, false, "Ce N° d'avoir est déjà attribué !"},
    {"supplier credit note", editor<TfrmFact_Avoir_F_FR>(), "FENT_AF_FR", 5, true, "Ce N° d'avoir est déjà attribué !"},
    {"purchase invoice", editor<TFrmHA>(), "FENT_H", 5, true, "Ce N° de facture est déjà attribué !"},
    {"purchase order", editor<TFrmBC>(), "FENT_C", 5, true, "Ce N° de B.C est déjà attribué !"},
    {"pro-forma request", editor<TfrmDProf>(), "FENT_DP", 5, true, "Ce N° de demande est déjà attribué !"},
    {"delivery note", editor<TFrmBL>(), "FENT_L", 5, false, "Ce N° du BL est déjà attribué !"},
    {"invoice", editor<TFrmFact>(), "FENT", 6, false, "Ce N° de facture est déjà attribué !"},
};

class DocNumbers : public ProfTest {
protected:
    // Another document of the kind, stored as another workstation stores it.
    void store(const Kind& k, qint64 id, const QString& no) {
        rows::Header(conn(), QLatin1String(k.table), id, no, today(),
                     {{k.supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT"), k.supplier ? 4 : 1}});
    }
    // New, the party picker cancelled, then the party.
    void startNew(DocumentEditor& w, const Kind& k) {
        ModalScript modal;
        w.btnNewClick();
        ASSERT_EQ(w.EditState, QStringLiteral("I")) << k.name;
        w.edCdClient->setText(k.supplier ? QStringLiteral("4") : QStringLiteral("1"));
    }
    QString storedNumber(const Kind& k, qint64 id) {
        return text(QStringLiteral("SELECT TRIM(NOFACT) FROM %1 WHERE ID_FACT=%2").arg(QLatin1String(k.table)).arg(id));
    }
    qint64 documents(const Kind& k) { return count(QLatin1String(k.table)); }
};

QString padded(int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }

} // namespace

TEST_F(DocNumbers, EveryKindKeepsTheTypedNumberRefusesAUsedOneAndMovesAKeptProposalOn) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(k.table)));
        store(k, 9001, padded(7, k.width));
        auto w = k.open();
        w->show();

        // A free number typed for a new document is kept, padded.
        startNew(*w, k);
        typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("12"));
        {
            MsgBoxScript box({}, mrYes);
            ASSERT_TRUE(w->btnSaveClick()) << box.texts().join('|').toStdString();
            EXPECT_FALSE(box.texts().contains(QString::fromUtf8(k.taken)));
        }
        EXPECT_EQ(storedNumber(k, w->IdFact), padded(12, k.width));
        EXPECT_EQ(w->edNoFact->text(), padded(12, k.width));

        // A typed number another document has is refused, nothing stored.
        startNew(*w, k);
        typeInto(w.get(), QStringLiteral("edNoFact"), QStringLiteral("7"));
        {
            MsgBoxScript box({}, mrYes);
            EXPECT_FALSE(w->btnSaveClick());
            EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(k.taken)});
        }
        EXPECT_EQ(w->EditState, QStringLiteral("I"));
        EXPECT_EQ(documents(k), 2);
        w->btnCancelClick();

        // The proposal, stored by another workstation before this one saves,
        // moves on to the next free number without a word.
        startNew(*w, k);
        ASSERT_EQ(w->edNoFact->text(), padded(13, k.width));
        store(k, 9002, padded(13, k.width));
        {
            MsgBoxScript box({}, mrYes);
            ASSERT_TRUE(w->btnSaveClick()) << box.texts().join('|').toStdString();
            EXPECT_FALSE(box.texts().contains(QString::fromUtf8(k.taken)));
        }
        EXPECT_EQ(storedNumber(k, w->IdFact), padded(14, k.width));
        EXPECT_EQ(documents(k), 4);
        w.reset();
    }
}

TEST_F(DocNumbers, WithTheDailyNumberingTheInvoiceKeepsATypedDailyNumberAndMovesAKeptOneOn) {
    WC().DocNumberFormat = 1;
    const Kind& k = kKinds[std::size(kKinds) - 1];
    const QString day = today().toString(QStringLiteral("MMdd"));
    rows::Header(conn(), QStringLiteral("FENT"), 9001, QStringLiteral("000007"), today(),
                 {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("NOFACT1"), day + QStringLiteral("001")}});
    TFrmFact w;
    w.IdFact = -1;
    w.show();
    auto daily = [&](qint64 id) {
        return text(QStringLiteral("SELECT TRIM(NOFACT) || '|' || TRIM(NOFACT1) FROM FENT WHERE ID_FACT=%1").arg(id));
    };

    startNew(w, k);
    ASSERT_EQ(w.edNoFact1->text(), day + QStringLiteral("002"));
    typeInto(&w, QStringLiteral("edNoFact1"), day + QStringLiteral("050"));
    {
        MsgBoxScript box({}, mrYes);
        ASSERT_TRUE(w.btnSaveClick()) << box.texts().join('|').toStdString();
    }
    EXPECT_EQ(daily(w.IdFact), QStringLiteral("000008|") + day + QStringLiteral("050"));

    startNew(w, k);
    typeInto(&w, QStringLiteral("edNoFact1"), day + QStringLiteral("001"));
    {
        MsgBoxScript box({}, mrYes);
        EXPECT_FALSE(w.btnSaveClick());
        EXPECT_EQ(box.texts(), QStringList{QString::fromUtf8(k.taken)});
    }
    w.btnCancelClick();

    startNew(w, k);
    ASSERT_EQ(w.edNoFact1->text(), day + QStringLiteral("051"));
    rows::Header(conn(), QStringLiteral("FENT"), 9002, QStringLiteral("000100"), today(),
                 {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("NOFACT1"), day + QStringLiteral("051")}});
    {
        MsgBoxScript box({}, mrYes);
        ASSERT_TRUE(w.btnSaveClick()) << box.texts().join('|').toStdString();
        EXPECT_FALSE(box.texts().contains(QString::fromUtf8(k.taken)));
    }
    EXPECT_EQ(daily(w.IdFact), QStringLiteral("000101|") + day + QStringLiteral("052"));

    // The day's last second number used: New says so and starts nothing.
    rows::Header(conn(), QStringLiteral("FENT"), 9003, QStringLiteral("000200"), today(),
                 {{QStringLiteral("ID_CLIENT"), 1}, {QStringLiteral("NOFACT1"), day + QStringLiteral("999")}});
    MsgBoxScript box;
    ModalScript modal;
    w.btnNewClick();
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Les 999 numéros de facture du jour sont utilisés !\r"
                                         "La facture ne peut pas être enregistrée.")});
    EXPECT_EQ(w.EditState, QStringLiteral("B"));
    EXPECT_TRUE(modal.shown.empty());
}
