// A grid gives its free width to its text column (designation, name, else the
// barcode), never to the numbers; the column keeps at least the width its
// layout or the user gave it, and that is the width a layout stores.
#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <gtest/gtest.h>
#include "ui/TextColumn.h"
#include "ui/UDBGrid.h"

namespace {

struct Grid {
    explicit Grid(const QStringList& fields) {
        model.setColumnCount(int(fields.size()));
        model.setHorizontalHeaderLabels(fields);
        model.setRowCount(3);
        grid.setModel(&model);
        for (int c = 0; c < fields.size(); ++c) grid.setColumnWidth(c, 80);
        grid.horizontalHeader()->setStretchLastSection(true); // as the lists set it
    }
    int width(const char* field) const { return grid.columnWidth(grid.columnOfField(QLatin1String(field))); }
    int others(const char* field) const {
        int sum = 0;
        for (int c = 0; c < model.columnCount(); ++c)
            if (c != grid.columnOfField(QLatin1String(field)) && !grid.isColumnHidden(c)) sum += grid.columnWidth(c);
        return sum;
    }
    QStandardItemModel model;
    TDBGrid grid;
};

TEST(TextColumn, TheDesignationTakesTheRoomTheNumbersKeepTheirs) {
    struct Case {
        const char* name;
        QStringList fields;
        const char* text; // the column that grows
    } cases[] = {
        {"a document's lines", {"NUM", "LIB_DESIG", "LIB_QTE", "LIB_PU", "LIB_TOTAL"}, "LIB_DESIG"},
        {"the article list", {"ID_ART", "CODE_B", "DESIG", "P_VENTE"}, "DESIG"},
        {"the customer list", {"ID_CLIENT", "NOM", "ADR", "SOLDE"}, "NOM"},
        {"the other barcodes", {"NUM", "CODE_B", "QTE"}, "CODE_B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(c.fields);
        g.grid.resize(700, 300);
        g.grid.show();
        QApplication::processEvents();
        const int room = g.grid.viewport()->width();
        EXPECT_EQ(g.width(c.text), room - g.others(c.text));
        for (const QString& f : c.fields) {
            if (f != QLatin1String(c.text)) {
                EXPECT_EQ(g.width(f.toLatin1().constData()), 80) << f.toStdString();
            }
        }
        // Narrower: the text column gives the room back, down to its own width (the grid then scrolls).
        g.grid.resize(250, 300);
        QApplication::processEvents();
        EXPECT_EQ(g.width(c.text), qMax(80, g.grid.viewport()->width() - g.others(c.text)));
        g.grid.resize(150, 300);
        QApplication::processEvents();
        EXPECT_EQ(g.width(c.text), 80);
        g.grid.resize(700, 300);
        QApplication::processEvents();
        EXPECT_EQ(g.width(c.text), room - g.others(c.text));
    }
}

TEST(TextColumn, AWidthTheUserGivesIsKeptAndStoredNotTheRoomAdded) {
    Grid g({"ID_ART", "DESIG", "P_VENTE"});
    g.grid.resize(700, 300);
    g.grid.show();
    QApplication::processEvents();
    const int desig = g.grid.columnOfField(QStringLiteral("DESIG"));
    const int price = g.grid.columnOfField(QStringLiteral("P_VENTE"));
    EXPECT_GT(g.width("DESIG"), 80);
    EXPECT_EQ(GridColumnStoredWidth(&g.grid, desig), 80);
    EXPECT_EQ(GridColumnStoredWidth(&g.grid, price), 80);
    // A wider price column takes its room from the designation's extra.
    g.grid.setColumnWidth(price, 200);
    QApplication::processEvents();
    EXPECT_EQ(g.width("P_VENTE"), 200);
    EXPECT_EQ(g.width("DESIG"), g.grid.viewport()->width() - 280);
    // The user's own width for the designation, wider than the room, holds.
    g.grid.setColumnWidth(desig, 900);
    QApplication::processEvents();
    EXPECT_EQ(g.width("DESIG"), 900);
    EXPECT_EQ(GridColumnStoredWidth(&g.grid, desig), 900);
}

} // namespace
