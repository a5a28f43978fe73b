// gaugedoc: the reference section of every gauge of the linked module, in
// Markdown on standard output. What the module declares (its name, native
// size, elements with their bitmaps and source tokens, click areas) is read
// from the gauge list as the panel system reads it; what it means comes from
// the hand-written notes, one `### NAME` section per gauge or gauge family
// (`### NAME, NAME...`), whose `click:` lines describe the gauge's click
// areas in order and whose `needs:` lines name the gauges it reads through,
// which must share its panel (`needs: NAME, what NAME is to it: what it shows
// without`). A gauge without notes, notes whose click lines do not match the
// declared areas, or a needs line that is malformed or names a gauge without
// notes, is an error: the reference cannot drift.
// With --json it writes the same reference as JSON, for the live bench's
// gallery and for tovrix's warnings of gauges placed without what they need.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/bitmap.h"
#include "formats/resource_script.h"
#include "frame/module_gauge_list.h"

namespace {

namespace fs = std::filesystem;

// Filled by read_notes and looked up by gauge name in main. A section shared by several gauges is
// stored once per name. The opening keeps its outer blank space here, and main trims it when
// printing.
struct Notes {
    std::string opening;                      // before the first section
    std::map<std::string, std::string> text;  // by gauge name
};

// Cuts spaces, tabs and newlines from both ends and leaves inner ones alone. Text with nothing
// else in it gives an empty string: the first search then returns npos, which must not reach
// substr.
std::string trimmed(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Lines pile up in body until the next heading, when flush files them under the names of the
// heading before it. Throws if the file cannot be opened or a name turns up twice.
Notes read_notes(const fs::path& file)
{
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    Notes notes;
    std::vector<std::string> current;
    std::string body;
    // Stores body under the names in current. No current names means no section has begun, so the
    // text is the opening.
    auto flush = [&] {
        for (const std::string& name : current) notes.text[name] = trimmed(body);
        if (current.empty()) notes.opening = body;
        body.clear();
    };
    int line_number = 0;
    for (std::string line; std::getline(in, line);) {
        ++line_number;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. A deeper heading such as "#### X" does not match and stays in the body.
        if (line.rfind("### ", 0) == 0) {
            // Must run before current is replaced, or the finished section's text would go to the
            // new names. It also puts the old names into notes.text, where the duplicate check
            // below looks for them.
            flush();
            current.clear();
            std::stringstream names(line.substr(4));
            for (std::string name; std::getline(names, name, ',');) {
                name = trimmed(name);
                // Two lookups are needed: notes.text holds the names of earlier sections, current
                // those already read from this same heading.
                if (notes.text.contains(name) || std::find(current.begin(), current.end(), name) != current.end())
                    throw std::runtime_error(file.string() + ":" + std::to_string(line_number) + ": " + name +
                                             " has notes twice");
                current.push_back(name);
            }
        } else {
            body += line + "\n";
        }
    }
    // No heading follows the last section, so it has to be stored here.
    flush();
    return notes;
}

// A gauge that must share the panel of the gauge whose notes name it, and
// what that gauge shows without it ("the warning computer it reads the radio
// altitude through: it shows no radio altitude").
struct Need {
    std::string gauge, why;
};

// A gauge's notes: the prose, and the texts of its click and needs lines.
struct Parts {
    std::string prose;
    std::vector<std::string> clicks;
    std::vector<Need> needs;
};

Parts split_notes(const std::string& gauge, const std::string& text, const Notes& notes)
{
    Parts parts;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("click: ", 0) == 0) {
            parts.clicks.push_back(line.substr(7));
        } else if (line.rfind("needs:", 0) == 0) {
            const std::string need = trimmed(line.substr(6));
            const size_t comma = need.find(", ");
            auto refuse = [&](const std::string& why) {
                throw std::runtime_error(gauge + ": \"" + line + "\": " + why);
            };
            if (comma == std::string::npos || trimmed(need.substr(comma + 2)).empty())
                refuse("a needs line is \"needs: GAUGE, what it is to this one: what this one shows without it\"");
            Need n{need.substr(0, comma), trimmed(need.substr(comma + 2))};
            if (!notes.text.contains(n.gauge)) refuse("no gauge " + n.gauge + " has notes");
            if (n.gauge == gauge) refuse("a gauge cannot need itself");
            parts.needs.push_back(std::move(n));
        } else {
            parts.prose += line + "\n";
        }
    }
    parts.prose = trimmed(parts.prose);
    return parts;
}

