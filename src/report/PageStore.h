#pragma once
// The finished pages of a long generation, kept out of memory: each page is
// written as it is finished to a temporary file private to its owner (fonts,
// names and pictures kept once in tables), and read back when an output asks
// for it. The preview, the PDF and the printer go through it, so that the
// thousands of pages of a year's listing take no more memory than a few.
//
//   report::PageStore store;
//   report.generateTo(store);
//   for (int i = 0; i < store.count(); ++i) paint(store.page(i));
//
// A page number or page count an item prints is known only at the end: the
// report gives the store the item's final text then (setText), and page()
// answers with it.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTemporaryFile>
#include <map>
#include <memory>
#include <vector>
#include "report/PageModel.h"

namespace report {

class PageStore {
public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    QString title;
    PageSetup setup;

    // Writes a finished page at the end; throws std::runtime_error when the
    // temporary file cannot be written.
    void append(const Page& page);
    int count() const { return int(m_index.size()); }
    // Page i (0-based) as it was appended, with the texts set since.
    Page page(int i) const;
    // The final text of item `item` of page `page` (a page count).
    void setText(int page, size_t item, const QString& text);
    void clear();

    // Every page in memory: for the callers that want the whole model (tests,
    // the .xlsx export of a short report).
    ReportPages materialise() const;
    // Takes the pages of a generation finished in memory.
    void assign(ReportPages&& pages);

private:
    struct Entry {
        qint64 offset;
        qint64 size;
        QSizeF pageSize;
    };
    quint32 nameId(const QString& name);
    quint32 fontId(const QFont& font);
    quint32 pictureId(const QImage& picture);

    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_end = 0;
    std::vector<Entry> m_index;
    std::vector<QString> m_names;
    QHash<QString, quint32> m_nameIds;
    std::vector<QFont> m_fonts;
    QHash<QFont, quint32> m_fontIds;
    std::vector<QImage> m_pictures;
    QHash<qint64, quint32> m_pictureIds; // by the image's cache key
    std::map<std::pair<int, size_t>, QString> m_texts;
};

} // namespace report
