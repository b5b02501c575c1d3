#pragma once
// The information window while a listing computes its rows, in a work table
// or in memory: its text, a progress bar when the rows expected are known,
// and for one that may be stopped, Escape and the question "Voulez-vous
// vraiment arrêter le traitement ?". A quiet one (the command line) shows
// nothing and never stops. The busy cursor shows meanwhile in any case.
#include <QElapsedTimer>
#include <QString>
#include <memory>

class BusyCursor;
class QWidget;
class TfrmInfos;

class ListingProgress {
public:
    ListingProgress(const QString& message, int expectedRows, bool cancellable, bool quiet, QWidget* parent = nullptr);
    ~ListingProgress();
    ListingProgress(const ListingProgress&) = delete;
    ListingProgress& operator=(const ListingProgress&) = delete;

    // After `done` rows of the current phase: the bar, and the window's
    // messages every few hundredths of a second (or now), which a large
    // listing would feel after each row. False once the user chose to stop.
    bool step(int done, bool now = false);
    // The same, counting the rows itself.
    bool kept() { return step(++m_kept); }
    bool stopped() const { return m_stopped; }
    // A new text and bar (no bar for 0 rows expected), counted from 0 again.
    void phase(const QString& message, int expectedRows);
    // Unless stopped: the bar full and `text` shown for `pauseMs`.
    void finish(const QString& text = QStringLiteral("Calculs terminés."), int pauseMs = 1000);

private:
    std::unique_ptr<BusyCursor> m_busy;
    std::unique_ptr<TfrmInfos> m_info;
    QElapsedTimer m_clock;
    qint64 m_lastPump = -40; // the first row pumps
    int m_kept = 0;
    bool m_cancellable = false;
    bool m_stopped = false;
};
