/*
 * Adds to the article list's popup menu the commands that gather articles in a basket and act on
 * it, along with label prints and a text export. An article is in the basket when its FART row has
 * TO_EXPORT = 1, so the basket lives in the database and Count is only this object's tally of it.
 * The marking commands check the write right, change the marks in a writing step, then set Count
 * and reread the list, in that order. Menu items are switched on from Count and from the list's
 * current row.
 */
#include "masterdata/ArticleBasket.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/UDM.h"
#include "core/UDossierList.h"
#include "core/UInfos.h"
#include "core/WorkingContext.h"
#include "documents/ExchangeWindows.h"
#include "fb/Query.h"
#include "masterdata/ArtRights.h"
#include "masterdata/ArtServices.h"
#include "masterdata/UEtiq_Lot.h"
#include "masterdata/UOtherPrice.h"
#include "masterdata/USmallGondoles.h"
#include "platform/Format.h"
#include "platform/SafeFiles.h"
#include "platform/Win1252.h"
#include "printing/QueryRows.h"
#include "printing/URptLabel.h"
#include "printing/RptLayout.h"
#include "printing/RunLayout.h"
#include "printing/URptEtiqArt.h"
#include "printing/URptEtiqArt45_35.h"
#include "printing/URptEtiqArt_A4.h"
#include "printing/URptGondole.h"
#include "printing/URptGondole_Ref.h"
#include "ui/Modal.h"
#include "ui/UInputQuery.h"
#include "ui/UListFrame.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"
#include "ui/UDBGrid.h"

namespace {

// The same four columns as PrintOneShelf selects: both feed the same layouts, so a column added
// for a layout goes into both statements.
const QString kBasketShelfSql =
    QStringLiteral("SELECT CODE_B, DESIG, REF, P_VENTE FROM FART WHERE TO_EXPORT = 1 ORDER BY DESIG");

// The rows the article list shows (those a star search hides left out), in
// the list's order, as the shelf layouts read them.
class ListedRows final : public report::RowSource {
public:
    explicit ListedRows(TListFrame* list) : m_list(list) {
        // The model hands out its rows in portions. Without loading the rest first, rowCount would
        // stop at the rows fetched so far and the print or export would lack the others.
        UQueryModel* m = list->model();
        while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
        for (int r = 0; r < list->rowCount(); ++r)
            if (!list->grid()->isRowHidden(r)) m_rows.push_back(r);
    }
    void first() override { m_at = 0; }
    void next() override { ++m_at; }
    bool eof() const override { return m_at >= int(m_rows.size()); }
    // Past the last row the answer is an invalid QVariant instead of a read outside m_rows. The
    // name is put in capitals before the list is asked, so callers may write it in either case.
    QVariant field(const QString& name) const override {
        return eof() ? QVariant() : m_list->value(m_rows[size_t(m_at)], name.toUpper());
    }
    int rowCount() const override { return int(m_rows.size()); }
    int recNo() const override { return m_at; }

private:
    TListFrame* m_list;
    // Grid row numbers, not values: with five rows and row 2 hidden it holds 0, 1, 3, 4, and
    // position 2 reads grid row 3. The list must therefore not be reread or sorted while this
    // object is in use.
    std::vector<int> m_rows;
    int m_at = 0;
};

// One word found anywhere in the company text is enough; the comparison is case-sensitive, so the
// words are given in the spelling of that text.
bool companyHas(std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (WC().CompanyStatut.contains(QLatin1String(w))) return true;
    return false;
}

} // namespace