// The module's bitmaps: the resource script's files, drawn into the art
// folder or painted into the override folder beside the script.
struct Art {
    // File names by resource identifier, each joined to one of the two folders below.
    std::map<int32_t, std::string> files;
    fs::path folder, override_folder;

    // Null for an identifier the script does not list.
    std::optional<tovrix::host::Bitmap> bitmap(int32_t id) const
    {
        auto it = files.find(id);
        if (it == files.end()) return std::nullopt;
        // A file in the override folder wins over one of the same name in the art folder.
        fs::path file = override_folder / it->second;
        if (!fs::exists(file)) file = folder / it->second;
        return tovrix::host::read_bitmap(file);
    }

    // Gives, for example, "12 `dial.bmp` 200 x 200". An unlisted identifier is reported in the
    // text rather than thrown, and files.at cannot fail once bitmap has found the identifier.
    std::string describe(int32_t id) const
    {
        auto b = bitmap(id);
        if (!b) return std::to_string(id) + " (not in the resource script)";
        return std::to_string(id) + " `" + files.at(id) + "` " + std::to_string(b->width) + " x " +
               std::to_string(b->height);
    }
};

const char* kind(int32_t type)
{
    switch (type) {
        case ELEMENT_TYPE_STATIC_IMAGE: return "static image";
        case ELEMENT_TYPE_NEEDLE: return "needle";
        case ELEMENT_TYPE_STRING: return "text";
        case ELEMENT_TYPE_ICON: return "icon";
        case ELEMENT_TYPE_MOVING_IMAGE: return "moving image";
        default: return "element";
    }
}

// Slots with id 0 count as unused. The separator depends on whether anything has been written, not
// on the index, so ids 0, 5, 7 give "token 5, 7".
std::string tokens(const MODULE_VAR* vars, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        if (vars[i].id != 0) out += (out.empty() ? "token " : ", ") + std::to_string(vars[i].id);
    return out;
}

