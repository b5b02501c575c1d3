#pragma once
// Small helpers of the timing programs: medians of repeated runs and a
// dossier database without forced writes (filled quicker).
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <firebird/Interface.h>
#include <functional>
#include <ibase.h>
#include <vector>
#include "core/WorkingContext.h"
#include "fb/Connection.h"

namespace bench {

inline double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median time of `runs` runs of f, after one run to warm the caches.
inline double timeIt(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    f();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(ms(t));
    }
    return median(times);
}

inline void forcedWritesOff(const QString& path) {
    Firebird::ThrowStatusWrapper st(fb::Connection::master()->getStatus());
    try {
        Firebird::IXpbBuilder* dpb = fb::Connection::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, WC().DbUser.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, WC().DbPassword.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_force_write, 0);
        Firebird::IAttachment* att = fb::Connection::master()->getDispatcher()->attachDatabase(
            &st, path.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        att->detach(&st);
        dpb->dispose();
    } catch (const Firebird::FbException&) {
        std::printf("  (forced writes stay on)\n");
    }
    st.dispose();
}

} // namespace bench
