/*
 * Turns the document shown in an editor into a spreadsheet file. ExportDocument finds the kind's
 * member in a table keyed by header table, DocExportSheetFromEditor copies the editor's fields,
 * party, lines and totals into a DocExportSheet, and WriteDocExport lays that sheet out without
 * touching the editor. The member decides what is read as well as what is written, so both steps
 * must get the same one. The title and footer rows are computed from member and sheet, so that the
 * blocks follow each other down the page.
 */
#include "salesdocs/DocExport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMetaType>

#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "sales/DocumentEditor.h"
#include "ui/UDBGrid.h"
#include "ui/UMsgBox.h"
#include "ui/UQueryModel.h"

namespace {

// Columns count from 0 while rows count from 1, so (11, B) is the cell B11. Index 2 has no name
// because the layout here puts no text of its own in it, yet the width loop still covers it.
constexpr int A = 0, B = 1, D = 3, E = 4, F = 5, G = 6, H = 7, I = 8;

QMap<QString, DocExportMember> BuiltInMembers() {
    using L = DocExportMember::Lines;
    using T = DocExportMember::Totals;
    auto member = [](const char* title, const char* party, bool payment, L lines, bool words, T totals) {
        DocExportMember m;
        m.title = QString::fromUtf8(title);
        m.partyLabel = QString::fromUtf8(party);
        m.paymentLines = payment;
        m.lines = lines;
        m.amountInWords = words;
        m.totals = totals;
        return m;
    };
    QMap<QString, DocExportMember> t;
    t.insert(QStringLiteral("FENT_L"), member("BON DE LIVRAISON N°  : ", "Client", false, L::GridCopy, false, T::All));
    t.insert(QStringLiteral("FENT_P"), member("PROFORMA N°  : ", "Client", true, L::GridCopy, true, T::All));
    t.insert(QStringLiteral("FENT_C_CLT"),
             member("BON DE COMMANDE N°  : ", "Client", false, L::GridCopy, false, T::All));
    t.insert(QStringLiteral("FENT_PC"),
             member("PROPOSITION DE COMMANDE N°  : ", "Client", false, L::GridCopy, false, T::None));
    t.insert(QStringLiteral("FENT_AF"), member("AVOIR FINANCIER N°  : ", "Client", true, L::Fixed, true, T::All));
    t.insert(QStringLiteral("FENT_AF_FR"), member("AVOIR FINANCIER N°  : ", "Fournis.", true, L::Fixed, true, T::All));
    DocExportMember ha = member("FACTURE N°  : ", "Four.", true, L::GridCopy, true, T::All);
    ha.supplierIds = true;
    t.insert(QStringLiteral("FENT_H"), ha);
    t.insert(QStringLiteral("FENT_C"),
             member("BON DE COMMANDE N°  : ", "Fournisseur", false, L::GridCopy, false, T::HtVatToPay));
    t.insert(QStringLiteral("FENT_DP"),
             member("DEMANDE DE PROFORMA N°  : ", "Fournisseur", false, L::FixedShort, false, T::None));
    return t;
}

QMap<QString, DocExportMember>& Members() {
    // Built at the first call, so a kind can be registered or looked up without any earlier setup;
    // later registrations change this same map.
    static QMap<QString, DocExportMember> members = BuiltInMembers();
    return members;
}

bool fixedLayout(const DocExportMember& m) { return m.lines != DocExportMember::Lines::GridCopy; }

// The row below the lines as the walk leaves it: the grid copy stops on the row
// after the last line, the fixed layout on the last line's row.
int rowAfterLines(const DocExportMember& m, const DocExportSheet& s) {
    // With titles on row 16 and three lines on rows 17 to 19, the grid copy gives 20 and the fixed
    // layout 19.
    const int h = DocExportTitleRow(m, s);
    return fixedLayout(m) ? h + int(s.fixedLines.size()) : h + 1 + int(s.rows.size());
}

Money moneyOf(const QVariant& v) {
    // A null or missing value counts as zero; only values not already held as Money go through
    // their text.
    if (!v.isValid() || v.isNull()) return Money(0);
    if (v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    return Money::fromString(v.toString());
}

} // namespace

// Keys are stored in upper case and looked up the same way, so "fent_p" and "FENT_P" are one kind.
void RegisterDocExport(const QString& headerTable, const DocExportMember& member) {
    Members().insert(headerTable.toUpper(), member);
}

// The pointer leads into the table itself, not to a copy: the caller does not own it, and
// registering the same kind again changes what it shows.
const DocExportMember* DocExportOf(const QString& headerTable) {
    auto& m = Members();
    auto it = m.constFind(headerTable.toUpper());
    return it == m.constEnd() ? nullptr : &it.value();
}

// The supplier's identifiers fill rows 15 and 16, so the titles move from 16 to 18 when they are
// written. Both conditions must match those in WriteDocExport, or the titles would land on the
// identifiers.
int DocExportTitleRow(const DocExportMember& m, const DocExportSheet& s) {
    return m.supplierIds && s.hasParty ? 18 : 16;
}

int DocExportFooterRow(const DocExportMember& m, const DocExportSheet& s) {
    const int row = rowAfterLines(m, s);
    // The footer never rises above row 40. On a grid copy with titles on row 16, 22 lines give 39
    // and so row 40, while 23 lines give 40 and so row 42.
    return row < 40 ? 40 : row + 2;
}

bool WriteDocExport(const DocExportMember& mb, const DocExportSheet& s, const QString& fileName, QString* error) {
    if (error) error->clear();
    SheetCells m;
    const bool fixed = fixedLayout(mb);
    if (fixed) {
        const double widths[] = {3, 5, 25, 10, 8, 10, 6, 8, 12};
        for (int c = A; c <= I; ++c) m.widths[c] = widths[c];
    }
    PutSheetLetterhead(m, s);

    // Title, date, party and payment.
    m.text(11, B, mb.title + s.number);
    m.at(11, B).style.bold = true;
    m.at(11, B).style.size = 14;
    m.text(11, E, mb.partyLabel);
    m.at(11, E).style.bold = true;
    m.text(12, B, QStringLiteral("DATE  : ") + s.date);
    m.text(12, E, s.partyName);
    if (mb.paymentLines) {
        m.text(13, B, QStringLiteral("REGLEMENT  : ") + s.paymentMode);
        // Without a bank the reference is not written either, even when one was read.
        if (!s.bank.trimmed().isEmpty())
            m.text(14, B, QStringLiteral("Réf.: ") + s.bank + QStringLiteral(" N° : ") + s.reference);
    }
    if (s.hasParty) {
        QStringList parts;
        for (const QString& p : {s.partyAddress.trimmed(), s.partyWilaya.trimmed()})
            if (!p.isEmpty()) parts << p;
        m.text(14, E, parts.join(QStringLiteral(", ")));
        if (mb.supplierIds) {
            m.text(15, E, QStringLiteral("M.F : ") + s.partyMF);
            m.text(16, E, QStringLiteral("A.I : ") + s.partyAI);
            m.text(16, G, QStringLiteral("R.C : ") + s.partyRC);
        }
    }

    // Column titles.
    const int h = DocExportTitleRow(mb, s);
    StyleSheetTitleRow(m, h);
    if (!fixed) {
        PutSheetGrid(m, h, s.columns, s.rows);
    } else {
        // FixedShort stops after the unit: prices, VAT, discount and total are neither titled nor
        // filled.
        const bool full = mb.lines == DocExportMember::Lines::Fixed;
        m.text(h, A, QStringLiteral("No"));
        m.text(h, B, QStringLiteral("Désignation"));
        m.text(h, D, QStringLiteral("Quantité"));
        m.text(h, E, QStringLiteral("U.Mesure"));
        if (full) {
            m.text(h, F, QStringLiteral("Px Unit."));
            m.text(h, G, QStringLiteral("TVA"));
            m.text(h, H, QStringLiteral("Remise"));
            m.text(h, I, QStringLiteral("Total H.T"));
        }
        // Starts on the title row and moves on before each line, so the first line lands just
        // below the titles; rowAfterLines counts on this.
        int row = h;
        int number = 1;
        for (const DocExportFixedLine& l : s.fixedLines) {
            ++row;
            m.text(row, A, QString::number(number++));
            m.text(row, B, l.designation);
            m.number(row, D, l.quantity);
            m.text(row, E, l.unit);
            if (full) {
                m.number(row, F, l.unitPrice);
                m.number(row, G, l.vat);
                m.number(row, H, l.discountRate);
                m.number(row, I, TruncDecimals(2, l.quantity * l.unitPrice));
            }
        }
    }

    // Footer, amount in words and totals.
    const int n = DocExportFooterRow(mb, s);
    PutSheetFoot(m, n, s, mb.amountInWords, mb.totals);

    QString why;
    if (!WriteSheetCells(m, fileName, &why)) {
        if (error)
            *error = QStringLiteral("Le document n'a pas pu être exporté vers le fichier %1 :\r%2").arg(fileName, why);
        return false;
    }
    return true;
}

DocExportSheet DocExportSheetFromEditor(DocumentEditor& ed, const DocExportMember& mb) {
    DocExportSheet s;
    static_cast<SheetCompany&>(s) = SheetCompanyNow();
    s.number = ed.numberField()->text();
    s.date = ed.edDFact->text();
    s.partyName = ed.lClient->text();
    if (mb.paymentLines) {
        // The payment widgets are found by object name, so an editor without one leaves the text
        // empty. Renaming a widget in an editor would silently drop its text from the export.
        if (auto* mp = ed.findChild<QComboBox*>(QStringLiteral("cmbMP"))) s.paymentMode = mp->currentText();
        if (auto* bank = ed.findChild<QLineEdit*>(QStringLiteral("edBnq"))) s.bank = bank->text();
        if (auto* ref = ed.findChild<QLineEdit*>(QStringLiteral("edChq"))) s.reference = ref->text();
    }

    // The party's address block, only for a numeric party code.
    const QString code = ed.edCdClient->text();
    if (IsNumber(code)) {
        const bool supplier = ed.config().supplierSide;
        const QString sql = supplier ? QStringLiteral(
                                           "SELECT A.ADR, B.LIBELLE, A.MF, A.AI, A.RC FROM FFR A LEFT JOIN FWIL B ON "
                                           "A.ID_WIL=B.ID_WIL WHERE A.ID_FOUR=:ID")
                                     : QStringLiteral(
                                           "SELECT A.ADR, B.LIBELLE, A.MF, A.AI, A.RC FROM FCL A LEFT JOIN FWIL B ON "
                                           "A.ID_WIL=B.ID_WIL WHERE A.ID_CLIENT=:ID");
        fb::Query q(DM()->NARDEX, sql);
        q.ParamByName(QStringLiteral("ID")).AsInteger(code.trimmed().toLongLong());
        q.Open();
        // Set for a numeric code even when no row is found: a kind with supplier identifiers then
        // gets their labels with empty values, and its titles still move to row 18.
        s.hasParty = true;
        if (!q.Eof()) {
            auto f = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString().trimmed(); };
            s.partyAddress = f("ADR");
            s.partyWilaya = f("LIBELLE");
            s.partyMF = f("MF");
            s.partyAI = f("AI");
            s.partyRC = f("RC");
        }
    }

