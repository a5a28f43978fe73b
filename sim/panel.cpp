/*
 * Puts gauges from loaded modules on a simulated panel, drives them frame by frame and routes
 * clicks to them. Placing a gauge flattens its element tree, gives its string elements text
 * buffers and calls its installation routines; plan_frames then turns the instances into flat step
 * lists. run_frame walks those lists to update, turn needles and draw, and when tracing reads the
 * elements back for the event log. Element records are the module's and shared between placements,
 * while needle states and returned values are kept per instance. The lists hold raw pointers into
 * the instances, so plan_frames must follow a change to m_instances before the next frame.
 */
#include "sim/panel.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "formats/input_file.h"
#include "sim/element_kind.h"
#include "sim/module_call.h"

namespace tovrix::host {

namespace {

constexpr size_t max_elements = 4096;       // a deeper tree is taken as a cycle
constexpr size_t max_mouse_entries = 1024;  // a longer list is taken as missing its end

// An id of 0 marks a source slot with nothing in it, so an element can leave slots unused and no
// token is refreshed for them.
void refresh(Sim& sim, MODULE_VAR& var)
{
    if (var.id != 0) refresh_token(sim, var);
}

void callback(GAUGEHDR* gauge, int32_t service, uint32_t extra = 0)
{
    if (gauge->gauge_callback) call_module("gauge callback", gauge, gauge->gauge_callback, gauge, service, extra);
}

// The argument types are deduced from the call, so a caller has to pass what the routine's
// signature takes. A routine the gauge leaves null is skipped.
template <typename Routine, typename... V>
void routine(GAUGEHDR* gauge, const char* name, Routine fn, V... values)
{
    if (fn) call_module(name, gauge, fn, values...);
}

// The same within a run of calls (a frame's phase).
void callback(GaugeScope& run, GAUGEHDR* gauge, int32_t service)
{
    if (gauge->gauge_callback) run.call("gauge callback", gauge, gauge->gauge_callback, gauge, service, uint32_t{0});
}

template <typename Routine>
void routine(GaugeScope& run, GAUGEHDR* gauge, const char* name, Routine fn)
{
    if (fn) run.call(name, gauge, fn);
}

// A type outside the listed kinds still gets a word, so a message about a record with an
// unexpected type stays readable.
const char* element_kind_name(int32_t type)
{
    switch (type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return "static image";
        case ELEMENT_TYPE_NEEDLE: return "needle";
        case ELEMENT_TYPE_STRING: return "string";
        case ELEMENT_TYPE_ICON: return "icon";
        case ELEMENT_TYPE_MOVING_IMAGE: return "moving image";
        default: return "element";
    }
}

// Depth first: an element goes in before its children, which follow in list order up to the null
// entry. A root with children A and B, where A has a child C, gives root, A, C, B. The size limit
// is tested on entry and in the loop, so a tree that leads back to itself ends at 4096 entries
// instead of recursing without end. The parent is written into the module's record, so an element
// reached twice keeps the parent it was last reached from.
void add_subtree(ELEMENT_HEADER* element, ELEMENT_HEADER* parent, std::vector<ELEMENT_HEADER*>& out)
{
    if (!element || out.size() == max_elements) return;
    out.push_back(element);
    element->previous_element = parent;
    if (ELEMENT_HEADER** children = element->next_element)
        for (size_t i = 0; children[i] && out.size() < max_elements; ++i) add_subtree(children[i], element, out);
}

// Needles and strings are read from the module's record, icons and moving images from the
// instance's ElementValue. has_value says that the element has a value function; for a needle the
// value is the goal, not the position it has turned to so far.
TracedElement trace_element(int index, const ELEMENT_HEADER* element, const ElementValue& value)
{
    TracedElement t{index, element->element_type, element->image_flags, false, 0.0, false, {}};
    visit_element(element,
                  Overloaded{
                      [&](const ELEMENT_NEEDLE& needle) {
                          t.has_value = needle.update_cb != nullptr;
                          t.value = needle.readout_goal;
                      },
                      [&](const ELEMENT_STRING& string) {
                          t.has_text = true;
                          t.text = element_text(string);
                      },
                      [&](const ELEMENT_ICON& icon) {
                          t.has_value = icon.update_cb != nullptr;
                          t.value = value.value;
                      },
                      [&](const ELEMENT_MOVING_IMAGE& moving) {
                          // The y function alone decides here; what the x function returned stays
                          // in value_x and is not traced.
                          t.has_value = moving.update_y_cb != nullptr;
                          t.value = value.value;
                      },
                      [](const ELEMENT_STATIC_IMAGE&) {},
                  });
    return t;
}

}  // namespace

std::vector<ELEMENT_HEADER*> element_chain(ELEMENT_HEADER* root)
{
    std::vector<ELEMENT_HEADER*> out;
    add_subtree(root, nullptr, out);
    return out;
}

// Headers are compared by address. One that matches no placed gauge is reported without reading a
// name through it, because nothing shows that the pointer leads to a gauge.
std::string element_header_problem(const GAUGEHDR& gauge,
                                   const ELEMENT_HEADER& element,
                                   size_t index,
                                   std::span<const GaugeInstance> placed)
{
    if (element.gauge_header == &gauge) return {};
    // A module's names as one line of printable text, whatever they hold.
    auto name = [](const GAUGEHDR& g) { return one_line(g.gauge_name ? g.gauge_name : "", 60); };
    std::string line = "gauge " + name(gauge) + ": element " + std::to_string(index) + " (" +
                       element_kind_name(element.element_type) + ")";
    if (!element.gauge_header) return line + " names no gauge in its header";
    for (const GaugeInstance& i : placed)
        if (i.gauge == element.gauge_header) return line + "'s header names gauge " + name(*i.gauge);
    return line + "'s header names another gauge";
}

// The scan covers max_string_length + 1 bytes, the size install_elements allots. With a maximum of
// 5 it looks at 6 bytes at most, so a text of 5 characters and its terminator fits.
std::string_view element_text(const ELEMENT_STRING& string)
{
    if (!string.string) return {};
    return {string.string, strnlen(string.string, size_t{string.max_string_length} + 1)};
}

namespace {

// update_element, inlined into the frame's loop over the elements. A plain
// switch rather than visit_element: a visitor's captures are stored anew
// for every element, and this runs for every element, every frame.
template <typename Record>
Record& as(ELEMENT_HEADER* element)
{
    // The caller must have tested element_type first: the cast itself checks nothing, and it
    // relies on the header standing at the start of the record.
    return *reinterpret_cast<Record*>(element);
}

// The source is refreshed before the value function runs, so that the function works on this
// frame's value and not the last one's. Without a value function the stored result keeps what it
// had.
[[gnu::always_inline]] inline void update_one(
    GaugeScope& run, Sim& sim, const GAUGEHDR* gauge, ELEMENT_HEADER* element, ElementValue& value)
{
    switch (element->element_type) {
        case ELEMENT_TYPE_NEEDLE: {
            auto& needle = as<ELEMENT_NEEDLE>(element);
            refresh(sim, needle.source_var);
            if (needle.update_cb)
                needle.readout_goal = run.call("needle value function", gauge, needle.update_cb, &needle);
            break;
        }
        case ELEMENT_TYPE_STRING: {
            auto& string = as<ELEMENT_STRING>(element);
            static_assert(std::extent_v<decltype(ELEMENT_STRING::source_var)> == 3);
            refresh(sim, string.source_var[0]);  // the three one by one: a loop of three is not unrolled
            refresh(sim, string.source_var[1]);
            refresh(sim, string.source_var[2]);
            if (string.update_cb) run.call("string value function", gauge, string.update_cb, &string);
            // The last byte is overwritten even if the module filled the whole buffer, which keeps
            // later readers inside it. The test is needed because back() on an empty span is
            // undefined.
            if (!value.text.empty()) value.text.back() = '\0';
            break;
        }
        case ELEMENT_TYPE_ICON: {
            auto& icon = as<ELEMENT_ICON>(element);
            refresh(sim, icon.source_var);
            if (icon.update_cb) value.value = run.call("icon value function", gauge, icon.update_cb, &icon);
            break;
        }
        case ELEMENT_TYPE_MOVING_IMAGE: {
            auto& moving = as<ELEMENT_MOVING_IMAGE>(element);
            refresh(sim, moving.source_var_x);
            if (moving.update_x_cb)
                value.value_x = run.call("moving-image value function", gauge, moving.update_x_cb, &moving);
            // The y source waits until the x function has returned, so each refresh comes directly
            // before the function that uses it.
            refresh(sim, moving.source_var_y);
            if (moving.update_y_cb)
                value.value = run.call("moving-image value function", gauge, moving.update_y_cb, &moving);
            break;
        }
        default: break;  // a static image has nothing to update, nor has a kind the host does not know
    }
}

}  // namespace

// The calls are made for the gauge that the element's header names. run_frame passes the placed
// gauge instead, so there a header naming another gauge makes no difference.
void update_element(Sim& sim, ELEMENT_HEADER* element, ElementValue& value)
{
    GaugeScope run;
    update_one(run, sim, element->gauge_header, element, value);
}

// For a gauge with a needle, a static image and a string, followed by one with an icon, the first
// gets element steps 0 to 2 and the second 2 to 3, the end being exclusive. A gauge without such
// elements gets an empty range but keeps its step, since its update routine must still run.
void Panel::plan_frames()
{
    m_gauges.clear();
    m_gauge_steps.clear();
    m_element_steps.clear();
    m_needle_steps.clear();
    for (GaugeInstance& i : m_instances) {
        m_gauges.push_back(i.gauge);
        const size_t first = m_element_steps.size();
        for (size_t e = 0; e < i.elements.size(); ++e) {
            ELEMENT_HEADER* element = i.elements[e];
            switch (element->element_type) {
                case ELEMENT_TYPE_NEEDLE:
                    // A needle needs two steps: this one turns it after the update phase, and the
                    // fall-through adds the one that fetches its new goal.
                    m_needle_steps.push_back({&i.needles[e], reinterpret_cast<const ELEMENT_NEEDLE*>(element)});
                    [[fallthrough]];
                case ELEMENT_TYPE_STRING:
                case ELEMENT_TYPE_ICON:
                case ELEMENT_TYPE_MOVING_IMAGE: m_element_steps.push_back({element, &i.values[e]}); break;
                default: break;
            }
        }
        m_gauge_steps.push_back({i.gauge, nullptr, nullptr, first, m_element_steps.size()});
    }
    // Pointers are set only now, because push_back may move the list while it grows and would
    // leave earlier ones dangling.
    for (GaugeSteps& g : m_gauge_steps) {
        g.first = m_element_steps.data() + g.first_index;
        g.end = m_element_steps.data() + g.end_index;
    }
}

// What the panel system fills in a module's records when it installs a
// gauge: each element's parent and each string element's text buffer (its
// length and a terminator, zeroed the first time). The element's gauge
// header is the module's to set: checked, once per gauge, and left as it is.
void Panel::install_elements(GaugeInstance& instance)
{
    // The check goes by gauge, not by placement: placing the same gauge again, even after a
    // removal, adds no second warning for it.
    const bool first = std::find(m_checked.begin(), m_checked.end(), instance.gauge) == m_checked.end();
    if (first) m_checked.push_back(instance.gauge);
    for (size_t e = 0; e < instance.elements.size(); ++e) {
        ELEMENT_HEADER* element = instance.elements[e];
        if (first) {
            // The instance being placed is not in m_instances yet. That does no harm, as a header
            // naming its own gauge is accepted before the list is searched.
            std::string problem = element_header_problem(*instance.gauge, *element, e, m_instances);
            if (!problem.empty()) m_header_warnings.push_back(std::move(problem));
        }
        if (element->element_type != ELEMENT_TYPE_STRING) continue;
        auto* string = reinterpret_cast<ELEMENT_STRING*>(element);
        // A buffer once handed out stays where it is for the panel's life;
        // a record asking for more room than before gets a new one.
        std::list<std::vector<char>>& buffers = m_texts[string];
        // A maximum of 15 characters asks for 16 bytes. A larger buffer is added behind the old
        // one in the list, whose nodes do not move, so pointers to the old buffer stay valid.
        const size_t size = size_t{string->max_string_length} + 1;
        if (buffers.empty() || buffers.back().size() < size) buffers.emplace_back(size, '\0');
        string->string = buffers.back().data();
        instance.values[e].text = buffers.back();
    }
}

// The instance joins the panel only after the last installation call, so find and the frame lists
// do not know it while its routines run.
void Panel::place(GAUGEHDR* gauge)
{
    GaugeInstance instance{gauge, element_chain(gauge->elements_list ? gauge->elements_list[0] : nullptr), {}, {}};
    instance.needles.resize(instance.elements.size());
    instance.values.resize(instance.elements.size());
    // The buffers have to be in place before the first call into the module, so that its routines
    // already find them in the string records.
    install_elements(instance);

    callback(gauge, PANEL_SERVICE_PRE_QUERY);
    routine(gauge, "query routine", gauge->query_routine);
    callback(gauge, PANEL_SERVICE_POST_QUERY);
    callback(gauge, PANEL_SERVICE_PRE_INSTALL);
    // A bare nullptr would be deduced as nullptr_t; the cast makes the argument a void*.
    routine(gauge, "install routine", gauge->install_routine, static_cast<void*>(nullptr));
    callback(gauge, PANEL_SERVICE_POST_INSTALL);
    callback(gauge, PANEL_SERVICE_PRE_INITIALIZE);
    routine(gauge, "initialize routine", gauge->initialize_routine);
    callback(gauge, PANEL_SERVICE_POST_INITIALIZE);

    m_instances.push_back(std::move(instance));
    // Moving the instance keeps its vectors' storage, but the frame lists still lack the new gauge
    // until they are built again.
    plan_frames();
}

bool Panel::remove(const std::string& name)
{
    auto it = std::find_if(
        m_instances.begin(), m_instances.end(), [&](const GaugeInstance& i) { return name == i.gauge->gauge_name; });
    if (it == m_instances.end()) return false;
    // Kept aside because the erase invalidates the iterator, and the kill calls below still need
    // the gauge.
    GAUGEHDR* gauge = it->gauge;
    m_instances.erase(it);
    // The lists are rebuilt before the kill calls, so by the time the gauge is told to end no
    // frame step refers to it.
    plan_frames();
    callback(gauge, PANEL_SERVICE_PRE_KILL);
    routine(gauge, "kill routine", gauge->kill_routine);
    callback(gauge, PANEL_SERVICE_POST_KILL);
    return true;
}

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

// A phase finishes for the whole panel before the next begins, so a gauge's draw routine sees the
// updated values of gauges placed after it as well. Within the update phase, a gauge's own update
// routine comes before its elements' value functions.
void Panel::run_frame(bool trace)
{
    EventLog& log = m_host.log();
    log.set_frame(log.frame() + 1);
    Sim& sim = m_host.sim();
    GaugeScope run;

    for (GAUGEHDR* gauge : m_gauges) callback(run, gauge, PANEL_SERVICE_PRE_UPDATE);
    for (const GaugeSteps& g : m_gauge_steps) {
        routine(run, g.gauge, "update routine", g.gauge->update_routine);
        // Copied out: a call into a module could, for all the compiler
        // knows, move the lists, so it would read them again each time.
        const ElementStep* const end = g.end;
        for (const ElementStep* step = g.first; step != end; ++step)
            update_one(run, sim, g.gauge, step->element, *step->value);
    }
    // The needles turn after the last value function has run. Placements of one gauge share the
    // record's readout_goal, but each turns its own NeedleState towards it.
    for (const NeedleStep& n : m_needle_steps) advance_needle(*n.state, *n.needle);
    for (GAUGEHDR* gauge : m_gauges) callback(run, gauge, PANEL_SERVICE_POST_UPDATE);
    for (GAUGEHDR* gauge : m_gauges) callback(run, gauge, PANEL_SERVICE_PRE_DRAW);
    if (!trace)
        for (GAUGEHDR* gauge : m_gauges) routine(run, gauge, "draw routine", gauge->draw_routine);
    // When tracing, each gauge's elements are read straight after its own draw routine, before the
    // next gauge draws. Two placements share their records, so reading them at the end would show
    // both as the later draw left them.
    if (trace) m_drawn.assign(m_instances.size(), {});
    for (size_t n = 0; trace && n < m_instances.size(); ++n) {
        GaugeInstance& i = m_instances[n];
        routine(run, i.gauge, "draw routine", i.gauge->draw_routine);
        for (size_t e = 0; e < i.elements.size(); ++e)
            m_drawn[n].push_back(trace_element(static_cast<int>(e), i.elements[e], i.values[e]));
    }
    for (GAUGEHDR* gauge : m_gauges) callback(run, gauge, PANEL_SERVICE_POST_DRAW);
    if (trace) trace_frame();
}

void Panel::trace_frame()
{
    EventLog& log = m_host.log();
    log.named(m_host.sim().named_variables());
    for (size_t n = 0; n < m_instances.size(); ++n) log.gauge(m_instances[n].gauge->gauge_name, m_drawn[n]);
}

// Coordinates are tested against the boxes as given. The result tells only whether the gauge is
// placed: a click that hits nothing, or a gauge without rectangles, still gives true.
bool Panel::click(const std::string& name, int32_t x, int32_t y, MouseButton button)
{
    const GaugeInstance* instance = find(name);
    if (!instance) return false;
    MOUSERECT* rect = instance->gauge->mouse_rect;
    if (!rect) return true;
    uint32_t pressed = button == MouseButton::left ? MOUSE_LEFTSINGLE : MOUSE_RIGHTSINGLE;
    for (size_t n = 0; n < max_mouse_entries && rect[n].rect_type != MOUSE_RECT_EOL; ++n) {
        MOUSERECT& r = rect[n];
        if (r.rect_type != MOUSE_RECT_CHILD) continue;
        const PIXBOX& b = r.relative_box;
        // With b.x 10 and size_x 20, x from 10 to 29 is inside: 29 - 10 is 19, below 20, while 30
        // gives 20 and is out. The subtraction is done in 64 bits because the difference of two
        // 32-bit values can overflow.
        bool inside = x >= b.x && int64_t{x} - b.x < b.size_x && y >= b.y && int64_t{y} - b.y < b.size_y;
        if (!inside) continue;
        if ((r.mouse_flags & pressed) && r.mouse_function) {
            // The function gets the panel system's mouse record: the point
            // first, then the gauge and the area.
            MOUSECALLBACK event{{x, y}, instance->gauge, &r, {x, y}, nullptr};
            call_module("mouse function", instance->gauge, r.mouse_function, &event.relative_point, pressed);
        }
        // The first rectangle containing the point ends the search even if it does not take this
        // button or has no function, so rectangles listed after it do not get the click.
        return true;
    }
    return true;
}

}  // namespace tovrix::host
