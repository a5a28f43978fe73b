#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/gauge.h"
#include "host/host.h"
#include "host/needle.h"

namespace tovrix::host {

enum class MouseButton { left, right };

// One placed gauge: its header, its element tree in drawing order (parent
// first, children in list order) and, beside each element, where it stands
// if it is a needle (the host turns needles, so each placement has its own).
struct GaugeInstance {
    GAUGEHDR* gauge;
    std::vector<ELEMENT_HEADER*> elements;
    std::vector<NeedleState> needles;
};

// The panel: the gauge instances in placement order and the frame that
// drives them, phase by phase over all of them.
class Panel {
public:
    explicit Panel(Host& host) : m_host(host) {}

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

private:
    void trace_frame();

    Host& m_host;
    std::vector<GaugeInstance> m_instances;
    std::vector<std::vector<TracedElement>> m_drawn;  // per instance, at draw time, when tracing
};

// The elements of a tree in drawing order.
std::vector<ELEMENT_HEADER*> element_chain(ELEMENT_HEADER* root);

// Calls each element's value function (after refreshing its source token)
// and keeps what it returned in the element's run-time fields.
void update_element(Sim& sim, ELEMENT_HEADER* element);

}  // namespace tovrix::host