TArticleBasket::TArticleBasket(QWidget* window, TListFrame* list, std::function<void(const QVariant& key)> rereadList)
    : QObject(window), m_window(window), m_list(list), m_reread(std::move(rereadList)) {
    setObjectName(QStringLiteral("ArticleBasket"));
    QMenu* popup = list->popupMenu();
    // The inner lambda copies fn because it runs long after the constructor has returned. Passing
    // this as the connection's context drops the connection when the basket object is destroyed.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (TArticleBasket::*fn)()) {
        auto* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, fn] { RunAction([this, fn] { (this->*fn)(); }); });
        return a;
    };
    // For commands that need an argument or several steps, where a plain member function pointer
    // does not fit.
    auto itemFn = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> fn) {
        auto* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [fn] { RunAction(fn); });
        return a;
    };
    popup->addSeparator();
    mnOtherPrice = itemFn(popup, "mnOtherPrice", QStringLiteral("Autres prix de ventes"), [this] {
        if (m_list->currentRow() < 0) return;
        TfrmOtherPrice dlg(m_window);
        dlg.IdArt = m_list->currentKey().toLongLong();
        dlg.lDesig->setText(ArtTextOf(m_list->currentValue(QStringLiteral("DESIG"))).trimmed());
        ShowModal(&dlg);
    });
    mnExtract = popup->addMenu(QStringLiteral("Extraire ..."));
    mnExtract->setObjectName(QStringLiteral("mnExtract"));
    mnAddToBasket = item(mnExtract, "mnAddToBasket", QStringLiteral("Ajouter au panier"), &TArticleBasket::AddCurrent);
    mnAddAll = item(mnExtract, "mnAddAll", QStringLiteral("Ajouter tout"), &TArticleBasket::AddAll);
    mnRemoveFromBasket =
        item(mnExtract, "mnRemoveFromBasket", QStringLiteral("Retirer du panier"), &TArticleBasket::RemoveCurrent);
    mnRemoveAll = item(mnExtract, "mnRemoveAll", QStringLiteral("Retirer tout"), &TArticleBasket::RemoveAll);
    mnExtract->addSeparator();
    // The marked articles into an exchange file; once it is written, the marks go.
    mnExportBasket = itemFn(mnExtract, "mnExportBasket", QStringLiteral("Exporter"), [this] {
        // Checked before the export starts, not just before the update, since a finished export
        // goes on to clear the marks in FART.
        requireWrite();
        if (!doc::RunExchangeExport(m_window, QStringLiteral("A"))) return;
        DM()->WriteStep([] { fb::Query(DM()->NARDEX, QStringLiteral("UPDATE FART SET TO_EXPORT=0 ")).ExecSQL(); });
        setCount(0);
        reread();
    });
    mnTransfer =
        item(mnExtract, "mnTransfer", QStringLiteral("Transférer dans un autre dossier"), &TArticleBasket::Transfer);
    mnDeleteBasket = item(mnExtract, "mnDeleteBasket", QStringLiteral("Supprimer"), &TArticleBasket::DeleteBasket);
    mnExtract->addSeparator();
    mnPrintBasketShelves = itemFn(mnExtract, "mnPrintBasketShelves", QStringLiteral("Imprimer les gondoles"),
                                  [this] { PrintShelves(true); });

    popup->addSeparator();
    mnPrintLabel = itemFn(popup, "mnPrintLabel", QStringLiteral("Imprimer l'étiquette code barre"),
                          [this] { PrintLabel(BarcodeLabel::Stock); });
    mnPrintLabel45 = itemFn(popup, "mnPrintLabel45", QStringLiteral("Imprimer l'étiquette code barre - Format 45 x 35"),
                            [this] { PrintLabel(BarcodeLabel::Small); });
    mnPrintLabelA4 = itemFn(popup, "mnPrintLabelA4", QStringLiteral("Imprimer l'étiquette code barre sur papier A4"),
                            [this] { PrintLabel(BarcodeLabel::Sheet); });
    mnPrintShelves =
        itemFn(popup, "mnPrintShelves", QStringLiteral("Imprimer les gondoles"), [this] { PrintShelves(false); });
    mnPrintSmallShelves = item(popup, "mnPrintSmallShelves", QStringLiteral("Imprimer les petites gondoles"),
                               &TArticleBasket::OpenSmallShelves);
    mnPrintShelvesRef = itemFn(popup, "mnPrintShelvesRef", QStringLiteral("Imprimer les gondoles avec Réfs"),
                               [this] { PrintShelvesRef(false); });
    mnPrintShelvesPelm = itemFn(popup, "mnPrintShelvesPelm", QStringLiteral("Imprimer les gondoles Pelm Kids"),
                                [this] { PrintShelvesRef(true); });
    mnPrintOneShelf = item(popup, "mnPrintOneShelf", QStringLiteral("Imprimer la gondole de l'article sélectionné"),
                           &TArticleBasket::PrintOneShelf);
    mnPrintBatchLabel = item(popup, "mnPrintBatchLabel", QStringLiteral("Imprimer l'étiquette pour N° de lot"),
                             &TArticleBasket::OpenBatchLabel);
    popup->addSeparator();
    mnExportText =
        itemFn(popup, "mnExportText", QStringLiteral("Exporter vers un fichier texte"), [this] { ExportText(); });
    mnImportArticles = itemFn(popup, "mnImportArticles", QStringLiteral("Importer des articles"), [this] {
        if (doc::RunExchangeImport(m_window, QStringLiteral("A")) > 0) reread();
    });
    // The current row can change between two openings of the menu without passing through this
    // class, so the items are set again each time it is about to show.
    connect(popup, &QMenu::aboutToShow, this, [this] { UpdateItems(); });
    connect(mnExtract, &QMenu::aboutToShow, this, [this] { UpdateItems(); });
    // Comes last because UpdateItems uses the action pointers filled in above.
    UpdateItems();
}