std::string flags(uint32_t image_flags)
{
    std::string out;
    auto add = [&](uint32_t bit, const char* name) {
        if (image_flags & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    };
    add(IMAGE_USE_TRANSPARENCY, "see-through black");
    add(IMAGE_USE_BRIGHT, "bright");
    add(IMAGE_USE_LUMINOUS, "luminous");
    add(IMAGE_HIDDEN, "hidden at first");
    return out;
}

// One table row per element, in chain order (children after their parent).
void element_rows(std::ostream& out, const ELEMENT_HEADER* e, const Art& art)
{
    {
        // The element type decides which structure the header is cast to, so each cast belongs
        // only under its own case.
        std::string bitmaps, source;
        switch (e->element_type) {
            case ELEMENT_TYPE_NEEDLE: {
                const auto* n = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
                bitmaps = art.describe(e->resource_id);
                source = tokens(&n->source_var, 1);
                break;
            }
            case ELEMENT_TYPE_STRING: {
                const auto* s = reinterpret_cast<const ELEMENT_STRING*>(e);
                source = tokens(s->source_var, 3);
                bitmaps =
                    "none: " + std::to_string(s->img_size.x) + " x " + std::to_string(s->img_size.y) + " text box";
                break;
            }
            case ELEMENT_TYPE_ICON: {
                const auto* icon = reinterpret_cast<const ELEMENT_ICON*>(e);
                // An icon's bitmaps have consecutive identifiers: resource_id 100 with 3 icons
                // lists 100, 101 and 102.
                for (int32_t i = 0; i < icon->num_icons; ++i)
                    bitmaps += (i ? "; " : "") + art.describe(e->resource_id + i);
                source = tokens(&icon->source_var, 1);
                break;
            }
            case ELEMENT_TYPE_MOVING_IMAGE: {
                const auto* m = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(e);
                bitmaps = art.describe(e->resource_id) + "; window " + art.describe(e->resource_id + 1);
                // The two sources are separate fields, and tokens wants an array, so they are
                // copied into one.
                const MODULE_VAR vars[] = {m->source_var_x, m->source_var_y};
                source = tokens(vars, 2);
                break;
            }
            default: bitmaps = art.describe(e->resource_id);
        }
        out << "| " << kind(e->element_type) << " | " << e->position.x << ", " << e->position.y << " | " << bitmaps
            << " | " << (source.empty() ? "-" : source) << " | " << flags(e->image_flags) << " |\n";
        // Children are a null-terminated array of pointers, and the array itself may be absent.
        // Recursing right after the parent's row puts a child's whole subtree before its next
        // sibling.
        if (e->next_element)
            for (ELEMENT_HEADER** child = e->next_element; *child; ++child) element_rows(out, *child, art);
    }
}

std::string buttons(uint32_t mouse_flags)
{
    std::string out;
    if (mouse_flags & MOUSE_LEFTSINGLE) out = "left";
    // Left and right with repeat reads "left and right, repeats while held".
    if (mouse_flags & MOUSE_RIGHTSINGLE) out += out.empty() ? "right" : " and right";
    if (mouse_flags & MOUSE_REPEAT) out += ", repeats while held";
    return out.empty() ? "none" : out;
}

const char* cursor(int32_t c)
{
    switch (c) {
        case CURSOR_UPARROW: return "up arrow";
        case CURSOR_DOWNARROW: return "down arrow";
        case CURSOR_HAND: return "hand";
        case CURSOR_NORMAL: return "arrow";
        default: return "none";
    }
}

void write_gauge(std::ostream& out, const GAUGEHDR& gauge, const Parts& parts, const Art& art)
{
    const auto& [prose, clicks, needs] = parts;
    std::vector<const MOUSERECT*> areas;
    for (const MOUSERECT* m = gauge.mouse_rect; m && m->rect_type != MOUSE_RECT_EOL; ++m)
        if (m->rect_type == MOUSE_RECT_CHILD) areas.push_back(m);
    if (clicks.size() != areas.size())
        throw std::runtime_error(std::string(gauge.gauge_name) + ": the notes describe " +
                                 std::to_string(clicks.size()) + " click areas, the gauge declares " +
                                 std::to_string(areas.size()));

    const ELEMENT_HEADER* root = gauge.elements_list ? gauge.elements_list[0] : nullptr;
    out << "### " << gauge.gauge_name << "\n\n" << prose << "\n\n";
    if (!needs.empty()) {
        out << "Needs on its panel (tovrix warns of a flight that places it without one):\n\n";
        for (const Need& n : needs) out << "- " << n.gauge << ", " << n.why << "\n";
        out << '\n';
    }
    if (root) {
        if (auto b = art.bitmap(root->resource_id))
            out << "Native size: " << b->width << " x " << b->height << " px (its first bitmap).\n\n";
        out << "| element | at | bitmaps (id, file, size) | reads | drawn |\n|---|---|---|---|---|\n";
        element_rows(out, root, art);
        out << '\n';
    }
    if (areas.empty()) {
        out << "Click areas: none.\n\n";
        return;
    }
    out << "| click area (x, y, w, h) | buttons | cursor | what it does |\n|---|---|---|---|\n";
    for (size_t i = 0; i < areas.size(); ++i) {
        const PIXBOX& b = areas[i]->relative_box;
        out << "| " << b.x << ", " << b.y << ", " << b.size_x << ", " << b.size_y << " | "
            << buttons(areas[i]->mouse_flags) << " | " << cursor(areas[i]->cursor) << " | " << clicks[i];
        if (areas[i]->event_id) out << " (key event " << areas[i]->event_id << ")";
        out << " |\n";
    }
    out << '\n';
}

// The same facts as write_gauge, as JSON.
nlohmann::ordered_json gauge_json(const GAUGEHDR& gauge, const Parts& parts, const Art& art)
{
    using json = nlohmann::ordered_json;
    const auto& [prose, clicks, needs] = parts;
    json j = {{"name", gauge.gauge_name}, {"notes", prose}};
    const ELEMENT_HEADER* root = gauge.elements_list ? gauge.elements_list[0] : nullptr;
    if (root)
        if (auto b = art.bitmap(root->resource_id)) j["size"] = {b->width, b->height};
    // The Markdown table's rows, cell by cell.
    std::ostringstream rows;
    if (root) element_rows(rows, root, art);
    json elements = json::array();
    std::istringstream in(rows.str());
    for (std::string line; std::getline(in, line);) {
        json cells = json::array();
        std::stringstream row(line.substr(2, line.size() - 4));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trimmed(cell));
        elements.push_back(
            {{"kind", cells[0]}, {"at", cells[1]}, {"bitmaps", cells[2]}, {"reads", cells[3]}, {"drawn", cells[4]}});
    }
    j["elements"] = std::move(elements);
    json areas = json::array();
    size_t n = 0;
    for (const MOUSERECT* m = gauge.mouse_rect; m && m->rect_type != MOUSE_RECT_EOL; ++m) {
        if (m->rect_type != MOUSE_RECT_CHILD) continue;
        const PIXBOX& b = m->relative_box;
        json a = {{"box", {b.x, b.y, b.size_x, b.size_y}},
                  {"buttons", buttons(m->mouse_flags)},
                  {"cursor", cursor(m->cursor)},
                  {"does", n < clicks.size() ? clicks[n] : ""}};
        if (m->event_id) a["key_event"] = m->event_id;
        areas.push_back(std::move(a));
        ++n;
    }
    j["areas"] = std::move(areas);
    json needed = json::array();
    for (const Need& need : needs) needed.push_back({{"gauge", need.gauge}, {"why", need.why}});
    j["needs"] = std::move(needed);
    return j;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app(
        "Writes the reference of every gauge of the linked module, from its declarations and the hand-written notes");
    fs::path notes_file, script, art_dir;
    bool opening = false, as_json = false;
    app.add_option("notes", notes_file, "hand-written notes (docs/gauges.notes.md)")->required();
    app.add_option("script", script, "the module's resource script")->required();
    app.add_option("art", art_dir, "the folder its bitmaps are drawn into")->required();
    app.add_flag("--opening", opening, "begin with the notes' opening text");
    app.add_flag("--json", as_json, "write the reference as JSON");
    CLI11_PARSE(app, argc, argv);
    try {
        Notes notes = read_notes(notes_file);
        Art art;
        for (const auto& entry : tovrix::host::read_resource_script(script)) art.files[entry.id] = entry.file;
        art.folder = art_dir;
        art.override_folder = script.parent_path() / "override";
        auto parts_of = [&](const GAUGEHDR& g) {
            auto it = notes.text.find(g.gauge_name);
            if (it == notes.text.end())
                throw std::runtime_error(notes_file.string() + ": no notes for " + g.gauge_name);
            try {
                return split_notes(g.gauge_name, it->second, notes);
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(notes_file.string() + ": " + e.what());
            }
        };

        if (as_json) {
            nlohmann::ordered_json gauges = nlohmann::ordered_json::array();
            for (GAUGEHDR* const* g = module_gauge_list; *g; ++g) {
                const Parts parts = parts_of(**g);
                std::ostringstream checked;  // the same checks as the Markdown
                write_gauge(checked, **g, parts, art);
                gauges.push_back(gauge_json(**g, parts, art));
            }
            std::cout << nlohmann::ordered_json{{"module", script.stem().string()}, {"gauges", gauges}}.dump(1) << '\n';
            return 0;
        }
        std::ostringstream out;
        if (opening) out << trimmed(notes.opening) << "\n\n";
        size_t count = 0;
        for (GAUGEHDR* const* g = module_gauge_list; *g; ++g) ++count;
        out << "## Module " << script.stem().string() << " (" << count << " gauges)\n\n";
        for (GAUGEHDR* const* g = module_gauge_list; *g; ++g) write_gauge(out, **g, parts_of(**g), art);
        std::cout << out.str();
    } catch (const std::exception& e) {
        std::cerr << "gaugedoc: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
