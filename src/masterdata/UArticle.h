#pragma once
// The article record ("Fiche Article"): one FART row at a time, browsed in
// designation order; new, modify, delete, the save checks, margins and price
// levels, the picture and the colours of the designation.
#include <QDialog>
#include <QPixmap>
#include <QVector>
#include "core/RowAsRead.h"
#include "platform/Money.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TRecordFrame;

class TfrmArticle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmArticle(QWidget* parent = nullptr);
    ~TfrmArticle() override;

    // In: the article shown first, or -5 to start a new one at once. While the
    // window runs: the article shown, -1 while a new one is entered.
    qint64 IdArt = -1;
    QString PresetCode; // the code of the new article started with -5

    QLabel* lIdArt = nullptr;
    QLineEdit* edCodeB = nullptr;
    QLineEdit* edDesig = nullptr;
    QComboBox* cbFamille = nullptr; // item data: ID_FAM
    QLineEdit* edRef = nullptr;
    QComboBox* cbMarque = nullptr; // item data: ID_MARK
    QLineEdit* edRayon = nullptr;
    QLineEdit* edCond = nullptr;
    QLineEdit* edEmballage = nullptr;
    QComboBox* cbEmballage = nullptr; // item data: ID_EMB
    QLineEdit* edUM = nullptr;
    QLineEdit* edPoids = nullptr;
    QLineEdit* edStkAl = nullptr;
    QLineEdit* edQtSt = nullptr; // read-only
    QLineEdit* edPHA = nullptr;
    QLineEdit* edMarge = nullptr;
    QLineEdit* edPVente = nullptr;
    QLineEdit* edTVA = nullptr;
    QLineEdit* edTxHuile = nullptr;
    QLineEdit* edPV[4] = {};
    QLineEdit* edMargePV[4] = {};
    QCheckBox* chkPerissable = nullptr;
    QCheckBox* chkVisible = nullptr;
    QCheckBox* chkFavoris = nullptr;
    QCheckBox* chkNotFidel = nullptr;
    QLabel* lPrixTTC = nullptr; // "Prix TTC : " value
    QLabel* lOtherCodes = nullptr; // extra barcodes, " - " after each
    QLabel* lOtherCount = nullptr;
    QLabel* imgArt = nullptr; // the picture
    QPushButton* btnSearch = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnMenu = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TRecordFrame* Record = nullptr;

    QString State() const;
    // The navigation list: every ID_ART in designation order.
    const QVector<qint64>& Navigation() const { return m_nav; }

    void Prepare(); // done when the window shows; idempotent
    void ShowArticle(); // the controls from the row of IdArt
    void MoveTo(qint64 id); // the article of that id, else the first
    void MoveBy(int step); // previous (-1) / next (+1)
    void SearchArticle(); // "Chercher un article"
    // Another article (other id) with exactly this code: "CODE - DESIG", else empty.
    QString CodeInUse(const QString& code) const;
    // Stores a picture file's bytes and base name for the shown article.
    bool LoadPicture(const QString& fileName);
    void ClearPicture(); // asks first
    bool HasPicture() const { return !m_pictureName.isEmpty(); }
    // Stores a colour of the designation at once (text or background), $BBGGRR form.
    void StoreColor(bool text, const QColor& color);
    void TogglePurchaseVisibility(); // F10
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFieldsPanel(); // ArticleFields.cpp
    void connectFields(); // ArticleFields.cpp
    void buildMenu();
    void bindRecord(QWidget* panel);
    void buildSaving();
    void addSavingChecks();
    qint64 newArticleId(fb::Connection& c);
    void writeArticle();
    void clearForNew();
    void loadNavigation();
    void loadLookups();
    void fillLookup(QComboBox* cb, const QString& sql);
    void onMarginEdited(int level); // -1: the selling price's margin
    void onPriceEdited(int level); // -1: the selling price; 0-3: the price levels
    void showPriceTTC();
    void updateExtras();
    bool m_prepared = false;
    bool m_canWrite = false;
    bool m_generateCode = false;
    bool m_inserted = false;
    qint64 m_savedId = -1;
    RowAsRead m_asRead; // the shown row's columns as read, checked when it is saved
    QVector<qint64> m_nav;
    QString m_pictureName;
    QPixmap m_picture;
    int m_colorText = 0; // $BBGGRR
    int m_colorBack = 0xFFFFFF;
};
