#include "masterdata/UListArticle.h"
#include "masterdata/ArticleSearchPanel.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <ctime>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Background.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "masterdata/ArtServices.h"
#include "masterdata/ArticleBasket.h"
#include "masterdata/UArticle.h"
#include "masterdata/UGetNoSerie.h"
#include "masterdata/UListTable.h"
#include "masterdata/UQteInDepot.h"
#include "platform/Colors.h"
#include "platform/Format.h"
#include "ui/DateField.h"
#include "platform/IniFile.h"
#include "printing/URptDyn_List.h"
#include "ui/GridExport.h"
#include "ui/Modal.h"
#include "ui/UDBGrid.h"
#include "ui/UFormHelpers.h"
#include "ui/UInputQuery.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// The processor time the calling thread has used, in milliseconds (the
// embedded engine runs a statement on the thread that calls it).
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

const std::vector<TListFrame::Column>& articleColumns() {
    static const std::vector<TListFrame::Column> cols = {
        {"ID_ART", QStringLiteral("Code")},
        {"DESIG", QStringLiteral("Désignation")},
        {"QT_ST", QStringLiteral("Qté Stock")},
        {"P_VENTE", QStringLiteral("Px Vente")},
        {"CODE_B", QStringLiteral("Code barre")},
        {"REF", QStringLiteral("Référence")},
        {"UM", QStringLiteral("U.Mesure")},
        {"P_HA", QStringLiteral("Px Achat")},
        {"EMBALLAGE", QStringLiteral("Emballage")},
        {"COND", QStringLiteral("Condition.")},
        {"STK_AL", QStringLiteral("Stk Alerte")},
        {"RAYON", QStringLiteral("Rayon")},
        {"TVA", QStringLiteral("TVA")},
        {"PV1", QStringLiteral("Px Vente 1")},
        {"PV2", QStringLiteral("Px Vente 2")},
        {"PV3", QStringLiteral("Px Vente 3")},
        {"PV4", QStringLiteral("Px Vente 4")},
        {"QT_ST_PACK", QStringLiteral("Qté en Pack")},
    };
    return cols;
}

// The typed text is bound; its length is its own, within what the search box takes.

} // namespace

// A scan of the articles for a typed search, in the background (the window's
// thread never waits for it). One scan runs at a time; its end is handed to the
// window's thread.
class ArticleScanner {
public:
    using Done = std::function<void(int generation, const QList<qint64>& ids, bool more, const QString& error)>;
    ArticleScanner(QObject* receiver, Done done) : m_work(receiver), m_done(std::move(done)) {
        // one scan a keystroke: no transaction started and committed for each
        m_work.keepTransaction(true);
    }
    bool running() const { return m_work.busy(); }
    // Reads the ids of `sql` (its first column, bound with `binds`): at most
    // `max`, `more` telling whether there were others.
    void start(const QString& database, const QString& user, const QString& password, const QString& sql,
               std::vector<std::pair<QString, QVariant>> binds, int max, int generation) {
        m_work.start(
            database, user, password,
            [sql, binds = std::move(binds), max](fb::Connection& c) {
                QList<qint64> ids;
                bool more = false;
                // Kept prepared on the worker's connection: the text differs
                // only by the typed text's length, so each keystroke after the
                // first ones runs a statement already prepared.
                fb::Query& q = c.Kept(sql);
                for (const auto& [name, value] : binds) q.ParamByName(name).AsVariant(value);
                for (q.Open(); !q.Eof(); q.Next()) {
                    if (ids.size() >= max) {
                        more = true;
                        break;
                    }
                    ids << q.FieldByIndex(0).AsInteger();
                }
                q.Close();
                return QVariant(QVariantList{QVariant::fromValue(ids), more});
            },
            [this, generation](const QVariant& result, const QString& error) {
                const QVariantList r = result.toList();
                m_done(generation, r.isEmpty() ? QList<qint64>() : r[0].value<QList<qint64>>(),
                       r.size() > 1 && r[1].toBool(), error);
            });
    }

private:
    fb::BackgroundWork m_work;
    Done m_done;
};

