#pragma once
// The hand-over protocol of every printed document, as a C++ contract:
//
//   auto frm = std::make_unique<TfrmRptFact>();   // create the layout,
//   frm->IdFact = id;                             // set its public fields,
//   frm->HeaderTable = "FENT"; frm->DetailTable = "FDET";
//   RunLayout(*frm, this);                        // show it (printing/RunLayout.h; or
//                                                 // Print / WritePdf); freed at the end of the scope
//
// The layout reads everything else from the database and the settings. Its
// report regenerates for every output; tests take Pages() without a window.
// The command line reaches the same public fields by name: each layout binds
// them once in its constructor (bind("IdFact", &IdFact)), and SetField and
// FieldText go through that table.
#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include "platform/Money.h"
#include "report/Report.h"

class QWidget;

class TRptLayout : public QObject {
    Q_OBJECT
public:
    explicit TRptLayout(QObject* owner = nullptr);
    ~TRptLayout() override;

    report::Report& Report() { return m_report; }
    // One generation (all hooks run); for tests and the command line.
    report::ReportPages Pages() { return m_report.generate(); }
    // The modal preview: returns when it closes.
    void Preview(QWidget* owner = nullptr);
    // After a generation: what to tell the user when it holds nothing he asked
    // for (the preview says it and closes instead of showing empty pages).
    virtual QString NothingToPrint() const { return QString(); }
    // Direct printing on the printer named (empty or "-1": the default one).
    bool Print(const QString& printerName = QString(), int copies = 1);
    bool WritePdf(const QString& fileName);

    // A hand-over field or the answer to one of the layout's questions, by name
    // (the command line's name=value; names ignore case), through the fields
    // the layout declared. False for a name the layout does not declare or a
    // value its field refuses. Text forms: numbers and amounts with a decimal
    // point, dates "dd/MM/yyyy" (or ISO), times "HH:mm:ss" (or "HH:mm"), flags
    // 1 / 0 (also true, oui, yes).
    bool SetField(const QString& name, const QString& value);
    // The declared fields in their declaration order, and one field's current
    // text in the same forms (nullopt for a name not declared).
    QStringList FieldNames() const;
    std::optional<QString> FieldText(const QString& name) const;
    // The document the layout prints: false when the id does not exist (set by the
    // layout's own check; layouts without a document answer true).
    virtual bool DocumentExists() { return true; }

    // Set by the command line: the layout's questions take their answers from
    // SetField or their defaults and no dialog is shown.
    bool Unattended = false;

protected:
    // How a text field keeps what it is given.
    enum class Text { AsGiven, Trimmed, Upper /* trimmed, in capitals */ };
    // Declares a public field under its name, once, in the constructor; a later
    // declaration of the same name replaces the earlier one.
    void bind(const QString& name, qint64* field);
    void bind(const QString& name, int* field);
    void bind(const QString& name, bool* field);
    void bind(const QString& name, double* field);
    void bind(const QString& name, Money* field);
    void bind(const QString& name, QDate* field);
    void bind(const QString& name, QTime* field);
    void bind(const QString& name, QString* field, Text form = Text::AsGiven);
    // Fields left unset (nullopt) are read by the layout from its document.
    void bind(const QString& name, std::optional<qint64>* field);
    void bind(const QString& name, std::optional<bool>* field);
    void bind(const QString& name, std::optional<Money>* field);
    void bind(const QString& name, std::optional<QDate>* field);
    void bind(const QString& name, std::optional<QTime>* field);
    void bind(const QString& name, std::optional<QString>* field, Text form = Text::AsGiven);
    // A field whose value is computed: set returns false to refuse a value;
    // target is the member it sets (for given()), if any.
    void bind(const QString& name, std::function<bool(const QString&)> set, std::function<QString()> text = {},
              const void* target = nullptr);
    // Removes a field a base declared and this layout does not take.
    void unbind(const QString& name);
    // Whether SetField set the member (the command line's fields; the layout
    // reads the others from its document).
    bool given(const void* field) const { return m_given.contains(field); }

    report::Report m_report;

private:
    struct BoundField {
        QString name;
        const void* target;
        std::function<bool(const QString&)> set;
        std::function<QString()> text;
    };
    void declare(BoundField f);
    const BoundField* find(const QString& name) const;
    std::vector<BoundField> m_fields;
    QSet<const void*> m_given;
};

// Whether the header table `headerTable` (one of the program's own) holds the
// document `idFact`: the layouts' DocumentExists.
bool DocumentHeaderExists(const QString& headerTable, qint64 idFact);

// Layouts register under their class names for the command line.
using LayoutFactory = std::function<std::unique_ptr<TRptLayout>()>;
void RegisterLayout(const QString& className, LayoutFactory factory);
// RegisterLayoutClass<TfrmRptXxx>("TfrmRptXxx"): a layout made by its default constructor.
template <class T>
void RegisterLayoutClass(const char* className) {
    RegisterLayout(QString::fromLatin1(className), [] { return std::make_unique<T>(); });
}
std::unique_ptr<TRptLayout> CreateLayout(const QString& className);
QStringList RegisteredLayouts();

// nardex --pdf <layout> <id> <file> [name=value ...]: writes the layout's PDF
// without a window. args are the words after "--pdf". Returns the exit code; a
// failure writes a French message on standard error and leaves no file. The
// data module must be connected. `written` receives the pages written.
int RunPdfCommand(const QStringList& args, QString* message = nullptr, report::ReportPages* written = nullptr);
// What `nardex --pdf` runs once the data module is connected: the dossier is
// loaded as a session loads it (LoadSessionDossier: T_PARAMS, the dossier's
// NARDEX.INI, the company identity), then RunPdfCommand.
int RunPdfCommandLine(const QStringList& args, QString* message = nullptr, report::ReportPages* written = nullptr);
