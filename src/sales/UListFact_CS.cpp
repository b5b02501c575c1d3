#include "sales/UListFact_CS.h"
#include "core/HookSlots.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/KeptPeriod.h"
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "documents/UFilterFact.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Query.h"
#include "masterdata/UClient.h"
#include "money/DocTotalSql.h"
#include "platform/Format.h"
#include "ui/ListTotal.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {
HookSlot<TicketEditorFn> g_ticketEditor("TicketEditor");

// A customer code of the counter program is text: only a number names a row of
// FCL (anything else has no name rather than failing the reading).
QString counterListSelect() {
    return QStringLiteral(
               "SELECT ID_FACT, DFACT, HFACT, ID_CLIENT, NO_CHQ, MT_CHQ, MT_ESP, %1 AS TOT, "
               "(SELECT C.NOM FROM FCL C WHERE C.ID_CLIENT = IIF(TRIM(T.ID_CLIENT) SIMILAR TO "
               "'[0-9]{1,9}', CAST(TRIM(T.ID_CLIENT) AS INTEGER), NULL)) AS NOM FROM FENT_CS T")
        .arg(TicketTotalSql(QStringLiteral("T")));
}
} // namespace

void SetTicketEditor(TicketEditorFn editor) { g_ticketEditor.set(std::move(editor)); }
bool HasTicketEditor() { return bool(g_ticketEditor); }
bool OpenTicketEditor(QWidget* parent, qint64 idFact) {
    if (!g_ticketEditor.ready()) return false;
    return g_ticketEditor.get()(parent, idFact);
}

TicketTotals ReadTicketTotals(const std::vector<TListFrame::FilterTerm>& terms) {
    QStringList cond;
    for (const auto& t : terms) cond << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT COUNT(*), SUM(%1) FROM FENT_CS").arg(TicketTotalSql()) +
                    (cond.isEmpty() ? QString() : QStringLiteral(" WHERE ") + cond.join(QStringLiteral(" AND "))));
    for (const auto& t : terms)
        for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
    q.Open();
    TicketTotals r;
    if (!q.Eof()) {
        r.count = q.FieldByIndex(0).AsInteger();
        r.total = q.FieldByIndex(1).AsDecimal();
    }
    return r;
}

std::optional<qint64> ReadLowestTicketId(const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid() || from > to) return std::nullopt;
    // The least of each day's lowest number, which the index on the date and
    // the number gives in a few page reads, whatever the order in which
    // numbers and dates were given. Over a longer period, the least number
    // alone in its statement: the date index marks the period's tickets and
    // the numbers' index is read up to the first of them (index pages only,
    // but as many as there are tickets numbered below the period).
    fb::Query q(DM()->NARDEX,
                from.daysTo(to) < TListFrame::kDayByDayMax
                    ? TListFrame::PeriodDaysSql() +
                        QStringLiteral("SELECT MIN((SELECT FIRST 1 ID_FACT FROM FENT_CS WHERE DFACT = DAYS.D_DAY "
                                       "ORDER BY DFACT, ID_FACT)) FROM DAYS")
                    : QStringLiteral("SELECT MIN(ID_FACT) FROM FENT_CS WHERE DFACT>=:DATE_D AND DFACT<=:DATE_F"));
    q.ParamByName(QStringLiteral("DATE_D")).AsDate(from);
    q.ParamByName(QStringLiteral("DATE_F")).AsDate(to);
    q.Open();
    if (q.Eof() || q.FieldByIndex(0).IsNull()) return std::nullopt;
    return q.FieldByIndex(0).AsInteger();
}

