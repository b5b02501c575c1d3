#pragma once
// Every text field of the program tells when it is full. A field keeps at
// most what its column holds (QLineEdit's maxLength): a character typed into
// a full field, or a paste cut to fit, is answered beside the field with
// "Ce champ contient au plus N caractères.", so that nothing typed is lost
// without a word (a code, a name, a scanned barcode).
#include <QString>

class QLineEdit;

// Installs the watch on every line edit of the application (once; later calls
// do nothing).
void InstallTextLimitWord();
// The word shown for a field of `maxLength` characters.
QString TextLimitWord(int maxLength);
// The word last shown, and on which field (tests read it; empty when none).
QString LastTextLimitWord();
const QLineEdit* LastTextLimitField();
