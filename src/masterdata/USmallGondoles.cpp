/*
 * Arranges articles on numbered boards, each a grid of Rows by Cols cells, by dragging them from a
 * searchable list. A board exists in T_SMALL_GOND only through its article rows, so a new one is
 * stored when its first article is placed. Every change is written at once, and LoadBoard then
 * redraws the grid from the table. State is "B" while a stored board is browsed and "I" while a
 * new one is still empty; IdGond is -1 when no stored board is shown. The event filter turns mouse
 * drags into calls to the placing, swapping and removing methods.
 */
#include "masterdata/USmallGondoles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "platform/Colors.h"
#include "printing/QueryRows.h"
#include "printing/RunLayout.h"
#include "printing/URptSmall_Gondole.h"
#include "ui/Modal.h"
#include "ui/UFormHelpers.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"

namespace {
// Two private formats tell the sources apart: the first carries an article id from the list, the
// second a cell position on the board. The drop code picks its action from the format alone.
const char* const kArticleMime = "application/x-nardex-article";
const char* const kCellMime = "application/x-nardex-cell";
const int kIdRole = Qt::UserRole;
// Used both for the screen and for the printout, so they show the same rows in the same order.
const QString kBoardRowsSql =
    QStringLiteral("SELECT ID_GOND, NUM, ID_ART FROM T_SMALL_GOND WHERE ID_GOND=:ID_GOND ORDER BY NUM");
} // namespace

