/*
 * Shows the clients on one side and the articles on the other, and lets the user type a figure per
 * client and article: a selling price or a quota, as the kind given at construction decides.
 * Nothing is read until the first show; then each change of current client reloads the articles
 * with that client's figures. A single line edit floats over the figure cell of the current row
 * and follows it through row changes, scrolling and reloads. Enter stores the typed text in a
 * write step, reloads the list and moves on to the next article.
 */
#include "masterdata/ClientArticleGrid.h"
#include "masterdata/ClientPane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "masterdata/URptListPvClient.h"
#include "platform/Format.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// The one right checked for both kinds, quotas included.
const QString kRight = QStringLiteral("mnPxVente_Client");

// What differs between the kinds when a figure is written. The table and column names are
// concatenated into the SQL text, so they must stay constants; typed values travel only as
// parameters.
struct KindText {
    QString table; // PV_CLT, T_QUOTA_CLT
    QString column; // P_VENTE, QTE_C
    QString refusal;
};

// The texts are function statics, so the returned reference stays valid after the call. Whatever
// is not Price is treated as a quota.
const KindText& TextOf(ClientArticleKind k) {
    static const KindText price{QStringLiteral("PV_CLT"), QStringLiteral("P_VENTE"),
                                QStringLiteral("Le prix de vente doit être supérieur ou égal à zéro !")};
    static const KindText quota{QStringLiteral("T_QUOTA_CLT"), QStringLiteral("QTE_C"),
                                QStringLiteral("La quantité doit être supérieure ou égale à zéro !")};
    return k == ClientArticleKind::Price ? price : quota;
}

} // namespace

