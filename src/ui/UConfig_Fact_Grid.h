#pragma once
// The appearance editor of a grid's columns ("Configuration de la grille"):
// title, font, background colour, width and alignment of each column of the
// layout last applied. Every change shows at once on the grid; nothing is
// written here: the grid's window saves its layout when it closes.
#include <QDialog>
#include "ui/GridLayouts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;

class TfrmConfig_Fact_Grid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfig_Fact_Grid(QWidget* parent = nullptr);
    ~TfrmConfig_Fact_Grid() override;

    QWidget* OwnerForm = nullptr;
    QTableView* Grid = nullptr;
    // The layout last applied (what LoadGridLayout returned); empty: the columns
    // the grid shows now.
    GridFieldList Fields;
    QString PositionsFile; // the INI file that keeps the window's place (none: not kept)

    QLabel* lblHeading;
    QLabel* lblColumns;
    QListWidget* lstColumns; // the titles of the layout, one row per shown column
    QLabel* lblTitle;
    QLineEdit* edTitle;
    QLabel* lblFont;
    QLineEdit* edFont; // the font's name, written in that font on the column's colour
    QPushButton* btnFont;
    QPushButton* btnColor;
    QLabel* lblWidth;
    QSpinBox* edWidth; // with its arrows, up to 30000
    QLabel* lblAlign;
    QComboBox* cmbAlign; // "Gauche", "Centré", "Droite"
    QPushButton* btnClose;

    // The grid column that a row of the list stands for (-1 when none).
    int columnOfRow(int row) const;

    void btnFontClick();
    void btnColorClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void rowChanged(int row);
    void showFontSample(int column);
    bool m_shown = false;
    bool m_loading = false;
};