TfrmSmallGondoles::TfrmSmallGondoles(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSmallGondoles"));
    setWindowTitle(QStringLiteral("Petites gondoles"));
    resize(1100, 640);
    auto* lay = new QVBoxLayout(this);
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    // The tool bar and the status bar accept drops because a cell dragged onto either is removed
    // from the board.
    toolBar->setAcceptDrops(true);
    auto* tb = new QHBoxLayout(toolBar);
    tb->setContentsMargins(0, 0, 0, 0);
    btnNew = FormButton(toolBar, "btnNew", QStringLiteral("Nouveau"));
    btnCancel = FormButton(toolBar, "btnCancel", QStringLiteral("Annuler"));
    btnDeleteBoard = FormButton(toolBar, "btnDeleteBoard", QStringLiteral("Supprimer le tableau"));
    btnRemoveArticle = FormButton(toolBar, "btnRemoveArticle", QStringLiteral("Supprimer l'article"));
    btnPrint = FormButton(toolBar, "btnPrint", QStringLiteral("Imprimer"));
    btnPrior = FormButton(toolBar, "btnPrior", QStringLiteral("<"));
    btnNext = FormButton(toolBar, "btnNext", QStringLiteral(">"));
    lBoardNo = new QLabel(toolBar);
    lBoardNo->setObjectName(QStringLiteral("lBoardNo"));
    btnClose = FormButton(toolBar, "btnClose", QStringLiteral("Fermer"));
    // "&Menu...": the same commands, each item following its button.
    btnMenu = FormButton(toolBar, "btnMenu", QStringLiteral("&Menu..."));
    auto* menu = new QMenu(btnMenu);
    menu->setObjectName(QStringLiteral("pmBoard"));
    for (QPushButton* b : {btnNew, btnCancel, btnDeleteBoard, btnRemoveArticle, btnPrint}) {
        QAction* a = menu->addAction(b->text());
        // The name links an action to its button: "btnNew" gives "mnNew" here, and the lambda
        // below turns "mnNew" back into "btnNew". A button added to this loop needs the "btn"
        // prefix.
        a->setObjectName(QStringLiteral("mn") + b->objectName().mid(3));
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    // Enabled states are copied each time the menu opens, so UpdateButtons only has to look after
    // the buttons.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* a : menu->actions())
            if (auto* b = findChild<QPushButton*>(QStringLiteral("btn") + a->objectName().mid(2)))
                a->setEnabled(b->isEnabled());
    });
    btnMenu->setMenu(menu);
    for (QWidget* w : std::initializer_list<QWidget*>{btnNew, btnCancel, btnDeleteBoard, btnRemoveArticle, btnPrint,
                                                      btnPrior, lBoardNo, btnNext, btnMenu})
        tb->addWidget(w);
    tb->addStretch(1);
    tb->addWidget(btnClose);
    lay->addWidget(toolBar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Chercher : "), this));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    search->addWidget(edSearch, 1);
    left->addLayout(search);
    auto* fam = new QHBoxLayout;
    fam->addWidget(new QLabel(QStringLiteral("Famille : "), this));
    cbFamille = new QComboBox(this);
    cbFamille->setObjectName(QStringLiteral("cbFamille"));
    fam->addWidget(cbFamille, 1);
    left->addLayout(fam);
    grdArticles = new QTableWidget(0, 2, this);
    grdArticles->setObjectName(QStringLiteral("grdArticles"));
    grdArticles->setHorizontalHeaderLabels({QStringLiteral("Ident."), QStringLiteral("Désignation")});
    grdArticles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdArticles->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdArticles->setSelectionMode(QAbstractItemView::SingleSelection);
    grdArticles->verticalHeader()->setVisible(false);
    grdArticles->horizontalHeader()->setStretchLastSection(true);
    grdArticles->setAlternatingRowColors(true);
    grdArticles->setStyleSheet(QStringLiteral("QTableWidget { background: white; alternate-background-color: %1; }")
                                   .arg(ColorFromWin(16053492).name()));
    left->addWidget(grdArticles, 1);
    body->addLayout(left, 1);
    grdBoard = new QTableWidget(Rows, Cols, this);
    grdBoard->setObjectName(QStringLiteral("grdBoard"));
    grdBoard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdBoard->setSelectionMode(QAbstractItemView::SingleSelection);
    grdBoard->horizontalHeader()->setVisible(false);
    grdBoard->verticalHeader()->setVisible(false);
    grdBoard->setWordWrap(true);
    // Item views receive drag and mouse events on their viewport, so drops are enabled there and
    // the filter below is installed there too.
    grdBoard->viewport()->setAcceptDrops(true);
    body->addWidget(grdBoard, 3);
    lay->addLayout(body, 1);
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setAcceptDrops(true);
    lay->addWidget(statusBar);

    for (QObject* o :
         std::initializer_list<QObject*>{grdArticles->viewport(), grdBoard->viewport(), toolBar, statusBar})
        o->installEventFilter(this);

    connect(btnNew, &QPushButton::clicked, this, [this] { RunAction([this] { NewBoard(); }); });
    // NewBoard leaves m_index alone, so reloading brings back the board that was shown before.
    connect(btnCancel, &QPushButton::clicked, this, [this] { RunAction([this] { LoadBoard(); }); });
    connect(btnDeleteBoard, &QPushButton::clicked, this, [this] { RunAction([this] { DeleteBoard(); }); });
    connect(btnRemoveArticle, &QPushButton::clicked, this, [this] { RunAction([this] { RemoveSelected(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { Print(); }); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { RunAction([this] { PriorBoard(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { RunAction([this] { NextBoard(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(edSearch, &QLineEdit::textChanged, this, [this] { RunAction([this] { FillArticleList(); }); });
    // activated fires only on a choice by the user, so filling the box in Prepare does not run the
    // article query.
    connect(cbFamille, &QComboBox::activated, this, [this] { RunAction([this] { FillArticleList(); }); });
}

void TfrmSmallGondoles::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

// Runs once, at the first show, and opens on the last board. A later show keeps the current board
// and filters.
void TfrmSmallGondoles::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    RestoreFormPosition(this);
    readBoards();
    // Gives -1 when there are no boards, which LoadBoard treats as nothing to show.
    m_index = int(m_boards.size()) - 1;
    cbFamille->clear();
    // The blank first entry carries -1, which FillArticleList reads as all families.
    cbFamille->addItem(QString(), QVariant(qint64(-1)));
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE"));
        q.Open();
        for (; !q.Eof(); q.Next())
            cbFamille->addItem(q.FieldByIndex(1).AsString().trimmed(), QVariant(q.FieldByIndex(0).AsInteger()));
    }
    edSearch->clear();
    cbFamille->setCurrentIndex(0);
    FillArticleList();
    LoadBoard();
    // Comes after LoadBoard, whose resizeRowsToContents would otherwise undo the row heights set
    // here.
    SizeCells();
}

// The right is looked up again at each change, for the current user. Callers test no result, so
// they depend on DenyWrite not returning.
void TfrmSmallGondoles::requireWrite() const {
    if (!DM()->CanWrite(artrights::ListArt, WC().CurrentUserId)) DenyWrite();
}

// Rebuilds the list of board ids from the article rows. Ids are sorted, so a board's index in
// m_boards is also its rank on screen.
void TfrmSmallGondoles::readBoards() {
    m_boards.clear();
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT DISTINCT ID_GOND FROM T_SMALL_GOND ORDER BY ID_GOND"));
    q.Open();
    for (; !q.Eof(); q.Next()) m_boards.push_back(q.FieldByIndex(0).AsInteger());
}

// Shows the rank, not the stored id: index 2 is displayed as "3". State must be set before the
// call, since "I" shows the word for a new board instead.
void TfrmSmallGondoles::showBoardNo() {
    BoardNo = m_boards.empty() ? 0 : m_index + 1;
    lBoardNo->setText(State == QLatin1String("I") ? QStringLiteral("Nouveau") : QString::number(BoardNo));
}

// Rebuilds the article list from the search box and the family box. The SQL grows by one condition
// per filter in use, and a parameter may be bound only if its condition was added, which is why
// the same tests appear twice.
void TfrmSmallGondoles::FillArticleList() {
    // Fixed fragments; the typed text and the family are bound.
    QString sql = QStringLiteral("SELECT ID_ART, DESIG FROM FART");
    QStringList where;
    const QString text = edSearch->text();
    const qint64 fam = cbFamille->currentIndex() < 0 ? -1 : cbFamille->currentData().toLongLong();
    // An article matches if its designation contains the text as typed, or in capitals on both
    // sides. The casts give the parameters their own size; otherwise Firebird would size them
    // after DESIG and could reject a longer pattern.
    if (!text.isEmpty())
        where << QStringLiteral(
            "(DESIG LIKE CAST(:S_TEXT AS VARCHAR(420) CHARACTER SET UTF8) ESCAPE '\\' OR "
            "UPPER(DESIG) LIKE CAST(:S_UPPER AS VARCHAR(420) CHARACTER SET UTF8) ESCAPE '\\')");
    if (fam >= 0) where << QStringLiteral("ID_FAM = :ID_FAM");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY DESIG");
    fb::Query q(DM()->NARDEX, sql);
    if (!text.isEmpty()) {
        // The surrounding % signs are added after likeEscaped, so they stay wildcards; the typed
        // text is prepared for the ESCAPE clause.
        const QString pattern = QStringLiteral("%") + TListFrame::likeEscaped(text) + QStringLiteral("%");
        q.ParamByName(QStringLiteral("S_TEXT")).AsString(pattern);
        q.ParamByName(QStringLiteral("S_UPPER")).AsString(pattern.toUpper());
    }
    if (fam >= 0) q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(fam);
    q.Open();
    grdArticles->setRowCount(0);
    for (int r = 0; !q.Eof(); q.Next(), ++r) {
        grdArticles->insertRow(r);
        const qint64 id = q.FieldByIndex(0).AsInteger();
        auto* idItem = new QTableWidgetItem(QString::number(id));
        // The drag code reads the article id from this item, not from its text.
        idItem->setData(kIdRole, id);
        grdArticles->setItem(r, 0, idItem);
        grdArticles->setItem(r, 1, new QTableWidgetItem(q.FieldByIndex(1).AsString().trimmed()));
    }
    statusBar->showMessage(QString::number(grdArticles->rowCount()) + QStringLiteral(" Articles"));
}

// Redraws the board at m_index from the table and always ends in browsing mode, which makes it the
// common last step after a change and also the way to cancel a new board.
void TfrmSmallGondoles::LoadBoard() {
    grdBoard->clearContents();
    if (m_boards.empty()) {
        IdGond = -1;
        m_index = -1;
    } else {
        // Keeps the index valid after a deletion: removing the last of three boards leaves index 2
        // with two boards, so it becomes 1. Removing the middle one keeps index 1, which now shows
        // the former third board.
        m_index = std::clamp(m_index, 0, int(m_boards.size()) - 1);
        IdGond = m_boards[size_t(m_index)];
        fb::Query q(DM()->NARDEX, kBoardRowsSql);
        q.ParamByName(QStringLiteral("ID_GOND")).AsInteger(IdGond);
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const int num = int(q.FieldByName(QStringLiteral("NUM")).AsInteger());
            // A position outside the grid is skipped; it would give a row the table does not have.
            if (num < 1 || num > Rows * Cols) continue;
            const qint64 art = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
            auto* item = new QTableWidgetItem(DM()->ArticleName(art).trimmed());
            item->setData(kIdRole, art);
            item->setBackground(ColorFromWin(15790320));
            item->setTextAlignment(Qt::AlignCenter);
            // Positions count from 1, row by row: 1 is the top left cell and Cols + 1 the first
            // cell of the second row.
            grdBoard->setItem((num - 1) / Cols, (num - 1) % Cols, item);
        }
    }
    // Set before showBoardNo and UpdateButtons, as both read it.
    State = QStringLiteral("B");
    showBoardNo();
    grdBoard->resizeRowsToContents();
    UpdateButtons();
}

QString TfrmSmallGondoles::CellText(int row, int col) const {
    const QTableWidgetItem* i = grdBoard->item(row, col);
    return i ? i->text() : QString();
}

// Returns 0 for an empty cell, so callers use 0 to mean no article.
qint64 TfrmSmallGondoles::CellArticle(int row, int col) const {
    const QTableWidgetItem* i = grdBoard->item(row, col);
    return i ? i->data(kIdRole).toLongLong() : 0;
}

// Asks the table, not the screen, whether the current board already holds the article, and tells
// the user when it does. SwapCells needs this uniqueness, because it finds rows by article.
bool TfrmSmallGondoles::ArticleNotOnBoard(qint64 idArt) {
    // A board that is not stored yet has no rows to clash with.
    if (IdGond < 0) return true;
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT FIRST 1 1 FROM T_SMALL_GOND WHERE ID_GOND=:ID_GOND AND ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("ID_GOND")).AsInteger(IdGond);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.Open();
    if (q.Eof()) return true;
    InfoBox(QStringLiteral("Cet article est déjà dans la grille !"));
    return false;
}

// Handles an article dragged from the list: checks the right, the cell and duplicates, then places
// it. Dropping on an occupied cell replaces the article there. Returns true once PlaceArticle has
// been called, whether or not the write succeeded.
bool TfrmSmallGondoles::DropArticle(qint64 idArt, int row, int col) {
    requireWrite();
    if (row < 0 || row >= Rows || col < 0 || col >= Cols) return false;
    if (!ArticleNotOnBoard(idArt)) return false;
    PlaceArticle(idArt, Position(row, col));
    return true;
}

void TfrmSmallGondoles::PlaceArticle(qint64 idArt, int position) {
    requireWrite();
    // A copy outside the lambda, so that the id generated for a new board is still known when the
    // boards are reread. IdGond itself changes only in LoadBoard.
    qint64 board = IdGond;
    const bool ok = DM()->WriteStep([&] {
        if (board < 0) board = DM()->GenId(QStringLiteral("GEN_ID_TABLE"));
        fb::Query upd(DM()->NARDEX,
                      QStringLiteral("UPDATE T_SMALL_GOND SET ID_ART=:ID_ART WHERE ID_GOND=:ID_GOND AND NUM=:NUM"));
        upd.Bind(
            {{QStringLiteral("ID_ART"), idArt}, {QStringLiteral("ID_GOND"), board}, {QStringLiteral("NUM"), position}});
        // ExecSQL gives the number of rows changed. One or more means the cell was occupied and
        // now has the new article; zero means the row has to be inserted. The return leaves only
        // the lambda.
        if (upd.ExecSQL() > 0) return;
        fb::Query ins(
            DM()->NARDEX,
            QStringLiteral("INSERT INTO T_SMALL_GOND (ID_GOND, NUM, ID_ART) VALUES (:ID_GOND, :NUM, :ID_ART)"));
        ins.Bind(
            {{QStringLiteral("ID_ART"), idArt}, {QStringLiteral("ID_GOND"), board}, {QStringLiteral("NUM"), position}});
        ins.ExecSQL();
    });
    // After a failed write the screen and State stay as they were, so a new board can still
    // receive its first article.
    if (!ok) return;
    if (IdGond < 0) {
        // The new board is stored: it takes its place among the boards.
        readBoards();
        // Locates the stored board by id, since its rank depends on the sort order; if it is not
        // found, the last board is shown.
        const auto it = std::find(m_boards.begin(), m_boards.end(), board);
        m_index = it == m_boards.end() ? int(m_boards.size()) - 1 : int(it - m_boards.begin());
    }
    LoadBoard();
}

// Moves an article to another cell of the board. Dragging an empty cell, or dropping one on
// itself, changes nothing.
void TfrmSmallGondoles::DropCell(int fromRow, int fromCol, int toRow, int toCol) {
    if (toRow < 0 || toRow >= Rows || toCol < 0 || toCol >= Cols) return;
    if (CellArticle(fromRow, fromCol) == 0 || (fromRow == toRow && fromCol == toCol)) return;
    SwapCells(Position(fromRow, fromCol), Position(toRow, toCol));
}

// Exchanges two cells, or simply moves the article when the target is empty.
void TfrmSmallGondoles::SwapCells(int fromPosition, int toPosition) {
    requireWrite();
    if (IdGond < 0) return;
    // Both articles are read from the grid before any update, because the statements below
    // identify rows by article and not by position.
    const qint64 fromArt = CellArticle((fromPosition - 1) / Cols, (fromPosition - 1) % Cols);
    const qint64 toArt = CellArticle((toPosition - 1) / Cols, (toPosition - 1) % Cols);
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("UPDATE T_SMALL_GOND SET NUM=:NUM WHERE ID_GOND=:ID_GOND AND ID_ART=:ID_ART"));
        q.Bind({{QStringLiteral("NUM"), toPosition},
                {QStringLiteral("ID_GOND"), IdGond},
                {QStringLiteral("ID_ART"), fromArt}});
        // With article 12 at position 1 and 30 at position 5, both rows hold 5 after this update.
        // Selecting by article lets the second one move only 30 to position 1; selecting by NUM
        // would move both.
        q.ExecSQL();
        if (toArt != 0) {
            q.Bind({{QStringLiteral("NUM"), fromPosition},
                    {QStringLiteral("ID_GOND"), IdGond},
                    {QStringLiteral("ID_ART"), toArt}});
            q.ExecSQL();
        }
    });
    LoadBoard();
}

// Clears one position. The board list is not reread, so a board that loses its last article stays
// on screen, empty, and can still receive articles under the same id.
void TfrmSmallGondoles::RemoveCell(int position) {
    requireWrite();
    if (IdGond < 0) return;
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_SMALL_GOND WHERE ID_GOND=:ID_GOND AND NUM=:NUM"));
        q.Bind({{QStringLiteral("ID_GOND"), IdGond}, {QStringLiteral("NUM"), position}});
        q.ExecSQL();
    });
    LoadBoard();
}

void TfrmSmallGondoles::RemoveSelected() {
    const QModelIndex i = grdBoard->currentIndex();
    if (!i.isValid() || CellArticle(i.row(), i.column()) == 0) return;
    RemoveCell(Position(i.row(), i.column()));
}

// Only prepares an empty grid: nothing is written and no id is taken until PlaceArticle stores the
// first article. Ignored when a new board is already open.
void TfrmSmallGondoles::NewBoard() {
    if (State != QLatin1String("B")) return;
    IdGond = -1;
    grdBoard->clearContents();
    State = QStringLiteral("I");
    showBoardNo();
    UpdateButtons();
}

// Deletes all the rows of the shown board after confirmation; with its rows gone, the board no
// longer exists.
void TfrmSmallGondoles::DeleteBoard() {
    requireWrite();
    if (State != QLatin1String("B") || IdGond < 0) return;
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ce tableau ?"), mtWarning, mbYesNo) != mrYes) return;
    if (!DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("DELETE FROM T_SMALL_GOND WHERE ID_GOND=:ID_GOND"));
            q.ParamByName(QStringLiteral("ID_GOND")).AsInteger(IdGond);
            q.ExecSQL();
        }))
        return;
    readBoards();
    // m_index still has its old value here and LoadBoard brings it back into range.
    LoadBoard();
}