TfrmListFact_CS::TfrmListFact_CS(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListFact_CS"));
    setWindowTitle(QStringLiteral("Listing des Tickets"));
    resize(640, 520);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Chercher"), this));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setMaxLength(10);
    top->addWidget(edSearch);
    top->addStretch(1);
    lTotFact = new QLabel(this);
    lTotFact->setObjectName(QStringLiteral("lTotFact"));
    top->addWidget(lTotFact);
    lay->addLayout(top);

    TListFrame::Config cfg;
    cfg.select = counterListSelect();
    cfg.orderBy = QStringLiteral("ID_FACT DESC");
    cfg.keyField = QStringLiteral("ID_FACT");
    cfg.gridName = QStringLiteral("grdFact_CS");
    cfg.alternateRowColor.reset();
    cfg.columns = {{QStringLiteral("ID_FACT"), QStringLiteral("No Ticket")},
                   {QStringLiteral("DFACT"), QStringLiteral("Date")},
                   {QStringLiteral("NOM"), QStringLiteral("Client")},
                   {QStringLiteral("TOT"), QStringLiteral("Montant")}};
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->rowColor = [this](int row) -> std::optional<QColor> {
        const QVariant v = List->value(row, QStringLiteral("TOT"));
        if (v.metaType() == QMetaType::fromType<Money>() && v.value<Money>() < Money()) return QColor(0xFB, 0xE7, 0xAA);
        return std::nullopt;
    };
    lay->addWidget(List, 1);
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Mise à jour Facture"), TListFrame::NeedsRow,
                              [this] { OpenTicket(); });
    mnFilter = List->addCommand(
        QStringLiteral("Filter"), QStringLiteral("Fil&trer"), 0,
        [this] {
            TfrmFilterFact dlg(this);
            dlg.DocKind = QStringLiteral("V");
            dlg.IdParty = IdClient;
            dlg.PartyName = ClientName;
            dlg.DateD = DateD;
            dlg.DateF = DateF;
            dlg.MtMin = MtMin;
            dlg.MtMax = MtMax;
            if (ShowModal(&dlg) != 1) return;
            IdClient = dlg.IdParty;
            ClientName = dlg.PartyName;
            DateD = dlg.DateD;
            DateF = dlg.DateF;
            MtMin = dlg.MtMin;
            MtMax = dlg.MtMax;
            ApplyFilter();
        },
        [this] { return m_rows > 0; });
    mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0,
                                      [this] { CancelFilter(); });
    mnClient = List->addCommand(QStringLiteral("Client"), QStringLiteral("Client"), TListFrame::NeedsRow,
                                [this] { ShowClient(); });
    List->setOpenCommand(mnEdit);
    if (auto* b = List->button(mnEdit)) b->setToolTip(QStringLiteral("Modifier les informations"));
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, &TfrmListFact_CS::reject);
    List->finishButtonRow({btnClose});
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlCount"));
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));

    connect(edSearch, &QLineEdit::textEdited, this,
            [this](const QString& t) { RunAction([this, t] { SearchNumber(t); }); });
    auto* f6 = new QAction(this);
    f6->setShortcut(QKeySequence(Qt::Key_F6));
    addAction(f6);
    connect(f6, &QAction::triggered, this, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmCalendar*>(w)) return;
        auto* cal = new TfrmCalendar(nullptr);
        cal->setAttribute(Qt::WA_DeleteOnClose);
        cal->show();
    });

    RestoreFormPosition(this);
    // The period: the first day of the server's current month in the financial
    // year, to today.
    RunAction([this] {
        const QDate server = QDateTime::fromString(DM()->ServerNow(), QStringLiteral("dd/MM/yyyy hh:mm:ss")).date();
        const int month = server.isValid() ? server.month() : SessionToday().month();
        DateD = QDate(WC().ExerciseYear > 0 ? WC().ExerciseYear : SessionToday().year(), month, 1);
        DateF = YearPeriodEnd(WC().ExerciseYear, SessionToday());
        openList(periodTerms(), true);
    });
}

TfrmListFact_CS::~TfrmListFact_CS() = default;

std::vector<TListFrame::FilterTerm> TfrmListFact_CS::periodTerms() const {
    return {{QStringLiteral("DFACT>=:DATE_D"), {{QStringLiteral("DATE_D"), DateD}}},
            {QStringLiteral("DFACT<=:DATE_F"), {{QStringLiteral("DATE_F"), DateF}}}};
}

std::vector<TListFrame::FilterTerm> TfrmListFact_CS::filterTerms() const {
    auto terms = periodTerms();
    if (IdClient != -1)
        terms.push_back(
            {QStringLiteral("ID_CLIENT=:ID_CLIENT"), {{QStringLiteral("ID_CLIENT"), QString::number(IdClient)}}});
    const QString total = TicketTotalSql();
    if (MtMin > Money())
        terms.push_back(
            {total + QStringLiteral(">=:MT_MIN"), {{QStringLiteral("MT_MIN"), QVariant::fromValue(MtMin)}}});
    if (MtMax > Money())
        terms.push_back(
            {total + QStringLiteral("<=:MT_MAX"), {{QStringLiteral("MT_MAX"), QVariant::fromValue(MtMax)}}});
    return terms;
}