// ---------------------------------------------------------------- state

void TArticleBasket::requireWrite() const {
    // There is no result to test, so the commands that call this first rely on DenyWrite not
    // returning to them.
    if (!DM()->CanWrite(artrights::ListArt, WC().CurrentUserId)) DenyWrite();
}

// Reads the tally from the table and refreshes the menu, but leaves the status panel as it was;
// setCount(Count) afterwards shows the new number.
void TArticleBasket::LoadCount() {
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT COUNT(*) AS NBRE FROM FART WHERE TO_EXPORT=1"));
    q.Open();
    Count = int(q.FieldByIndex(0).AsInteger());
    UpdateItems();
}

// Takes the caller's number without asking the database. The panel is blank for 0, and for 3 it
// reads "3 Article(s) dans le panier".
void TArticleBasket::setCount(int n) {
    Count = n;
    m_list->statusPanel(QStringLiteral("pnlBasket"))
        ->setText(n == 0 ? QString() : QString::number(n) + QStringLiteral(" Article(s) dans le panier"));
    UpdateItems();
}

void TArticleBasket::UpdateItems() {
    // Commands on the basket follow Count, even when the current article is not in it. The prints
    // of the whole list also ask for a current row, although they print more than that row.
    const bool row = m_list->currentRow() >= 0;
    const bool full = Count != 0;
    for (QAction* a : {mnRemoveFromBasket, mnRemoveAll, mnDeleteBasket}) a->setEnabled(full);
    mnExportBasket->setEnabled(full);
    mnTransfer->setEnabled(full);
    mnAddToBasket->setEnabled(row);
    mnOtherPrice->setEnabled(row);
    mnPrintBasketShelves->setEnabled(full);
    for (QAction* a : {mnPrintShelves, mnPrintOneShelf, mnPrintLabel, mnPrintLabel45, mnPrintLabelA4, mnPrintShelvesRef,
                       mnPrintShelvesPelm})
        a->setEnabled(row);
    // Features some companies asked for: switched on by their registered name.
    mnPrintShelvesPelm->setVisible(companyHas({"PELM", "TALVE"}));
    mnPrintSmallShelves->setVisible(companyHas({"MORVANEC", "QUOREL"}));
    mnExportText->setEnabled(row);
}

void TArticleBasket::reread() {
    // The key is read before the callback runs, so the window can be told which article was
    // current. The callback is called without a test: the constructor must be given a callable
    // one.
    m_reread(m_list->currentKey());
    UpdateItems();
}

