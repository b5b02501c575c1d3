#pragma once
// The sum a document list shows under its rows. A year of documents takes a
// noticeable moment to add up, so the sum is read in the background: the list
// shows its first screen at once and the label says the figure is coming.
// A newer request (another filter, a document saved) supersedes an older one.
#include <functional>
#include <QPointer>
#include "fb/Background.h"
#include "platform/Money.h"
#include "ui/UListFrame.h"

class QLabel;

class TListTotal {
public:
    // `text` turns the sum into the label's text.
    TListTotal(QLabel* label, std::function<QString(const Money&)> text);
    // The sum of `expr` over `table` under `terms` (their values bound), read on
    // a connection of its own to `database`. With `count`, the number of rows
    // is read in the same pass and handed to it (not after a failure, nor to
    // a request that a newer one superseded): the rows where `countOf` is not
    // null ("*": every row).
    void show(const QString& database, const QString& user, const QString& password, const QString& expr,
              const QString& table, const std::vector<TListFrame::FilterTerm>& terms,
              std::function<void(qint64)> count = {}, const QString& countOf = QStringLiteral("*"));
    // A sum is being read.
    bool pending() const { return m_work.busy(); }
    // The sum the label shows (zero before the first one arrived); set before
    // the count is handed over.
    const Money& sum() const { return m_sum; }
    // What the label shows meanwhile.
    static QString PendingText() { return QStringLiteral("Total : calcul en cours..."); }

private:
    QPointer<QLabel> m_label;
    std::function<QString(const Money&)> m_text;
    fb::BackgroundWork m_work;
    int m_generation = 0;
    Money m_sum;
};
