#include "finance/UEtat_Vente_Art.h"
#include "ui/DateField.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "documents/SalesLine.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "platform/IniFile.h"
#include "platform/Win1252.h"
#include "printing/RunLayout.h"
#include "printing/URptDyn_List.h"
#include "report/Report.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include "core/KeptPeriod.h"

namespace {

const QString kEva = QStringLiteral("EVA");

// Puts on the grouped rows their articles' designations (column `desig`,
// trimmed; left empty for an article the catalogue does not hold and for the
// invoices' text lines) and orders the rows by origin, designation (none
// first) and article, as "ORDER BY ORIGINE, DESIG, ID_ART" over the rows
// joined to FART would. The designations are read as their stored bytes: the
// column's collation orders them byte by byte in their code page
// (Windows-1252), trailing blanks left out and a shorter one first. Each
// designation is compared once, to rank it; the rows are then ordered by
// numbers only.
void sortVenteArtRows(fb::Connection& c, std::vector<std::vector<QVariant>>& rows, int id, int desig, int origin) {
    struct Article {
        QByteArray key;
        quint64 head[2] = {0, 0}; // the key's first 16 bytes, big-endian, zeros after its end
        QString shown;
        int rank = -1; // -1: no designation
    };
    std::vector<Article> articles;
    std::vector<int> articleOf(rows.size());
    std::vector<int> named;
    {
        QHash<qint64, int> index;
        index.reserve(qsizetype(rows.size() / 2 + 1));
        for (size_t i = 0; i < rows.size(); ++i) {
            const qint64 art = rows[i][size_t(id)].toLongLong();
            auto it = index.constFind(art);
            if (it == index.cend()) {
                it = index.insert(art, int(articles.size()));
                articles.emplace_back();
            }
            articleOf[i] = it.value();
        }
        named.reserve(articles.size());
        fb::Query q(c,
                    QStringLiteral("SELECT ID_ART, CAST(DESIG AS VARCHAR(200) CHARACTER SET OCTETS) FROM FART "
                                   "WHERE DESIG IS NOT NULL"));
        for (q.Open(); !q.Eof(); q.Next()) {
            const auto it = index.constFind(q.FieldByIndex(0).AsInteger());
            if (it == index.cend()) continue;
            Article& a = articles[size_t(it.value())];
            QByteArray b = q.FieldByIndex(1).AsBlob();
            qsizetype end = b.size(), start = 0;
            while (end > 0 && b[end - 1] == ' ') --end;
            b.truncate(end);
            while (start < end && b[start] == ' ') ++start;
            a.shown = win1252::decode(start ? b.mid(start) : b);
            for (qsizetype k = 0; k < qMin<qsizetype>(end, 16); ++k)
                a.head[k / 8] |= quint64(uchar(b[k])) << (8 * (7 - k % 8));
            a.key = std::move(b);
            a.rank = 0;
            named.push_back(it.value());
        }
    }
    auto keyLess = [&articles](int x, int y) {
        const Article &a = articles[size_t(x)], &b = articles[size_t(y)];
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        return a.key < b.key;
    };
    std::sort(named.begin(), named.end(), keyLess);
    for (size_t i = 0, rank = 0; i < named.size(); ++i) {
        if (i > 0 && keyLess(named[i - 1], named[i])) ++rank;
        articles[size_t(named[i])].rank = int(rank);
    }
    struct Key {
        char16_t origin;
        int rank;
        qint64 id;
        size_t row;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString o = rows[i][size_t(origin)].toString();
        keys.push_back({o.isEmpty() ? char16_t(0) : o.front().unicode(), articles[size_t(articleOf[i])].rank,
                        rows[i][size_t(id)].toLongLong(), i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return std::tie(a.origin, a.rank, a.id) < std::tie(b.origin, b.rank, b.id);
    });
    std::vector<std::vector<QVariant>> sorted;
    sorted.reserve(rows.size());
    for (const Key& k : keys) {
        sorted.push_back(std::move(rows[k.row]));
        const Article& a = articles[size_t(articleOf[k.row])];
        if (a.rank >= 0) sorted.back()[size_t(desig)] = a.shown;
    }
    rows.swap(sorted);
}

QDate venteArtDate(const QLineEdit* ed) { return ReadTypedDate(ed->text()); }

QTime venteArtTime(const QLineEdit* ed) {
    const QString t = ed->text().trimmed();
    QTime h = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!h.isValid()) h = QTime::fromString(t, QStringLiteral("H:mm"));
    return h;
}

// Rows of invoices in green; a negative margin in red, a margin of exactly 0
// in light orange.
class MarginDelegate : public QStyledItemDelegate {
public:
    MarginDelegate(const TfrmEtat_Vente_Art* w, QObject* parent) : QStyledItemDelegate(parent), m_w(w) {}
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        const UQueryModel* m = qobject_cast<const UQueryModel*>(index.model());
        if (!m) return;
        if (m->fieldValue(index.row(), QStringLiteral("ORIGINE")).toString().trimmed() == QLatin1String("F"))
            o->palette.setColor(QPalette::Text, QColor(0, 128, 0));
        const QColor bg = m_w->RowColor(index.row());
        if (bg.isValid()) o->backgroundBrush = bg;
    }

private:
    const TfrmEtat_Vente_Art* m_w;
};

} // namespace