// ---------------------------------------------------------------- basket

void TArticleBasket::AddCurrent() {
    requireWrite();
    if (m_list->currentRow() < 0) return;
    // The mark is the one the list last read. Stopping here keeps Count from rising twice for one
    // article.
    if (m_list->currentValue(QStringLiteral("TO_EXPORT")).toInt() == 1) {
        InfoBox(QStringLiteral("L'article est déjà dans le panier !"));
        return;
    }
    const qint64 id = m_list->currentKey().toLongLong();
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE FART SET TO_EXPORT=1 WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
        q.ExecSQL();
    });
    // A step that did not go through leaves Count and the list as they were, so the panel does not
    // announce a mark that was not written.
    if (!ok) return;
    setCount(Count + 1);
    reread();
}

void TArticleBasket::AddAll() {
    requireWrite();
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir ajouter tout au panier ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        // The destructor gives the cursor back on each way out, the early return and an exception
        // included.
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The list's own condition, from its fixed fragments; the values are bound.
    QStringList conditions;
    // Each fragment gets its own parentheses: a fragment such as A OR B, joined bare with AND C,
    // would let in every row that meets A alone. The condition works on the table, so rows the
    // grid has not fetched yet are marked too.
    const TListFrame::Config& cfg = m_list->config();
    if (!cfg.where.isEmpty()) conditions << QStringLiteral("(") + cfg.where + QStringLiteral(")");
    for (const TListFrame::FilterTerm& t : m_list->filter())
        conditions << QStringLiteral("(") + t.fragment + QStringLiteral(")");
    // Rows already in the basket are left as they are: what the statement
    // changes is what the basket gains (no second reading of the table).
    conditions << QStringLiteral("(TO_EXPORT IS DISTINCT FROM 1)");
    // The list of conditions holds at least the TO_EXPORT term, so the WHERE is complete even when
    // the list has no filter.
    const QString sql = QStringLiteral("UPDATE FART SET TO_EXPORT=1 WHERE ") + conditions.join(QStringLiteral(" AND "));
    qint64 added = 0;
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, sql);
        // The values are bound from the same filter terms that gave the fragments; a term with a
        // fragment but without its binds would leave a parameter unset.
        for (const TListFrame::FilterTerm& t : m_list->filter())
            for (const auto& [name, value] : t.binds) q.ParamByName(name).AsVariant(value);
        // The number of rows changed. With 5 articles in the basket and 12 matching, 3 of them
        // already marked, 9 are added and Count becomes 14.
        added = q.ExecSQL();
    });
    if (!ok) return;
    // The articles marked before, outside the condition, stay in the basket and count.
    setCount(Count + int(added));
    reread();
}

void TArticleBasket::RemoveCurrent() {
    requireWrite();
    if (m_list->currentRow() < 0) return;
    // An unmarked article is passed over without a message, and before the question is asked, so
    // Count falls only for an article the list shows as marked.
    if (m_list->currentValue(QStringLiteral("TO_EXPORT")).toInt() != 1) return;
    if (MsgBox(QStringLiteral("Etes-vous de vouloir retirer cet article ?"), mtConfirmation, mbYesNo) != mrYes) return;
    const qint64 id = m_list->currentKey().toLongLong();
    const bool ok = DM()->WriteStep([&] {
        fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE FART SET TO_EXPORT=0 WHERE ID_ART=:ID_ART"));
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
        q.ExecSQL();
    });
    if (!ok) return;
    // Count can differ from the marks in the table between two readings, so it is held at zero
    // instead of going negative.
    setCount(Count > 0 ? Count - 1 : 0);
    reread();
}