TfrmListArticle::TfrmListArticle(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmListArticle"));
    setWindowTitle(QStringLiteral("Listing des Articles"));
    resize(900, 560);
    auto* lay = new QVBoxLayout(this);

    const ArticleSearchPanel sp =
        BuildArticleSearchPanel(this,
                                {QStringLiteral("&Commençant par (F7)"), QStringLiteral("Con&tenant ce mot (F8)"),
                                 QStringLiteral("&Finissant par (F9)"), QStringLiteral("Autres Codes B - (F10)")});
    pnlSearch = sp.pnlSearch;
    cbSearchField = sp.cbSearchField;
    edSearch = sp.edSearch;
    rbBegin = sp.rbBegin;
    rbHas = sp.rbHas;
    rbEnd = sp.rbEnd;
    btnOtherCodes = sp.btnOtherCodes;
    lay->addWidget(pnlSearch);

    TListFrame::Config cfg;
    // The columns in the grid's order, the hidden ones last: the grid then has no
    // column to move after each reading.
    cfg.select = QStringLiteral(
        "SELECT ID_ART, DESIG, QT_ST, P_VENTE, CODE_B, REF, UM, P_HA, EMBALLAGE, COND, STK_AL, RAYON, TVA, PV1, PV2, "
        "PV3, PV4, CASE WHEN ROUND(COND, 0) <> 0 THEN TRUNC(ROUND(QT_ST, 0) / ROUND(COND, 0)) ELSE 0 END AS "
        "QT_ST_PACK, VISIBLE, TO_EXPORT, FAVORIS FROM FART");
    // The designation's order (its index), within what the first 20 characters allow.
    cfg.orderBy = QStringLiteral("DESIG");
    cfg.keyField = QStringLiteral("ID_ART");
    cfg.columns = articleColumns();
    cfg.calculatedFields = {QStringLiteral("QT_ST_PACK")};
    cfg.countSuffix = QStringLiteral(" Articles");
    cfg.alternateRowColor.reset();
    List = new TListFrame(DM() ? &DM()->NARDEX : nullptr, cfg, this);
    List->canWrite = [this] { return m_canWrite; };
    // Articles another window created or changed meanwhile, found by the search in force.
    List->onReturn = [this] { Reread(List->currentKey()); };
    lay->addWidget(List, 1);
    // Hidden articles in silver, favourites in green, the basket on light blue.
    List->rowTextColor = [this](int row) -> std::optional<QColor> {
        if (List->value(row, QStringLiteral("VISIBLE")).toInt() == 0) return QColor(0xC0, 0xC0, 0xC0);
        if (List->value(row, QStringLiteral("FAVORIS")).toInt() == 1) return QColor(0, 0x80, 0);
        return std::nullopt;
    };
    List->rowColor = [this](int row) -> std::optional<QColor> {
        if (List->value(row, QStringLiteral("TO_EXPORT")).toInt() == 1) return ColorFromWin(16771530);
        return std::nullopt;
    };

    const int row = TListFrame::NeedsRow;
    const int write = TListFrame::NeedsRow | TListFrame::Writes;
    mnEdit = List->addCommand(QStringLiteral("Edit"), QStringLiteral("Ajouter/Modifier"), 0, [this] { editCurrent(); });
    mnDelete = List->addCommand(QStringLiteral("Delete"), QStringLiteral("Supprimer l'enregistrement"), write, [this] {
        if (AskAndDeleteArticle(List->currentKey().toLongLong())) List->reload();
    });
    List->button(mnDelete)->setText(QStringLiteral("Supprimer l'enregistrement courant"));
    mnSearch = List->addCommand(QStringLiteral("Search"), QStringLiteral("Chercher un article"), row,
                                [this] { SearchDialog(); });
    mnSerial = List->addCommand(QStringLiteral("Serial"), QStringLiteral("Chercher un N° de série"), 0, [this] {
        TfrmGetNoSerie dlg(this);
        ShowModal(&dlg);
    });
    mnHide = List->addCommand(QStringLiteral("Hide"), QStringLiteral("Cacher cet article"), write,
                              [this] { toggleFlag("VISIBLE"); });
    mnFavoris = List->addCommand(QStringLiteral("Favoris"), QStringLiteral("Favoris"), write,
                                 [this] { toggleFlag("FAVORIS"); });
    mnQteInDepot = List->addCommand(QStringLiteral("QteInDepot"), QStringLiteral("Consulter les quantités en dépôts"),
                                    row, [this] {
                                        TfrmQteInDepot dlg(this);
                                        dlg.IdArt = List->currentKey().toLongLong();
                                        dlg.lDesig->setText(List->currentValue(QStringLiteral("DESIG")).toString());
                                        ShowModal(&dlg);
                                    });
    mnFilter = List->addCommand(QStringLiteral("Filter"), QStringLiteral("Filtrer"), 0, [this] { Filter(); });
    mnCancelFilter = List->addCommand(QStringLiteral("CancelFilter"), QStringLiteral("Annuler le filtre"), 0,
                                      [this] { CancelFilter(); });
    List->printGrid = [this](TDBGrid* grid, const QString& title) { PrintGrid(grid, title, QString(), this); };
    mnPrint = List->addPrintCommand(QStringLiteral("Listing des Articles"));
    List->exportGrid = [](TDBGrid* grid) { ExportGridToExcel(grid); };
    mnExport = List->addExportCommand(QStringLiteral("Envoyer vers MS-Excel"));
    List->defaultLayout = {{QStringLiteral("ID_ART"), QStringLiteral("Code")},
                           {QStringLiteral("DESIG"), QStringLiteral("Désignation")},
                           {QStringLiteral("UM"), QStringLiteral("U.Mesure")},
                           {QStringLiteral("P_VENTE"), QStringLiteral("Px Vente")}};
    // Choosing the columns needs the write right; looks and the default grid do not.
    List->addGridCommands(true);
    List->setOpenCommand(mnEdit);
    List->onDoubleClick = [this] {
        if (PickMode) {
            if (List->currentRow() >= 0) accept();
        } else {
            List->execute(mnEdit);
        }
    };
    btnOk = FormButton(this, "btnOk", QStringLiteral("OK"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnClose = FormButton(this, "btnClose", QStringLiteral("&Fermer"));
    connect(btnClose, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    List->finishButtonRow({btnOk, btnClose});
    connect(List, &TListFrame::currentRowChanged, this, [this] { updateCaptions(); });
    Basket = new TArticleBasket(this, List, [this](const QVariant& key) { Reread(key); });

    ConnectArticleSearchTyping(
        this, edSearch, [this] { return Match == Begin; }, [this](const QString& t) { TypeSearchText(t); });
    connect(cbSearchField, &QComboBox::activated, this,
            [this](int i) { RunAction([this, i] { SetSearchField(cbSearchField->itemData(i).toString()); }); });
    connect(rbBegin, &QRadioButton::clicked, this, [this] { RunAction([this] { SetMatchMode(Begin); }); });
    connect(rbHas, &QRadioButton::clicked, this, [this] { RunAction([this] { SetMatchMode(Has); }); });
    connect(rbEnd, &QRadioButton::clicked, this, [this] { RunAction([this] { SetMatchMode(End); }); });
    connect(btnOtherCodes, &QPushButton::clicked, this, [this] { RunAction([this] { SearchOtherCodes(); }); });
    auto key = [this](const QKeySequence& k, std::function<void()> fn) {
        auto* a = new QAction(this);
        a->setShortcut(k);
        addAction(a);
        connect(a, &QAction::triggered, this, [fn] { RunAction(fn); });
    };
    key(QKeySequence(Qt::Key_F3), [this] {
        pnlSearch->setVisible(true);
        edSearch->setFocus();
    });
    key(QKeySequence(Qt::Key_F5), [this] {
        if (mnFavoris->isEnabled() && mnFavoris->isVisible()) List->execute(mnFavoris);
    });
    key(QKeySequence(Qt::Key_F7), [this] { SetMatchMode(Begin); });
    key(QKeySequence(Qt::Key_F8), [this] { SetMatchMode(Has); });
    key(QKeySequence(Qt::Key_F9), [this] { SetMatchMode(End); });
    key(QKeySequence(Qt::Key_F10), [this] {
        if (btnOtherCodes->isEnabled()) SearchOtherCodes();
    });
    List->grid()->installEventFilter(this);
}

TfrmListArticle::~TfrmListArticle() = default;

bool TfrmListArticle::ScanPending() const { return m_scanner && (m_scanner->running() || m_scanQueued); }

void TfrmListArticle::TypeSearchText(const QString& text) {
    const bool scan = !text.isEmpty() && !text.contains(QLatin1Char('*')) &&
        !ArticleSearchReadsIndex(text, SearchField, Match == Has, Match == End);
    if (!scan) {
        SetSearchText(text);
        return;
    }
    if (edSearch->text() != text) edSearch->setText(text);
    m_typedText = text;
    ++m_scanGeneration;
    if (scansInPlace()) {
        // A scan still running on the worker ends unseen.
        m_scanQueued = false;
        scanInPlace();
        return;
    }
    if (m_scanner && m_scanner->running()) {
        m_scanQueued = true;
        return;
    }
    startScan();
}

bool TfrmListArticle::scansInPlace() {
    if (ScanInPlaceMax <= 0) return false;
    if (m_articleCount < 0) {
        // Counted no further than the limit: as quick on a large catalogue.
        fb::Query& q = DM()->NARDEX.Kept(
            QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM FART)").arg(ScanInPlaceMax + 1));
        q.Open();
        m_articleCount = q.Eof() ? 0 : int(q.FieldByIndex(0).AsInteger());
        q.Close();
    }
    return m_articleCount <= ScanInPlaceMax;
}

void TfrmListArticle::scanInPlace() {
    std::vector<std::pair<QString, QVariant>> binds;
    const QString sql = scanStatement(binds);
    QList<qint64> ids;
    bool more = false;
    QString error;
    double startedMs = -1;
    try {
        // The worker's reading, on the window's connection (its statement
        // kept prepared likewise). Only the scan itself is timed, by the
        // work it gave this thread: on a busy machine the waits for a core
        // would lengthen a small catalogue's scan as if it had grown.
        fb::Query& q = DM()->NARDEX.Kept(sql);
        q.Prepare();
        startedMs = threadCpuMs();
        for (const auto& [name, value] : binds) q.ParamByName(name).AsVariant(value);
        for (q.Open(); !q.Eof(); q.Next()) {
            if (ids.size() >= kScanIdsMax) {
                more = true;
                break;
            }
            ids << q.FieldByIndex(0).AsInteger();
        }
        q.Close();
    } catch (const fb::Error& e) {
        error = QString::fromUtf8(e.what());
    }
    // The catalogue grew meanwhile: the worker scans until it is counted again.
    if (startedMs >= 0 && threadCpuMs() - startedMs > kScanInPlaceMs) m_articleCount = ScanInPlaceMax + 1;
    scanDone(m_scanGeneration, ids, more, error);
}

void TfrmListArticle::startScan() {
    m_scanQueued = false;
    if (!m_scanner)
        m_scanner = std::make_unique<ArticleScanner>(
            this, [this](int generation, const QList<qint64>& ids, bool more, const QString& error) {
                scanDone(generation, ids, more, error);
            });
    std::vector<std::pair<QString, QVariant>> binds;
    const QString sql = scanStatement(binds);
    m_scanner->start(DM()->NARDEX.Database(), WC().DbUser, WC().DbPassword, sql, std::move(binds), kScanIdsMax,
                     m_scanGeneration);
}

QString TfrmListArticle::scanStatement(std::vector<std::pair<QString, QVariant>>& binds) const {
    TListFrame::FilterTerm term = ArticleSearchTerm(m_typedText, SearchField, Match == Has, Match == End);
    // A plain ASCII text anywhere in a text column: CONTAINING (whatever the
    // case, no wildcard) finds the same articles with one comparison a row.
    const bool textField = SearchField == QLatin1String("DESIG") || SearchField == QLatin1String("REF") ||
        SearchField == QLatin1String("CODE_B");
    bool ascii = true;
    for (const QChar c : m_typedText)
        if (c.unicode() >= 0x80) ascii = false;
    if (Match == Has && textField && ascii)
        term = {SearchField +
                    QStringLiteral(" CONTAINING CAST(:S_SCAN AS VARCHAR(%1) CHARACTER SET WIN1252)")
                        .arg(qMax(1, int(m_typedText.size()))),
                {{QStringLiteral("S_SCAN"), m_typedText}}};
    QString sql = QStringLiteral("SELECT FIRST %1 ID_ART FROM FART WHERE (%2)").arg(kScanIdsMax + 1).arg(term.fragment);
    binds = term.binds;
    if (VisibleFilter == 0 || VisibleFilter == 1) {
        sql += QStringLiteral(" AND (VISIBLE = :F_VIS)");
        binds.emplace_back(QStringLiteral("F_VIS"), VisibleFilter);
    }
    return sql;
}

void TfrmListArticle::scanDone(int generation, const QList<qint64>& ids, bool more, const QString& error) {
    if (generation != m_scanGeneration) {
        // The text changed meanwhile: the latest one is looked for now.
        if (m_scanQueued) RunAction([this] { startScan(); });
        return;
    }
    RunAction([&] {
        // Many articles (a common text) come as fast through the search's own
        // reading; a scan that failed gets its message from that reading too.
        if (more || !error.isEmpty()) {
            SetSearchText(m_typedText);
            return;
        }
        SearchText = m_typedText;
        std::vector<TListFrame::FilterTerm> terms;
        if (ids.isEmpty()) {
            // No article: a look-up of the key, never NULL, that finds none.
            // (A condition always false is checked on every article the
            // designation's order reads.)
            terms.push_back({QStringLiteral("ID_ART IS NULL"), {}});
        } else {
            // The codes' number rounded up to a power of two, the last code
            // repeated: a few texts of statement serve every scan, each kept
            // prepared by the list from one search to the next.
            int marksCount = 1;
            while (marksCount < ids.size()) marksCount *= 2;
            QStringList marks;
            std::vector<std::pair<QString, QVariant>> binds;
            for (int i = 0; i < marksCount; ++i) {
                const QString name = QStringLiteral("SCAN_%1").arg(i);
                marks << QLatin1Char(':') + name;
                binds.emplace_back(name, ids[qMin(i, int(ids.size()) - 1)]);
            }
            terms.push_back({QStringLiteral("ID_ART IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                             std::move(binds)});
        }
        // The few articles found are read by their codes and sorted (the
        // order an expression): read in the designations' order, the engine
        // would walk the whole catalogue's designation index to pick them out.
        List->setDefaultOrder(QStringLiteral("DESIG || ''"));
        List->setFilter(std::move(terms));
        m_scanShown = true;
        applyStarFilter();
        pnlSearch->setVisible(true);
    });
}

void TfrmListArticle::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    RestoreFormPosition(this);
    m_canWrite = DM()->CanWrite(artrights::ListArt, WC().CurrentUserId);
    List->statusPanel(QStringLiteral("pnlUser"))->setText(WC().CurrentUserName);
    List->statusPanel(QStringLiteral("pnlExer"))->setText(QString::number(WC().ExerciseYear));
    btnOk->setVisible(PickMode);
    List->setCommandVisible(mnFavoris, WC().OptTarvo);
    List->setCommandVisible(mnQteInDepot, WC().MultiDepot);
    List->setCommandVisible(mnSerial, WC().UseSerialNumbers);
    cbSearchField->clear();
    for (const TListFrame::Column& c : articleColumns())
        if (c.field != QLatin1String("QT_ST_PACK")) cbSearchField->addItem(c.title, c.field);
    {
        // The search column and match mode of the dossier's settings.
        const IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
        const QString info = QStringLiteral("INFORMATIONS");
        const QString field = ini.ReadString(info, QStringLiteral("ART_SEARCH_FLD")).trimmed();
        SearchField = field.isEmpty() ? QStringLiteral("DESIG") : field.toUpper();
        if (ini.ReadBool(info, QStringLiteral("RD_BEGIN"), false))
            Match = Begin;
        else if (ini.ReadBool(info, QStringLiteral("RD_END"), false))
            Match = End;
        else
            Match = Has;
        (Match == Begin ? rbBegin : Match == Has ? rbHas : rbEnd)->setChecked(true);
    }
    if (cbSearchField->findData(SearchField) < 0) SearchField = QStringLiteral("DESIG");
    SetSearchField(SearchField);
    List->gridStore = DM()->GridStore(WC().CurrentUserName);
    List->refresh(IdArt >= 0 ? QVariant(IdArt) : QVariant());
    Basket->LoadCount();
    // A stored layout keeps its own widths.
    if (List->layoutFields().isEmpty()) resizeDesig();
}

void TfrmListArticle::resizeDesig() {
    const int desig = List->grid()->columnOfField(QStringLiteral("DESIG"));
    if (desig >= 0) List->grid()->setColumnWidth(desig, 320);
}

void TfrmListArticle::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RunAction([this] { Prepare(); });
}

void TfrmListArticle::Reread(const QVariant& key) {
    // Articles may have come or gone meanwhile: counted again when needed.
    m_articleCount = -1;
    m_walk.reset();
    // The articles a scan found are looked for again by the search itself:
    // one written since may have joined or left them.
    if (m_scanShown) {
        m_scanShown = false;
        List->setFilterTerms(searchTerms());
    }
    List->refresh(key);
    if (SearchText.contains(QLatin1Char('*'))) applyStarFilter();
}

void TfrmListArticle::updateCaptions() {
    const int r = List->currentRow();
    if (r < 0) return;
    mnHide->setText(List->value(r, QStringLiteral("VISIBLE")).toInt() == 1 ? QStringLiteral("Cacher cet article")
                                                                           : QStringLiteral("Montrer cet article"));
    mnFavoris->setText(List->value(r, QStringLiteral("FAVORIS")).toInt() == 1 ? QStringLiteral("Rendre non Favoris")
                                                                              : QStringLiteral("Favoris"));
    List->button(mnHide)->setText(mnHide->text());
    List->button(mnFavoris)->setText(mnFavoris->text());
}

void TfrmListArticle::editCurrent() {
    // Opened only when the main menu's article item is offered to the user.
    if (!DM()->CanRead(artrights::ListArt, WC().CurrentUserId)) DenyWrite();
    const QVariant key = List->currentKey();
    TfrmArticle dlg(this);
    dlg.IdArt = key.isValid() ? key.toLongLong() : -1;
    ShowModal(&dlg);
    m_articleCount = -1;
    m_walk.reset();
    List->refresh(key);
    if (!SearchText.contains(QLatin1Char('*'))) return;
    applyStarFilter();
}

void TfrmListArticle::toggleFlag(const char* column) {
    const QString col = QLatin1String(column); // VISIBLE or FAVORIS
    const qint64 id = List->currentKey().toLongLong();
    const int now = List->currentValue(col).toInt();
    DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("UPDATE FART SET ") + col + QStringLiteral("=:V WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("V")).AsInteger(now == 1 ? 0 : 1);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
        q.ExecSQL();
    });
    List->refresh(id);
}

// ---------------------------------------------------------------- search

bool TfrmListArticle::MatchesPattern(const QString& pattern, const QString& value) {
    return MatchesSearch(pattern, value);
}

void TfrmListArticle::SetSearchField(const QString& field) {
    // Only a column of the grid may be searched.
    const int i = cbSearchField->findData(field.toUpper());
    if (i < 0) return;
    SearchField = field.toUpper();
    cbSearchField->setCurrentIndex(i);
    btnOtherCodes->setEnabled(SearchField == QLatin1String("CODE_B"));
    edSearch->clear();
    SearchText.clear();
    edSearch->setFocus();
}

void TfrmListArticle::SetMatchMode(MatchMode m) {
    Match = m;
    (m == Begin ? rbBegin : m == Has ? rbHas : rbEnd)->setChecked(true);
    if (!SearchText.contains(QLatin1Char('*'))) ApplySearch();
}

void TfrmListArticle::SetSearchText(const QString& text) {
    ++m_scanGeneration;
    m_scanQueued = false;
    m_scanShown = false;
    if (edSearch->text() != text) edSearch->setText(text);
    SearchText = text;
    if (text.contains(QLatin1Char('*'))) {
        List->reload();
        applyStarFilter();
    } else {
        ApplySearch();
    }
    pnlSearch->setVisible(!text.isEmpty() || pnlSearch->isVisible());
    if (text.isEmpty()) List->grid()->setFocus();
}

void TfrmListArticle::applyStarFilter() {
    const bool star = SearchText.contains(QLatin1Char('*'));
    if (!star) {
        // Without a star every row shows; nothing more is read than the first screen.
        if (m_rowsHidden)
            for (int r = 0; r < List->rowCount(); ++r) List->grid()->setRowHidden(r, false);
        m_rowsHidden = false;
        return;
    }
    UQueryModel* m = List->model();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    int first = -1;
    for (int r = 0; r < m->rowCount(); ++r) {
        const bool keep = MatchesPattern(SearchText, ArtTextOf(List->value(r, SearchField)));
        List->grid()->setRowHidden(r, !keep);
        if (keep && first < 0) first = r;
    }
    m_rowsHidden = true;
    if (first >= 0) List->setCurrentRow(first);
    // The count says the articles the star search shows.
    List->setListedRows(VisibleRowCount());
}

int TfrmListArticle::VisibleRowCount() const {
    int n = 0;
    for (int r = 0; r < List->rowCount(); ++r)
        if (!List->grid()->isRowHidden(r)) ++n;
    return n;
}

std::vector<TListFrame::FilterTerm> TfrmListArticle::searchTerms() const {
    std::vector<TListFrame::FilterTerm> terms;
    if (!SearchText.isEmpty())
        terms.push_back(ArticleSearchTerm(SearchText, SearchField, Match == Has, Match == End, m_searchWalks));
    // A search keeps the filter's visibility only.
    if (VisibleFilter == 0 || VisibleFilter == 1)
        terms.push_back({QStringLiteral("VISIBLE = :F_VIS"), {{QStringLiteral("F_VIS"), VisibleFilter}}});
    return terms;
}

void TfrmListArticle::ApplySearch() {
    // A scan still running ends unseen, and none waits.
    ++m_scanGeneration;
    m_scanQueued = false;
    m_scanShown = false;
    const bool has = Match == Has, end = Match == End;
    std::optional<bool> walks = m_walk.known(SearchText, SearchField, has, end);
    std::optional<ArticleSearchRows> read;
    if (!walks) {
        // The last keystroke does not tell: the first rows read down the
        // designations in capitals decide, and are shown when they are the
        // list's (each row read once). Only the text decides, as the count
        // does: while the list keeps the visible or the hidden articles
        // alone, the count decides.
        const int screen = List->model()->firstBatch();
        if (VisibleFilter != 0 && VisibleFilter != 1)
            if (fb::Query* q = List->openOther({ArticleSearchCapitalsTerm(SearchText)}, ArticleSearchCapitalsOrder(),
                                               ArticleSearchRowsLimit(screen))) {
                read = ReadArticleSearchRows(*q, screen);
                m_walk.told(SearchText, SearchField, read->many);
                walks = read->many;
            }
        if (!walks) walks = m_walk.walks(DM()->NARDEX, SearchText, SearchField, has, end);
    }
    m_searchWalks = *walks;
    List->setDefaultOrder(ArticleListOrder(SearchText, SearchField, has, end, m_searchWalks));
    if (read && read->shown)
        List->setFilterShowing(searchTerms(), read->rows, read->more);
    else
        List->setFilter(searchTerms());
    if (m_searchWalks) {
        // The walk's first screen: a longer text typed next may read it again
        // without a count. Each designation read alone from its row.
        const UQueryModel* m = List->model();
        const int desig = m->fieldIndex(QStringLiteral("DESIG"));
        QStringList screen;
        screen.reserve(m->rowCount());
        for (int r = 0; r < m->rowCount(); ++r) screen << m->peek(r, desig).toString();
        m_walk.firstScreen(SearchText, screen, m->canFetchMore(QModelIndex()));
    }
    applyStarFilter();
}

void TfrmListArticle::SearchOtherCodes() {
    std::vector<TListFrame::FilterTerm> terms;
    terms.push_back({QStringLiteral("ID_ART IN (SELECT ID_ART FROM CODE_B WHERE CODE_B STARTING WITH :S_CODE)"),
                     {{QStringLiteral("S_CODE"), SearchText}}});
    List->setFilter(std::move(terms));
    applyStarFilter();
}

void TfrmListArticle::SearchDialog() {
    QString text;
    if (!InputQuery(QStringLiteral("Rechercher un Article"), QStringLiteral("Tapez le Code Article : "), text, this))
        return;
    if (text.isEmpty()) return;
    UQueryModel* m = List->model();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    if (IsNumber(text) && text.size() <= 4) {
        const int r = m->findRow(QStringLiteral("ID_ART"), QVariant(text.toLongLong()));
        if (r < 0) {
            InfoBox(text + QStringLiteral(" : Ce Code Article est introuvable ! "));
            return;
        }
        List->setCurrentRow(r);
        return;
    }
    const QString code = text.size() > 13 ? text.right(14) : text;
    int r = m->findRow(QStringLiteral("CODE_B"), QVariant(code));
    if (r < 0) {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_ART FROM CODE_B WHERE CODE_B=:CODE_B"));
        q.ParamByName(QStringLiteral("CODE_B")).AsString(code);
        q.Open();
        if (!q.Eof()) r = m->findRow(QStringLiteral("ID_ART"), QVariant(q.FieldByIndex(0).AsInteger()));
    }
    if (r < 0) {
        InfoBox(text + QStringLiteral(" : Ce Code Barre est introuvable ! "));
        return;
    }
    List->setCurrentRow(r);
}

// ---------------------------------------------------------------- filter

void TfrmListArticle::Filter() {
    TfrmFilterArt dlg(this);
    dlg.IdFam = FilterFam;
    dlg.IdMark = FilterMark;
    dlg.MinPrice = FilterMinPrice;
    dlg.MaxPrice = FilterMaxPrice;
    dlg.DateFrom = DateFrom;
    dlg.DateTo = DateTo;
    dlg.Visibility = VisibleFilter;
    dlg.Load();
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    FilterFam = dlg.IdFam;
    FilterMark = dlg.IdMark;
    FilterMinPrice = dlg.MinPrice;
    FilterMaxPrice = dlg.MaxPrice;
    DateFrom = dlg.DateFrom;
    DateTo = dlg.DateTo;
    VisibleFilter = dlg.Visibility;
    ApplyFilter();
}

void TfrmListArticle::ApplyFilter() {
    using T = TListFrame::FilterTerm;
    std::vector<T> terms;
    const QDate from = QDate::fromString(DateFrom.trimmed(), QStringLiteral("dd/MM/yyyy"));
    const QDate to = QDate::fromString(DateTo.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (from.isValid()) terms.push_back(T{QStringLiteral("DATEC >= :DATE_D"), {{QStringLiteral("DATE_D"), from}}});
    if (to.isValid()) terms.push_back(T{QStringLiteral("DATEC <= :DATE_F"), {{QStringLiteral("DATE_F"), to}}});
    if (FilterFam != -1) terms.push_back(T{QStringLiteral("ID_FAM = :F_FAM"), {{QStringLiteral("F_FAM"), FilterFam}}});
    if (FilterMark != -1)
        terms.push_back(T{QStringLiteral("ID_MARK = :F_MARK"), {{QStringLiteral("F_MARK"), FilterMark}}});
    if (FilterMinPrice > Money())
        terms.push_back(T{QStringLiteral("P_VENTE >= CAST(:F_MIN AS NUMERIC(18, 4))"),
                          {{QStringLiteral("F_MIN"), FilterMinPrice.toString(4)}}});
    if (FilterMaxPrice > Money())
        terms.push_back(T{QStringLiteral("P_VENTE <= CAST(:F_MAX AS NUMERIC(18, 4))"),
                          {{QStringLiteral("F_MAX"), FilterMaxPrice.toString(4)}}});
    if (VisibleFilter == 0 || VisibleFilter == 1)
        terms.push_back(T{QStringLiteral("VISIBLE = :F_VIS"), {{QStringLiteral("F_VIS"), VisibleFilter}}});
    // A filter replaces the search.
    SearchText.clear();
    edSearch->clear();
    List->setFilter(std::move(terms), QStringLiteral("Articles"));
    applyStarFilter();
}

void TfrmListArticle::CancelFilter() {
    SearchText.clear();
    edSearch->clear();
    pnlSearch->setVisible(false);
    List->reload();
    applyStarFilter();
}

// ---------------------------------------------------------------- keys, closing

bool TfrmListArticle::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List->grid() && event->type() == QEvent::KeyPress && GridTypesIntoSearch(pnlSearch, edSearch)) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        // Alt+letter is a shortcut (one the window may not have), never a search.
        const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods == Qt::NoModifier && StartsArticleSearch(t)) {
            OpenArticleSearch(pnlSearch, edSearch, t, [this](const QString& typed) { SetSearchText(typed); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmListArticle::reject() {
    if (EscapeArticleSearch(!SearchText.isEmpty(), pnlSearch, List->grid(), [this] { CancelFilter(); })) return;
    done(QDialog::Rejected);
}

void TfrmListArticle::fillOutputs(bool ok) {
    const int r = List->currentRow();
    if (!ok || r < 0) {
        IdArt = -1;
        Desig.clear();
        CodeB.clear();
        PVente = PHA = QtSt = Cond = Money();
        return;
    }
    auto money = [&](const char* f) { return ArtMoneyOf(List->value(r, QLatin1String(f))); };
    IdArt = List->value(r, QStringLiteral("ID_ART")).toLongLong();
    Desig = List->value(r, QStringLiteral("DESIG")).toString();
    CodeB = List->value(r, QStringLiteral("CODE_B")).toString().trimmed();
    PVente = money("P_VENTE");
    PHA = money("P_HA");
    QtSt = money("QT_ST");
    Cond = money("COND");
    if (CodeB.isEmpty()) {
        const QString code = DM()->NewBarcode(IdArt);
        const bool stored = DM()->WriteStep([&] {
            fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE FART SET CODE_B=:CODE_B WHERE ID_ART=:ID_ART"));
            q.ParamByName(QStringLiteral("CODE_B")).AsString(code);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(IdArt);
            q.ExecSQL();
        });
        if (stored) CodeB = code;
    }
}

void TfrmListArticle::done(int r) {
    RunAction([this, r] { fillOutputs(r == QDialog::Accepted); });
    SaveFormPosition(this);
    if (m_prepared && !WC().DossierSettingsDir.isEmpty()) {
        IniFile ini(WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"));
        const QString info = QStringLiteral("INFORMATIONS");
        ini.WriteString(info, QStringLiteral("ART_SEARCH_FLD"), SearchField);
        ini.WriteBool(info, QStringLiteral("RD_HAS"), Match == Has);
        ini.WriteBool(info, QStringLiteral("RD_END"), Match == End);
        ini.WriteBool(info, QStringLiteral("RD_BEGIN"), Match == Begin);
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------- filter dialog

TfrmFilterArt::TfrmFilterArt(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFilterArt"));
    setWindowTitle(QStringLiteral("Filtrer les Articles"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbFamille = new QComboBox(this);
    cbFamille->setObjectName(QStringLiteral("cbFamille"));
    cbMarque = new QComboBox(this);
    cbMarque->setObjectName(QStringLiteral("cbMarque"));
    auto lookupRow = [this](QComboBox* cb, const char* btnName, const QString& table) {
        auto* row = new QHBoxLayout;
        row->addWidget(cb, 1);
        auto* b = FormButton(this, btnName, QStringLiteral("..."));
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, table] {
            RunAction([this, table] {
                ShowReferenceTable(table, this);
                const qint64 fam = IdFam, mark = IdMark;
                Load();
                IdFam = fam;
                IdMark = mark;
            });
        });
        return row;
    };
    form->addRow(QStringLiteral("Famille : "), lookupRow(cbFamille, "btnFamille", QStringLiteral("FFAM")));
    form->addRow(QStringLiteral("Marque : "), lookupRow(cbMarque, "btnMarque", QStringLiteral("FMARK")));
    edMin = new QLineEdit(this);
    edMin->setObjectName(QStringLiteral("edMin"));
    edMax = new QLineEdit(this);
    edMax->setObjectName(QStringLiteral("edMax"));
    form->addRow(QStringLiteral("Prix de vente Min : "), edMin);
    form->addRow(QStringLiteral("Max : "), edMax);
    // Dates typed as every date field of the program takes them.
    edDateFrom = DateEdit(this, "edDateFrom", QDate());
    edDateTo = DateEdit(this, "edDateTo", QDate());
    form->addRow(QStringLiteral("Créés entre le : "), edDateFrom);
    form->addRow(QStringLiteral("et le : "), edDateTo);
    cbVisibility = new QComboBox(this);
    cbVisibility->setObjectName(QStringLiteral("cbVisibility"));
    cbVisibility->addItems({QStringLiteral("T o u s "), QStringLiteral("Visibles"), QStringLiteral("Non visibles")});
    form->addRow(QStringLiteral("Visibilité : "), cbVisibility);
    lay->addLayout(form);
    QPushButton* cancel = nullptr;
    lay->addLayout(OkCancelRow(this, btnApply, cancel, EnterKey::Ok, "btnApply", QStringLiteral("Appliquer")));
    connect(btnApply, &QPushButton::clicked, this, [this] { RunAction([this] { Apply(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // While the minimum is typed, the maximum follows it when it was 0.
    connect(edMin, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_maxFollows) edMax->setText(t);
    });
    edMin->installEventFilter(this);
    connect(edMin, &QLineEdit::editingFinished, this, [this] { m_maxFollows = false; });
}

bool TfrmFilterArt::eventFilter(QObject* watched, QEvent* event) {
    // Entering the minimum starts a typing that the maximum follows when it is 0.
    if (watched == edMin && event->type() == QEvent::FocusIn)
        m_maxFollows = Money::fromString(edMax->text().trimmed()).isZero();
    return QDialog::eventFilter(watched, event);
}

void TfrmFilterArt::Load() {
    for (auto [cb, sql, id] :
         {std::tuple{cbFamille, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM ORDER BY LIBELLE"), IdFam},
          std::tuple{cbMarque, QStringLiteral("SELECT ID_MARK, LIBELLE FROM FMARK ORDER BY LIBELLE"), IdMark}}) {
        cb->clear();
        fb::Query q(DM()->NARDEX, sql);
        q.Open();
        for (; !q.Eof(); q.Next())
            cb->addItem(q.FieldByIndex(1).AsString().trimmed(), QVariant(q.FieldByIndex(0).AsInteger()));
        cb->setCurrentIndex(cb->findData(QVariant(id)));
    }
    edMin->setText(MinPrice.toString(2));
    edMax->setText(MaxPrice.toString(2));
    m_maxFollows = MaxPrice.isZero() && edMin->hasFocus();
    edDateFrom->setText(DateFrom);
    edDateTo->setText(DateTo);
    cbVisibility->setCurrentIndex(Visibility == 1 ? 1 : Visibility == 0 ? 2 : 0);
}

bool TfrmFilterArt::Apply() {
    // A date must be a date: the list would otherwise filter on nothing sensible.
    // Each may be left out; one typed is read as every date field reads it.
    const std::optional<QDate> from = CheckedOptionalDate(edDateFrom);
    if (!from) return false;
    const std::optional<QDate> to = CheckedOptionalDate(edDateTo);
    if (!to) return false;
    IdFam = cbFamille->currentIndex() < 0 ? -1 : cbFamille->currentData().toLongLong();
    IdMark = cbMarque->currentIndex() < 0 ? -1 : cbMarque->currentData().toLongLong();
    MinPrice = Money::fromString(edMin->text().trimmed());
    MaxPrice = Money::fromString(edMax->text().trimmed());
    DateFrom = from->isValid() ? FormatDate(*from) : QString();
    DateTo = to->isValid() ? FormatDate(*to) : QString();
    Visibility = cbVisibility->currentIndex() == 1 ? 1 : cbVisibility->currentIndex() == 2 ? 0 : -1;
    accept();
    return true;
}

void BrowseArticlesFrom(QWidget* parent, qint64 idArt, bool whateverTheMenu) {
    // The main menu shows its article list to a user who may read it.
    if (!whateverTheMenu && !DM()->CanRead(artrights::ListArt, WC().CurrentUserId)) DenyWrite();
    TfrmListArticle dlg(parent);
    dlg.PickMode = false;
    dlg.IdArt = idArt;
    ShowModal(&dlg);
}
