#pragma once
// The article list ("Listing des Articles"): the catalogue window and the
// article picker of the whole program.
//
// Picker: set PickMode = true and IdArt = -1, show modally. On OK the outputs
// hold the chosen row (an article without code gets its generated code, stored);
// otherwise IdArt is -1, the texts empty and the amounts 0.
// Browse: PickMode false, IdArt = the article to stand on; nothing is returned.
#include <QDialog>
#include <QString>
#include <memory>
#include <vector>
#include "masterdata/ArticleSearchPanel.h"
#include "platform/Money.h"
#include "ui/UListFrame.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TListFrame;
class TArticleBasket;
class ArticleScanner;

class TfrmListArticle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmListArticle(QWidget* parent = nullptr);
    ~TfrmListArticle() override;

    bool PickMode = false;
    qint64 IdArt = -1;
    QString Desig, CodeB;
    Money PVente, PHA, QtSt, Cond;
    int VisibleFilter = -1; // -1 all, 1 visible only, 0 hidden only
    QString DateFrom, DateTo;
    // The filter's other values (-1 / 0: none).
    qint64 FilterFam = -1, FilterMark = -1;
    Money FilterMinPrice, FilterMaxPrice;

    enum MatchMode { Begin, Has, End };
    QString SearchField = QStringLiteral("DESIG"); // a column of the grid
    QString SearchText;
    MatchMode Match = Has;

    TListFrame* List = nullptr;
    QWidget* pnlSearch = nullptr;
    QComboBox* cbSearchField = nullptr; // the grid's column titles
    QLineEdit* edSearch = nullptr;
    QRadioButton* rbBegin = nullptr;
    QRadioButton* rbHas = nullptr;
    QRadioButton* rbEnd = nullptr;
    QPushButton* btnOtherCodes = nullptr; // "Autres Codes B - (F10)"
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;
    QAction* mnSerial = nullptr; // "Chercher un N° de série", shown when the dossier keeps serials
    QAction *mnEdit = nullptr, *mnDelete = nullptr, *mnSearch = nullptr, *mnHide = nullptr, *mnFavoris = nullptr,
            *mnFilter = nullptr, *mnQteInDepot = nullptr, *mnCancelFilter = nullptr, *mnPrint = nullptr,
            *mnExport = nullptr;

    // The basket of marked articles and the label, shelf and export commands.
    TArticleBasket* Basket = nullptr;

    void Prepare(); // done when the window shows; idempotent
    // Reads the list again and stands on `key`, the star search kept.
    void Reread(const QVariant& key);
    // The search text changed (the search box does this as the user types).
    void SetSearchText(const QString& text);
    // The search as the user types it: a text the search reads from an index
    // is searched at once; any other (contained, at the end) is looked for by
    // a scan on a connection of its own, the window never waiting for it: the
    // list shows the articles it found when it ends, unless the text changed
    // meanwhile (a scan already running then ends unseen and the latest text
    // is looked for next).
    void TypeSearchText(const QString& text);
    bool ScanPending() const; // a typed search is still looking
    // At most this many articles found by a scan are listed by their codes;
    // more (a common text) are listed by the search's own reading.
    static constexpr int kScanIdsMax = 500;
    // A catalogue of at most this many articles is scanned on the window's
    // own connection, at once: its scan takes a millisecond or two, less than
    // handing it to the worker's thread and back. The number of articles is
    // counted (no further than that) at the first scan and again after each
    // re-reading of the list; a scan in place whose work took the window's
    // thread longer than kScanInPlaceMs (its processor time: waits for a
    // core on a busy machine not counted) sends the next ones to the worker
    // until then.
    static constexpr int kScanInPlaceMax = 2500;
    static constexpr int kScanInPlaceMs = 20;
    int ScanInPlaceMax = kScanInPlaceMax;
    void SetSearchField(const QString& field); // a column's field; clears the text
    void SetMatchMode(MatchMode m);
    void ApplySearch();
    void SearchOtherCodes(); // F10
    void SearchDialog(); // "Chercher un article"
    void Filter(); // "Filtrer": the filter dialog, then its conditions
    // Applies the filter's values as they stand (the dialog's OK does this).
    void ApplyFilter();
    void CancelFilter();
    static bool MatchesPattern(const QString& pattern, const QString& value);
    int VisibleRowCount() const; // rows not hidden by a star search

    void done(int r) override;
    void reject() override; // Escape

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void editCurrent();
    void toggleFlag(const char* column);
    void applyStarFilter();
    void updateCaptions();
    void resizeDesig(); // the designation column's width without a stored layout
    void fillOutputs(bool ok);
    // The conditions of the search as it stands (text and visibility).
    std::vector<TListFrame::FilterTerm> searchTerms() const;
    bool m_searchWalks = false; // the search reads the designation index in order (ArticleSearchWalksIndex)
    void scanDone(int generation, const QList<qint64>& ids, bool more, const QString& error);
    void startScan();
    // The scan's statement for the typed text, its first column the ids.
    QString scanStatement(std::vector<std::pair<QString, QVariant>>& binds) const;
    bool scansInPlace(); // the catalogue is small enough (counted when unknown)
    void scanInPlace();
    int m_articleCount = -1; // articles counted up to ScanInPlaceMax + 1; -1 unknown
    ArticleSearchWalk m_walk; // the designation walk's choice, kept from one keystroke to the next
    std::unique_ptr<ArticleScanner> m_scanner;
    int m_scanGeneration = 0; // the typed text's number, the last one looked for
    bool m_scanQueued = false; // a text typed while a scan ran waits for it to end
    bool m_scanShown = false; // the list shows the articles a scan found, by their codes
    QString m_typedText; // the last text typed that needs a scan
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_rowsHidden = false;
};

// The filter dialog of the article list ("Filtrer les Articles").
class TfrmFilterArt : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilterArt(QWidget* parent = nullptr);
    qint64 IdFam = -1, IdMark = -1;
    Money MinPrice, MaxPrice;
    QString DateFrom, DateTo;
    int Visibility = -1; // -1 all, 1 visible, 0 hidden

    QComboBox* cbFamille = nullptr;
    QComboBox* cbMarque = nullptr;
    QLineEdit* edMin = nullptr;
    QLineEdit* edMax = nullptr;
    QLineEdit* edDateFrom = nullptr;
    QLineEdit* edDateTo = nullptr;
    QComboBox* cbVisibility = nullptr; // "T o u s ", "Visibles", "Non visibles"
    QPushButton* btnApply = nullptr;

    void Load(); // the lists and the values set by the caller
    bool Apply(); // checks the dates, keeps the values, closes with OK

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_maxFollows = false;
};

// "A&rticles" of a document window: the article list in browse mode on
// `idArt` (-1: none). Where the main menu hides its article list from the
// user the list is refused with DenyWrite, unless `whateverTheMenu`.
void BrowseArticlesFrom(QWidget* parent, qint64 idArt, bool whateverTheMenu = false);
