/*
 * Looks a serial number up and shows two documents side by side, the last one on the purchase side
 * and the last one on the sales side. Search reads the matching rows in date order and lets later
 * rows overwrite earlier ones in the labels and in PurchaseId and SaleId. Those ids then decide
 * which display commands are enabled and what ShowPurchase and ShowSale open. A change to the
 * typed text goes through clearResults, so old results do not stay beside a new number.
 */
#include "masterdata/UGetNoSerie.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"


namespace {

// Each name is the key both for asking whether an opener is registered and for calling it, so the
// two uses must stay the same.
const QString kPurchaseHeader = QStringLiteral("FENT_H");
const QString kSaleHeader = QStringLiteral("FENT");

QGroupBox* resultBlock(QWidget* parent, const QString& title, const QString& partyCaption, QLabel*& no, QLabel*& date,
                       QLabel*& party, const char* names[3]) {
    auto* box = new QGroupBox(title, parent);
    auto* g = new QGridLayout(box);
    const QString captions[3] = {QStringLiteral("N° :"), QStringLiteral("Du :"), partyCaption};
    // Holds the addresses of the caller's label pointers, so the labels created in the loop end up
    // in the dialog's members. The captions, pointers and names share one order: number, date,
    // party.
    QLabel** out[3] = {&no, &date, &party};
    for (int i = 0; i < 3; ++i) {
        g->addWidget(new QLabel(captions[i], box), i, 0);
        *out[i] = new QLabel(box);
        (*out[i])->setObjectName(QLatin1String(names[i]));
        g->addWidget(*out[i], i, 1);
    }
    return box;
}

} // namespace

