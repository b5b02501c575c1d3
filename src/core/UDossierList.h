#pragma once
// The list of dossiers known to the workstation: the file Nardex.dos in the
// program folder, and the dossier picker that shows it.
//
// Nardex.dos holds fixed 25-byte records, no header, in dossier order:
//   offset 0  1 byte    length of the code (0 to 3)
//   offset 1  3 bytes   dossier code ("D01"), WIN1252
//   offset 4  1 byte    length of the name (0 to 20)
//   offset 5  20 bytes  dossier name cut to 20 characters, WIN1252, zero-filled
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <optional>

class QTableWidget;
class QPushButton;

struct DossierEntry {
    QString Code;
    QString Name;
    bool operator==(const DossierEntry&) const = default;
};

constexpr int DossierRecordSize = 25;
constexpr int MaxDossierCount = 99;

// The program folder (WC().AppDir, else ProgramDir()) + "Nardex.dos".
QString DossierListFileName();

// "D07" and "Dossier - 7" for number 7.
DossierEntry DefaultDossierEntry(int number);
QList<DossierEntry> DefaultDossierList(); // the 99 default entries

QByteArray EncodeDossierRecord(const DossierEntry& entry);
// Reads one record (at least DossierRecordSize bytes); lengths beyond the field
// sizes are cut to them.
DossierEntry DecodeDossierRecord(const QByteArray& record);

// The file's records in order (a trailing partial record is ignored); nothing
// when the file is missing or cannot be read.
std::optional<QList<DossierEntry>> ReadDossierList(const QString& fileName = DossierListFileName());

// Writes the entries as the whole file (through a temporary file, so a failure
// never leaves a half-written list). False when it cannot be written.
bool WriteDossierList(const QList<DossierEntry>& entries, const QString& fileName = DossierListFileName());

// Creates the file with the 99 default records when it does not exist.
// True when the file exists afterwards.
bool EnsureDossierList(const QString& fileName = DossierListFileName());

// A code that can name a dossier's folder and files: "D" and a number 01 to 99
// written with two digits ("D07"). The list file may hold anything else: such a
// record is shown but cannot be chosen.
bool IsUsableDossierCode(const QString& code);
// Why a record with that code cannot be chosen.
QString UnusableDossierCodeMessage(const QString& code);
// True when the dossier `code` has no database of the open year on this
// workstation (never said of a server's dossiers, whose files the server
// holds); `database`, when given, receives the file it looked for.
bool DossierLacksTheYear(const QString& code, QString* database = nullptr);
// Why such a dossier cannot receive a copy, and how it gets its database.
QString DossierWithoutTheYearMessage(const QString& code);

// The company window's rewrite after an edit: when the file is missing it is
// created with the default records, the dossier's one carrying the name; otherwise every record it holds is kept,
// missing numbers up to 99 are completed with their defaults, and the entry
// whose trimmed code is dossierCode takes the name (cut to 20 characters).
bool RewriteDossierList(const QString& dossierCode, const QString& name,
                        const QString& fileName = DossierListFileName());

// The whole name of a dossier: the list file cuts names to 20 characters, so
// the name is also kept with the dossier, in its own NARDEX.INI ([INFORMATIONS]
// NOM_DOSSIER, in its settings folder beside the list file). The record's name
// when the dossier keeps none, or one the record was not cut from.
QString DossierFullName(const DossierEntry& entry, const QString& fileName = DossierListFileName());
// Keeps a dossier's whole name with it (its settings folder must exist).
// False when it cannot.
bool WriteDossierFullName(const QString& dossierCode, const QString& name,
                          const QString& fileName = DossierListFileName());

// The dossier picker ("Sélectionner un dossier"): one row per dossier number up
// to 99, from the list file, with the defaults where the file has no record;
// each name whole where the dossier keeps it (DossierFullName).
// OK (or a double click on a row) sets DossierCode (trimmed) and DossierName;
// a row whose code is not usable is refused with a message.
class TfrmSelectDossier : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectDossier(QWidget* parent = nullptr);

    QString DossierCode;
    QString DossierName;

    QTableWidget* grdDossiers = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // False when the list file could not be read (every row shows its default).
    bool ListRead = false;

    // Selects the row of a dossier code (none when absent).
    void SelectCode(const QString& code);

    // For a copy into another dossier: the dossiers that hold no database of
    // the open year on this workstation are shown greyed and refused with
    // the reason (a server's dossiers are all offered: their files are the
    // server's).
    void OfferOnlyDossiersWithTheYear();

private:
    void FormShow();
    void btnOkClick();
    bool m_onlyWithTheYear = false;
};
