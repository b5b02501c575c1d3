#pragma once
// The invoice editor's inline entry panel (pnlSaisie), under the line grid: a
// line is typed there without a dialog. The user types a barcode or a
// reference, the panel finds the article and proposes its prices (the
// customer's own price first, else the price of his category, then PV1 to
// PV4), and the line is written when the last visible field is confirmed; the
// same panel changes quantity, price, VAT and discount of the current line.
//
// Quantities are shown and typed positive; a line stores quantity x the
// document's sign. Every write passes the editor's common guard and runs as one
// writing step with the lines, totals, header and payment row.
//
// Keys (given by the editor): F2 and Shift+Insert open it for a new line,
// Shift+F2 for the current line (a new line on an empty document), a double
// click in the grid too; Escape closes it. Opening and closing slide the panel
// (42 pixels high) without holding the window.
#include <QColor>
#include <QWidget>
#include <optional>
#include "platform/Money.h"
#include "documents/LinePrice.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class TFrmFact;

class LineEntryPanel : public QWidget {
    Q_OBJECT
public:
    explicit LineEntryPanel(TFrmFact* editor, QWidget* parent = nullptr);
    ~LineEntryPanel() override; // the fields' visibility goes to [ADD_ART]

    static constexpr int OpenHeight = 42;

    // ---------- state ----------
    int Mode = 0; // 0 a new line, 1 the current line
    int EditNum = -1; // NUM of the line changed in mode 1
    Money PanelOldQty; // quantity of the line being changed (0 for a new line)
    Money PackSize = Money(1); // COND of the article in the panel (1 when not above 0)
    bool IsOpen = false;

    // ---------- controls ----------
    QLineEdit* edCode = nullptr; // "Code/Réfs."; the article found in property "tag" (-1: none)
    QLineEdit* edDesig = nullptr; // "Désignation"
    QLineEdit* edPack = nullptr; // "Pack" (with UsePack)
    QLineEdit* edQte = nullptr; // "Quantité"
    QComboBox* cmbPrix = nullptr; // "P. Unitaire": proposed prices, or one typed
    QLabel* dbPrix = nullptr; // the chosen price, shown when the list is hidden
    QLineEdit* edTva = nullptr; // "TVA"
    QLabel* dbTva = nullptr;
    QLineEdit* edRem = nullptr; // "Remise"
    QLabel* dbRem = nullptr;
    QPushButton* btnSaveDet = nullptr;
    QLabel* lCode = nullptr;

    // ---------- commands ----------
    // Opens (or keeps open) for a new line, the code field taking the focus.
    void OpenNewLine();
    // Opens on the current line of the grid (article lines only).
    void OpenCurrentLine();
    // Slides the panel open or closed.
    void ToggleEntryPanel(bool open);
    // Enter in the code field: the article by barcode, then by reference.
    void LookupEntryArticle();
    // Checks and writes the line (btnSaveDet, Enter on the last visible field).
    void SaveEntryLine();
    // The article found (-1: none).
    qint64 articleId() const;
    // Whether the code field flashes now (an empty code, no article).
    bool flashing() const;
    // Hides or shows the price list, the VAT or the discount edit (a double
    // click on it or on its label).
    void SetPriceListVisible(bool on);
    void SetTvaVisible(bool on);
    void SetRemiseVisible(bool on);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clearFields();
    void paintFields(const QColor& c);
    void flashCode();
    void enterFrom(QWidget* field);
    void onPackChanged();
    void onQteChanged();
    void proposePrices(qint64 idArt, const QVariantMap& article);
    bool saveChecks(Money& quantity, Money& price);
    void writeLine(Money quantity, Money price);
    // After a line was written with another quantity: its serial numbers
    // (the window for an article followed by serial number, the count checked,
    // or the reminder on a credit note).
    void followSerials(qint64 idArt, bool grew);
    int sign() const;
    QLineEdit* firstQuantityField() const;
    // The focus to a quantity field, its text selected: what is typed
    // replaces the quantity proposed.
    void focusQuantity(QLineEdit* field);

    TFrmFact* m_editor;
    QPropertyAnimation* m_slide = nullptr;
    QTimer* m_flash = nullptr;
    int m_flashSteps = 0;
    Money m_stock; // QT_ST of the article in the panel
    std::optional<Money> m_rulePrice; // the price the rule gave for the quantity shown
    doc::PriceQuery priceQuery(qint64 idArt, Money quantity) const;
    // While the price shown is the rule's, a change of quantity takes the
    // rule's price for it (a quantity bracket), both ways.
    void followPriceRule();
};