// Reloads even on the first board, which picks up rows changed elsewhere.
void TfrmSmallGondoles::PriorBoard() {
    if (m_index > 0) --m_index;
    LoadBoard();
}

void TfrmSmallGondoles::NextBoard() {
    if (m_index + 1 < int(m_boards.size())) ++m_index;
    LoadBoard();
}

void TfrmSmallGondoles::Print() {
    // A new board has no stored rows to print.
    if (IdGond < 0) return;
    TfrmRptSmall_Gondole rpt;
    rpt.IdGond = IdGond;
    QueryRows rows(DM()->NARDEX, kBoardRowsSql);
    rows.query().ParamByName(QStringLiteral("ID_GOND")).AsInteger(IdGond);
    // The report gets the address of a local object, so RunLayout has to finish before rows goes
    // out of scope.
    rpt.Report().source = &rows;
    RunLayout(rpt, this);
}

// Shares the grid's size equally among its cells, keeping back 20 pixels each way. The floor of 10
// covers a very small grid, where the division would give zero or a negative size.
void TfrmSmallGondoles::SizeCells() {
    const int w = (grdBoard->width() - 20) / Cols, h = (grdBoard->height() - 20) / Rows;
    for (int c = 0; c < Cols; ++c) grdBoard->setColumnWidth(c, std::max(w, 10));
    for (int r = 0; r < Rows; ++r) grdBoard->setRowHeight(r, std::max(h, 10));
}

