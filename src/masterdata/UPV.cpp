/*
 * Shows an article's four extra sale prices, each tied to a margin on the purchase price, and lets
 * the user pick one. The first show calls fill(), which loads the prices and keeps them in m_read;
 * after that, typing in a price or a margin recalculates the other. ChooseLevel() puts the picked
 * price in ChosenPrice and accepts. Every way of closing ends in done(), which compares the fields
 * with m_read and offers to store the differences. IdArt must be set before the window is shown.
 */
#include "masterdata/UPV.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "ui/UFormHelpers.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {
// Text that gives no number, such as a field being cleared, counts as zero.
Money Parse(const QLineEdit* e) {
    NumericFormat f = PriceFormat(QString(), 4);
    f.negative = true; // margins
    return ReadTypedNumber(e->text(), f).value.value_or(Money());
}
QString Show(Money m) { return m.roundDecimals(2).toString(2); }
} // namespace

TfrmPV::TfrmPV(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmPV"));
    setWindowTitle(QStringLiteral("Autres prix de vente"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    edPHA = new QLineEdit(this);
    edPHA->setObjectName(QStringLiteral("edPHA"));
    edPHA->setReadOnly(true);
    edPVente = new QLineEdit(this);
    edPVente->setObjectName(QStringLiteral("edPVente"));
    edPVente->setReadOnly(true);
    top->addWidget(new QLabel(QStringLiteral("Achat :"), this), 0, 0);
    top->addWidget(edPHA, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Vente : "), this), 0, 2);
    top->addWidget(edPVente, 0, 3);
    lay->addLayout(top);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        edPV[i] = new QLineEdit(this);
        edPV[i]->setObjectName(QStringLiteral("edPV%1").arg(i + 1));
        edMarge[i] = new QLineEdit(this);
        edMarge[i]->setObjectName(QStringLiteral("edMarge%1").arg(i + 1));
        btnOk[i] = FormButton(this, QStringLiteral("btnOk%1").arg(i + 1).toLatin1().constData(),
                              QStringLiteral("OK (F%1)").arg(i + 5));
        btnOk[i]->setToolTip(QStringLiteral("Appliquer le prix de vente %1").arg(i + 1));
        grid->addWidget(new QLabel(QStringLiteral("Prix %1 : ").arg(i + 1), this), i, 0);
        grid->addWidget(edPV[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("Marge % : "), this), i, 2);
        grid->addWidget(edMarge[i], i, 3);
        grid->addWidget(btnOk[i], i, 4);
        // Each side updates the other without coming back.
        connect(edPV[i], &QLineEdit::textChanged, this, [this, i] {
            // setText() emits textChanged at once, inside this handler. Without the flag, typing 4
            // over a purchase price of 3 would set the margin to 33.33, and that would rewrite the
            // price from the rounded margin while the user is still typing. One flag serves all
            // four levels because the signals run one inside the other.
            if (m_updating) return;
            m_updating = true;
            edMarge[i]->setText(Show(MarginOf(m_pha, Parse(edPV[i]))));
            m_updating = false;
        });
        connect(edMarge[i], &QLineEdit::textChanged, this, [this, i] {
            if (m_updating) return;
            m_updating = true;
            edPV[i]->setText(Show(PriceOf(m_pha, Parse(edMarge[i]))));
            m_updating = false;
        });
        connect(btnOk[i], &QPushButton::clicked, this, [this, i] { ChooseLevel(i + 1); });
        auto* key = new QAction(this);
        // Qt numbers its function keys in sequence, so levels 1 to 4 get F5 to F8, matching the
        // button captions.
        key->setShortcut(Qt::Key_F5 + i);
        addAction(key);
        connect(key, &QAction::triggered, this, [this, i] { ChooseLevel(i + 1); });
        for (QWidget* w : std::initializer_list<QWidget*>{edPV[i], edMarge[i], btnOk[i]}) w->installEventFilter(this);
    }
    lay->addLayout(grid);
    btnArticle = FormButton(this, "btnArticle", QStringLiteral("Article (Ctrl-A)"));
    btnArticle->setToolTip(QStringLiteral("Mise à jour des articles"));
    // The article record comes with the articles' windows.
    btnArticle->setEnabled(false);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    lay->addLayout(ButtonRow({btnArticle}, {btnClose}));
}

TfrmPV::~TfrmPV() = default;

// Margin as a percentage of the purchase price: 10 bought and 12.50 sold gives 25, and 8 sold
// gives -20. A purchase or sale price of zero or less gives 0, which also avoids dividing by zero.
Money TfrmPV::MarginOf(Money pha, Money price) {
    if (pha <= Money() || price <= Money()) return Money();
    return ((price - pha) / pha) * Money(100);
}

// The reverse of MarginOf(), to two decimals: 10 with a margin of 25 gives 12.50. With a purchase
// price of zero the result is zero whatever the margin.
Money TfrmPV::PriceOf(Money pha, Money margin) { return TruncDecimals(2, pha * (Money(1) + margin / Money(100))); }

void TfrmPV::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Filling again on a later show would overwrite typed prices and reset ChosenPrice.
    if (m_shown) return;
    m_shown = true;
    RunAction([this] { fill(); });
    edPV[0]->setFocus();
}

void TfrmPV::fill() {
    // Set before the query so that -1, no price chosen, also holds when the article is not found.
    ChosenPrice = Money(-1);
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT P_HA, P_VENTE, PV1, PV2, PV3, PV4 FROM FART WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
    q.Open();
    if (q.Eof()) return;
    m_pha = q.FieldByName(QStringLiteral("P_HA")).AsDecimal();
    edPHA->setText(Show(m_pha));
    edPVente->setText(Show(q.FieldByName(QStringLiteral("P_VENTE")).AsDecimal()));
    // Both fields are set from the stored price here; the flag keeps the margin's handler from
    // recalculating the price just loaded.
    m_updating = true;
    for (int i = 0; i < 4; ++i) {
        m_read[i] = q.FieldByName(QStringLiteral("PV%1").arg(i + 1)).AsDecimal();
        edPV[i]->setText(Show(m_read[i]));
        edMarge[i]->setText(Show(MarginOf(m_pha, m_read[i])));
    }
    m_updating = false;
}

Money TfrmPV::levelPrice(int i) const { return Parse(edPV[i]); }

void TfrmPV::ChooseLevel(int level) {
    if (level < 1 || level > 4) return;
    // Set before closing, and taken from the field as typed: the caller gets this price even if
    // the user declines to store the changes.
    ChosenPrice = levelPrice(level - 1);
    done(QDialog::Accepted);
}

// QDialog's accept() and reject() both come through here, so the question is also asked on Escape
// or Fermer, and a Yes stores the prices even when r is a rejection. The comparison is between
// numbers, so 12.5 retyped as 12.50 is no change; an edited margin counts through the price it
// set.
void TfrmPV::done(int r) {
    bool changed = false;
    for (int i = 0; i < 4; ++i) changed = changed || levelPrice(i) != m_read[i];
    if (changed &&
        MsgBox(QStringLiteral("Les prix ont été changés, voulez-vous appliquer la modification à l'article ?"),
               mtConfirmation, mbYesNo) == mrYes) {
        RunAction([this] {
            // Storing the levels changes the article: the articles' right decides.
            if (!DM()->CanWrite(QStringLiteral("mnListArt"), WC().CurrentUserId)) DenyWrite();
            if (DM()->WriteStep([this] {
                    fb::Query q(DM()->NARDEX,
                                QStringLiteral("UPDATE FART SET PV1=:PV1, PV2=:PV2, PV3=:PV3, PV4=:PV4 "
                                               "WHERE ID_ART=:ID_ART"));
                    for (int i = 0; i < 4; ++i)
                        q.ParamByName(QStringLiteral("PV%1").arg(i + 1)).AsDecimal(levelPrice(i));
                    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
                    q.ExecSQL();
                }))
                for (int i = 0; i < 4; ++i) m_read[i] = levelPrice(i);
        });
    }
    QDialog::done(r);
}

// Returning true keeps the key from the control itself, so in a price or margin field Left and
// Right change field and do not move the text cursor.
bool TfrmPV::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // The twelve controls as a grid: rows are the levels, columns price, margin, button.
    int row = -1, col = -1;
    for (int i = 0; i < 4; ++i) {
        if (watched == edPV[i]) row = i, col = 0;
        if (watched == edMarge[i]) row = i, col = 1;
        if (watched == btnOk[i]) row = i, col = 2;
    }
    if (row < 0) return QDialog::eventFilter(watched, event);
    auto at = [this](int r, int c) -> QWidget* {
        return c == 0 ? static_cast<QWidget*>(edPV[r]) : c == 1 ? static_cast<QWidget*>(edMarge[r]) : btnOk[r];
    };
    switch (k->key()) {
    // Stays on the same level and wraps: Right from the button goes to the price, and Left, where
    // adding 2 equals subtracting 1 modulo 3, goes from the price to the button.
    case Qt::Key_Right: at(row, (col + 1) % 3)->setFocus(); return true;
    case Qt::Key_Left: at(row, (col + 2) % 3)->setFocus(); return true;
    case Qt::Key_Down: {
        // Numbers the controls down each column, 0 to 11, so Down runs on into the next column:
        // from price 4 (0*4+3+1 = 4) to margin 1, and from the last button (12 % 12 = 0) back to
        // price 1.
        const int n = (col * 4 + row + 1) % 12;
        at(n % 4, n / 4)->setFocus();
        return true;
    }
    case Qt::Key_Up: {
        // Adding 11 steps back by one modulo 12: Up from price 1 gives 11, the button of level 4.
        const int n = (col * 4 + row + 11) % 12;
        at(n % 4, n / 4)->setFocus();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (col == 2)
            ChooseLevel(row + 1);
        else
            focusNextChild();
        // Handled here in both cases, so Enter in a field moves on and does not reach QDialog,
        // which would press the default button.
        return true;
    case Qt::Key_Escape:
        // Escape works in two steps: from elsewhere in the grid it returns to the first price, and
        // from there it closes the window through done().
        if (row == 0 && col == 0)
            reject();
        else
            edPV[0]->setFocus();
        return true;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}