TfrmGetNoSerie::TfrmGetNoSerie(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGetNoSerie"));
    setWindowTitle(QStringLiteral("Localiser un n° de série"));
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* cap = new QLabel(QStringLiteral("Taper un n° de série : "), this);
    edNoSerie = new QLineEdit(this);
    edNoSerie->setObjectName(QStringLiteral("edNoSerie"));
    edNoSerie->setMaxLength(30);
    cap->setBuddy(edNoSerie);
    btnSearch = FormButton(this, "btnSearch", QStringLiteral("Chercher"));
    row->addWidget(cap);
    row->addWidget(edNoSerie, 1);
    row->addWidget(btnSearch);
    lay->addLayout(row);
    const char* purchaseNames[3] = {"lNoFactA", "lDateA", "lFour"};
    const char* saleNames[3] = {"lNoFactV", "lDateV", "lClient"};
    auto* blocks = new QHBoxLayout;
    blocks->addWidget(resultBlock(this, QStringLiteral("A C H A T"), QStringLiteral("Four.:"), lNoFactA, lDateA, lFour,
                                  purchaseNames));
    blocks->addWidget(resultBlock(this, QStringLiteral("V E N T E"), QStringLiteral("Client.:"), lNoFactV, lDateV,
                                  lClient, saleNames));
    lay->addLayout(blocks);
    auto* buttons = new QHBoxLayout;
    btnShowPurchase = FormButton(this, "btnShowPurchase", QStringLiteral("Afficher l'achat"));
    btnShowSale = FormButton(this, "btnShowSale", QStringLiteral("Afficher la vente"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    buttons->addWidget(btnShowPurchase);
    buttons->addWidget(btnShowSale);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    mnShowPurchase = new QAction(QStringLiteral("Afficher l'achat"), this);
    mnShowPurchase->setObjectName(QStringLiteral("mnShowPurchase"));
    mnShowSale = new QAction(QStringLiteral("Afficher la vente"), this);
    mnShowSale->setObjectName(QStringLiteral("mnShowSale"));
    addAction(mnShowPurchase);
    addAction(mnShowSale);
    // Makes the two actions added above the window's right-click menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(edNoSerie, &QLineEdit::textChanged, this, [this] { clearResults(); });
    connect(edNoSerie, &QLineEdit::returnPressed, this, [this] { RunAction([this] { Search(); }); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { RunAction([this] { Search(); }); });
    connect(btnShowPurchase, &QPushButton::clicked, this, [this] { RunAction([this] { ShowPurchase(); }); });
    connect(mnShowPurchase, &QAction::triggered, this, [this] { RunAction([this] { ShowPurchase(); }); });
    connect(btnShowSale, &QPushButton::clicked, this, [this] { RunAction([this] { ShowSale(); }); });
    connect(mnShowSale, &QAction::triggered, this, [this] { RunAction([this] { ShowSale(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the serial field already searches through returnPressed; as a default button, this
    // one would be clicked by the same key and search a second time.
    btnSearch->setDefault(false);
    btnSearch->setAutoDefault(false);
    clearResults();
}

TfrmGetNoSerie::~TfrmGetNoSerie() = default;

void TfrmGetNoSerie::clearResults() {
    for (QLabel* l : {lNoFactA, lDateA, lFour, lNoFactV, lDateV, lClient}) l->clear();
    // -1 rather than 0, as the tests for a found document accept any id from 0 up.
    PurchaseId = SaleId = -1;
    for (QPushButton* b : {btnShowPurchase, btnShowSale}) b->setEnabled(false);
    mnShowPurchase->setEnabled(false);
    mnShowSale->setEnabled(false);
}

void TfrmGetNoSerie::Search() {
    const QString serial = edNoSerie->text().trimmed();
    if (serial.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back on each way out, including the early return and an
    // exception from the query.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QThread::msleep(200);
    // Needed even though typing clears too: the same number can be searched twice in a row.
    clearResults();
    // Ascending order makes the last row win: with a purchase of 03/01 and a return to the
    // supplier of 10/02, the purchase block ends up showing the return. On equal dates the higher
    // ID_FACT wins.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT ID_FACT, DFACT, NOFACT, ID_TIERS, TYPE_ID FROM T_NO_SERIE "
                               "WHERE NO_SERIE = :NO_SERIE ORDER BY DFACT, ID_FACT"));
    q.ParamByName(QStringLiteral("NO_SERIE")).AsString(serial);
    q.Open();
    if (q.Eof()) {
        InfoBox(QStringLiteral("N° de série introuvable !"));
        return;
    }
    for (; !q.Eof(); q.Next()) {
        // The latest purchase (or return to a supplier) and the latest sale
        // (or return by a customer): documents of the purchase and sales tables.
        const int type = int(q.FieldByName(QStringLiteral("TYPE_ID")).AsInteger());
        if (type == serials::kAdjusted) continue;
        // Anything that is neither of these two types counts as a sale, so a new type needs its
        // own case here or it would land in the sales block.
        const bool purchase = type == serials::kBought || type == serials::kReturnedToSupplier;
        const int id = int(q.FieldByName(QStringLiteral("ID_FACT")).AsInteger());
        const qint64 party = q.FieldByName(QStringLiteral("ID_TIERS")).AsInteger();
        const QString date = q.FieldByName(QStringLiteral("DFACT")).IsNull()
            ? QString()
            : q.FieldByName(QStringLiteral("DFACT")).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        (purchase ? lNoFactA : lNoFactV)->setText(q.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed());
        (purchase ? lDateA : lDateV)->setText(date);
        (purchase ? lFour : lClient)->setText(DM()->PartyName(purchase, party));
        (purchase ? PurchaseId : SaleId) = id;
    }
    const bool p = PurchaseId >= 0 && HasDocOpener(kPurchaseHeader), s = SaleId >= 0 && HasDocOpener(kSaleHeader);
    btnShowPurchase->setEnabled(p);
    mnShowPurchase->setEnabled(p);
    btnShowSale->setEnabled(s);
    mnShowSale->setEnabled(s);
}

void TfrmGetNoSerie::ShowPurchase() {
    // The method is public, so it checks the id itself instead of relying on the disabled button.
    if (PurchaseId >= 0) OpenDocumentOf(kPurchaseHeader, this, PurchaseId);
}

void TfrmGetNoSerie::ShowSale() {
    if (SaleId >= 0) OpenDocumentOf(kSaleHeader, this, SaleId);
}
