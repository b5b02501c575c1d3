/*
 * Gives a printed document its outputs (preview, printer, PDF) and lets the command line reach its
 * fields by name. Each bind() packs a member's address, a setter and a text reader into m_fields;
 * SetField and FieldText look names up there, and m_given remembers which members were set that
 * way. A registry maps class names to factories. RunPdfCommand joins the two: it creates the
 * layout, sets its id and fields, checks that the document exists and writes the PDF, turning
 * failures into a message and exit code 1.
 */
#include "printing/RptLayout.h"
#include <QFile>
#include <QPrinter>
#include <QTextStream>
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/UPreview.h"
#include "report/Outputs.h"
#include "report/PageStore.h"
#include "platform/SafeFiles.h"

TRptLayout::TRptLayout(QObject* owner) : QObject(owner) {
    m_report.clock = [] { return SessionNow(); }; // the session's date, not the clock's
}
TRptLayout::~TRptLayout() = default;

// NothingToPrint goes as a callback because its answer is only known after the preview has
// generated the report. The callback holds this layout, which must outlive the modal window.
void TRptLayout::Preview(QWidget* owner) {
    PreviewReport(m_report, owner, [this] { return NothingToPrint(); });
}

bool TRptLayout::Print(const QString& printerName, int copies) {
    QPrinter printer(QPrinter::HighResolution);
    report::SelectPrinter(printer, printerName);
    return report::PrintReport(m_report, printer, 0, 0, copies);
}

bool TRptLayout::WritePdf(const QString& fileName) { return report::WritePdf(m_report, fileName); }

// ------------------------------------------------------------ the field table

namespace {
qint64 toInteger(const QString& v) { return v.trimmed().toLongLong(); } // not a number: 0
Money toMoney(const QString& v) { return Money::fromString(v.trimmed()); } // not an amount: 0
// Text in neither form gives an invalid date, which dateText shows as empty text.
QDate toDate(const QString& v) {
    QDate d = QDate::fromString(v.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) d = QDate::fromString(v.trimmed(), Qt::ISODate);
    return d;
}
QTime toTime(const QString& v) {
    QTime t = QTime::fromString(v.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) t = QTime::fromString(v.trimmed(), QStringLiteral("HH:mm"));
    return t;
}
// Numbers other than 0 count as true, so "2" and "-1" do. Other words, "non" among them, parse as
// 0 and give false.
bool toFlag(const QString& v) {
    const QString t = v.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("oui") || t == QLatin1String("yes") || t.toLongLong() != 0;
}
// The form is the int value of TRptLayout::Text, an enum that is protected and cannot be named
// here. Reordering that enum means changing these cases.
QString toText(const QString& v, int form) {
    switch (form) {
    case 1: return v.trimmed();
    case 2: return v.trimmed().toUpper();
    default: return v;
    }
}
QString dateText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString timeText(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }
} // namespace

// A redeclared field keeps its place in the list, so FieldNames stays in first-declaration order
// when a derived layout replaces a base's field.
void TRptLayout::declare(BoundField f) {
    for (BoundField& b : m_fields)
        if (b.name.compare(f.name, Qt::CaseInsensitive) == 0) {
            b = std::move(f);
            return;
        }
    m_fields.push_back(std::move(f));
}

