#pragma once
// The article list's basket (FART.TO_EXPORT = 1) and the commands that act on
// the listed rows or on the basket: labels, shelf labels, the text export, the
// copy into another dossier. The basket lives in the database: it survives the
// window and every workstation of the dossier shares it.
//
// Every command that writes checks the write right of the article list's menu
// item first, whatever way it is reached (menu item, key, test).
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TListFrame;

class TArticleBasket : public QObject {
    Q_OBJECT
public:
    // The basket acts on the rows of `list`, a list of FART keyed by ID_ART,
    // whose pop-up menu takes its items; `window` is the list's window (the
    // parent of the dialogs it opens, and the basket's owner); `rereadList` reads
    // the list again standing on the key given.
    TArticleBasket(QWidget* window, TListFrame* list, std::function<void(const QVariant& key)> rereadList);

    // ArticleBasketCount: the window's own count of marked articles.
    int Count = 0;

    QMenu* mnExtract = nullptr; // "Extraire ..."
    QAction *mnAddToBasket = nullptr, *mnAddAll = nullptr, *mnRemoveFromBasket = nullptr, *mnRemoveAll = nullptr,
            *mnExportBasket = nullptr, *mnTransfer = nullptr, *mnDeleteBasket = nullptr,
            *mnPrintBasketShelves = nullptr;
    QAction *mnPrintLabel = nullptr, *mnPrintLabel45 = nullptr, *mnPrintLabelA4 = nullptr, *mnPrintShelves = nullptr,
            *mnPrintSmallShelves = nullptr, *mnPrintShelvesRef = nullptr, *mnPrintShelvesPelm = nullptr,
            *mnPrintOneShelf = nullptr, *mnPrintBatchLabel = nullptr, *mnExportText = nullptr,
            *mnImportArticles = nullptr;
    QAction* mnOtherPrice = nullptr; // "Autres prix de ventes" of the current article

    // Reads the count when the list opens (the panel stays empty until it changes).
    void LoadCount();
    // Enables and shows the items as the basket, the company name and the
    // installed layouts allow (each time the pop-up menu opens).
    void UpdateItems();

    void AddCurrent(); // "Ajouter au panier"
    void AddAll(); // "Ajouter tout": the rows of the list's condition
    void RemoveCurrent(); // "Retirer du panier"
    void RemoveAll(); // "Retirer tout"
    void DeleteBasket(); // "Supprimer": the unused marked articles
    void Transfer(); // "Transférer dans un autre dossier"
    // "Exporter vers un fichier texte": asks for the file; `fileName` given
    // (without its ".txt") skips the save dialog.
    void ExportText(const QString& fileName = QString());

    // The three barcode labels of the current row: on label stock, 45 x 35, on A4.
    enum class BarcodeLabel { Stock, Small, Sheet };
    void PrintLabel(BarcodeLabel which);
    void PrintShelves(bool basketRows); // "Imprimer les gondoles" (listed rows or basket)
    void PrintShelvesRef(bool pelm);
    void PrintOneShelf(); // the current article alone; the basket is left as it was
    void OpenSmallShelves();
    void OpenBatchLabel();

    // The text export's line of one article, CR LF included (empty: skipped).
    static QString TextLine(const QString& code, const QString& desig, const QString& price);
    // The price printed on the list's barcode labels: sale price with VAT, cut
    // to two decimals, as money text.
    static QString LabelPrice(const QVariant& pVente, const QVariant& tva);

private:
    void requireWrite() const;
    void setCount(int n);
    void reread();
    QWidget* m_window;
    TListFrame* m_list;
    std::function<void(const QVariant& key)> m_reread;
};