    // Lines: the grid as the user configured it, or the fixed columns from the
    // line rows; always from the first line, whatever line is current.
    if (!fixedLayout(mb)) {
        ReadShownGrid(ed.Grid, s.columns, s.rows);
    } else if (UQueryModel* lines = ed.Grid ? ed.Grid->queryModel() : nullptr) {
        // Without a grid or a model the sheet simply has no lines. fetchAll comes before rowCount
        // so that rows not loaded yet are counted too.
        lines->fetchAll();
        for (int r = 0; r < lines->rowCount(); ++r) {
            auto v = [&](const char* n) { return lines->fieldValue(r, QString::fromLatin1(n)); };
            DocExportFixedLine l;
            l.designation = v("LIB_DESIG").toString().trimmed();
            l.unit = v("UM").toString().trimmed();
            l.quantity = moneyOf(v("QTE"));
            l.unitPrice = moneyOf(v("P_UNIT"));
            l.vat = moneyOf(v("TVA"));
            l.discountRate = moneyOf(v("REMISE"));
            s.fixedLines << l;
        }
    }

    // Kinds with neither totals nor words, such as FENT_PC, skip the computation. ComputeTotals
    // must run before ed.Totals is read.
    if (mb.totals != DocExportMember::Totals::None || mb.amountInWords) {
        ed.ComputeTotals();
        static_cast<SheetTotals&>(s) = SheetTotalsOf(ed.Totals, ed.lblTotAPayer ? ed.lblTotAPayer->text() : QString());
    }
    return s;
}

