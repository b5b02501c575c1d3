// The invoice sheet (.xlsx, libxlsxwriter): every cell is first placed in a
// map with the union of the styles of the ranges it falls in, then written.
#include "sales/InvoiceSheet.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QUrl>
#include <map>
#include <tuple>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "sales/SheetWriter.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"

namespace {

using Style = SheetStyle;
using CellMap = SheetCells;

constexpr int A = 0, B = 1, C = 2, D = 3, E = 4, G = 6, I = 8;

} // namespace

bool WriteInvoiceSheet(const InvoiceSheet& s, const QString& fileName, QString* error) {
    if (error) error->clear();
    CellMap m;
    // Letterhead.
    m.range(1, A, 4, A, [](Style& st) {
        st.bold = true;
        st.align = 1;
        st.bottom = true;
    });
    m.text(1, A, s.statut);
    m.at(1, A).style.size = 14;
    m.text(2, A, s.activity);
    m.at(2, A).style.size = 10;
    m.text(4, A, QStringLiteral("Adresse : ") + s.address + QStringLiteral(", ") + s.city);
    m.text(5, A, QStringLiteral("Tél. : ") + s.phone);
    m.text(5, E, s.rc);
    m.text(6, A, QStringLiteral("Fax  : ") + s.fax);
    m.text(6, E, s.rib);
    m.text(7, E, s.mf);
    m.text(8, E, s.ai);

    // Document and customer.
    m.text(11, B, QStringLiteral("FACTURE N°  : ") + s.number);
    m.at(11, B).style.bold = true;
    m.at(11, B).style.size = 14;
    m.text(11, E, QStringLiteral("Client"));
    m.at(11, E).style.bold = true;
    m.text(12, B, QStringLiteral("DATE  : ") + s.date);
    m.text(12, E, s.clientName);
    m.text(13, B, QStringLiteral("REGLEMENT  : ") + s.paymentMode);
    if (!s.bank.trimmed().isEmpty())
        m.text(14, B, QStringLiteral("Réf.: ") + s.bank + QStringLiteral(" N° : ") + s.reference);
    int row = 14;
    if (s.hasClient) {
        m.text(14, E, s.clientWilaya);
        m.text(15, E, QStringLiteral("M.F : ") + s.clientMF);
        m.text(16, E, QStringLiteral("A.I : ") + s.clientAI);
        m.text(16, G, QStringLiteral("R.C : ") + s.clientRC);
        row += 2;
    }
    row += 2;

    // Line table.
    const int h = row;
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
    row = h + 1;
    for (const QStringList& line : s.rows) {
        for (int c = 0; c < s.columns.size() && c < line.size(); ++c) m.text(row, c, line[c].trimmed());
        ++row;
    }

    // Totals.
    const int R = row < 40 ? 40 : row + 2;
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
            *error = QStringLiteral("La facture n'a pas pu être exportée vers le fichier %1 :\r%2").arg(fileName, why);
        return false;
    }
    return true;
}

InvoiceSheet InvoiceSheetFromEditor(TFrmFact& ed) {
    InvoiceSheet s;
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
    s.number = ed.numberField()->text();
    s.date = ed.edDFact->text();
    s.paymentMode = ed.cmbMP->currentText();
    s.bank = ed.edBnq->text();
    s.reference = ed.edChq->text();
    s.clientName = ed.lClient->text();

    bool numeric = false;
    const qlonglong idClient = ed.edCdClient->text().trimmed().toLongLong(&numeric);
    if (numeric) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT LIBELLE, MF, AI, RC FROM FCL A LEFT JOIN FWIL B ON "
                                   "A.ID_WIL=B.ID_WIL WHERE ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
        q.Open();
        s.hasClient = true;
        if (!q.Eof()) {
            auto f = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString().trimmed(); };
            s.clientWilaya = f("LIBELLE");
            s.clientMF = f("MF");
            s.clientAI = f("AI");
            s.clientRC = f("RC");
        }
    }

    // The grid's shown columns in the order shown, with their display texts.
    TDBGrid* grid = ed.Grid;
    if (QAbstractItemModel* model = grid ? grid->model() : nullptr) {
        while (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
        QList<int> logical;
        QHeaderView* header = grid->horizontalHeader();
        for (int v = 0; v < model->columnCount(); ++v) {
            const int l = header->logicalIndex(v);
            if (l < 0 || grid->isColumnHidden(l)) continue;
            logical << l;
            s.columns << InvoiceSheetColumn{model->headerData(l, Qt::Horizontal).toString(), grid->columnWidth(l)};
        }
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList texts;
            for (int l : logical) texts << model->index(r, l).data(Qt::DisplayRole).toString();
            s.rows << texts;
        }
    }

    // Totals of the shown invoice, computed again from its lines.
    ed.ComputeTotals();
    s.amountHT = ed.Totals.amountHT;
    s.discount = ed.Totals.discount;
    s.amountTVA = ed.Totals.amountTVA;
    s.stampDuty = ed.Totals.stampDuty;
    s.totalToPay = ed.Totals.totalToPay();
    s.totalToPayText = ed.lblTotAPayer->text();
    return s;
}

QString ExportInvoiceSheet(TFrmFact& editor, const QString& tempDir, bool open) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    QString dir = tempDir.isEmpty() ? QDir::tempPath() + QStringLiteral("/nardex") : tempDir;
    QDir().mkpath(dir);
    const QString file =
        QDir(dir).filePath(QStringLiteral("Facture_%1.xlsx")
                               .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"))));
    QString error;
    try {
        if (!WriteInvoiceSheet(InvoiceSheetFromEditor(editor), file, &error)) {
            MsgBox(error, mtError, MsgButtons(mbOK));
            return QString();
        }
    } catch (const std::exception& e) {
        QFile::remove(file);
        MsgBox(QStringLiteral("La facture n'a pas pu être exportée :\r") + QString::fromUtf8(e.what()), mtError,
               MsgButtons(mbOK));
        return QString();
    }
    if (open) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}
