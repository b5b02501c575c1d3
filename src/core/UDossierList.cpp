/*
 * Stores the workstation's dossier list as fixed-size records and lets the user pick from it.
 * Reading turns bytes into entries through the decode helpers; writing encodes the whole list
 * before the file is touched. Since a record cuts names short, the whole name also goes into an
 * INI file in the dossier's folder, and readers accept it only while it still matches the record.
 * The picker joins both sources, fills gaps with defaults, and hands back a code only once it has
 * passed the same test that guards folder names.
 */
#include "core/UDossierList.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <algorithm>
#include <QKeyEvent>
#include <QPushButton>
#include "platform/SafeFiles.h"
#include <QTableWidget>
#include <QVBoxLayout>
#include "ui/UMsgBox.h"
#include "ui/UFormHelpers.h"
#include "core/UDM.h"
#include "core/UStartup.h"
#include "core/WorkingContext.h"
#include "platform/IniFile.h"
#include "platform/Win1252.h"

namespace {
// With one length byte before each field, 1 + 3 + 1 + 20 gives the 25 bytes of DossierRecordSize;
// changing either size changes the file format, and WriteDossierList then refuses to write.
constexpr int kCodeSize = 3;
constexpr int kNameSize = 20;

// One short-string field: a length byte, then the text cut to size, zero-filled.
void putShortString(QByteArray& out, const QString& text, int size) {
    // The cut is made on the encoded bytes, so the length byte below can never exceed the field.
    // "D07" becomes 3, 'D', '0', '7'.
    QByteArray bytes = win1252::encode(text).left(size);
    out.append(char(bytes.size()));
    out.append(bytes);
    // Padding keeps the field at size + 1 bytes whatever the text, which is what lets the next
    // field sit at a fixed offset.
    out.append(QByteArray(size - bytes.size(), '\0'));
}

QString getShortString(const QByteArray& record, int offset, int size) {
    // Read as unsigned, so a length byte above 127 does not turn negative. A damaged value such as
    // 200 is then lowered to the field size, and the text cannot run into the next field or
    // record.
    int len = quint8(record.at(offset));
    if (len > size) len = size;
    return win1252::decode(record.mid(offset + 1, len));
}
} // namespace

QString DossierListFileName() {
    // The folder and the name are joined as they are, so both sources of the folder must end with
    // a separator.
    const QString dir = WC().AppDir.isEmpty() ? ProgramDir() : WC().AppDir;
    return dir + QStringLiteral("Nardex.dos");
}

DossierEntry DefaultDossierEntry(int number) {
    // The width of 2 is a minimum, not a limit: 100 would give "D100", which a record cuts to
    // "D10". Callers therefore stay within 1 to MaxDossierCount.
    return {QStringLiteral("D%1").arg(number, 2, 10, QLatin1Char('0')), QStringLiteral("Dossier - %1").arg(number)};
}

QList<DossierEntry> DefaultDossierList() {
    QList<DossierEntry> list;
    // Number n lands at index n - 1; the picker and RewriteDossierList count on that order when
    // they fill in missing records.
    for (int n = 1; n <= MaxDossierCount; ++n) list << DefaultDossierEntry(n);
    return list;
}

QByteArray EncodeDossierRecord(const DossierEntry& entry) {
    QByteArray out;
    out.reserve(DossierRecordSize);
    putShortString(out, entry.Code, kCodeSize);
    putShortString(out, entry.Name, kNameSize);
    return out;
}

DossierEntry DecodeDossierRecord(const QByteArray& record) {
    if (record.size() < DossierRecordSize) return {};
    // The name's length byte is at 1 + 3 = 4 and its text starts at 5.
    return {getShortString(record, 0, kCodeSize), getShortString(record, 1 + kCodeSize, kNameSize)};
}

std::optional<QList<DossierEntry>> ReadDossierList(const QString& fileName) {
    QFile f(fileName);
    // No value means the read failed, while an empty file gives an empty list. Callers need the
    // difference: an empty list may be completed and rewritten, a failed read may not.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = f.readAll();
    // readAll returns whatever it got before an error. Without this test a partial list would pass
    // for a short one, and the next rewrite would replace the lost records with defaults.
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    QList<DossierEntry> list;
    // With 60 bytes, records are taken at 0 and 25; the 10 bytes left at 50 do not make a record.
    for (qsizetype pos = 0; pos + DossierRecordSize <= data.size(); pos += DossierRecordSize)
        list << DecodeDossierRecord(data.mid(pos, DossierRecordSize));
    return list;
}