bool TfrmListFact_CS::ticketsAfterPeriod() const {
    return TListFrame::RowsDatedFrom(DM()->NARDEX, QStringLiteral("FENT_CS"), QStringLiteral("DFACT"),
                                     DateF.addDays(1));
}

void TfrmListFact_CS::openList(const std::vector<TListFrame::FilterTerm>& terms, bool periodAlone) {
    m_terms = terms;
    // The list comes down the numbers' descending index. When no ticket is
    // dated after the period, its newest tickets are the first ones down that
    // index: each row read is checked against the period's dates and the first
    // screen is full after as many rows, rather than after a bitmap of the
    // whole period built from the date index. The period's lowest number
    // bounds the walk, so that reading the list to its end stops at the
    // period's last ticket rather than going on through the tickets of the
    // months before; a period without tickets is read through the date index,
    // which finds nothing at once. The same tickets either way.
    std::optional<qint64> lowest;
    if (periodAlone && DateD.isValid() && DateF.isValid() && DateD <= DateF && !ticketsAfterPeriod())
        lowest = ReadLowestTicketId(DateD, DateF);
    if (lowest)
        List->setFilter({{QStringLiteral("DFACT+0>=:DATE_D"), {{QStringLiteral("DATE_D"), DateD}}},
                         {QStringLiteral("DFACT+0<=:DATE_F"), {{QStringLiteral("DATE_F"), DateF}}},
                         {QStringLiteral("ID_FACT>=:LOWEST_ID"), {{QStringLiteral("LOWEST_ID"), *lowest}}}});
    else
        List->setFilter(terms);
    showTotal();
}

void TfrmListFact_CS::showTotal() {
    // The count and the total of the conditions come after the first screen,
    // read in the background; until the count arrives the rows shown stand
    // for it (there are tickets exactly when a row is shown).
    if (!m_total)
        m_total = std::make_unique<TListTotal>(
            lTotFact, [](const Money& sum) { return QStringLiteral("Total : ") + FormatCurrency(sum); });
    QLabel* count = List->statusPanel(QStringLiteral("pnlCount"));
    count->clear();
    m_rows = List->rowCount();
    m_total->show(DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword, TicketTotalSql(), QStringLiteral("FENT_CS"),
                  m_terms, [this, count](qint64 rows) {
                      m_rows = rows;
                      count->setText(QString::number(rows) + QStringLiteral(" Tickets"));
                      List->updateCommands();
                  });
    List->updateCommands();
}

bool TfrmListFact_CS::TotalPending() const { return m_total && m_total->pending(); }

void TfrmListFact_CS::ApplyFilter() { openList(filterTerms(), false); }

void TfrmListFact_CS::CancelFilter() { openList(periodTerms(), true); }

void TfrmListFact_CS::SearchNumber(const QString& text) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) return;
    edSearch->setReadOnly(true);
    UQueryModel* m = List->model();
    const int col = m->fieldIndex(QStringLiteral("ID_FACT"));
    for (int row = 0;; ++row) {
        while (row >= m->rowCount() && m->canFetchMore()) m->fetchMore();
        if (row >= m->rowCount()) break;
        if (m->value(row, col).toString().startsWith(wanted)) {
            List->setCurrentRow(row);
            break;
        }
    }
    edSearch->setReadOnly(false);
    edSearch->setFocus();
}

void TfrmListFact_CS::OpenTicket() {
    const QVariant id = List->currentKey();
    if (!id.isValid()) return;
    if (!OpenTicketEditor(this, id.toLongLong())) return;
    // A changed ticket may have changed its date: the rows again under the
    // period's own conditions (the lowest number read at the opening may no
    // longer hold), and their count and total again.
    List->setFilterTerms(m_terms);
    List->refresh(id);
    showTotal();
}

void TfrmListFact_CS::ShowClient() {
    bool ok = false;
    const int id = List->currentValue(QStringLiteral("ID_CLIENT")).toString().trimmed().toInt(&ok);
    if (!ok) {
        InfoBox(QStringLiteral("Le code client est manquant !"));
        return;
    }
    TfrmClient dlg(this);
    dlg.IdClient = id;
    ShowModal(&dlg);
}

void TfrmListFact_CS::reject() {
    SaveFormPosition(this);
    QDialog::reject();
}
