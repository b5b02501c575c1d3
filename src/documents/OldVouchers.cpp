/*
 * Reads and rewrites credit vouchers held in two Paradox tables, one row per voucher in the
 * headers and one per line in the details, joined by NoFact. Load fills the in-memory tables that
 * Numbers, Find, NextNumber and Save work from, so it has to come first. Save is the one method
 * that writes to disk, and it takes over the changed tables in memory only once the files are
 * replaced. The two free functions at the end read the customer and article tables afresh at each
 * call and share no state with the class.
 */
#include "documents/OldVouchers.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include "platform/SafeFiles.h"

namespace {

// Field kinds of pxlib, as the tables use them.
constexpr char kAlpha = 0x01, kDate = 0x02, kCurrency = 0x05, kLogical = 0x09;

// The layout used while FENTA.db does not exist. The key is the first field alone, NoFact, because
// Paradox key fields are the leading ones: putting another field in front would change the key.
ParadoxTable emptyHeaders() {
    ParadoxTable t;
    t.fields = {{QStringLiteral("NoFact"), kAlpha, 4},  {QStringLiteral("DFact"), kDate, 4},
                {QStringLiteral("Client"), kAlpha, 10}, {QStringLiteral("MtHt"), kCurrency, 8},
                {QStringLiteral("DateC"), kDate, 4},    {QStringLiteral("DateM"), kDate, 4},
                {QStringLiteral("User"), kAlpha, 15}};
    t.primaryKeyFields = 1;
    return t;
}

// Keyed by NoFact, No and Code together, so these three must stay in front and in this order.
ParadoxTable emptyLines() {
    ParadoxTable t;
    t.fields = {{QStringLiteral("NoFact"), kAlpha, 4},  {QStringLiteral("No"), kAlpha, 2},
                {QStringLiteral("Code"), kAlpha, 30},   {QStringLiteral("Desig"), kAlpha, 60},
                {QStringLiteral("Qte"), kCurrency, 8},  {QStringLiteral("P_Unit"), kCurrency, 8},
                {QStringLiteral("Servi"), kLogical, 1}, {QStringLiteral("DServi"), kDate, 4}};
    t.primaryKeyFields = 3;
    return t;
}

// Fields are looked up by name, so a table with its columns in another order still reads. A
// missing column or a short row gives an invalid QVariant, which the callers turn into an empty
// string, 0, false or an invalid date.
QVariant at(const ParadoxTable& t, const QVariantList& row, const char* field) {
    const int i = t.fieldIndex(QLatin1String(field));
    return i >= 0 && i < row.size() ? row[i] : QVariant();
}

// Trimming makes comparisons by NoFact or Code ignore spaces stored around the value. The value it
// is compared with is not trimmed here.
QString text(const ParadoxTable& t, const QVariantList& row, const char* field) {
    return at(t, row, field).toString().trimmed();
}

// A row of the table's own field order from named values.
QVariantList rowOf(const ParadoxTable& t, const QVariantMap& values) {
    QVariantList row;
    // The keys of `values` must be in upper case, since the field name is raised before the
    // lookup. A field without an entry gets an invalid QVariant, so the row still has one value
    // per field.
    for (const ParadoxField& f : t.fields) row << values.value(f.name.toUpper());
    return row;
}

// An absent file counts as success and leaves `table` as the caller prepared it: a field list
// without rows.
bool readIfPresent(const QString& folder, const QString& name, ParadoxTable& table, QString* error) {
    const QString file = FindFileNoCase(folder, name);
    if (file.isEmpty()) return true; // created at the first save
    return ReadParadoxTable(file, table, error);
}

} // namespace

OldVoucherFiles::OldVoucherFiles(QString folder) : m_folder(std::move(folder)) {}

// Keeps the spelling found on disk, so that a save replaces an existing file instead of adding a
// second one where the file system tells case apart.
QString OldVoucherFiles::path(const QString& name) const {
    const QString found = FindFileNoCase(m_folder, name);
    return found.isEmpty() ? QDir(m_folder).filePath(name) : found;
}