bool WriteDossierList(const QList<DossierEntry>& entries, const QString& fileName) {
    QByteArray bytes;
    for (const DossierEntry& e : entries) {
        const QByteArray record = EncodeDossierRecord(e);
        // One record of another size would shift all those after it, so the write is given up
        // before the file is touched.
        if (record.size() != DossierRecordSize) return false;
        bytes += record;
    }
    return WritePrivateFile(fileName, bytes);
}

bool IsUsableDossierCode(const QString& code) {
    // Used as a folder and a file name: "D" and two digits, 01 to 99, nothing else.
    if (code.size() != 3 || code.at(0) != QLatin1Char('D')) return false;
    for (int i = 1; i < 3; ++i)
        if (code.at(i) < QLatin1Char('0') || code.at(i) > QLatin1Char('9')) return false;
    // The digit test above admits "D00", which the final comparison refuses. The size was checked
    // first, so the indexed reads stay in range, and a lower-case "d" is refused as well.
    return IsValidDossierCode(code) && code.mid(1, 2).toInt() >= 1;
}

QString UnusableDossierCodeMessage(const QString& code) {
    return QStringLiteral("Le code de ce dossier (« ") + code +
        QStringLiteral(
               " ») n'est pas valide : il ne peut pas être choisi.\r"
               "Un code de dossier est « D » suivi d'un numéro de 01 à 99 (ex : D01). "
               "Corrigez la liste des dossiers (") +
        DossierListFileName() + QStringLiteral(").");
}

bool DossierLacksTheYear(const QString& code, QString* database) {
    // The path is handed to the caller before any decision, so it is filled in even when the
    // answer is false. False also covers an empty path, where nothing can be looked for.
    const QString path = TDM::DossierDatabasePath(code);
    if (database) *database = path;
    if (path.isEmpty() || !WC().ServerAddress.trimmed().isEmpty()) return false;
    return !QFileInfo(path).isFile();
}

QString DossierWithoutTheYearMessage(const QString& code) {
    const QString year = QString::number(WC().ExerciseYear);
    return QStringLiteral(
               "Le dossier %1 n'a pas encore de base de données pour l'exercice %2 : rien ne peut y "
               "être copié.\rPour la créer, ouvrez ce dossier une fois (« Sélectionner un dossier »), "
               "puis revenez dans ce dossier-ci et recommencez.")
        .arg(code.trimmed(), year);
}

bool EnsureDossierList(const QString& fileName) {
    // Presence alone counts here: an existing file is left as it is, even if it is empty or cannot
    // be read.
    if (QFileInfo::exists(fileName)) return true;
    return WriteDossierList(DefaultDossierList(), fileName);
}

bool RewriteDossierList(const QString& dossierCode, const QString& name, const QString& fileName) {
    // A file of 3 records gives a list of 3, then numbers 4 to 99 are appended as defaults.
    // Records beyond 99 stay in the list and are written back.
    QList<DossierEntry> list;
    if (QFileInfo::exists(fileName)) {
        const auto read = ReadDossierList(fileName);
        if (!read) return false; // never replace a list we could not read
        list = *read;
    }
    // Every dossier keeps its record; the numbers the file lacks (all of them
    // when it is new) get their defaults.
    for (int n = int(list.size()) + 1; n <= MaxDossierCount; ++n) list << DefaultDossierEntry(n);
    const QString code = dossierCode.trimmed();
    // The loop does not stop at the first match, so duplicate codes all take the name. When no
    // code matches, the list is still written and the result is still true.
    for (DossierEntry& e : list)
        if (e.Code.trimmed() == code) e.Name = name.left(kNameSize);
    if (!WriteDossierList(list, fileName)) return false;
    // The whole name goes with the dossier; the list keeps its 20 characters.
    WriteDossierFullName(code, name, fileName);
    // Only the list decides the result. The side file may be refused, for example when the dossier
    // has no settings folder yet, and the cut name then remains available from the record.
    return true;
}