TfrmEtat_Vente_Art::TfrmEtat_Vente_Art(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEtat_Vente_Art"));
    setWindowTitle(QStringLiteral("Etat des ventes par article"));
    resize(860, 560);
    RestoreFormPosition(this);
    const IniFile ini(ProgramIniFile());
    const QString today = DM()->ServerDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    auto edit = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    const KeptPeriodTexts period = KeptPeriodInYear(
        ini.ReadString(kEva, QStringLiteral("DATE_D"), QStringLiteral("01/01/") + QString::number(WC().ExerciseYear)),
        ini.ReadString(kEva, QStringLiteral("DATE_F"), today), WC().ExerciseYear, DM()->ServerDateTime().date());
    edDateD = edit("edDateD", period.from);
    edDateF = edit("edDateF", period.to);
    edTimeD = edit("edTimeD", ini.ReadString(kEva, QStringLiteral("TIME_D"), QStringLiteral("08:00")));
    edTimeF = edit("edTimeF", ini.ReadString(kEva, QStringLiteral("TIME_F"), QStringLiteral("23:59")));
    for (QLineEdit* t : {edTimeD, edTimeF}) t->setInputMask(QStringLiteral("99:99"));
    cmbVendor = new QComboBox(this);
    cmbVendor->setObjectName(QStringLiteral("cmbVendor"));
    cmbVendor->addItem(QString(), -1);
    {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT ID_VENDOR, TRIM(NOM) || ', ' || TRIM(PRENOM) FROM T_VENDORS "
                                   "ORDER BY NOM, PRENOM"));
        q.Open();
        for (; !q.Eof(); q.Next()) cmbVendor->addItem(q.FieldByIndex(1).AsString(), q.FieldByIndex(0).AsInteger());
    }
    cmbVendor->setCurrentIndex(0);
    chkIncNardex = new QCheckBox(QStringLiteral("Inclure les ventes de Nardex"), this);
    chkIncNardex->setObjectName(QStringLiteral("chkIncNardex"));
    chkIncNardex->setChecked(ini.ReadBool(kEva, QStringLiteral("INC_FACT"), true));
    cmbVendor->setEnabled(!chkIncNardex->isChecked());
    connect(chkIncNardex, &QCheckBox::toggled, this, [this](bool on) { cmbVendor->setEnabled(!on); });

    auto* lay = new QVBoxLayout(this);
    auto* crit = new QGridLayout;
    crit->addWidget(new QLabel(QStringLiteral("Du : "), this), 0, 0);
    crit->addWidget(edDateD, 0, 1);
    crit->addWidget(new QLabel(QStringLiteral("à : "), this), 0, 2);
    crit->addWidget(edTimeD, 0, 3);
    crit->addWidget(new QLabel(QStringLiteral("Au"), this), 1, 0);
    crit->addWidget(edDateF, 1, 1);
    crit->addWidget(new QLabel(QStringLiteral("à : "), this), 1, 2);
    crit->addWidget(edTimeF, 1, 3);
    crit->addWidget(new QLabel(QStringLiteral("Vd.:"), this), 0, 4);
    crit->addWidget(cmbVendor, 0, 5);
    crit->addWidget(chkIncNardex, 1, 5);
    lay->addLayout(crit);
    grdEtatVente_Art = new TDBGrid(this);
    grdEtatVente_Art->setObjectName(QStringLiteral("grdEtatVente_Art"));
    grdEtatVente_Art->setItemDelegate(new MarginDelegate(this, grdEtatVente_Art));
    lay->addWidget(grdEtatVente_Art, 1);
    auto* totals = new QHBoxLayout;
    pnlV = new QLabel(this);
    pnlV->setObjectName(QStringLiteral("pnlV"));
    pnlH = new QLabel(this);
    pnlH->setObjectName(QStringLiteral("pnlH"));
    pnlM = new QLabel(this);
    pnlM->setObjectName(QStringLiteral("pnlM"));
    totals->addStretch();
    for (QLabel* l : {pnlV, pnlH, pnlM}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
        l->setFrameShape(QFrame::Panel);
        totals->addWidget(l);
    }
    lay->addLayout(totals);
    btnOk = FormButton(this, "btnOk", QStringLiteral("Afficher la récap"));
    btnOk->setDefault(true);
    btnPrint = FormButton(this, "btnPrint", QStringLiteral("Imprimer la récap"));
    btnPrint->setEnabled(false);
    auto* btnClose = FormButton(this, "btnClose", QStringLiteral("Fermer"));
    lay->addLayout(ButtonRow({btnOk, btnPrint}, {btnClose}));
    StatusBar1 = FormStatusBar(this);
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("pnl%1").arg(i + 1));
        StatusBar1->addWidget(l, 1);
    }
    lay->addWidget(StatusBar1);
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnl1"))->setText(WC().CurrentUserName);
    StatusBar1->findChild<QLabel*>(QStringLiteral("pnl3"))->setText(QString::number(WC().ExerciseYear));
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Display(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { Print(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmEtat_Vente_Art::~TfrmEtat_Vente_Art() = default;

bool TfrmEtat_Vente_Art::Display() {
    const QDate from = venteArtDate(edDateD), to = venteArtDate(edDateF);
    if (!from.isValid()) {
        InfoBox(QStringLiteral("Date début incorrecte !"));
        edDateD->selectAll();
        return false;
    }
    if (!to.isValid()) {
        InfoBox(QStringLiteral("Date fin incorrecte !"));
        edDateF->selectAll();
        return false;
    }
    if (to < from) {
        InfoBox(QStringLiteral("Date début supérieure à date fin !"));
        edDateD->setFocus();
        return false;
    }
    const QTime t1 = venteArtTime(edTimeD), t2 = venteArtTime(edTimeF);
    if (!t1.isValid()) {
        InfoBox(QStringLiteral("Heure début incorrecte !"));
        edTimeD->setFocus();
        return false;
    }
    if (!t2.isValid()) {
        InfoBox(QStringLiteral("Heure fin incorrecte !"));
        edTimeF->setFocus();
        return false;
    }
    build(from, to, t1, t2);
    m_model->setTitle(QStringLiteral("ID_ART"), QStringLiteral("Ident."));
    m_model->setTitle(QStringLiteral("DESIG"), QStringLiteral("Désignation"));
    m_model->setTitle(QStringLiteral("QTE"), QStringLiteral("Quantité"));
    m_model->setTitle(QStringLiteral("TOT_VT"), QStringLiteral("Total  Ventes"));
    m_model->setTitle(QStringLiteral("TOT_HA"), QStringLiteral("Total Achats"));
    m_model->setTitle(QStringLiteral("MARGE"), QStringLiteral("Marge"));
    const int origin = grdEtatVente_Art->columnOfField(QStringLiteral("ORIGINE"));
    if (origin >= 0) grdEtatVente_Art->setColumnHidden(origin, true);
    if (auto* l = StatusBar1->findChild<QLabel*>(QStringLiteral("pnl4")))
        l->setText(QString::number(m_model->rowCount()) + QStringLiteral(" Enreg."));
    btnPrint->setEnabled(m_model->rowCount() > 0);
    return true;
}

// One statement gives the grid its figures, one row per origin and article:
// the tickets of every day of the period within the time window, summed by
// article at their pre-tax amounts (a ticket holds tax-inclusive prices); then,
// when asked, the invoices' lines at their amounts by the sales lines' rule
// less the invoice's discount rate taken on that amount and cut to the cent, as
// the invoice takes it on its bases (none when the invoice's rate equals its
// discount amount), a counter sale's lines at their pre-tax amounts by the same
// rule. Each invoice line counts to the cent, and every
// figure of a row is rounded to the cent, as the grid shows it: the totals
// are the sums of the rows shown, added up as the rows are read. The
// designations are then put on the grouped rows here, and the rows ordered by
// origin and designation as the engine orders them (sortVenteArtRows), which
// costs far less than the engine joining and sorting the wide rows. Nothing
// is written, so a failed or abandoned build leaves nothing behind.
void TfrmEtat_Vente_Art::build(const QDate& from, const QDate& to, const QTime& t1, const QTime& t2) {
    namespace rule = sales_line_sql;
    TotVT = TotHA = Money();
    const qint64 vendor = cmbVendor->currentData().toLongLong();
    const bool invoices = chkIncNardex->isChecked();
    // A line without a price counts 0: the sums leave such lines out, and
    // an article's sum without any priced line is 0 as soon as a line has a
    // quantity (empty when none has, like the quantity).
    QString sql =
        QStringLiteral(
            "SELECT Y.ID_ART, CAST(NULL AS VARCHAR(200) CHARACTER SET WIN1252) AS DESIG, Y.QTE, Y.TOT_VT, Y.TOT_HA, "
            "Y.TOT_VT - Y.TOT_HA AS MARGE, Y.ORIGINE FROM (SELECT X.ID_ART, X.QTE, "
            "CAST(COALESCE(X.TOT_VT, X.QTE * 0) AS DECIMAL(15, 2)) AS TOT_VT, "
            "CAST(COALESCE(X.TOT_HA, X.QTE * 0) AS DECIMAL(15, 2)) AS TOT_HA, X.ORIGINE FROM ("
            "SELECT A.ID_ART, CAST(SUM(A.SUM_QTE) AS DECIMAL(15, 2)) AS QTE, "
            "CAST(SUM(%1 * A.N) AS DECIMAL(15, 2)) AS TOT_VT, "
            "CAST(SUM(A.HA) AS DECIMAL(15, 2)) AS TOT_HA, "
            "CAST('C' AS CHAR(1)) AS ORIGINE FROM (SELECT A.ID_ART, A.QTE, A.P_UNIT, A.TVA, "
            "COALESCE(A.TVA, (SELECT C.TVA FROM FART C WHERE C.ID_ART = A.ID_ART)) AS RATE, "
            "COUNT(*) AS N, SUM(A.QTE) AS SUM_QTE, SUM(CAST(A.QTE * A.P_HA AS NUMERIC(18, 4))) AS HA "
            "FROM FDET_CS A JOIN FENT_CS B ON A.ID_FACT = B.ID_FACT "
            "WHERE B.DFACT BETWEEN :DATED AND :DATEF AND B.HFACT >= :TIMED AND B.HFACT <= :TIMEF")
            .arg(rule::TicketHt(QStringLiteral("A"), QStringLiteral("A.RATE")));
    if (vendor > 0) sql += QStringLiteral(" AND B.ID_VENDOR = :ID_VENDOR");
    // A ticket line's pre-tax amount is made of its quantity, price and rate
    // alone: the lines are counted by those first, so that the amount is worked
    // out once per such group, not once per line. The article's rate is read
    // with the group, and only for a group of lines without their own rate,
    // where a join to the cards looked every group's article up.
    sql += QStringLiteral(" GROUP BY 1, 2, 3, 4) A GROUP BY A.ID_ART");
    if (invoices)
        sql +=
            QStringLiteral(
                " UNION ALL SELECT COALESCE(A.ID_ART, -1), CAST(SUM(CAST(A.QTE AS DECIMAL(15, 2))) AS DECIMAL(15, 2)), "
                "CAST(SUM(IIF(%1, %2, IIF(A.QTE IS NULL OR A.P_UNIT IS NULL, NULL, %3 - TRUNC(%3 * "
                "CASE WHEN B.REMISE = B.MTREMISE THEN 0 ELSE COALESCE(B.REMISE, 0) END / 100, 2)))) "
                "AS DECIMAL(15, 2)), "
                "CAST(SUM(CAST(CAST(A.QTE * A.P_HA AS NUMERIC(18, 4)) AS DECIMAL(15, 2))) AS DECIMAL(15, 2)), "
                "'F' FROM FDET A JOIN FENT B ON A.ID_FACT = B.ID_FACT "
                "WHERE B.DFACT BETWEEN :DATED AND :DATEF GROUP BY A.ID_ART")
                .arg(rule::TaxInclusive(QStringLiteral("B")), rule::Ht(QStringLiteral("A"), QStringLiteral("B")),
                     rule::Amount(QStringLiteral("A")));
    sql += QStringLiteral(") X) Y");
    auto q = std::make_unique<fb::Query>(DM()->NARDEX, sql);
    q->ParamByName(QStringLiteral("DATED")).AsDate(from);
    q->ParamByName(QStringLiteral("DATEF")).AsDate(to);
    q->ParamByName(QStringLiteral("TIMED")).AsTime(t1);
    q->ParamByName(QStringLiteral("TIMEF")).AsTime(t2);
    if (vendor > 0) q->ParamByName(QStringLiteral("ID_VENDOR")).AsInteger(vendor);

    BusyCursor busy;
    auto* info = new TfrmInfos(this);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->lInfos->setText(QStringLiteral("Ventes Tarvo, patientez ..."));
    info->show();
    try {
        if (!m_model) {
            m_model = new UQueryModel(this);
            m_model->setQuery(std::move(q));
            m_model->open();
            grdEtatVente_Art->setModel(m_model);
        } else {
            m_model->setQuery(std::move(q));
            m_model->open();
        }
        m_model->fetchAll();
        const int id = m_model->fieldIndex(QStringLiteral("ID_ART")),
                  desig = m_model->fieldIndex(QStringLiteral("DESIG")),
                  origin = m_model->fieldIndex(QStringLiteral("ORIGINE")),
                  vt = m_model->fieldIndex(QStringLiteral("TOT_VT")),
                  ha = m_model->fieldIndex(QStringLiteral("TOT_HA"));
        // The totals are added up from the rows as they are ordered, not read
        // again from the model afterwards, which would decode every row once
        // more; when the rows could not all be read, those shown.
        const bool ordered = m_model->rewriteRows([&](std::vector<std::vector<QVariant>>& rows) {
            sortVenteArtRows(DM()->NARDEX, rows, id, desig, origin);
            for (const std::vector<QVariant>& row : rows) {
                TotVT += row[size_t(vt)].value<Money>();
                TotHA += row[size_t(ha)].value<Money>();
            }
        });
        for (int r = 0, n = ordered ? 0 : m_model->rowCount(); r < n; ++r) {
            TotVT += m_model->cell(r, vt).value<Money>();
            TotHA += m_model->cell(r, ha).value<Money>();
        }
    } catch (...) {
        TotVT = TotHA = Money();
        info->close();
        throw;
    }
    pnlV->setText(FormatCurrency(TotVT).trimmed());
    pnlH->setText(FormatCurrency(TotHA).trimmed());
    pnlM->setText(FormatCurrency(TotVT - TotHA).trimmed());
    // The end of the build stays written for a second over the grid, which
    // is already there to read.
    info->lInfos->setText(QStringLiteral("Calculs terminés."));
    QTimer::singleShot(1000, info, &QWidget::close);
}

int TfrmEtat_Vente_Art::RowCount() const { return m_model ? m_model->rowCount() : 0; }

QColor TfrmEtat_Vente_Art::RowColor(int row) const {
    if (!m_model || row < 0 || row >= m_model->rowCount()) return QColor();
    const QVariant v = m_model->fieldValue(row, QStringLiteral("MARGE"));
    const Money margin = v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money();
    if (margin < Money()) return QColor(255, 0, 0);
    if (margin.isZero()) return QColor(255, 216, 176);
    return QColor();
}

void TfrmEtat_Vente_Art::Print() {
    const bool margin =
        MsgBox(QStringLiteral("Voulez-vous imprimer la marge bénéficiaire ?"), mtConfirmation, mbYesNo) == mrYes;
    const int ha = grdEtatVente_Art->columnOfField(QStringLiteral("TOT_HA"));
    const int mg = grdEtatVente_Art->columnOfField(QStringLiteral("MARGE"));
    for (int c : {ha, mg})
        if (c >= 0) grdEtatVente_Art->setColumnHidden(c, !margin);
    struct Show {
        TDBGrid* g;
        int a, b;
        ~Show() {
            for (int c : {a, b})
                if (c >= 0) g->setColumnHidden(c, false);
        }
    } show{grdEtatVente_Art, ha, mg};
    TfrmRptDyn_List rpt(this);
    rpt.Grid = grdEtatVente_Art;
    rpt.lTitle = QStringLiteral("Etat des ventes par articles");
    rpt.lPeriode = QStringLiteral("Période du ") + edDateD->text().trimmed() + QStringLiteral(" à ") +
        edTimeD->text().trimmed() + QStringLiteral(" au ") + edDateF->text().trimmed() + QStringLiteral(" à ") +
        edTimeF->text().trimmed();
    rpt.SummaryHeight = 34;
    rpt.dbCA = FormatCurrency(TotVT).trimmed();
    if (margin) {
        rpt.dbVrs = FormatCurrency(TotHA).trimmed();
        rpt.dbNwSld = FormatCurrency(TotVT - TotHA).trimmed();
    }
    // The summary's captions: sales, then cost and margin on request; no old
    // balance nor last delivery.
    auto caption = [&](const char* name, const QString& text, bool shown) {
        if (report::Element* e = rpt.bdSummary->find(QLatin1String(name))) {
            e->text = text;
            e->visible = shown;
        }
    };
    caption("cap0", QString(), false);
    caption("cap1", QString(), false);
    caption("cap2", QStringLiteral("Total Ventes"), true);
    caption("cap3", QStringLiteral("Total Achats "), margin);
    caption("cap4", QStringLiteral("Marge "), margin);
    RunLayout(rpt, this);
}

void TfrmEtat_Vente_Art::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F5) {
        RunCalculator();
        return;
    }
    if (e->key() == Qt::Key_F6) {
        if (!findChild<TfrmCalendar*>()) {
            auto* cal = new TfrmCalendar(this);
            cal->setAttribute(Qt::WA_DeleteOnClose);
            cal->setModal(false);
            cal->show();
        }
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmEtat_Vente_Art::saveSettings() {
    IniFile ini(ProgramIniFile());
    ini.WriteString(kEva, QStringLiteral("DATE_D"), edDateD->text().trimmed());
    ini.WriteString(kEva, QStringLiteral("TIME_D"), edTimeD->text().trimmed());
    ini.WriteString(kEva, QStringLiteral("DATE_F"), edDateF->text().trimmed());
    ini.WriteString(kEva, QStringLiteral("TIME_F"), edTimeF->text().trimmed());
    ini.WriteBool(kEva, QStringLiteral("INC_FACT"), chkIncNardex->isChecked());
}

void TfrmEtat_Vente_Art::closeEvent(QCloseEvent* e) {
    saveSettings();
    SaveFormPosition(this);
    QDialog::closeEvent(e);
}

void OpenEtatVenteArt(QWidget* parent) {
    TfrmEtat_Vente_Art dlg(parent);
    ShowModal(&dlg);
    dlg.close();
}