// Builds the widgets and connections only; the right and the data are read in showEvent. The
// actions that read or write go through RunAction.
TClientArticleGrid::TClientArticleGrid(ClientArticleKind kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    resize(900, 560);
    auto* lay = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    m_pane = new TClientPane(this);
    edCherche = m_pane->edCherche;
    grdClient = m_pane->grdClient;
    lNbClients = m_pane->lNbClients;
    body->addWidget(m_pane, 1);

    auto* right = new QVBoxLayout;
    grdArticle = new TDBGrid(this);
    grdArticle->setObjectName(QStringLiteral("grdArticle"));
    m_articles = new UQueryModel(this);
    m_articles->setKeyField(QStringLiteral("ID_ART"));
    grdArticle->setModel(m_articles);
    grdArticle->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(grdArticle, 1);
    auto* counts = new QHBoxLayout;
    lNbArticles = new QLabel(this);
    lNbArticles->setObjectName(QStringLiteral("lNbArticles"));
    lNbArtClt = new QLabel(this);
    lNbArtClt->setObjectName(QStringLiteral("lNbArtClt"));
    counts->addWidget(lNbArticles);
    counts->addWidget(lNbArtClt);
    counts->addStretch();
    right->addLayout(counts);
    body->addLayout(right, 2);
    lay->addLayout(body, 1);

    // A child of the viewport, not of the grid: visualRect gives viewport coordinates, so
    // placeEditor can use its result as the geometry without converting it.
    edValue = new QLineEdit(grdArticle->viewport());
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->hide();
    edValue->installEventFilter(this);

    btnEdit = FormButton(this, "btnEdit", QStringLiteral("Modifier"));
    btnEdit->setToolTip(QStringLiteral("Modifier les informations"));
    btnDelete = FormButton(this, "btnDelete", QStringLiteral("Supprimer"));
    btnDelete->setToolTip(QStringLiteral("Supprimer l'article sélectionné"));
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer"));
    btnPrint->setToolTip(QStringLiteral("Imprimer le listing des prix"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    lay->addLayout(ButtonRow({btnEdit, btnDelete, btnPrint}, {btnClose}));

    connect(btnEdit, &QPushButton::clicked, this, [this] { RunAction([this] { EditClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunAction([this] { DeleteClick(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { PrintClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdArticle, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { EditClick(); }); });
    connect(m_pane, &TClientPane::currentChanged, this, [this] { RunAction([this] { openArticles(); }); });
    // Must come after setModel above, because setting a model gives the view a new selection
    // model; a later setModel would lose this connection.
    connect(grdArticle->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { placeEditor(); });
    // Scrolling only moves the editor: the full form would replace the text being typed and scroll
    // back to the current row.
    connect(grdArticle->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeEditor(false); });
}

TClientArticleGrid::~TClientArticleGrid() = default;

// A dialog can be shown more than once, so m_shown keeps the loading to the first time. It is set
// before the loading starts, so a failed load is not repeated by the next show.
void TClientArticleGrid::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    RunAction([this] {
        m_canWrite = DM()->CanWrite(kRight, WC().CurrentUserId);
        openClients();
    });
}

// The callers go straight on to their work after this call, without testing a result, so they rely
// on DenyWrite not returning to them.
void TClientArticleGrid::requireWrite() const {
    if (!m_canWrite) DenyWrite();
}

// The articles are loaded directly only when open() returns false; a change of current client
// loads them through the currentChanged connection.
void TClientArticleGrid::openClients() {
    if (!m_pane->open()) openArticles();
}

int TClientArticleGrid::currentClient() const { return m_pane->current(); }

// Returns -1 when the grid gives no valid ID_ART; callers test for that value before writing.
int TClientArticleGrid::currentArticle() const {
    const QVariant v = grdArticle->fieldValue(QStringLiteral("ID_ART"));
    return v.isValid() ? v.toInt() : -1;
}

void TClientArticleGrid::setCurrentClient(int id) { m_pane->setCurrent(id); }

// An article that is not in the list leaves the current row as it is.
void TClientArticleGrid::setCurrentArticle(int id) {
    const int row = m_articles->findRow(QStringLiteral("ID_ART"), id);
    if (row >= 0) grdArticle->setCurrentRowIndex(row);
}

// The figure as the grid displays it, or an empty string without a current row.
QString TClientArticleGrid::currentFigure() const {
    const int row = grdArticle->currentRowIndex();
    if (row < 0) return QString();
    return m_articles->displayText(
        row,
        m_articles->fieldIndex(m_kind == ClientArticleKind::Price ? QStringLiteral("PV_CLT")
                                                                  : QStringLiteral("QTE_C")));
}

// Reloads every article with the current client's figure, keeping the article selected where
// possible. FIRST 1 holds each lookup to one value, since a subselect used as a column may not
// return several rows. An article without a figure still appears, with that column null.
void TClientArticleGrid::openArticles() {
    // Read before the query is replaced, while the grid still has its row.
    const int keepArt = currentArticle();
    // The customer's figure is looked up per shown row: the first screen comes
    // at once whatever the number of articles.
    const QString sql = m_kind == ClientArticleKind::Price
        ? QStringLiteral(
              "SELECT A.ID_ART, A.DESIG, A.P_VENTE, (SELECT FIRST 1 C.P_VENTE FROM PV_CLT C WHERE "
              "C.ID_CLIENT = :ID_CLIENT AND C.ID_ART = A.ID_ART) AS PV_CLT FROM FART A "
              "ORDER BY A.DESIG")
        : QStringLiteral(
              "SELECT A.ID_ART, A.DESIG, (SELECT FIRST 1 Q.QTE_C FROM T_QUOTA_CLT Q WHERE "
              "Q.ID_CLIENT = :ID_CLIENT AND Q.ID_ART = A.ID_ART) AS QTE_C, (SELECT FIRST 1 Q.QTE_P "
              "FROM T_QUOTA_CLT Q WHERE Q.ID_CLIENT = :ID_CLIENT AND Q.ID_ART = A.ID_ART) AS QTE_P "
              "FROM FART A ORDER BY A.DESIG");
    m_articles->setQuery(DM()->NARDEX, sql);
    m_articles->ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(currentClient());
    m_articles->open();
    m_articles->setTitle(QStringLiteral("ID_ART"), QStringLiteral("Code"));
    m_articles->setTitle(QStringLiteral("DESIG"), QStringLiteral("Désignation"));
    if (m_kind == ClientArticleKind::Price) {
        m_articles->setTitle(QStringLiteral("P_VENTE"), QStringLiteral("Px de vente"));
        m_articles->setTitle(QStringLiteral("PV_CLT"), QStringLiteral("PV Client"));
    } else {
        m_articles->setTitle(QStringLiteral("QTE_C"), QStringLiteral("Qté Cmdée"));
        m_articles->setTitle(QStringLiteral("QTE_P"), QStringLiteral("Qté prise"));
    }
    if (keepArt != -1) setCurrentArticle(keepArt);
    // Falls back to the first row when there was no article to keep or it is no longer listed.
    if (grdArticle->currentRowIndex() < 0 && m_articles->rowCount() > 0) grdArticle->setCurrentRowIndex(0);
    // A negative count means not counted yet.
    if (m_articleCount < 0) {
        // The articles do not change while the window is open: counted once.
        fb::Query n(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) FROM FART"));
        n.Open();
        m_articleCount = n.FieldByIndex(0).AsInteger();
    }
    // Unlike the article total, this count depends on the client and on what was just stored or
    // deleted, so it is read at each reload.
    fb::Query n(DM()->NARDEX,
                QStringLiteral("SELECT COUNT(*) FROM ") + TextOf(m_kind).table +
                    QStringLiteral(" WHERE ID_CLIENT = :ID_CLIENT"));
    n.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(currentClient());
    n.Open();
    lNbArticles->setText(QString::number(m_articleCount) + QStringLiteral(" Articles"));
    lNbArtClt->setText(QString::number(n.FieldByIndex(0).AsInteger()) + QStringLiteral(" Art/Clt"));
    placeEditor();
}

// Puts the open editor over the figure cell of the current row; does nothing while it is hidden.
// With `reload` the row is scrolled into view first and the text is replaced by the stored figure,
// dropping whatever was typed; without it only the position changes.
void TClientArticleGrid::placeEditor(bool reload) {
    if (!edValue->isVisible()) return;
    const int row = grdArticle->currentRowIndex();
    if (row < 0) {
        edValue->hide();
        return;
    }
    // PV_CLT is here the alias given in the list's SELECT, not the table of the same name; the
    // P_VENTE column of that list is the article's own price.
    const int col =
        m_articles->fieldIndex(m_kind == ClientArticleKind::Price ? QStringLiteral("PV_CLT") : QStringLiteral("QTE_C"));
    // Has to precede visualRect, which depends on the scroll position.
    if (reload) grdArticle->scrollTo(m_articles->index(row, col));
    edValue->setGeometry(grdArticle->visualRect(m_articles->index(row, col)));
    if (!reload) return;
    const QVariant v = m_articles->value(row, col);
    // A missing figure is offered as 0.00; storing that unchanged takes the delete path in
    // StoreValue, so no row is created.
    edValue->setText(v.isValid() ? v.value<Money>().toString(2) : QStringLiteral("0.00"));
    edValue->selectAll();
    edValue->setFocus();
}

// Works as a toggle: with the editor open, it closes it without storing the text.
void TClientArticleGrid::EditClick() {
    requireWrite();
    if (edValue->isVisible()) {
        edValue->hide();
        grdArticle->setFocus();
        return;
    }
    if (currentClient() == -1 || currentArticle() == -1) return;
    // Shown before it is placed, because placeEditor returns at once for a hidden editor.
    edValue->show();
    placeEditor();
}

// Checks and stores the editor's text for the current pair. Returns false when there is no client
// or article, when the text is refused, or when the write step fails; in the last two cases the
// editor stays open with the text as typed.
bool TClientArticleGrid::StoreValue() {
    requireWrite();
    const int client = currentClient(), art = currentArticle();
    if (client == -1 || art == -1) return false;
    const KindText& k = TextOf(m_kind);
    // Both columns (PV_CLT.P_VENTE, T_QUOTA_CLT.QTE_C) keep two decimals: a
    // value with more is told by the field's message, never stored rounded.
    NumericFormat format = PriceFormat(QString(), 2);
    format.negative = true; // a negative value gets the kind's own refusal
    const TypedNumber t = ReadTypedNumber(edValue->text(), format);
    const std::optional<Money> parsed = t.value;
    if (!parsed || *parsed < Money()) {
        NumericFormat wider = format;
        wider.decimals = 4;
        // Reads the text again with four decimals to find out why it was refused. 1.234 fails with
        // two but passes with four, so the field's own message is shown; letters fail both times
        // and -5 is read but is below zero, so both get the kind's refusal.
        const bool decimals = t.refused() && ReadTypedNumber(edValue->text(), wider).value.has_value();
        InfoBox(decimals ? t.refusal : k.refusal);
        edValue->setFocus();
        return false;
    }
    const Money value = *parsed;
    const bool ok = DM()->WriteStep([&] {
        fb::Connection& c = DM()->NARDEX;
        auto bind = [&](fb::Query& q) {
            q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(art);
        };
        // Zero is kept as the absence of a row: the pair is deleted and the step ends here.
        if (value.isZero()) {
            fb::Query q(c,
                        QStringLiteral("DELETE FROM ") + k.table +
                            QStringLiteral(" WHERE ID_CLIENT=:ID_CLIENT AND ID_ART=:ID_ART"));
            bind(q);
            q.ExecSQL();
            return;
        }
        // Every row of the pair takes the figure: a pair never holds two different ones.
        fb::Query u(c,
                    QStringLiteral("UPDATE ") + k.table + QStringLiteral(" SET ") + k.column +
                        QStringLiteral("=:V WHERE ID_CLIENT=:ID_CLIENT AND ID_ART=:ID_ART"));
        bind(u);
        u.ParamByName(QStringLiteral("V")).AsDecimal(value);
        // The number of rows updated tells whether the pair exists: 1 or more ends the step, 0
        // goes on to the insert. An update leaves QTE_P untouched, while a new quota row starts it
        // at 0.
        if (u.ExecSQL() > 0) return;
        fb::Query i(c,
                    m_kind == ClientArticleKind::Price
                        ? QStringLiteral("INSERT INTO PV_CLT (ID_CLIENT, ID_ART, P_VENTE) VALUES (:ID_CLIENT, "
                                         ":ID_ART, :V)")
                        : QStringLiteral("INSERT INTO T_QUOTA_CLT (ID_CLIENT, ID_ART, QTE_C, QTE_P) VALUES "
                                         "(:ID_CLIENT, :ID_ART, :V, 0)"));
        bind(i);
        i.ParamByName(QStringLiteral("V")).AsDecimal(value);
        i.ExecSQL();
    });
    if (!ok) return false;
    // Re-read and go on with the next article.
    openArticles();
    // Selects the stored article by its id, so that the step to the next row counts from it and
    // not from where the reload left the grid.
    setCurrentArticle(art);
    const int row = grdArticle->currentRowIndex();
    // With three articles, storing on row 1 moves to row 2; storing on row 2, the last, stays
    // there.
    if (row >= 0 && row + 1 < m_articles->rowCount()) grdArticle->setCurrentRowIndex(row + 1);
    placeEditor();
    return true;
}

// Removes the client's figure for the article, after confirmation. The article itself stays in the
// list, and the reload shows it without a figure.
void TClientArticleGrid::DeleteClick() {
    requireWrite();
    const int client = currentClient(), art = currentArticle();
    if (client == -1 || art == -1) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return;
    const KindText& k = TextOf(m_kind);
    if (!DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX,
                        QStringLiteral("DELETE FROM ") + k.table +
                            QStringLiteral(" WHERE ID_CLIENT=:ID_CLIENT AND ID_ART=:ID_ART"));
            q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(client);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(art);
            q.ExecSQL();
        }))
        return;
    openArticles();
}

// Needs a client but no write right, and takes no account of the selected article.
void TClientArticleGrid::PrintClick() {
    const int client = currentClient();
    if (client == -1) return;
    PreviewClientPriceList(this, client,
                           m_kind == ClientArticleKind::Price ? PriceListContent::Prices : PriceListContent::Quotas);
}

// Handles the editor's keys before the line edit sees them. Returning true ends the event here;
// otherwise Escape would reach the dialog and close the window, and Enter could press its default
// button.
bool TClientArticleGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edValue) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                RunAction([this] { StoreValue(); });
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                edValue->hide();
                grdArticle->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // A double click on the open editor closes it without storing, the counterpart of the
            // double click on the grid that opens it.
            edValue->hide();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
