/*
 * Lists, adds, changes and deletes the promotional prices of one article in T_PROMO. OpenArticle
 * reads the sale price and the promotions into Promos, chooses Current and passes on to
 * ShowCurrent, which fills the fields. State is "B" while browsing, "I" during a new entry and "E"
 * during a change; UpdateButtons works out from State and Current what is enabled, so it has to
 * run after either changes. SavePromo and DeletePromo write through the base class and then reload
 * with OpenArticle, so the window shows what the table holds.
 */
#include "masterdata/UPromo.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UListArticle.h"
#include "platform/Format.h"
#include "ui/DateField.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {
const QString kPromoRight = QStringLiteral("mnPromo");
// The date typed in a field, as every date field of the program reads it.
QDate dateOf(const QLineEdit* e) { return ReadTypedDate(e->text()); }
} // namespace

TfrmPromo::TfrmPromo(QWidget* parent) : ArticlePriceDialog(kPromoRight, parent) {
    setObjectName(QStringLiteral("frmPromo"));
    setWindowTitle(QStringLiteral("Promotions"));
    resize(560, 300);
    QVBoxLayout* lay = form();
    pnlData = new QWidget(this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    auto* form = new QFormLayout(pnlData);
    // Builds one date row and fills the members passed by reference, so edDateD, btnCalD and their
    // end-date twins are set only once their row has been built; the connections below rely on
    // that.
    auto dateRow = [this](const char* name, const char* cal, QLineEdit*& ed, QPushButton*& btn) {
        auto* row = new QHBoxLayout;
        ed = DateEdit(pnlData, name, QDate());
        btn = FormButton(pnlData, cal, QStringLiteral("..."));
        btn->setToolTip(QStringLiteral("Afficher le calendrier"));
        // An auto-default button in a dialog can be pressed by Enter, so without this Enter in a
        // date field could open the calendar.
        btn->setAutoDefault(false);
        row->addWidget(ed, 1);
        row->addWidget(btn);
        return row;
    };
    form->addRow(QStringLiteral("Date début :"), dateRow("edDateD", "btnCalD", edDateD, btnCalD));
    form->addRow(QStringLiteral("Date fin : "), dateRow("edDateF", "btnCalF", edDateF, btnCalF));
    edPrix = new QLineEdit(pnlData);
    edPrix->setObjectName(QStringLiteral("edPrix"));
    form->addRow(QStringLiteral("P r i x : "), edPrix);
    edPVente = new QLineEdit(pnlData);
    edPVente->setObjectName(QStringLiteral("edPVente"));
    edPVente->setReadOnly(true);
    form->addRow(QStringLiteral("Prix de vente"), edPVente);
    lay->addWidget(pnlData);
    lay->addStretch(1);
    addStatusBar();

    connect(btnSelectArt, &QPushButton::clicked, this, [this] { RunAction([this] { SelectArticle(); }); });
    connect(btnNew, &QPushButton::clicked, this, [this] { RunAction([this] { NewPromo(); }); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { EditPromo(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { DeletePromo(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { RunAction([this] { SavePromo(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunAction([this] { CancelEdit(); }); });
    connect(btnCalD, &QPushButton::clicked, this, [this] { RunAction([this] { PickDate(edDateD); }); });
    connect(btnCalF, &QPushButton::clicked, this, [this] { RunAction([this] { PickDate(edDateF); }); });
    UpdateButtons();
}

// IdArt and IdPromo have to be set before the window opens. Without an article the empty state is
// shown first and a new entry starts at once; otherwise the article's promotions are loaded with
// IdPromo selected.
void TfrmPromo::opened() {
    if (IdArt == -1) {
        ShowCurrent();
        NewPromo();
        return;
    }
    OpenArticle(IdPromo);
}

// Reloads everything for IdArt and returns to browsing. An idPromo that is not among the rows,
// such as the -1 passed after a deletion, selects the first promotion by start date; with no rows
// Current stays -1 and the fields are cleared.
void TfrmPromo::OpenArticle(qint64 idPromo) {
    Promos.clear();
    Current = -1;
    PVente = Money();
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT P_VENTE FROM FART WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        q.Open();
        if (!q.Eof()) PVente = q.FieldByIndex(0).AsDecimal();
    }
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_PROMO, DATE_D, DATE_F, PRIX FROM T_PROMO WHERE ID_ART=:ID_ART "
                               "ORDER BY DATE_D, ID_PROMO"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        Promos.push_back({q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsDate(), q.FieldByIndex(2).AsDate(),
                          q.FieldByIndex(3).AsDecimal()});
        // The row just added is the last one, so its index is size - 1: a match on the third row
        // gives Current = 2.
        if (Promos.back().id == idPromo) Current = int(Promos.size()) - 1;
    }
    if (Current < 0 && !Promos.empty()) Current = 0;
    State = QStringLiteral("B");
    ShowCurrent();
}

void TfrmPromo::ShowCurrent() {
    if (Current >= 0 && Current < int(Promos.size())) {
        const Promo& p = Promos[size_t(Current)];
        IdPromo = p.id;
        edDateD->setText(FormatDate(p.from));
        edDateF->setText(FormatDate(p.to));
        edPrix->setText(p.price.toString(2));
    } else {
        edDateD->clear();
        edDateF->clear();
        edPrix->setText(Money().toString(2));
    }
    edPVente->setText(PVente.toString(2));
    UpdateButtons();
}

void TfrmPromo::UpdateButtons() {
    const bool browse = State == QLatin1String("B");
    const bool shown = Current >= 0 && Current < int(Promos.size());
    btnNew->setEnabled(browse);
    btnEdit->setEnabled(browse && shown);
    btnDelete->setEnabled(browse && shown);
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    // Disabling the panel locks both dates, their calendar buttons and the price together, so
    // nothing can be typed while browsing.
    pnlData->setEnabled(!browse);
    btnSelectArt->setEnabled(!browse);
}

// Current is left alone, since the new entry has no place in Promos until it is saved and
// reloaded.
void TfrmPromo::NewPromo() {
    if (!canWrite()) DenyWrite();
    edDateD->clear();
    edDateF->clear();
    edPrix->setText(Money().toString(2));
    // State changes before the picker opens, so a cancelled picker leaves the new entry open and
    // btnSelectArt enabled for another try.
    State = QStringLiteral("I");
    UpdateButtons();
    SelectArticle();
    edDateD->setFocus();
}

// Cancelling, or accepting without an article, leaves the previous article and sale price as they
// were. The sale price comes from the picker and is what SavePromo compares the promotional price
// with.
void TfrmPromo::SelectArticle() {
    TfrmListArticle dlg(this);
    dlg.PickMode = true;
    dlg.IdArt = -1;
    if (ShowModal(&dlg) != QDialog::Accepted || dlg.IdArt < 0) return;
    IdArt = dlg.IdArt;
    lDesig->setText(dlg.Desig);
    PVente = dlg.PVente;
    edPVente->setText(PVente.toString(2));
}

void TfrmPromo::EditPromo() {
    // Offered without the write right: the save refuses then.
    if (Current < 0) return;
    State = QStringLiteral("E");
    UpdateButtons();
    edDateD->setFocus();
}

// Checks the entry, stores it and reloads. False means that the entry was not stored and State is
// unchanged, so the user can correct the field that has the focus. The cheap checks on the fields
// come before the query on the other promotions.
bool TfrmPromo::SavePromo() {
    if (!canWrite()) DenyWrite();
    if (State == QLatin1String("B")) return false;
    auto refuse = [](const QString& text, QLineEdit* focus) {
        InfoBox(text);
        focus->setFocus();
        return false;
    };
    // A new promotion whose article was never chosen has nothing to belong to.
    if (IdArt <= 0) return refuse(QStringLiteral("Aucun article n'est sélectionné !"), edDateD);
    const QDate from = dateOf(edDateD), to = dateOf(edDateF);
    if (!from.isValid()) return refuse(QStringLiteral("La date de début est incorrecte !"), edDateD);
    if (!to.isValid()) return refuse(QStringLiteral("La date de fin est incorrecte !"), edDateF);
    if (YearOfDate(from) != WC().ExerciseYear)
        return refuse(QStringLiteral("La date début est hors exercice !"), edDateD);
    if (YearOfDate(to) != WC().ExerciseYear) return refuse(QStringLiteral("La date fin est hors exercice !"), edDateF);
    if (to < from) return refuse(QStringLiteral("La date de début est supérieure à la date fin !"), edDateD);
    const bool editing = State == QLatin1String("E");
    // -1 for a new entry, so that no existing promotion is taken for the one being changed.
    const qint64 editedId = editing && Current >= 0 ? Promos[size_t(Current)].id : -1;
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_PROMO, DATE_D, DATE_F FROM T_PROMO WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            // The promotion being changed must not be compared with its own stored range:
            // shortening 10-20 March to 12-18 March would otherwise be refused because of itself.
            if (editing && q.FieldByIndex(0).AsInteger() == editedId) continue;
            const QDate d0 = q.FieldByIndex(1).AsDate(), f0 = q.FieldByIndex(2).AsDate();
            // With a stored promotion of 10-20 March, 15-25 March is refused because the 15th
            // falls inside it, while 20-25 March passes because it only shares a day.
            if (BoundStrictlyInside(from, to, d0, f0))
                return refuse(QStringLiteral("Les Dates sont incorrectes !"), edDateD);
        }
    }
    // The price column (T_PROMO.PRIX) keeps two decimals: a price is stored as typed.
    const auto typedPrice = CheckedNumber(edPrix->text(), PriceFormat(QStringLiteral("Prix"), 2), edPrix);
    if (!typedPrice) return false;
    const Money price = *typedPrice;
    // Only a price above the sale price asks: at a sale price of 100.00, 100.00 is stored without
    // a question and 120.00 needs a Yes.
    if (PVente < price &&
        MsgBox(QStringLiteral("Le prix promotionnel dépasse le prix normal ! \rContinuer ?"), mtConfirmation,
               mbYesNo) != mrYes) {
        edPrix->setFocus();
        return false;
    }
    // Goes in as the key of the changed row, or -1 for a new one; the value it holds after
    // storeEntry is the promotion that is shown next.
    qint64 id = editedId;
    if (!storeEntry(QStringLiteral("T_PROMO"), QStringLiteral("ID_PROMO"), QStringLiteral("GEN_ID_PROMO"), !editing,
                    IdArt, id,
                    {{QStringLiteral("DATE_D"), from},
                     {QStringLiteral("DATE_F"), to},
                     {QStringLiteral("QTE"), Money()},
                     {QStringLiteral("PRIX"), price}}))
        return false;
    IdPromo = id;
    OpenArticle(id);
    return true;
}

void TfrmPromo::DeletePromo() {
    if (!canWrite()) DenyWrite();
    if (Current < 0) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cette promotion ?"), mtWarning, mbYesNo) != mrYes)
        return;
    // The id is taken before the reload, which empties Promos.
    const qint64 id = Promos[size_t(Current)].id;
    deleteEntry(QStringLiteral("T_PROMO"), QStringLiteral("ID_PROMO"), id);
    OpenArticle(-1);
}

// Nothing is read again: the dates and the price are refilled from Promos, which an open entry
// never alters.
void TfrmPromo::CancelEdit() {
    State = QStringLiteral("B");
    ShowCurrent();
}

void TfrmPromo::PickDate(QLineEdit* field) {
    TfrmCalendar dlg(this);
    const QDate d = dateOf(field);
    // A field that is empty or holds no valid date leaves the calendar on its own default day.
    if (d.isValid()) dlg.myCalend->setSelectedDate(d);
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    field->setText(FormatDate(dlg.myCalend->selectedDate()));
}