namespace {
const QString kFullNameSection = QStringLiteral("INFORMATIONS");
const QString kFullNameKey = QStringLiteral("NOM_DOSSIER");

// The dossier's own NARDEX.INI, in its settings folder beside the list file;
// empty for a code that cannot name a folder.
QString dossierIniBeside(const QString& listFile, const QString& code) {
    // The code becomes part of a path, so it is checked before being joined; text such as "..\\x"
    // read from the list file yields no path at all.
    if (!IsUsableDossierCode(code.trimmed())) return QString();
    return QFileInfo(listFile).absolutePath() + QLatin1Char('/') + code.trimmed() + QStringLiteral("/NARDEX.INI");
}
} // namespace

QString DossierFullName(const DossierEntry& entry, const QString& fileName) {
    const QString ini = dossierIniBeside(fileName, entry.Code);
    if (ini.isEmpty() || !QFileInfo::exists(ini)) return entry.Name;
    // If the INI holds "Entreprise de travaux" and the record "Entreprise de travau", the first 20
    // characters agree and the whole name is returned. Once the record is renamed "Nord", they
    // differ and the record wins. Both sides are trimmed because the cut may fall just after a
    // space.
    const QString full = IniFile(ini).ReadString(kFullNameSection, kFullNameKey).trimmed();
    // Only the name the record was cut from: a record renamed since (or a
    // side file left from another dossier) shows the record.
    if (full.isEmpty() || full.left(kNameSize).trimmed() != entry.Name.trimmed()) return entry.Name;
    return full;
}

bool WriteDossierFullName(const QString& dossierCode, const QString& name, const QString& fileName) {
    const QString ini = dossierIniBeside(fileName, dossierCode);
    // The folder is required rather than created here, so naming a dossier does not bring a
    // settings folder into being.
    if (ini.isEmpty() || !QFileInfo(QFileInfo(ini).absolutePath()).isDir()) return false;
    IniFile file(ini);
    // An unchanged name counts as success without a write.
    if (file.ReadString(kFullNameSection, kFullNameKey) == name.trimmed()) return true;
    return file.WriteString(kFullNameSection, kFullNameKey, name.trimmed());
}

// ---------------------------------------------------------------- picker

TfrmSelectDossier::TfrmSelectDossier(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectDossier"));
    setWindowTitle(QStringLiteral("Sélectionner un dossier"));

    auto* layout = new QVBoxLayout(this);
    grdDossiers = new QTableWidget(this);
    grdDossiers->setObjectName(QStringLiteral("grdDossiers"));
    grdDossiers->setColumnCount(2);
    grdDossiers->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDossiers->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDossiers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDossiers->verticalHeader()->hide();
    grdDossiers->horizontalHeader()->setHighlightSections(false);
    QFont headerFont = grdDossiers->horizontalHeader()->font();
    headerFont.setBold(false);
    grdDossiers->horizontalHeader()->setFont(headerFont);
    grdDossiers->setColumnWidth(0, 44);
    grdDossiers->setColumnWidth(1, 222);
    grdDossiers->setMinimumWidth(44 + 222 + 24);
    layout->addWidget(grdDossiers, 1);

    // This call sets btnOk and btnCancel, so the tooltip and the connections have to come after
    // it.
    layout->addLayout(OkCancelRow(this, btnOk, btnCancel, EnterKey::Focused));
    btnOk->setToolTip(QStringLiteral("Sélectionner le dossier"));
    resize(320, 420);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectDossier::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdDossiers, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnOkClick(); });

    // The rows are filled during construction, so SelectCode and OfferOnlyDossiersWithTheYear find
    // them in place as soon as the object exists.
    FormShow();
}

