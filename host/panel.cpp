/*
 * Drives the placed gauges through their callbacks and standard routines, and reads their element
 * trees directly. Placing flattens a gauge's tree into a list once, and each frame then walks that
 * list to update, turn needles and trace. The phases of a frame run over all gauges before the
 * next phase starts, so a gauge's draw sees the finished updates of the others. Clicks are matched
 * against the gauge's own rectangle list and end in its mouse function.
 */
#include "host/panel.h"

#include <algorithm>
#include <cstring>

namespace tovrix::host {

namespace {

constexpr size_t max_elements = 4096;       // a deeper tree is taken as a cycle
constexpr size_t max_mouse_entries = 1024;  // a longer list is taken as missing its end

void refresh(Sim& sim, MODULE_VAR& var)
{
    // Id 0 stands for no source token, and the variable then keeps what it held.
    if (var.id != 0) var.var_value = sim.token(var.id);
}

void callback(GAUGEHDR* gauge, int32_t service)
{
    if (gauge->gauge_callback) gauge->gauge_callback(gauge, service, 0);
}

// Adds the parent before its children, whose list ends with a null pointer. The size limit also
// bounds the recursion: a tree that loops back on itself stops at 4096 entries.
void add_subtree(ELEMENT_HEADER* element, std::vector<ELEMENT_HEADER*>& out)
{
    if (!element || out.size() == max_elements) return;
    out.push_back(element);
    if (ELEMENT_HEADER** children = element->next_element)
        for (size_t i = 0; children[i] && out.size() < max_elements; ++i) add_subtree(children[i], out);
}

// The element type decides which larger struct the header is taken for, so a wrong type would read
// foreign memory. A value is copied even without an update callback; has_value tells whether it
// means anything.
TracedElement trace_element(int index, const ELEMENT_HEADER* element)
{
    TracedElement t{index, element->element_type, element->image_flags, false, 0.0, false, {}};
    switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE: {
        auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(element);
        t.has_value = needle->update_cb != nullptr;
        t.value = needle->value;
        break;
    }
    case ELEMENT_TYPE_STRING: {
        auto* string = reinterpret_cast<const ELEMENT_STRING*>(element);
        t.has_text = true;
        // The length is bounded by the array, so text that fills it without a terminator is still
        // read within it.
        t.text.assign(string->string, strnlen(string->string, sizeof string->string));
        break;
    }
    case ELEMENT_TYPE_ICON: {
        auto* icon = reinterpret_cast<const ELEMENT_ICON*>(element);
        t.has_value = icon->update_cb != nullptr;
        t.value = icon->value;
        break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
        auto* moving = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(element);
        // A moving image moves on two axes, but the trace carries y alone.
        t.has_value = moving->y.update_cb != nullptr;
        t.value = moving->value_y;
        break;
    }
    default: break;
    }
    return t;
}

}  // namespace

std::vector<ELEMENT_HEADER*> element_chain(ELEMENT_HEADER* root)
{
    std::vector<ELEMENT_HEADER*> out;
    add_subtree(root, out);
    return out;
}

// An element without a callback still gets its token refreshed and keeps its earlier value. The
// refresh comes first because the callback is handed the element and may read the token from it.
void update_element(Sim& sim, ELEMENT_HEADER* element)
{
    switch (element->element_type) {
    case ELEMENT_TYPE_NEEDLE: {
        auto* needle = reinterpret_cast<ELEMENT_NEEDLE*>(element);
        refresh(sim, needle->source_var);
        if (needle->update_cb) needle->value = needle->update_cb(needle);
        break;
    }
    case ELEMENT_TYPE_STRING: {
        auto* string = reinterpret_cast<ELEMENT_STRING*>(element);
        refresh(sim, string->source_var);
        if (string->update_cb) string->update_cb(string);
        // The callback writes into a fixed array and may fill it to the last byte; this keeps the
        // text terminated for later readers.
        string->string[sizeof string->string - 1] = '\0';
        break;
    }
    case ELEMENT_TYPE_ICON: {
        auto* icon = reinterpret_cast<ELEMENT_ICON*>(element);
        refresh(sim, icon->source_var);
        if (icon->update_cb) icon->value = icon->update_cb(icon);
        break;
    }
    case ELEMENT_TYPE_MOVING_IMAGE: {
        auto* moving = reinterpret_cast<ELEMENT_MOVING_IMAGE*>(element);
        // The y token is read after the x callback has run, so it includes any change that
        // callback made to the simulation.
        refresh(sim, moving->x.source_var);
        if (moving->x.update_cb) moving->value_x = moving->x.update_cb(moving);
        refresh(sim, moving->y.source_var);
        if (moving->y.update_cb) moving->value_y = moving->y.update_cb(moving);
        break;
    }
    default: break;
    }
}

