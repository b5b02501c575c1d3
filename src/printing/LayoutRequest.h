#pragma once
// A print request: a layout's class name and its hand-over fields by name, in
// the form the command line gives them (dates "dd/MM/yyyy", times
// "HH:mm:ss", amounts with a decimal point, flags 0 / 1). A window builds the
// request and runs it: the layout is created, every field set, and the
// preview shown. Tests install their own runner to see what a command prints.
#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <vector>
#include "platform/Money.h"

class QWidget;

struct LayoutField {
    QString name;
    QString value;
};

struct LayoutRequest {
    QString layout; // the class name it registered under
    std::vector<LayoutField> fields;

    LayoutRequest& set(const QString& name, const QString& value);
    LayoutRequest& set(const QString& name, qint64 value);
    LayoutRequest& set(const QString& name, Money value);
    LayoutRequest& set(const QString& name, const QDate& value);
    LayoutRequest& set(const QString& name, const QTime& value);
    LayoutRequest& setFlag(const QString& name, bool value);
    bool has(const QString& name) const;
    QString value(const QString& name) const; // empty when not set
};

using LayoutRunner = std::function<void(const LayoutRequest& request, QWidget* owner)>;
// Replaces how requests run (tests); an empty runner puts the preview back.
void SetLayoutRunner(LayoutRunner runner);
// Creates the layout, sets its fields and previews it modally. A layout or a
// field the program does not know ends the action with a French message
// (std::runtime_error), nothing shown.
void RunLayoutRequest(const LayoutRequest& request, QWidget* owner);
