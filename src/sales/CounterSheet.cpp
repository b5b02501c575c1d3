// The counter sheet (.xlsx, libxlsxwriter): every cell is first placed in a
// map with the union of the styles of the ranges it falls in, then written.
#include "sales/CounterSheet.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QUrl>
#include <map>
#include <tuple>

#include "core/USession.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/Format.h"
#include "sales/SheetWriter.h"
#include "sales/UFact_V_Comptoir.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

using Style = SheetStyle;
using CellMap = SheetCells;

constexpr int A = 0, B = 1, C = 2, D = 3, E = 4, G = 6, I = 8;

} // namespace

int CounterSheetTotalsRow(int lineCount) {
    const int after = 16 + lineCount; // the row after the last line
    return after < 40 ? 40 : after + 2;
}

bool WriteCounterSheet(const CounterSheet& s, const QString& fileName, QString* error) {
    if (error) error->clear();
    CellMap m;
    m.range(1, A, 4, A, [](Style& st) {
        st.bold = true;
        st.align = 1;
        st.bottom = true;
    });
    m.text(1, A, s.statut);
    m.range(1, A, 2, A, [](Style& st) { st.size = 14; });
    m.range(2, A, 3, A, [](Style& st) { st.size = 10; });
    m.text(2, A, s.activity);
    m.text(4, A, QStringLiteral("Adresse : ") + s.address + QStringLiteral(", ") + s.city);
    m.text(5, A, QStringLiteral("Tél. : ") + s.phone);
    m.text(5, E, s.rc);
    m.text(6, A, QStringLiteral("Fax  : ") + s.fax);
    m.text(6, E, s.rib);
    m.text(7, E, s.mf);
    m.text(8, E, s.ai);

    m.text(11, B, QStringLiteral("FACTURE N°  : ") + s.number);
    m.at(11, B).style.bold = true;
    m.at(11, B).style.size = 14;
    m.text(11, E, QStringLiteral("Client"));
    m.at(11, E).style.bold = true;
    m.text(12, B, QStringLiteral("DATE  : ") + s.date);
    m.text(12, E, QStringLiteral("VENTE AU COMPTOIR"));
    m.text(13, B, QStringLiteral("REGLEMENT  : ESEPCES"));

    const int h = 15;
    m.range(h, A, h, I, [](Style& st) {
        st.bold = true;
        st.size = 8;
        st.bottom = true;
        st.bTop = st.bLeft = st.bRight = st.bBottom = true;
    });
    m.range(h, A, h, C, [](Style& st) { st.align = 1; });
    m.range(h, D, h, I, [](Style& st) { st.align = 2; });
    std::map<int, double>& widths = m.widths;
    for (int c = 0; c < s.columns.size(); ++c) {
        m.text(h, c, QLatin1Char(' ') + s.columns[c].title.trimmed());
        widths[c] = s.columns[c].widthPx / 8;
    }
    int row = h + 1;
    for (const QStringList& line : s.rows) {
        for (int c = 0; c < s.columns.size() && c < line.size(); ++c) m.text(row, c, line[c].trimmed());
        ++row;
    }

    const int R = CounterSheetTotalsRow(int(s.rows.size()));
    m.range(R, A, R, I, [](Style& st) { st.bTop = true; });
    m.range(R, I, R + 6, I, [](Style& st) {
        st.bold = true;
        st.size = 10;
        st.align = 2;
        st.bottom = true;
    });
    m.text(R, B, QStringLiteral("Arrêtée la présente facture à la somme de : "));
    m.text(R + 1, B, AmountInWords(s.totalToPay));
    m.at(R + 1, B).style.italic = true;
    m.at(R + 1, B).style.bold = true;
    m.at(R + 1, B).style.size = 8;
    int t = R + 2;
    m.text(t, G, QStringLiteral("TOTAL H.T : "));
    m.number(t++, I, s.amountHT);
    if (s.discount != Money(0)) {
        m.text(t, G, QStringLiteral("REMISE : "));
        m.number(t++, I, s.discount);
    }
    m.text(t, G, QStringLiteral("T.V.A : "));
    m.number(t++, I, s.amountTVA);
    if (s.stampDuty != Money(0)) {
        m.text(t, G, QStringLiteral("TIMBRE : "));
        m.number(t++, I, s.stampDuty);
    }
    m.text(t, G, QStringLiteral("TOTAL A PAYER : "));
    m.text(t, I, s.totalToPayText);

    // Writing.
    QString why;
    if (!WriteSheetCells(m, fileName, &why)) {
        if (error)
            *error = QStringLiteral("La vente n'a pas pu être exportée vers le fichier %1 :\r%2").arg(fileName, why);
        return false;
    }
    return true;
}

CounterSheet CounterSheetFromWindow(TfrmFact_V_Comptoir& w) {
    CounterSheet s;
    const WorkingContext& wc = WC();
    s.statut = wc.CompanyStatut;
    s.activity = wc.CompanyActivity;
    s.address = wc.CompanyAddress;
    s.city = wc.CompanyCity;
    s.phone = wc.CompanyPhone;
    s.fax = wc.CompanyFax;
    s.rc = wc.CompanyRC;
    s.rib = wc.CompanyRIB;
    s.mf = wc.CompanyMF;
    s.ai = wc.CompanyAI;
    s.number = w.ShownNumber();
    s.date = FormatDate(SessionToday());
    QTableView* grid = w.grdFact_V_Cpt;
    if (QAbstractItemModel* model = grid->model()) {
        while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
        QList<int> logical;
        QHeaderView* header = grid->horizontalHeader();
        for (int v = 0; v < model->columnCount(); ++v) {
            const int l = header->logicalIndex(v);
            if (l < 0 || grid->isColumnHidden(l)) continue;
            logical << l;
            s.columns << CounterSheetColumn{model->headerData(l, Qt::Horizontal).toString(), grid->columnWidth(l)};
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList texts;
            for (int l : logical) texts << model->index(r, l).data(Qt::DisplayRole).toString();
            s.rows << texts;
        }
    }
    s.amountHT = w.Totals.amountHT;
    s.discount = w.Totals.discount;
    s.amountTVA = w.Totals.amountTVA;
    s.stampDuty = w.Totals.stampDuty;
    s.totalToPay = w.Totals.totalToPay();
    s.totalToPayText = w.lTot->text();
    return s;
}

QString ExportCounterSheet(TfrmFact_V_Comptoir& w, const QString& dir, bool open) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    const QString folder = dir.isEmpty() ? UserTempDir() : dir;
    QDir().mkpath(folder);
    const QString file =
        QDir(folder).filePath(QStringLiteral("Vente_%1.xlsx")
                                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"))));
    QString error;
    if (!WriteCounterSheet(CounterSheetFromWindow(w), file, &error)) {
        MsgBox(error, mtError, MsgButtons(mbOK));
        return QString();
    }
    if (open) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}
