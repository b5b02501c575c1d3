#pragma once
// The hand-over protocol of every printed document, as a C++ contract:
//
//   auto frm = std::make_unique<TfrmRptFact>();   // create the layout,
//   frm->IdFact = id;                             // set its public fields,
//   frm->HeaderTable = "FENT"; frm->DetailTable = "FDET";
//   frm->Preview(this);                           // show it (or Print / WritePdf);
//                                                 // it is freed at the end of the scope
//
// The layout reads everything else from the database and the settings. Its
// report regenerates for every output; tests take Pages() without a window.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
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
    // Direct printing on the printer named (empty or "-1": the default one).
    bool Print(const QString& printerName = QString(), int copies = 1);
    bool WritePdf(const QString& fileName);

    // A hand-over field or the answer to one of the layout's questions, by name
    // (the command line's name=value). False for a name the layout does not know.
    virtual bool SetField(const QString& name, const QString& value);
    // The document the layout prints: false when the id does not exist (set by the
    // layout's own check; layouts without a document answer true).
    virtual bool DocumentExists() { return true; }

    // Set by the command line: the layout's questions take their answers from
    // SetField or their defaults and no dialog is shown.
    bool Unattended = false;

protected:
    report::Report m_report;
};

// Whether the header table `headerTable` (one of the program's own) holds the
// document `idFact`: the layouts' DocumentExists.
bool DocumentHeaderExists(const QString& headerTable, qint64 idFact);

// Layouts register under their class names for the command line.
using LayoutFactory = std::function<std::unique_ptr<TRptLayout>()>;
void RegisterLayout(const QString& className, LayoutFactory factory);
std::unique_ptr<TRptLayout> CreateLayout(const QString& className);
QStringList RegisteredLayouts();

// nardex --pdf <layout> <id> <file> [name=value ...]: writes the layout's PDF
// without a window. args are the words after "--pdf". Returns the exit code; a
// failure writes a French message on standard error and leaves no file. The
// data module must be connected.
int RunPdfCommand(const QStringList& args, QString* message = nullptr);