bool OldVoucherFiles::Load(QString* error) {
    // Reset first, so that loading again does not keep earlier rows when a file has gone. If the
    // headers cannot be read, the lines are not tried and stay empty.
    m_ent = emptyHeaders();
    m_det = emptyLines();
    return readIfPresent(m_folder, QStringLiteral("FENTA.db"), m_ent, error) &&
        readIfPresent(m_folder, QStringLiteral("FDETA.DB"), m_det, error);
}

QStringList OldVoucherFiles::Numbers() const {
    QStringList out;
    for (const QVariantList& r : m_ent.rows) out << text(m_ent, r, "NoFact");
    // This is text order, which equals number order only for equal widths: "0009" comes before
    // "0010", but "10" would come before "9".
    std::sort(out.begin(), out.end());
    return out;
}

bool OldVoucherFiles::Find(const QString& noFact, OldVoucher& v) const {
    for (const QVariantList& r : m_ent.rows) {
        if (text(m_ent, r, "NoFact") != noFact) continue;
        // Drops whatever lines the caller's voucher held. It happens only after a match, so `v` is
        // unchanged when the number is not found.
        v = OldVoucher{};
        v.noFact = noFact;
        v.dFact = at(m_ent, r, "DFact").toDate();
        v.client = text(m_ent, r, "Client");
        v.dateC = at(m_ent, r, "DateC").toDate();
        v.dateM = at(m_ent, r, "DateM").toDate();
        v.user = text(m_ent, r, "User");
        // The row number travels beside each line just for the sort, as OldVoucherLine has no
        // field for it.
        std::vector<std::pair<QString, OldVoucherLine>> lines;
        for (const QVariantList& l : m_det.rows) {
            if (text(m_det, l, "NoFact") != noFact) continue;
            OldVoucherLine line;
            line.code = text(m_det, l, "Code");
            line.desig = text(m_det, l, "Desig");
            line.qte = at(m_det, l, "Qte").toDouble();
            line.pUnit = at(m_det, l, "P_Unit").toDouble();
            line.servi = at(m_det, l, "Servi").toBool();
            line.dServi = at(m_det, l, "DServi").toDate();
            lines.push_back({text(m_det, l, "No"), line});
        }
        // Index order: the row number, then the code.
        std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first < b.first : a.second.code < b.second.code;
        });
        for (auto& l : lines) v.lines.push_back(l.second);
        return true;
    }
    return false;
}

QString OldVoucherFiles::NextNumber() const {
    qint64 greatest = 0;
    // Text that is not a number converts to 0 and so has no effect: "0007", "A12" and "0041" give
    // 42, returned as "0042". Without vouchers the result is "0001".
    for (const QString& n : Numbers()) greatest = std::max(greatest, n.toLongLong());
    return QString::number(greatest + 1).rightJustified(4, QLatin1Char('0'));
}

