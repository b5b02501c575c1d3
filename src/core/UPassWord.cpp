#include "core/UPassWord.h"
TfrmPassWord::TfrmPassWord(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmPassWord")); }
TfrmPassWord::~TfrmPassWord() = default;
bool TfrmPassWord::CheckCredentials(const QString&, const QString&) { return false; }
void TfrmPassWord::btnOkClick() {}
void TfrmPassWord::btnCancelClick() { reject(); }
void TfrmPassWord::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
void TfrmPassWord::reject() { QDialog::reject(); }
void TfrmPassWord::prepare() {}
void TfrmPassWord::focusPassword() {}
