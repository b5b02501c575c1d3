// The invoice sheet (.xlsx): the invoice's own cells between the sheets'
// shared letterhead, grid copy and foot.
#include "sales/InvoiceSheet.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include "core/UDM.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "core/UStartup.h"
#include "sales/SheetWriter.h"
#include "sales/UFact.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"

// All cells are gathered in memory first and the file is written in one step at the end, so
// WriteSheetCells is the one source of a false result. `error` may be null.
bool WriteInvoiceSheet(const InvoiceSheet& s, const QString& fileName, QString* error) {
    if (error) error->clear();
    SheetCells m;
    PutSheetLetterhead(m, s);

    // Document and customer.
    m.text(11, ColB, QStringLiteral("FACTURE N°  : ") + s.number);
    m.at(11, ColB).style.bold = true;
    m.at(11, ColB).style.size = 14;
    m.text(11, ColE, QStringLiteral("Client"));
    m.at(11, ColE).style.bold = true;
    m.text(12, ColB, QStringLiteral("DATE  : ") + s.date);
    m.text(12, ColE, s.clientName);
    m.text(13, ColB, QStringLiteral("REGLEMENT  : ") + s.paymentMode);
    if (!s.bank.trimmed().isEmpty())
        m.text(14, ColB, QStringLiteral("Réf.: ") + s.bank + QStringLiteral(" N° : ") + s.reference);
    // Tracks where the line table starts: the customer block reaches row 16, so its title row is
    // 18; without a customer it is 16, still below the reference on row 14.
    int row = 14;
    if (s.hasClient) {
        m.text(14, ColE, s.clientWilaya);
        m.text(15, ColE, QStringLiteral("M.F : ") + s.clientMF);
        m.text(16, ColE, QStringLiteral("A.I : ") + s.clientAI);
        m.text(16, ColG, QStringLiteral("R.C : ") + s.clientRC);
        row += 2;
    }
    row += 2;

    // Line table, then the totals.
    StyleSheetTitleRow(m, row);
    row = PutSheetGrid(m, row, s.columns, s.rows);
    // The foot starts at row 40 at the earliest, so short invoices share one layout: a returned
    // row of 25 gives 40, while 45 gives 47.
    PutSheetFoot(m, row < 40 ? 40 : row + 2, s, true, SheetTotalLines::All);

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
    // Assigning through the base reference fills just the company part of the sheet and leaves its
    // other fields alone.
    static_cast<SheetCompany&>(s) = SheetCompanyNow();
    s.number = ed.numberField()->text();
    s.date = ed.edDFact->text();
    s.paymentMode = ed.cmbMP->currentText();
    s.bank = ed.edBnq->text();
    s.reference = ed.edChq->text();
    s.clientName = ed.lClient->text();

    bool numeric = false;
    const qlonglong idClient = ed.edCdClient->text().trimmed().toLongLong(&numeric);
    // An empty or non-numeric code fails the conversion, so no query runs and the customer block
    // is left out.
    if (numeric) {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT LIBELLE, MF, AI, RC FROM FCL A LEFT JOIN FWIL B ON "
                                   "A.ID_WIL=B.ID_WIL WHERE ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(idClient);
        q.Open();
        // Set before the row is looked at: a numeric code without a customer record still gets the
        // block, with its captions and empty values. The LEFT JOIN likewise keeps a customer that
        // has no matching FWIL row.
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
    ReadShownGrid(ed.Grid, s.columns, s.rows);

    // Totals of the shown invoice, computed again from its lines.
    ed.ComputeTotals();
    static_cast<SheetTotals&>(s) = SheetTotalsOf(ed.Totals, ed.lblTotAPayer->text());
    return s;
}

QString ExportInvoiceSheet(TFrmFact& editor, const QString& tempDir, bool open) {
    BusyCursor busy;
    const QString file = NewSheetFileName(tempDir.isEmpty() ? UserTempDir() : tempDir, QStringLiteral("Facture"));
    QString error;
    try {
        // The sheet is read from the editor inside the try, so a database error there ends in the
        // handler below, while a failed write comes back as false with its message in `error`.
        if (!WriteInvoiceSheet(InvoiceSheetFromEditor(editor), file, &error)) {
            MsgBox(error, mtError, MsgButtons(mbOK));
            return QString();
        }
    } catch (const std::exception& e) {
        // The exception may have come before or after the file was created; removing a file that
        // does not exist just returns false.
        QFile::remove(file);
        MsgBox(QStringLiteral("La facture n'a pas pu être exportée :\r") + QString::fromUtf8(e.what()), mtError,
               MsgButtons(mbOK));
        return QString();
    }
    // Reached only once the file is written; with `open` false the caller gets the path and
    // nothing is launched.
    if (open) OpenSheetFile(file);
    return file;
}