bool OldVoucherFiles::Save(const OldVoucher& v, QString* error) {
    // All changes are made on copies, so a failed write leaves the loaded tables as they were.
    ParadoxTable ent = m_ent, det = m_det;
    // Taking out the old header and lines first lets one path serve both cases: a known number is
    // replaced, an unknown one is simply added.
    std::erase_if(ent.rows, [&](const QVariantList& r) { return text(ent, r, "NoFact") == v.noFact; });
    std::erase_if(det.rows, [&](const QVariantList& r) { return text(det, r, "NoFact") == v.noFact; });
    ent.rows.push_back(rowOf(ent,
                             {{QStringLiteral("NOFACT"), v.noFact},
                              {QStringLiteral("DFACT"), v.dFact},
                              {QStringLiteral("CLIENT"), v.client},
                              {QStringLiteral("MTHT"), 0.0},
                              {QStringLiteral("DATEC"), v.dateC.isValid() ? QVariant(v.dateC) : QVariant()},
                              {QStringLiteral("DATEM"), v.dateM.isValid() ? QVariant(v.dateM) : QVariant()},
                              {QStringLiteral("USER"), v.user}}));
    // The header was added at the end; this puts the rows back in key order.
    std::sort(ent.rows.begin(), ent.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        return text(ent, a, "NoFact") < text(ent, b, "NoFact");
    });
    // Lines are renumbered from "01" in the voucher's order, whatever number they were read with.
    // Find sorts on this number and so gives the same order back.
    int no = 0;
    for (const OldVoucherLine& l : v.lines)
        det.rows.push_back(rowOf(det,
                                 {{QStringLiteral("NOFACT"), v.noFact},
                                  {QStringLiteral("NO"), QString::number(++no).rightJustified(2, QLatin1Char('0'))},
                                  {QStringLiteral("CODE"), l.code},
                                  {QStringLiteral("DESIG"), l.desig},
                                  {QStringLiteral("QTE"), l.qte},
                                  {QStringLiteral("P_UNIT"), l.pUnit},
                                  {QStringLiteral("SERVI"), l.servi},
                                  {QStringLiteral("DSERVI"), l.dServi.isValid() ? QVariant(l.dServi) : QVariant()}}));
    // Each table written whole beside its file, then renamed over it: the
    // lines first, so that the entries never name a voucher whose lines are
    // not there yet.
    const QString entPath = path(QStringLiteral("FENTA.db")), detPath = path(QStringLiteral("FDETA.DB"));
    QString why;
    // The lines are written and replaced inside the callback that fills the headers' partial file,
    // so the headers' own replacement waits for them. A failure on the lines makes the callback
    // return false, and the whole save fails.
    const bool ok = WritePrivateFile(
        entPath,
        [&](const QString& entPartial) {
            return WriteParadoxTable(entPartial, ent, error) &&
                WritePrivateFile(
                       detPath, [&](const QString& detPartial) { return WriteParadoxTable(detPartial, det, error); },
                       &why);
        },
        &why);
    if (!ok) {
        // Table errors go to `error` and replacement errors to `why`. The general message is used
        // only when `error` is still empty, so a more precise one is kept; a caller should
        // therefore pass in an empty string.
        if (error && error->isEmpty())
            *error = QStringLiteral("Impossible de remplacer les tables des bons d'avoir : %1").arg(why);
        return false;
    }
    // A primary index of the earlier edition no longer matches the rewritten table.
    for (const char* index : {"FENTA.PX", "FDETA.PX"}) {
        const QString px = FindFileNoCase(m_folder, QLatin1String(index));
        if (!px.isEmpty()) QFile::remove(px);
    }
    m_ent = ent;
    m_det = det;
    return true;
}

std::vector<OldParty> ReadOldCustomers(const QString& folder, QString* error) {
    std::vector<OldParty> out;
    ParadoxTable t;
    const QString file = FindFileNoCase(folder, QStringLiteral("FCL.db"));
    // An empty result may mean no file, a failed read or no rows. A missing file leaves `error`
    // untouched.
    if (file.isEmpty() || !ReadParadoxTable(file, t, error)) return out;
    for (const QVariantList& r : t.rows) out.push_back({text(t, r, "Code"), text(t, r, "Nom"), text(t, r, "Adr")});
    std::sort(out.begin(), out.end(), [](const OldParty& a, const OldParty& b) { return a.nom < b.nom; });
    return out;
}

bool FindOldArticle(const QString& folder, const QString& code, OldArticle& a) {
    ParadoxTable t;
    const QString file = FindFileNoCase(folder, QStringLiteral("FART.db"));
    // No error text is passed on: an unreadable table gives the same answer as an unknown code,
    // false with `a` unchanged. The whole table is read at each call, which counts when looking up
    // many codes.
    if (file.isEmpty() || !ReadParadoxTable(file, t, nullptr)) return false;
    for (const QVariantList& r : t.rows)
        if (text(t, r, "Code") == code) {
            a = {code, text(t, r, "Desig"), at(t, r, "P_Vente").toDouble()};
            return true;
        }
    return false;
}
