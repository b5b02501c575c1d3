#pragma once
// The document editors' exchange-file commands: "Exporter ..." writes the
// document shown (put alone into the export basket, emptied afterwards),
// "Importer ..." reads a file into the editor's kind and shows the last
// document imported. Without the exchange windows (documents/ExchangeWindows.h,
// registered at start-up) both are hidden.
class DocumentEditor;
class QAction;
class QString;

void AttachDocExchange(DocumentEditor& editor, const QString& kind, QAction* exportAction, QAction* importAction);
