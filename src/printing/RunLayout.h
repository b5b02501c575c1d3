#pragma once
// How a window shows a layout: it constructs the layout by its type, sets its
// public fields and hands it to RunLayout, which previews it modally.
//
//   TfrmRptFact rpt;
//   rpt.IdFact = IdFact;
//   RunLayout(rpt, this);
//
// Tests install their own runner to see what a command prints: the layout's
// class (metaObject()->className()) and its fields through the field table
// (TRptLayout::FieldNames / FieldText).
#include <functional>

class QWidget;
class TRptLayout;

using LayoutRunner = std::function<void(TRptLayout& layout, QWidget* owner)>;
// Replaces how layouts run (tests); an empty runner puts the preview back.
void SetLayoutRunner(LayoutRunner runner);
// Previews the layout modally (or hands it to the installed runner).
void RunLayout(TRptLayout& layout, QWidget* owner);
