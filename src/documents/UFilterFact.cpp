/*
 * Lets the user edit a document filter made of a party, a period, a payment mode and an amount
 * range. The caller's values sit in public fields: showEvent copies them into the widgets, and
 * only apply copies the widgets back, once every check has passed. They must therefore be set
 * before the dialog is shown, and a refused or cancelled entry leaves them unchanged. The party
 * comes from a picker function registered through SetPartyPicker and held in a slot shared by all
 * instances.
 */
#include "documents/UFilterFact.h"
#include "core/HookSlots.h"
#include <QComboBox>
#include "ui/DateField.h"
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "ui/UFormHelpers.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "core/USession.h"
#include "core/WorkingContext.h"

namespace {

HookSlot<PartyPickerFn> g_partyPicker("PartyPicker");

// Dropping the list down clears the choice: no choice means any mode.
class PaymentModeCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The choice is cleared before the list opens, so closing the list without picking leaves
    // index -1, which apply stores as 255.
    void showPopup() override {
        setCurrentIndex(-1);
        QComboBox::showPopup();
    }
};

// Zero stands for no limit and shows as an empty field; apply reads an empty field back as zero.
QString amountText(Money m) { return m.isZero() ? QString() : m.toString(2); }

} // namespace

void SetPartyPicker(PartyPickerFn picker) { g_partyPicker.set(std::move(picker)); }
bool HasPartyPicker() { return bool(g_partyPicker); }

