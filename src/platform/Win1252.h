#pragma once
// Windows-1252 code page, the text encoding of the files the program shares (INI files,
// dossier list, exchange files).
#include <QByteArray>
#include <QString>

namespace win1252 {
QString decode(const QByteArray& bytes);
// Characters outside the code page become '?' (ok set to false when given).
QByteArray encode(const QString& text, bool* ok = nullptr);
bool canEncode(const QString& text);
} // namespace win1252