void TfrmSmallGondoles::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    SizeCells();
}

// Derives the buttons from State, IdGond and m_index, so it must run after any of them changes. A
// new board can only be cancelled or filled: moving, deleting and printing are disabled.
void TfrmSmallGondoles::UpdateButtons() {
    const bool browse = State == QLatin1String("B");
    btnNew->setEnabled(browse);
    btnDeleteBoard->setEnabled(browse && !m_boards.empty() && IdGond >= 0);
    btnCancel->setEnabled(!browse);
    btnPrint->setEnabled(IdGond >= 0);
    btnPrior->setEnabled(browse && m_index > 0);
    btnNext->setEnabled(browse && m_index + 1 < int(m_boards.size()));
}

// ---------------------------------------------------------------- drag and drop

bool TfrmSmallGondoles::eventFilter(QObject* watched, QEvent* event) {
    // Static because the press and the moves that follow arrive in separate calls.
    static QPoint pressAt;
    const bool fromList = watched == grdArticles->viewport();
    const bool onBoard = watched == grdBoard->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (fromList || onBoard) pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!(fromList || onBoard) || !(m->buttons() & Qt::LeftButton)) break;
        // The distance is the sum of both directions: 15 across and 9 down is still a click, 15
        // and 10 starts a drag.
        if ((m->position().toPoint() - pressAt).manhattanLength() < 25) break;
        auto* mime = new QMimeData;
        if (fromList) {
            // Uses the point of the press, not the current one, which may already lie over a
            // neighbouring row.
            const QModelIndex i = grdArticles->indexAt(pressAt);
            if (!i.isValid()) break;
            mime->setData(QLatin1String(kArticleMime),
                          QByteArray::number(grdArticles->item(i.row(), 0)->data(kIdRole).toLongLong()));
        } else {
            const QModelIndex i = grdBoard->indexAt(pressAt);
            if (!i.isValid() || CellArticle(i.row(), i.column()) == 0) break;
            mime->setData(QLatin1String(kCellMime), QByteArray::number(Position(i.row(), i.column())));
            // Marks the cell being dragged; the reload after the drag clears the colour if nothing
            // was dropped.
            grdBoard->item(i.row(), i.column())->setBackground(Qt::red);
        }
        auto* drag = new QDrag(watched);
        drag->setMimeData(mime);
        // Blocks until the button is released. The drop is handled meanwhile, in a nested call of
        // this same filter.
        drag->exec(Qt::MoveAction);
        RunAction([this] {
            // A new board that is still empty is left alone, since LoadBoard would abandon it. A
            // successful first drop has already set State back to "B".
            if (State == QLatin1String("B")) LoadBoard();
        });
        // Keeps the table from also treating the movement as a selection.
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves the two cases. The
        // board takes both formats, the two bars only cells.
        auto* d = static_cast<QDropEvent*>(event);
        const bool ok = onBoard
            ? (d->mimeData()->hasFormat(QLatin1String(kArticleMime)) ||
               d->mimeData()->hasFormat(QLatin1String(kCellMime)))
            : (watched == toolBar || watched == statusBar) && d->mimeData()->hasFormat(QLatin1String(kCellMime));
        if (ok) {
            // Shows the target by making the cell under the mouse the current one.
            if (onBoard) grdBoard->setCurrentIndex(grdBoard->indexAt(d->position().toPoint()));
            d->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(event);
        const QMimeData* mime = d->mimeData();
        if (onBoard) {
            const QModelIndex to = grdBoard->indexAt(d->position().toPoint());
            // A drop beside the cells has no position to write to.
            if (!to.isValid()) break;
            if (mime->hasFormat(QLatin1String(kArticleMime))) {
                const qint64 id = mime->data(QLatin1String(kArticleMime)).toLongLong();
                RunAction([&] { DropArticle(id, to.row(), to.column()); });
            } else if (mime->hasFormat(QLatin1String(kCellMime))) {
                const int from = mime->data(QLatin1String(kCellMime)).toInt();
                // Turns the position back into row and column, the same arithmetic as in
                // LoadBoard: position 1 gives 0 and 0.
                RunAction([&] { DropCell((from - 1) / Cols, (from - 1) % Cols, to.row(), to.column()); });
            }
            d->acceptProposedAction();
            return true;
        }
        if ((watched == toolBar || watched == statusBar) && mime->hasFormat(QLatin1String(kCellMime))) {
            const int from = mime->data(QLatin1String(kCellMime)).toInt();
            RunAction([&] { RemoveCell(from); });
            d->acceptProposedAction();
            return true;
        }
        break;
    }
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

// On a new board, Escape or closing the window only drops that board and returns to the previous
// one; a second attempt then closes. The Close button calls done directly and skips this step.
void TfrmSmallGondoles::reject() {
    if (State != QLatin1String("B")) {
        RunAction([this] { LoadBoard(); });
        return;
    }
    done(QDialog::Rejected);
}

// Both ways of closing end here, so the window position is saved for either.
void TfrmSmallGondoles::done(int r) {
    SaveFormPosition(this);
    QDialog::done(r);
}
