/*
 * Shows and drives the window kept open while a listing computes. The computing loop calls step()
 * or kept() as its rows go by, phase() when another stretch of work begins and finish() at the
 * end. step() pumps the messages that let the window record a cancel request, and its false result
 * tells the caller to leave the loop. A quiet run creates no window, and the methods detect that
 * by the null m_info.
 */
#include "reports/ListingProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <algorithm>
#include "core/UInfos.h"
#include "platform/Busy.h"
#include "ui/UMsgBox.h"

ListingProgress::ListingProgress(const QString& message, int expectedRows, bool cancellable, bool quiet,
                                 QWidget* parent)
    : m_busy(std::make_unique<BusyCursor>()), m_cancellable(cancellable) {
    m_clock.start();
    if (quiet) return;
    m_info = std::make_unique<TfrmInfos>(parent);
    m_info->lInfos->setText(message);
    if (expectedRows > 0) {
        m_info->pBar->setMaximum(expectedRows);
        m_info->pBar->setValue(0);
        m_info->pBar->setVisible(true);
    }
    m_info->lEsc->setVisible(cancellable);
    if (cancellable) m_info->setWindowModality(Qt::ApplicationModal);
    m_info->show();
}

ListingProgress::~ListingProgress() = default;

bool ListingProgress::step(int done, bool now) {
    if (!m_info) return true;
    const qint64 elapsed = m_clock.elapsed();
    if (now || elapsed - m_lastPump >= 40) {
        m_lastPump = elapsed;
        if (m_info->pBar->isVisible()) m_info->pBar->setValue(std::min(done, m_info->pBar->maximum()));
        // One that may be stopped lets keys reach its window, which is modal
        // meanwhile; the others hold the user's input back.
        ProcessMessages(m_cancellable ? UserInput::Allowed : UserInput::Held);
    }
    if (!m_cancellable || !m_info->Cancelled) return true;
    // The request is consumed before the question is asked: after a No the window comes back, and
    // a flag still set would raise the question again at the next step().
    m_info->Cancelled = false;
    m_info->hide();
    if (MsgBox(QStringLiteral("Voulez-vous vraiment arrêter le traitement ?"), mtConfirmation, mbYesNo) == mrYes) {
        m_stopped = true;
        return false;
    }
    m_info->show();
    return true;
}

void ListingProgress::phase(const QString& message, int expectedRows) {
    m_kept = 0;
    if (!m_info) return;
    m_info->lInfos->setText(message);
    // Qt draws a bar whose range is 0 to 0 as a busy indicator, so the maximum stays at 1 or more
    // even when the bar is about to be hidden.
    m_info->pBar->setMaximum(std::max(1, expectedRows));
    m_info->pBar->setValue(0);
    m_info->pBar->setVisible(expectedRows > 0);
    ProcessMessages(m_cancellable ? UserInput::Allowed : UserInput::Held);
}

void ListingProgress::finish(const QString& text, int pauseMs) {
    if (!m_info || m_stopped) return;
    m_info->pBar->setValue(m_info->pBar->maximum());
    m_info->lInfos->setText(text);
    m_info->lEsc->setVisible(false);
    if (pauseMs > 0) ProcessMessagesFor(pauseMs, UserInput::Held);
}
