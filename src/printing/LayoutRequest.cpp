/*
 * Collects a layout's hand-over values as text, then applies them to a newly created layout in the
 * order their names were first set. The typed setters convert and pass through the text one, which
 * keeps one entry per name. An installed runner receives the request before any name is checked.
 */
#include "printing/LayoutRequest.h"

#include <stdexcept>
#include "printing/RptLayout.h"

LayoutRequest& LayoutRequest::set(const QString& name, const QString& value) {
    for (LayoutField& f : fields)
        if (f.name == name) {
            // A repeated name keeps its place: A=1, B=2, then A=3 leaves A=3, B=2.
            f.value = value;
            return *this;
        }
    fields.push_back({name, value});
    return *this;
}

LayoutRequest& LayoutRequest::set(const QString& name, qint64 value) { return set(name, QString::number(value)); }
LayoutRequest& LayoutRequest::set(const QString& name, Money value) { return set(name, value.toString()); }
LayoutRequest& LayoutRequest::set(const QString& name, const QDate& value) {
    // An invalid date still adds its field, with empty text, so has() answers true.
    return set(name, value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}
LayoutRequest& LayoutRequest::set(const QString& name, const QTime& value) {
    return set(name, value.isValid() ? value.toString(QStringLiteral("HH:mm:ss")) : QString());
}
LayoutRequest& LayoutRequest::setFlag(const QString& name, bool value) {
    return set(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool LayoutRequest::has(const QString& name) const {
    for (const LayoutField& f : fields)
        if (f.name == name) return true;
    return false;
}

QString LayoutRequest::value(const QString& name) const {
    for (const LayoutField& f : fields)
        if (f.name == name) return f.value;
    // Same result as a field set to empty text; has() tells them apart.
    return QString();
}

namespace {
LayoutRunner& runner() {
    // Built on first call, so it is ready whichever source file's statics start first.
    static LayoutRunner r;
    return r;
}
} // namespace

void SetLayoutRunner(LayoutRunner r) { runner() = std::move(r); }

void RunLayoutRequest(const LayoutRequest& request, QWidget* owner) {
    if (runner()) {
        runner()(request, owner);
        return;
    }
    std::unique_ptr<TRptLayout> layout = CreateLayout(request.layout);
    if (!layout) throw std::runtime_error(("Modèle d'impression inconnu : " + request.layout).toStdString());
    // The first refused field throws before the preview, and the unique_ptr frees the half-filled
    // layout.
    for (const LayoutField& f : request.fields)
        if (!layout->SetField(f.name, f.value))
            throw std::runtime_error(
                ("Le modèle " + request.layout + " ne connaît pas le champ " + f.name + " !").toStdString());
    layout->Preview(owner);
}
