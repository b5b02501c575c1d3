#pragma once
// Puts the working context back as it was when the guard was made: declare it
// as a fixture's member (or a local) before anything that changes WC().
#include "core/WorkingContext.h"

class SavedWorkingContext {
public:
    SavedWorkingContext() : m_saved(WC()) {}
    ~SavedWorkingContext() { restore(); }
    SavedWorkingContext(const SavedWorkingContext&) = delete;
    SavedWorkingContext& operator=(const SavedWorkingContext&) = delete;

    // Restores now (a fixture's TearDown, before what follows it); the
    // destructor restores again, which changes nothing more.
    void restore() const { WC() = m_saved; }
    const WorkingContext& saved() const { return m_saved; }

private:
    WorkingContext m_saved;
};