void TfrmSelectDossier::FormShow() {
    // A failed creation is not tested here: the read that follows then returns nothing and
    // ListRead turns false.
    EnsureDossierList();
    const auto read = ReadDossierList();
    ListRead = read.has_value();
    // The labels must be set before the width is computed, since the header item read below does
    // not exist until then.
    grdDossiers->setHorizontalHeaderLabels(
        {ListRead ? QStringLiteral("N° Dos.") : QStringLiteral("Code"), QStringLiteral("Libellé")});
    // The code column is at least as wide as its title ("N° Dos." is not cut).
    {
        QHeaderView* header = grdDossiers->horizontalHeader();
        const QString text = grdDossiers->horizontalHeaderItem(0)->text();
        const int title = header->fontMetrics().horizontalAdvance(text) +
            2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 6;
        grdDossiers->setColumnWidth(0, std::max(44, title));
        grdDossiers->setMinimumWidth(grdDossiers->columnWidth(0) + 222 + 24);
    }
    grdDossiers->setRowCount(MaxDossierCount);
    const QBrush evenRows(QColor(0xF5, 0xF5, 0xF5));
    int nameWidth = 222;
    for (int row = 0; row < MaxDossierCount; ++row) {
        // A list of 3 records fills rows 0 to 2; row 3 shows the default "D04". Records past
        // MaxDossierCount get no row.
        DossierEntry e = ListRead && row < read->size() ? read->at(row) : DefaultDossierEntry(row + 1);
        auto* code = new QTableWidgetItem(e.Code);
        code->setTextAlignment(Qt::AlignCenter);
        // The list cuts names to 20 characters: the dossier's own settings
        // give the whole name where they have it.
        e.Name = DossierFullName(e);
        auto* name = new QTableWidgetItem(QStringLiteral(" ") + e.Name); // 3 pixels in
        // The name is kept without its leading space, and btnOkClick takes it from here rather
        // than from the displayed text.
        name->setData(Qt::UserRole, e.Name);
        nameWidth = std::max(nameWidth, grdDossiers->fontMetrics().horizontalAdvance(name->text()) + 12);
        name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if ((row + 1) % 2 == 0) {
            code->setBackground(evenRows);
            name->setBackground(evenRows);
        }
        if (!IsUsableDossierCode(e.Code.trimmed())) {
            // Shown as the file holds it, but it cannot be chosen.
            for (QTableWidgetItem* item : {code, name}) {
                item->setForeground(QColor(0x80, 0x80, 0x80));
                item->setToolTip(UnusableDossierCodeMessage(e.Code.trimmed()));
            }
        }
        // The table takes ownership of both items.
        grdDossiers->setItem(row, 0, code);
        grdDossiers->setItem(row, 1, name);
    }
    // Every name whole: the name column and the window widen to the longest.
    grdDossiers->setColumnWidth(1, nameWidth);
    const int gridWidth = grdDossiers->columnWidth(0) + nameWidth + 24;
    grdDossiers->setMinimumWidth(gridWidth);
    if (width() < gridWidth + 20) resize(gridWidth + 20, height());
    grdDossiers->selectRow(0);
}

void TfrmSelectDossier::SelectCode(const QString& code) {
    // An absent code leaves the current selection alone, which is the first row after FormShow.
    for (int row = 0; row < grdDossiers->rowCount(); ++row)
        if (grdDossiers->item(row, 0)->text().trimmed() == code.trimmed()) {
            grdDossiers->selectRow(row);
            grdDossiers->scrollToItem(grdDossiers->item(row, 0));
            return;
        }
}

namespace {
bool isOpenDossier(const QString& code) { return code.compare(WC().DossierCode.trimmed(), Qt::CaseInsensitive) == 0; }
} // namespace

void TfrmSelectDossier::OfferOnlyDossiersWithTheYear() {
    // Greying only changes the look of a row; this flag is what makes btnOkClick refuse it.
    m_onlyWithTheYear = true;
    const QBrush greyed(QColor(0x80, 0x80, 0x80));
    for (int row = 0; row < grdDossiers->rowCount(); ++row) {
        const QString code = grdDossiers->item(row, 0)->text().trimmed();
        // Unusable codes are skipped first because they already carry their own tooltip, and so
        // that no database path is built from them.
        if (!IsUsableDossierCode(code) || isOpenDossier(code) || !DossierLacksTheYear(code)) continue;
        for (int col = 0; col < 2; ++col) {
            grdDossiers->item(row, col)->setForeground(greyed);
            grdDossiers->item(row, col)->setToolTip(DossierWithoutTheYearMessage(code));
        }
    }
}

void TfrmSelectDossier::btnOkClick() {
    const int row = grdDossiers->currentRow();
    if (row < 0) return;
    const QString code = grdDossiers->item(row, 0)->text().trimmed();
    if (!IsUsableDossierCode(code)) {
        InfoBox(UnusableDossierCodeMessage(code));
        return;
    }
    // The open dossier is the caller's to refuse, in its own words.
    if (m_onlyWithTheYear && !isOpenDossier(code) && DossierLacksTheYear(code)) {
        InfoBox(DossierWithoutTheYearMessage(code));
        return;
    }
    // Both results are set just before accept(); each refusal above returns with them unchanged
    // and the dialog still open.
    DossierCode = code;
    DossierName = grdDossiers->item(row, 1)->data(Qt::UserRole).toString();
    accept();
}