void TArticleBasket::RemoveAll() {
    requireWrite();
    if (MsgBox(QStringLiteral("Etes-vous de vouloir retirer tous ces articles ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    const bool ok = DM()->WriteStep([] {
        // Clears the whole table's marks, whatever filter the list has. Rows where TO_EXPORT is 0
        // or null do not meet the condition and are not rewritten; both count as outside the
        // basket.
        fb::Query q(DM()->NARDEX, QStringLiteral("UPDATE FART SET TO_EXPORT=0 WHERE TO_EXPORT<>0"));
        q.ExecSQL();
    });
    if (!ok) return;
    setCount(0);
    reread();
}

void TArticleBasket::DeleteBasket() {
    requireWrite();
    if (MsgBox(QStringLiteral("Etes-vous sûr de vouloir supprimer ces Articles ?"), mtWarning, mbYesNo) != mrYes)
        return;
    if (MsgBox(QStringLiteral("Confirmez la suppression définitive de ces articles ?"), mtConfirmation, mbYesNo) !=
        mrYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The ids are collected in full and the query's block is closed before the deletions start, so
    // no cursor stands on FART while its rows go.
    std::vector<qint64> ids;
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_ART FROM FART WHERE TO_EXPORT=1"));
        q.Open();
        for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByIndex(0).AsInteger());
    }
    // Articles a document or the stock still names stay, without a word; the
    // others go with their extra codes and satellite rows, all in one step.
    DM()->WriteStep([&] {
        for (qint64 id : ids)
            if (!DM()->ArticleIsUsed(id)) DeleteArticleRows(id);
    });
    // Articles still in use keep their mark, so the tally is read again instead of set to 0: of 10
    // marked with 3 in use, 3 remain. If the step did not go through, the table still gives the
    // right number. The next call puts it in the panel.
    LoadCount();
    setCount(Count);
    reread();
}

void TArticleBasket::Transfer() {
    requireWrite();
    TfrmSelectDossier dlg(m_window);
    dlg.OfferOnlyDossiersWithTheYear();
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QString code = dlg.DossierCode.trimmed();
    // Compared trimmed and without regard to case, so the open dossier is recognised however its
    // code was typed.
    if (code.compare(WC().DossierCode.trimmed(), Qt::CaseInsensitive) == 0) {
        InfoBox(QStringLiteral("Vous avez sélectionné le même dossier !"));
        return;
    }
    // The other dossier's database is looked up below as a file on this machine, which is why a
    // station that works through a server address is turned away before any path is built.
    if (!WC().ServerAddress.isEmpty()) {
        InfoBox(QStringLiteral("Cette opération ne peut se faire que sur le Serveur !"));
        return;
    }
    // The code becomes part of a path next, so it is checked before DossierDatabasePath sees it.
    if (!IsUsableDossierCode(code)) {
        InfoBox(UnusableDossierCodeMessage(code));
        return;
    }
    const QString path = TDM::DossierDatabasePath(code);
    if (!QFileInfo::exists(path)) {
        InfoBox(QStringLiteral("Base de données inexistante : ") + path);
        return;
    }
    // Names the table, its generator and its key column. The marks here are not cleared, so the
    // same basket can be sent to a further dossier.
    DM()->ExportToDossier(code, QStringLiteral("FART"), QStringLiteral("GEN_ID_ART"), QStringLiteral("ID_ART"));
}

// ---------------------------------------------------------------- text export

QString TArticleBasket::TextLine(const QString& code, const QString& desig, const QString& price) {
    const QString c = code.trimmed(), d = desig.trimmed();
    // An empty result means no line at all: ExportText appends it like the others and the article
    // is left out of the file.
    if (c.isEmpty() || d.isEmpty()) return QString();
    // Fields are code, designation cut to 60 characters, and price, each followed by a semicolon,
    // the last one too. The price passes through Money, so its text has Money's form whatever the
    // caller gave.
    return c + QLatin1Char(';') + d.left(60) + QLatin1Char(';') + Money::fromString(price).toString() +
        QStringLiteral(";\r\n");
}