QString ExportDocument(DocumentEditor& ed, const QString& dir, bool open) {
    const DocExportMember* mb = DocExportOf(ed.config().headerTable);
    if (!mb || !ed.hasDocument()) return QString();
    BusyCursor busy;
    const QString file = NewSheetFileName(dir.isEmpty() ? UserTempDir() : dir, QStringLiteral("Document"));
    QString error;
    // The try covers reading the editor and the database as well as writing, so a failed query
    // also ends in a message.
    try {
        if (!WriteDocExport(*mb, DocExportSheetFromEditor(ed, *mb), file, &error)) {
            MsgBox(error, mtError, MsgButtons(mbOK));
            return QString();
        }
    } catch (const std::exception& e) {
        // An exception may leave a partly written file behind; removing one that was never created
        // just fails quietly.
        QFile::remove(file);
        MsgBox(QStringLiteral("Le document n'a pas pu être exporté :\r") + QString::fromUtf8(e.what()), mtError,
               MsgButtons(mbOK));
        return QString();
    }
    if (open) OpenSheetFile(file);
    return file;
}

void AttachDocExport(DocumentEditor& ed, std::initializer_list<QAction*> actions) {
    for (QAction* a : actions) {
        if (!a) continue;
        // The editor is the context object, so Qt ends the connection when the editor is destroyed
        // and the captured reference is not used afterwards.
        QObject::connect(a, &QAction::triggered, &ed, [&ed] { ExportDocument(ed); });
    }
}
