#pragma once
// Texts that take more lines when their value is wider than their box: the box
// grows down to the lines the text needs, and what stands below it in its band
// moves down by as much. A text that holds on its line keeps its designed box
// and prints as designed.
#include <QRectF>
#include <algorithm>
#include <vector>
#include "report/Report.h"
#include "report/ReportUnits.h"

namespace paper {

// Wraps the element's text when it is wider than its box and gives the box the
// height of its lines (at least `height`); returns how much taller than
// `height` the box became. `wraps`: the element wraps by design anyway.
inline double GrowToText(report::Element& e, double height, bool wraps = false) {
    const double w = e.rect.width();
    e.wrap = wraps || report::ReportTextWidth(e.font, e.text.trimmed()) > w;
    const double need = e.wrap ? report::ReportTextHeight(e.font, e.text.trimmed(), w) : height;
    e.rect.setHeight(std::max(height, need));
    return std::max(0.0, need - height);
}

// A line's designation printed whole: wrapped in its column when it is wider
// (at least `height` high, its designed box), the band growing by the lines it
// takes. Returns how much the band grew.
inline double WrapInBand(report::Band& b, report::Element& e, double height) {
    const double grow = GrowToText(e, height);
    b.height += grow;
    return grow;
}

// Elements of a band standing one under the other (those on one row listed
// together): each placed at its designed top plus what the texts above it
// grew. A growing text may have free room under its box (`room`): it fills
// that first before it pushes the rest down.
class GrowingColumn {
public:
    void add(report::Element* e, bool grows = false, double room = 0) {
        m_parts.push_back({e, e->rect, grows, room, e->wrap});
    }
    // Places the elements for the texts they hold now; returns how much lower
    // the last one ends than designed.
    double place() {
        double shift = 0;
        for (Part& p : m_parts) {
            p.e->rect = p.design.translated(0, shift);
            if (p.grows) shift += std::max(0.0, GrowToText(*p.e, p.design.height(), p.wraps) - p.room);
        }
        return shift;
    }

private:
    struct Part {
        report::Element* e;
        QRectF design;
        bool grows;
        double room;
        bool wraps;
    };
    std::vector<Part> m_parts;
};

} // namespace paper