// A name passed in skips the dialog; the question about an existing file is still asked.
void TArticleBasket::ExportText(const QString& given) {
    QString name = given;
    if (name.isEmpty()) {
        QFileDialog dlg(m_window, QString(), WC().DossierSettingsDir, QStringLiteral("Fichiers texte (*.txt)"));
        dlg.setObjectName(QStringLiteral("dlgExportText"));
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.selectFile(QStringLiteral("Nardex_Art"));
        if (ShowModal(&dlg) != QDialog::Accepted) return;
        name = dlg.selectedFiles().value(0);
        if (name.isEmpty()) return;
    }
    // The name as chosen, with its ".txt" (once).
    const QString file =
        name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".txt");
    // Tested here on the completed name: for "liste" typed in the dialog, the file that would be
    // overwritten is "liste.txt". No leaves quietly, while Cancel or any other answer but Yes says
    // that the operation was interrupted.
    if (QFileInfo::exists(file)) {
        const int answer = MsgBox(QStringLiteral("Le fichier Import/Export Existe déjà sur le support.\r"
                                                 "Voulez-vous l'ecraser ?"),
                                  mtConfirmation, mbYesNoCancel);
        if (answer == mrNo) return;
        if (answer != mrYes) {
            InfoBox(QStringLiteral("Opération interrompue par l'utilisateur !"));
            return;
        }
    }
    TListFrame* list = m_list;
    QByteArray out;
    {
        // The block ends before the file is written, which takes the progress window away before a
        // message box can open.
        ListedRows rows(list);
        TfrmInfos info;
        info.lInfos->setText(QStringLiteral("Exportation en cours ..."));
        info.pBar->setRange(0, rows.rowCount());
        info.pBar->setVisible(true);
        info.show();
        for (rows.first(); !rows.eof(); rows.next()) {
            const QString line = TextLine(rows.text(QStringLiteral("CODE_B")), rows.text(QStringLiteral("DESIG")),
                                          ArtMoneyOf(rows.field(QStringLiteral("P_VENTE"))).toString());
            // The whole text is gathered in memory as Windows-1252 bytes, so nothing touches the
            // disk until the last row has been read. The bar counts rows read, skipped ones
            // included.
            out += win1252::encode(line);
            info.pBar->setValue(info.pBar->value() + 1);
        }
    }
    // Written whole or not at all: a file that cannot be written is said so,
    // and no success is announced.
    QString why;
    if (!WritePrivateFile(file, out, &why)) {
        ErrorBox(QStringLiteral("Le fichier ") + file + QStringLiteral(" n'a pas pu être écrit : ") + why);
        return;
    }
    // The rows were read where they stand: the list is still on its article.
    InfoBox(QStringLiteral("Exportation terminée !"));
}

// ---------------------------------------------------------------- prints

QString TArticleBasket::LabelPrice(const QVariant& pVente, const QVariant& tva) {
    // The price with VAT is cut, not rounded, and has no oil tax in it, unlike ArtPriceTTC: 10.05
    // at 19 percent is 11.9595 and prints as 11.95.
    const Money p = ArtMoneyOf(pVente), t = ArtMoneyOf(tva);
    return FormatCurrency(TruncDecimals(2, p * (Money(1) + t / Money(100))));
}

