#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/gauge.h"
#include "sim/host.h"
#include "sim/needle.h"

namespace tovrix::host {

enum class MouseButton { left, right };

// What an element's value function returned last, where the element record
// has no field of the host's to keep it in (a needle keeps its value in
// readout_goal): an icon's state, a moving image's positions.
struct ElementValue {
    double value = 0.0;    // an icon's; a moving image's y function's
    double value_x = 0.0;  // a moving image's x function's
    std::span<char> text;  // a string element's text buffer, the panel's
};

// One placed gauge: its header, its element tree in drawing order (parent
// first, children in list order) and, beside each element, where it stands
// if it is a needle (the host turns needles, so each placement has its own)
// and what its value function returned.
struct GaugeInstance {
    GAUGEHDR* gauge = nullptr;
    std::vector<ELEMENT_HEADER*> elements;
    std::vector<NeedleState> needles;
    std::vector<ElementValue> values;
};

// The panel: the gauge instances in placement order and the frame that
// drives them, phase by phase over all of them.
class Panel {
public:
    explicit Panel(Host& host) : m_host(host) {}
    // Its frame lists point into its own instances: not copied.
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Installs the gauge (query, install and initialize services with the
    // standard routines); it updates from the next frame.
    void place(GAUGEHDR* gauge);
    // Kills the first placed instance of that name and takes it off the
    // panel; false if none is placed.
    bool remove(const std::string& name);
    void remove_all();

    // One frame: pre-update, element update, post-update, pre-draw, draw,
    // post-draw, each phase over every placed gauge. The needles turn towards
    // their new values once the element update is done.
    void run_frame(bool trace);

    // Routes a click to the first child rectangle containing (x, y) of the
    // first placed instance of that name; false if none is placed.
    bool click(const std::string& name, int32_t x, int32_t y, MouseButton button);

    const std::vector<GaugeInstance>& instances() const { return m_instances; }
    const GaugeInstance* find(const std::string& name) const;
    // The simulated aircraft the gauges read.
    const Sim& sim() const { return m_host.sim(); }

    // One line for each element, of every gauge placed so far, whose header
    // does not name its gauge (element_header_problem), in placement order.
    const std::vector<std::string>& header_warnings() const { return m_header_warnings; }

private:
    void trace_frame();
    void install_elements(GaugeInstance& instance);

    // The frame's work in flat lists, worked out again whenever an instance
    // is placed or removed (an element's kind is that of its record, which
    // the panel took as it stood then, like the tree): the gauges in
    // placement order; for each, its update routine and then its elements
    // with anything to update (needles, strings, icons and moving images,
    // not static images); and every needle. The pointers are into the
    // instances' own vectors, which keep their place while the instances
    // move.
    void plan_frames();
    struct ElementStep {
        ELEMENT_HEADER* element;
        ElementValue* value;
    };
    struct GaugeSteps {
        GAUGEHDR* gauge;
        const ElementStep *first, *end;  // its elements' steps in m_element_steps
        size_t first_index, end_index;   // the same as indices, while the list grows
    };
    struct NeedleStep {
        NeedleState* state;
        const ELEMENT_NEEDLE* needle;
    };
    std::vector<GAUGEHDR*> m_gauges;
    std::vector<GaugeSteps> m_gauge_steps;
    std::vector<ElementStep> m_element_steps;
    std::vector<NeedleStep> m_needle_steps;

    Host& m_host;
    std::vector<GaugeInstance> m_instances;
    // The text buffer the host holds for each string element it installed,
    // by element: the record points at it, and every placement of the gauge
    // shares it, as they share the record.
    std::map<const ELEMENT_STRING*, std::list<std::vector<char>>> m_texts;
    std::vector<std::vector<TracedElement>> m_drawn;  // per instance, at draw time, when tracing
    std::vector<const GAUGEHDR*> m_checked;           // the gauges whose element headers were checked
    std::vector<std::string> m_header_warnings;
};

// The elements of a tree in drawing order.
std::vector<ELEMENT_HEADER*> element_chain(ELEMENT_HEADER* root);

// Calls the element's value function (after refreshing its source token)
// and keeps what it returned: a needle's in its readout_goal, the others' in
// `value`. A string element's text buffer ends in a terminator afterwards,
// whatever the module wrote.
void update_element(Sim& sim, ELEMENT_HEADER* element, ElementValue& value);

// The line that reports an element, `index` in its gauge's drawing order,
// whose header does not name `gauge` (the panel system's modules set the
// field, statically, to the header of the gauge the element belongs to):
// "gauge NAME: element 2 (string) names no gauge in its header", or
// "...'s header names gauge OTHER" (one of those `placed`), or "...'s header
// names another gauge"; "" when it names `gauge`.
std::string element_header_problem(const GAUGEHDR& gauge,
                                   const ELEMENT_HEADER& element,
                                   size_t index,
                                   std::span<const GaugeInstance> placed = {});

// The text a string element holds: up to its terminator, within the buffer
// the host gave it ("" when it has none).
std::string_view element_text(const ELEMENT_STRING& string);

}  // namespace tovrix::host