TfrmFilterFact::TfrmFilterFact(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFilterFact"));
    setWindowTitle(QStringLiteral("Filtrer les factures"));
    auto* lay = new QGridLayout(this);
    int row = 0;

    lTiers = new QLabel(QStringLiteral("Client : "), this);
    lTiers->setObjectName(QStringLiteral("lTiers"));
    edIdTiers = new QLineEdit(this);
    edIdTiers->setObjectName(QStringLiteral("edIdTiers"));
    edIdTiers->setReadOnly(true);
    edIdTiers->setMaximumWidth(80);
    edNomTiers = new QLineEdit(this);
    edNomTiers->setObjectName(QStringLiteral("edNomTiers"));
    edNomTiers->setReadOnly(true);
    btnTiers = FormButton(this, "btnTiers", QStringLiteral("..."));
    auto* party = new QHBoxLayout;
    party->addWidget(edIdTiers);
    party->addWidget(edNomTiers, 1);
    party->addWidget(btnTiers);
    lay->addWidget(lTiers, row, 0);
    lay->addLayout(party, row++, 1, 1, 3);

    // The session's date is asked for only while the database is connected; otherwise the
    // computer's date is the starting value.
    auto mkDate = [this](const char* name) {
        // the session's today
        return DateEdit(this, name, WC().DbConnected ? SessionToday() : QDate::currentDate());
    };
    edDateD = mkDate("edDateD");
    edDateF = mkDate("edDateF");
    lay->addWidget(new QLabel(QStringLiteral("Du : "), this), row, 0);
    lay->addWidget(edDateD, row, 1);
    lay->addWidget(new QLabel(QStringLiteral("Au : "), this), row, 2);
    lay->addWidget(edDateF, row++, 3);

    cmbMP = new PaymentModeCombo(this);
    cmbMP->setObjectName(QStringLiteral("cmbMP"));
    cmbMP->addItems({QStringLiteral("Espèce"), QStringLiteral("Chèque"), QStringLiteral("Terme"),
                     QStringLiteral("Virement"), QStringLiteral("A v o i r")});
    cmbMP->setCurrentIndex(-1);
    lay->addWidget(new QLabel(QStringLiteral("Mode Pmt : "), this), row, 0);
    lay->addWidget(cmbMP, row++, 1);

    edMtMin = NumericEdit(this, "edMtMin", 4, true);
    edMtMax = NumericEdit(this, "edMtMax", 4, true);
    lay->addWidget(new QLabel(QStringLiteral("Mt Min : "), this), row, 0);
    lay->addWidget(edMtMin, row, 1);
    lay->addWidget(new QLabel(QStringLiteral("Mt Max : "), this), row, 2);
    lay->addWidget(edMtMax, row++, 3);

    lay->addLayout(OkCancelRow(this, btnApply, btnCancel, EnterKey::Ok, "btnApply", QStringLiteral("Appliquer")), row,
                   0, 1, 4);

    // While the minimum is typed, the maximum follows it when it was 0 as the
    // typing began; leaving the minimum ends the following.
    connect(edMtMin, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The decision is taken once, at the first keystroke, because copying the text makes the
        // maximum non-zero. Typing 150 over an empty maximum copies 1, 15, then 150; testing again
        // at each key would stop at 1. textEdited does not fire for setText, so filling the fields
        // in showEvent starts nothing.
        if (!m_followStarted) {
            m_followStarted = true;
            m_follow = NumericAmount(edMtMax).isZero();
        }
        if (m_follow) edMtMax->setText(t);
    });
    connect(edMtMin, &QLineEdit::editingFinished, this, [this] { m_followStarted = m_follow = false; });
    edMtMin->installEventFilter(this);

    connect(btnTiers, &QPushButton::clicked, this, [this] { RunAction([this] { pickParty(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] { RunAction([this] { apply(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

// QLineEdit does not emit editingFinished when its validator finds the text incomplete, so losing
// the focus also ends the following. The event is only observed, and goes on to the field.
bool TfrmFilterFact::eventFilter(QObject* o, QEvent* e) {
    if (o == edMtMin && e->type() == QEvent::FocusOut) m_followStarted = m_follow = false;
    return QDialog::eventFilter(o, e);
}

// Runs at showing time because DocKind and the filter values are set after construction. An
// invalid date leaves the date field as it was.
void TfrmFilterFact::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    lTiers->setText(DocKind == QLatin1String("H") ? QStringLiteral("Fournis.: ") : QStringLiteral("Client : "));
    edIdTiers->setText(IdParty < 0 ? QString() : QString::number(IdParty));
    edNomTiers->setText(PartyName);
    if (DateD.isValid()) edDateD->setDate(DateD);
    if (DateF.isValid()) edDateF->setDate(DateF);
    // The value 255 lies beyond the five entries, so it becomes -1, no selection; 2 selects
    // "Terme".
    cmbMP->setCurrentIndex(MPIndex < cmbMP->count() ? MPIndex : -1);
    edMtMin->setText(amountText(MtMin));
    edMtMax->setText(amountText(MtMax));
    m_followStarted = m_follow = false;
}

// Does nothing while no picker is registered. The current id is read before the fields are
// cleared, so the picker can still open on it; -1 is passed when there is none.
void TfrmFilterFact::pickParty() {
    if (!g_partyPicker.ready()) return;
    bool ok = false;
    int id = edIdTiers->text().trimmed().toInt(&ok);
    if (!ok) id = -1;
    // Cleared before the picker opens, so leaving it without a choice removes the party from the
    // filter.
    edIdTiers->clear();
    edNomTiers->clear();
    QString name;
    PartyPickerFn picker = g_partyPicker.get();
    if (picker(DocKind == QLatin1String("H"), id, name)) {
        edIdTiers->setText(QString::number(id));
        edNomTiers->setText(name);
    }
}

// Validates everything into locals first, then writes the public fields together, so an early
// return never leaves a half-changed filter.
void TfrmFilterFact::apply() {
    const std::optional<DatePeriod> period = CheckedPeriod(edDateD, edDateF);
    if (!period) return;
    if (period->to < period->from) {
        InfoBox(QStringLiteral("La Date de fin période est inférieure à la date de début !"));
        edDateF->setFocus();
        return;
    }
    // Slot 0 holds the minimum and slot 1 the maximum; an empty field keeps its zero, meaning no
    // limit.
    Money mins[2];
    QLineEdit* eds[2] = {edMtMin, edMtMax};
    for (int i = 0; i < 2; ++i) {
        const QString t = eds[i]->text().trimmed();
        if (t.isEmpty()) continue;
        auto m = NumericValue(eds[i]);
        if (!m) {
            ErrorBox(QStringLiteral("Montant incorrect : « %1 ».").arg(t));
            eds[i]->setFocus();
            eds[i]->selectAll();
            return;
        }
        mins[i] = *m;
    }
    bool ok = false;
    const int id = edIdTiers->text().trimmed().toInt(&ok);
    // An empty code fails toInt and gives -1, no party.
    IdParty = ok ? id : -1;
    PartyName = edNomTiers->text();
    MPIndex = cmbMP->currentIndex() < 0 ? 255 : cmbMP->currentIndex();
    DateD = period->from;
    DateF = period->to;
    MtMin = mins[0];
    MtMax = mins[1];
    // Closes with 1, the code callers take as OK; Cancel and reject both give 2.
    done(1);
}