void TArticleBasket::PrintLabel(BarcodeLabel which) {
    TListFrame* list = m_list;
    if (list->currentRow() < 0) return;
    const QString code = ArtTextOf(list->currentValue(QStringLiteral("CODE_B"))).trimmed();
    if (code.isEmpty()) {
        InfoBox(QStringLiteral("L'article n'a pas de code barre !"));
        return;
    }
    // Only the A4 sheet asks for a number; the two label formats print a single label.
    int count = 1;
    if (which == BarcodeLabel::Sheet) {
        QString typed = QStringLiteral("56");
        if (!InputQuery(QStringLiteral("Etquette code à barre"),
                        QStringLiteral("Tapez le nombre d'étiquette à imprimer : "), typed, m_window))
            return;
        bool ok = false;
        const int n = typed.trimmed().toInt(&ok);
        // Text that is not a whole number, zero and negative numbers all end the command without
        // printing or a message.
        if (!ok || n <= 0) return;
        count = n;
    }
    std::unique_ptr<TRptBarcodeLabel> label;
    // Each value of BarcodeLabel needs its case here: without one, label stays null and the lines
    // below would write through it. What follows uses only the common base, so a new format needs
    // no other change in this method.
    switch (which) {
    case BarcodeLabel::Stock: label = std::make_unique<TfrmRptEtiqArt>(); break;
    case BarcodeLabel::Small: label = std::make_unique<TfrmRptEtiqArt45_35>(); break;
    case BarcodeLabel::Sheet: label = std::make_unique<TfrmRptEtiqArt_A4>(); break;
    }
    label->Barcode = code;
    label->Designation = ArtTextOf(list->currentValue(QStringLiteral("DESIG"))).trimmed();
    label->PriceText =
        LabelPrice(list->currentValue(QStringLiteral("P_VENTE")), list->currentValue(QStringLiteral("TVA")));
    label->LabelCount = count;
    RunLayout(*label, m_window);
}

namespace {

// Shelf labels take the rows as their caller's rows, printed in their order.
void previewShelves(std::unique_ptr<TRptShelfLabels> layout, report::RowSource& rows, QWidget* owner) {
    // The layout keeps only a pointer. The callers hold the rows in a local variable, which
    // outlives this call, and the layout itself is destroyed on return.
    layout->Rows = &rows;
    RunLayout(*layout, owner);
}

// The shelf labels on A4, or on label stock of the label's size.
std::unique_ptr<TRptShelfLabels> shelfLayout() {
    // The size from the working context applies to label stock alone; the A4 layout is returned as
    // it is built.
    if (!WC().PrintShelfOnLabel) return std::make_unique<TfrmRptGondole>();
    auto l = std::make_unique<TfrmRptGondole_Etiq>();
    l->LabelHeightMM = WC().LabelHeight;
    l->LabelWidthMM = WC().LabelWidth;
    return l;
}

} // namespace

void TArticleBasket::PrintShelves(bool basketRows) {
    if (basketRows) {
        // Read from the table in order of designation, so marked articles outside the list's
        // present filter are printed too. The other branch follows the list's rows and order
        // instead.
        QueryRows rows(DM()->NARDEX, kBasketShelfSql);
        previewShelves(shelfLayout(), rows, m_window);
    } else {
        ListedRows rows(m_list);
        previewShelves(shelfLayout(), rows, m_window);
    }
}

void TArticleBasket::PrintShelvesRef(bool pelm) {
    ListedRows rows(m_list);
    // Both layouts take their rows from the list, and the setting for label stock is not consulted
    // here.
    previewShelves(pelm ? std::make_unique<TfrmRptGondole_Ref_Pelm>() : std::make_unique<TfrmRptGondole_Ref>(), rows,
                   m_window);
}

void TArticleBasket::PrintOneShelf() {
    // The selected article alone, read as the basket's rows are; nothing is
    // marked or cleared, so the basket stays as it was.
    if (m_list->currentRow() < 0) return;
    QueryRows rows(DM()->NARDEX, QStringLiteral("SELECT CODE_B, DESIG, REF, P_VENTE FROM FART WHERE ID_ART=:ID_ART"));
    // The id is bound before the rows are handed on, since the layout reads from this query as
    // soon as it runs.
    rows.query().ParamByName(QStringLiteral("ID_ART")).AsInteger(m_list->currentKey().toLongLong());
    previewShelves(shelfLayout(), rows, m_window);
}

// Hands over neither the current article nor the basket, so UpdateItems does not disable its menu
// item when no row is current; it only shows or hides it.
void TArticleBasket::OpenSmallShelves() {
    TfrmSmallGondoles dlg(m_window);
    ShowModal(&dlg);
}

void TArticleBasket::OpenBatchLabel() {
    // Opened without the selected article as well; only the owner window is passed, and the list
    // is not reread afterwards.
    TfrmEtiq_Lot dlg(m_window);
    ShowModal(&dlg);
}
