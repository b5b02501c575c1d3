#pragma once
// Every modal window of the program is shown through ShowModal, so that tests
// can answer it without entering a modal loop.
#include <QDialog>
#include <functional>

// Shows the dialog modally and returns its result (QDialog::Accepted/Rejected or
// the modal result the dialog set with done()).
int ShowModal(QDialog* dlg);

// Test hook: when a responder is installed, ShowModal shows the dialog without a
// modal loop and calls the responder with it. The responder drives the dialog
// (types, clicks) and returns the result; a negative return means "take the
// dialog's own result()".
using ModalResponder = std::function<int(QDialog*)>;
void SetModalResponder(ModalResponder responder);
bool HasModalResponder();
