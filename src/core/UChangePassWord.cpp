#include "core/UChangePassWord.h"
TfrmChangePassWord::TfrmChangePassWord(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmChangePassWord")); }
TfrmChangePassWord::~TfrmChangePassWord() = default;
void TfrmChangePassWord::SetFirstRun(bool on) { m_firstRun = on; }
bool TfrmChangePassWord::CheckCredentials(const QString&, const QString&) { return false; }
void TfrmChangePassWord::btnOkClick() {}