// The pointer leads into m_fields and holds only until the next declare or unbind.
const TRptLayout::BoundField* TRptLayout::find(const QString& name) const {
    for (const BoundField& b : m_fields)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

void TRptLayout::unbind(const QString& name) {
    std::erase_if(m_fields, [&](const BoundField& b) { return b.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// The member counts as given only once its setter has accepted the value, so a refused value
// leaves given() unchanged. Fields without a target can be set but never show in given().
bool TRptLayout::SetField(const QString& name, const QString& value) {
    const BoundField* b = find(name);
    if (!b || !b->set(value)) return false;
    if (b->target) m_given.insert(b->target);
    return true;
}

QStringList TRptLayout::FieldNames() const {
    QStringList l;
    for (const BoundField& b : m_fields) l << b.name;
    return l;
}

// A declared field without a text reader gives empty text, which differs from the nullopt of an
// unknown name.
std::optional<QString> TRptLayout::FieldText(const QString& name) const {
    const BoundField* b = find(name);
    if (!b) return std::nullopt;
    return b->text ? b->text() : QString();
}

// The comma expression stores the value and answers true, so the typed bindings refuse nothing:
// "abc" puts 0 in the field. The address is both where the value goes and the key for given(), so
// the field must live as long as the layout.
void TRptLayout::bind(const QString& name, qint64* f) {
    declare({name, f, [f](const QString& v) { return *f = toInteger(v), true; }, [f] { return QString::number(*f); }});
}
void TRptLayout::bind(const QString& name, int* f) {
    declare(
        {name, f, [f](const QString& v) { return *f = int(toInteger(v)), true; }, [f] { return QString::number(*f); }});
}
void TRptLayout::bind(const QString& name, bool* f) {
    declare({name, f, [f](const QString& v) { return *f = toFlag(v), true; },
             [f] { return *f ? QStringLiteral("1") : QStringLiteral("0"); }});
}
void TRptLayout::bind(const QString& name, double* f) {
    declare({name, f, [f](const QString& v) { return *f = v.trimmed().toDouble(), true; },
             [f] { return QString::number(*f); }});
}
void TRptLayout::bind(const QString& name, Money* f) {
    declare({name, f, [f](const QString& v) { return *f = toMoney(v), true; }, [f] { return f->toString(); }});
}
void TRptLayout::bind(const QString& name, QDate* f) {
    declare({name, f, [f](const QString& v) { return *f = toDate(v), true; }, [f] { return dateText(*f); }});
}
void TRptLayout::bind(const QString& name, QTime* f) {
    declare({name, f, [f](const QString& v) { return *f = toTime(v), true; }, [f] { return timeText(*f); }});
}
void TRptLayout::bind(const QString& name, QString* f, Text form) {
    declare({name, f, [f, form](const QString& v) { return *f = toText(v, int(form)), true; }, [f] { return *f; }});
}
// Once set, an optional field holds a value even when the text is empty or unreadable: "" stores
// 0, not nullopt. FieldText shows nullopt as empty text, apart from a stored 0.
void TRptLayout::bind(const QString& name, std::optional<qint64>* f) {
    declare({name, f, [f](const QString& v) { return *f = toInteger(v), true; },
             [f] { return *f ? QString::number(**f) : QString(); }});
}
void TRptLayout::bind(const QString& name, std::optional<bool>* f) {
    declare({name, f, [f](const QString& v) { return *f = toFlag(v), true; },
             [f] { return *f ? (**f ? QStringLiteral("1") : QStringLiteral("0")) : QString(); }});
}
void TRptLayout::bind(const QString& name, std::optional<Money>* f) {
    declare({name, f, [f](const QString& v) { return *f = toMoney(v), true; },
             [f] { return *f ? (*f)->toString() : QString(); }});
}
void TRptLayout::bind(const QString& name, std::optional<QDate>* f) {
    declare({name, f, [f](const QString& v) { return *f = toDate(v), true; },
             [f] { return *f ? dateText(**f) : QString(); }});
}
void TRptLayout::bind(const QString& name, std::optional<QTime>* f) {
    declare({name, f, [f](const QString& v) { return *f = toTime(v), true; },
             [f] { return *f ? timeText(**f) : QString(); }});
}
// Unset and set to empty read the same through FieldText; only the optional itself or given()
// tells them apart.
void TRptLayout::bind(const QString& name, std::optional<QString>* f, Text form) {
    declare({name, f, [f, form](const QString& v) { return *f = toText(v, int(form)), true; },
             [f] { return f->value_or(QString()); }});
}
// The set function must be callable, since SetField runs it without a test; text may be left
// empty.
void TRptLayout::bind(const QString& name, std::function<bool(const QString&)> set, std::function<QString()> text,
                      const void* target) {
    declare({name, target, std::move(set), std::move(text)});
}

namespace {
// A static inside the function is built at its first use, so a registration made during static
// initialisation finds the map ready whatever the order of the source files.
std::map<QString, LayoutFactory>& registry() {
    static std::map<QString, LayoutFactory> r;
    return r;
}
} // namespace

void RegisterPrintingLayouts(); // the layouts of this folder (PrintingLayouts.cpp)
static void registerBuiltIns() { RegisterPrintingLayouts(); }

// Registering a name again replaces its factory.
void RegisterLayout(const QString& className, LayoutFactory factory) { registry()[className] = std::move(factory); }

// Class names are matched with their case, unlike field names. An exception from the layout's
// constructor passes through to the caller.
std::unique_ptr<TRptLayout> CreateLayout(const QString& className) {
    registerBuiltIns();
    auto it = registry().find(className);
    if (it == registry().end()) return nullptr;
    return it->second();
}

QStringList RegisteredLayouts() {
    registerBuiltIns();
    QStringList l;
    for (const auto& [name, f] : registry()) l << name;
    return l;
}

// The checks run from cheapest to dearest: arguments, id, open dossier, layout name, fields, then
// the document itself. Nothing is written before they have passed.
int RunPdfCommand(const QStringList& args, QString* message, report::ReportPages* written) {
    QString msg;
    auto fail = [&](const QString& m) {
        msg = m;
        if (message) *message = m;
        // Message texts may use a carriage return as line break; the console gets line feeds while
        // *message keeps the text as it was.
        QTextStream(stderr) << QString(m).replace(QLatin1Char('\r'), QLatin1Char('\n')) << Qt::endl;
        return 1;
    };
    if (args.size() < 3)
        return fail(QStringLiteral("Usage : nardex --pdf <état> <id> <fichier.pdf> [champ=valeur ...]"));
    const QString layoutName = args[0];
    bool ok = false;
    const qint64 id = args[1].toLongLong(&ok);
    const QString file = args[2];
    if (!ok) return fail(QStringLiteral("Identifiant incorrect : %1").arg(args[1]));
    if (!DM() || !DM()->NARDEX.IsOpen())
        return fail(QStringLiteral("Aucun dossier n'est ouvert : l'état ne peut pas être imprimé."));
    std::unique_ptr<TRptLayout> layout;
    try {
        layout = CreateLayout(layoutName);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Erreur : %1").arg(QString::fromUtf8(e.what())));
    }
    if (!layout) return fail(QStringLiteral("État inconnu : %1").arg(layoutName));
    // Set before the existence check and the generation, so that a question asked in either finds
    // no dialog allowed.
    layout->Unattended = true;
    // Id is tried only when IdFact is not declared or refuses the value; a layout with both
    // receives the number in IdFact alone.
    if (!layout->SetField(QStringLiteral("IdFact"), QString::number(id)) &&
        !layout->SetField(QStringLiteral("Id"), QString::number(id)))
        return fail(QStringLiteral("L'état %1 ne prend pas d'identifiant.").arg(layoutName));
    for (int i = 3; i < args.size(); ++i) {
        // The split is at the first '=', so "Ref=A=B" sets Ref to "A=B". A missing '=' gives -1
        // and "=5" gives 0; both are refused, while "Ref=" passes an empty value.
        const int eq = args[i].indexOf(QLatin1Char('='));
        if (eq <= 0) return fail(QStringLiteral("Argument incorrect : %1 (champ=valeur attendu)").arg(args[i]));
        const QString name = args[i].left(eq);
        if (!layout->SetField(name, args[i].mid(eq + 1))) {
            // SetField answers false both for an unknown name and for a refused value; the list of
            // names decides which message fits.
            if (layout->FieldNames().contains(name, Qt::CaseInsensitive))
                return fail(QStringLiteral("Valeur incorrecte pour %1, champ %2 : %3")
                                .arg(layoutName, name, args[i].mid(eq + 1)));
            return fail(QStringLiteral("Champ inconnu pour %1 : %2").arg(layoutName, name));
        }
    }
    try {
        // Asked after the loop above, so the layout's check sees the fields as the command line
        // set them.
        if (!layout->DocumentExists())
            return fail(QStringLiteral("Document introuvable : %1 n° %2").arg(layoutName).arg(id));
        // page by page: a year's listing is not held in memory; painted as
        // its pages are laid out, unless the caller keeps them
        // The file takes its name only once whole: a failure leaves an
        // earlier file of that name as it was.
        bool ok = false;
        QString why;
        // A caller who wants the pages gets those of the very run that made the file: one
        // generation goes to the store, the PDF is written from it, and *written is filled only on
        // success.
        if (written) {
            report::PageStore pages;
            layout->Report().generateTo(pages);
            ok = report::WritePdf(pages, file, &why);
            if (ok) *written = pages.materialise();
        } else {
            ok = report::WritePdf(layout->Report(), file, &why);
        }
        if (!ok) return fail(FileNotWrittenText(file, why));
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Erreur : %1").arg(QString::fromUtf8(e.what())));
    }
    if (message) *message = QString();
    return 0;
}

// A table name cannot be an SQL parameter, so it is joined into the text and must come from the
// program's own constants; the id is bound. COUNT(*) returns one row even for an empty table, so
// the field is read without an end test.
bool DocumentHeaderExists(const QString& headerTable, qint64 idFact) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT COUNT(*) FROM ") + headerTable + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    return q.FieldByIndex(0).AsInteger() > 0;
}

// The session is loaded first because layouts read its settings and date. A failure there ends
// with exit code 1 before RunPdfCommand starts.
int RunPdfCommandLine(const QStringList& args, QString* message, report::ReportPages* written) {
    try {
        LoadSessionDossier();
    } catch (const std::exception& e) {
        const QString m = QStringLiteral("Erreur : %1").arg(QString::fromUtf8(e.what()));
        if (message) *message = m;
        QTextStream(stderr) << m << Qt::endl;
        return 1;
    }
    return RunPdfCommand(args, message, written);
}
