#pragma once
// The pages the engine caches for a database, asked by the attachments this
// thread opens while one of these lives (the database's or the engine's
// default otherwise). The embedded engine keeps one cache per database for
// all its attachments: the first attachment sizes it.
//
//   { fb::PageBuffers cache(65536); conn.Open(path, user, password); }

namespace fb {

class PageBuffers {
public:
    explicit PageBuffers(int pages);
    ~PageBuffers();
    PageBuffers(const PageBuffers&) = delete;
    PageBuffers& operator=(const PageBuffers&) = delete;
    // What the attachments opened now ask for (0: nothing).
    static int Asked();

private:
    int m_previous;
};

} // namespace fb