void Panel::place(GAUGEHDR* gauge)
{
    // Just the first entry of elements_list is taken as the root. The tree is flattened before any
    // service runs, so elements linked in later by the install services are not in the list.
    GaugeInstance instance{gauge, element_chain(gauge->elements_list ? gauge->elements_list[0] : nullptr), {}};
    // needles runs parallel to elements, so index e means the same element in both.
    instance.needles.resize(instance.elements.size());
    for (ELEMENT_HEADER* element : instance.elements) element->gauge_header = gauge;

    callback(gauge, PANEL_SERVICE_PRE_QUERY);
    if (gauge->query_routine) gauge->query_routine();
    callback(gauge, PANEL_SERVICE_POST_QUERY);
    callback(gauge, PANEL_SERVICE_PRE_INSTALL);
    if (gauge->install_routine) gauge->install_routine(0);
    callback(gauge, PANEL_SERVICE_POST_INSTALL);
    callback(gauge, PANEL_SERVICE_PRE_INITIALIZE);
    if (gauge->initialize_routine) gauge->initialize_routine();
    callback(gauge, PANEL_SERVICE_POST_INITIALIZE);

    // Added last, so that find, click and run_frame do not see the gauge until its install
    // services are done.
    m_instances.push_back(std::move(instance));
}

bool Panel::remove(const std::string& name)
{
    auto it = std::find_if(m_instances.begin(), m_instances.end(),
                           [&](const GaugeInstance& i) { return name == i.gauge->gauge_name; });
    if (it == m_instances.end()) return false;
    // The header pointer is saved because erase invalidates the iterator. The gauge is off the
    // panel before its kill services run, so they cannot find it there.
    GAUGEHDR* gauge = it->gauge;
    m_instances.erase(it);
    callback(gauge, PANEL_SERVICE_PRE_KILL);
    if (gauge->kill_routine) gauge->kill_routine();
    callback(gauge, PANEL_SERVICE_POST_KILL);
    return true;
}

// The first instance with the front's name is the front itself, so each pass removes one and the
// loop ends.
void Panel::remove_all()
{
    while (!m_instances.empty()) remove(m_instances.front().gauge->gauge_name);
}

const GaugeInstance* Panel::find(const std::string& name) const
{
    for (const GaugeInstance& i : m_instances)
        if (name == i.gauge->gauge_name) return &i;
    return nullptr;
}

void Panel::run_frame(bool trace)
{
    EventLog& log = m_host.log();
    // The number goes up before any callback runs, so whatever a gauge logs during this frame
    // already carries it. The first frame is 1.
    log.set_frame(log.frame() + 1);
    Sim& sim = m_host.sim();

    for (auto& i : m_instances) callback(i.gauge, PANEL_SERVICE_PRE_UPDATE);
    for (auto& i : m_instances) {
        if (i.gauge->update_routine) i.gauge->update_routine();
        for (ELEMENT_HEADER* element : i.elements) update_element(sim, element);
    }
    for (auto& i : m_instances)
        for (size_t e = 0; e < i.elements.size(); ++e)
            if (i.elements[e]->element_type == ELEMENT_TYPE_NEEDLE)
                advance_needle(i.needles[e], *reinterpret_cast<const ELEMENT_NEEDLE*>(i.elements[e]));
    for (auto& i : m_instances) callback(i.gauge, PANEL_SERVICE_POST_UPDATE);
    for (auto& i : m_instances) callback(i.gauge, PANEL_SERVICE_PRE_DRAW);
    // Elements are recorded right after their own gauge's draw routine, yet logged after
    // post-draw. The named variables are read at that later point, so they can be newer than the
    // element values beside them.
    if (trace) m_drawn.assign(m_instances.size(), {});
    for (size_t n = 0; n < m_instances.size(); ++n) {
        GaugeInstance& i = m_instances[n];
        if (i.gauge->draw_routine) i.gauge->draw_routine();
        if (trace)
            for (size_t e = 0; e < i.elements.size(); ++e) m_drawn[n].push_back(trace_element(static_cast<int>(e), i.elements[e]));
    }
    for (auto& i : m_instances) callback(i.gauge, PANEL_SERVICE_POST_DRAW);
    if (trace) trace_frame();
}

void Panel::trace_frame()
{
    EventLog& log = m_host.log();
    log.named(m_host.sim().named_variables());
    for (size_t n = 0; n < m_instances.size(); ++n) log.gauge(m_instances[n].gauge->gauge_name, m_drawn[n]);
}

// The result says whether the gauge was found, not whether a rectangle took the click.
bool Panel::click(const std::string& name, int32_t x, int32_t y, MouseButton button)
{
    const GaugeInstance* instance = find(name);
    if (!instance) return false;
    MOUSERECT* rect = instance->gauge->mouse_rect;
    if (!rect) return true;
    uint32_t pressed = button == MouseButton::left ? MOUSE_LEFTSINGLE : MOUSE_RIGHTSINGLE;
    for (size_t n = 0; n < max_mouse_entries && rect[n].rect_type != MOUSE_RECT_EOL; ++n) {
        const MOUSERECT& r = rect[n];
        if (r.rect_type != MOUSE_RECT_CHILD) continue;
        const PIXBOX& b = r.box;
        // The box is half-open: x 10 with width 5 covers 10 to 14. Subtracting in 64 bits avoids
        // overflow, as with x 2147483647 and a left edge of -1.
        bool inside = x >= b.x && int64_t{x} - b.x < b.width && y >= b.y && int64_t{y} - b.y < b.height;
        if (!inside) continue;
        if ((r.mouse_flags & pressed) && r.mouse_function) {
            PIXPOINT point{x, y};
            r.mouse_function(&point, pressed);
        }
        // The first rectangle around the point ends the search even if it ignores this button, so
        // it hides those listed after it.
        return true;
    }
    return true;
}

}  // namespace tovrix::host
