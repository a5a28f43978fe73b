/*
 * Reads JSON files of named cases, joins the cases into one scenario, runs it once and compares
 * the log with what a case expects. Parsing stops with a CaseFileError at the first fault, while
 * checking returns its mismatches as text, so one run can report several. The cases share a single
 * flight: each starts in the state the one before it left, and frames are counted across the whole
 * file. flight() puts a mark before each case's steps, and check_case() finds a case's events
 * again by counting marks, so the log it gets must come from the same table.
 */
#include "tests/support/case_table.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/scenario_harness.h"

namespace tovrix::test {

namespace {

// Being noreturn, it lets callers go on after a failed check without a return, as parse_case_table
// does after its catch block.
[[noreturn]] void refuse(const std::string& where, const std::string& what)
{
    throw CaseFileError(where + ": " + what);
}

// Unknown keys are refused so that a misspelt "ignore" or "trace" cannot be dropped silently and
// leave a case checking less than its writer meant.
void only_keys(const std::string& where, const Json& object, std::initializer_list<const char*> allowed)
{
    for (const auto& [key, value] : object.items())
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
            refuse(where, "unknown key \"" + key + "\"");
}

// A name or a why: one line of text, not empty.
std::string line_of_text(const std::string& where, const Json& object, const char* key, const char* missing)
{
    if (!object.contains(key)) refuse(where, std::string("needs a \"") + key + "\": " + missing);
    // The contains() test has to come first: operator[] on a const Json must not be used with a
    // key that is absent.
    const Json& value = object[key];
    // Spaces and tabs alone count as empty. A lone newline gets past this test and is refused by
    // the one for '\n' below.
    if (!value.is_string() || value.get<std::string>().find_first_not_of(" \t") == std::string::npos)
        refuse(where, std::string("\"") + key + "\" must be a line of text: " + missing);
    std::string text = value.get<std::string>();
    if (text.find('\n') != std::string::npos) refuse(where, std::string("\"") + key + "\" must be one line");
    return text;
}

constexpr const char* why_help = "one line saying what it checks and why that matters in the cockpit";

// first_frame is the number of frames run by the cases before this one; the last_frame it works
// out is handed to the next case as its first_frame.
Case parse_case(const std::string& source, size_t index, const Json& c, int64_t first_frame)
{
    // Errors give the case's number, counted from 1, until the name has been read; after that they
    // give both.
    std::string where = source + ": case " + std::to_string(index + 1);
    if (!c.is_object()) refuse(where, "a case must be an object");
    Case out;
    out.name = line_of_text(where, c, "name", "what the case checks, in a few words");
    where += " \"" + out.name + "\"";
    out.why = line_of_text(where, c, "why", why_help);
    only_keys(where, c, {"name", "why", "steps", "events", "ignore", "trace"});
    if (!c.contains("events") && !c.contains("trace"))
        refuse(where, "checks nothing: give it \"events\", \"trace\" or both");

    if (!c.contains("steps") || !c["steps"].is_array()) refuse(where, "needs \"steps\", a list (maybe empty)");
    out.steps = Json::array();
    // The case owns the frames after first_frame up to and including last_frame: if 42 have run
    // and its steps add 10, they are 43 to 52.
    out.first_frame = out.last_frame = first_frame;
    for (size_t i = 0; i < c["steps"].size(); ++i) {
        // A copy, because the input is const and "why" is taken out before the step joins the
        // scenario.
        Json step = c["steps"][i];
        if (step.is_object() && step.contains("why")) {
            if (!step["why"].is_string() || step["why"].get<std::string>().empty())
                refuse(where + ", step " + std::to_string(i + 1), "\"why\" must be a line of text");
            step.erase("why");
        }
        if (step.is_object()) {
            // A step of another shape adds no frames here and is passed on unchanged.
            if (step.contains("frames") && step["frames"].is_number_integer())
                out.last_frame += step["frames"].get<int64_t>();
            // stretch() needs this count to tell a case's own marks from the marks that open
            // cases.
            if (step.contains("mark")) ++out.marks;
        }
        out.steps.push_back(std::move(step));
    }

    // Leaving "events" out means they are not compared, whereas an empty list demands that none
    // occur beyond the ignored kinds.
    if (c.contains("events")) {
        if (!c["events"].is_array()) refuse(where, "\"events\" must be a list of events");
        out.events = c["events"];
    }
    if (c.contains("ignore")) {
        if (!c["ignore"].is_array()) refuse(where, "\"ignore\" must be a list of event kinds");
        for (const Json& kind : c["ignore"]) {
            if (!kind.is_string()) refuse(where, "\"ignore\" must be a list of event kinds");
            out.ignore.push_back(kind.get<std::string>());
        }
    }
    out.trace = c.value("trace", Json::array());
    if (!out.trace.is_array()) refuse(where, "\"trace\" must be a list of checks");
    for (const Json& check : out.trace) {
        if (!check.is_object() || !check.contains("frame") || !check["frame"].is_number_integer())
            refuse(where, "a trace check needs a whole-number \"frame\": " + check.dump());
        int64_t frame = check["frame"];
        // first_frame itself is refused because it ran as part of the case before: with 42 and 52
        // as the bounds, 42 fails and 43 passes.
        if (frame <= out.first_frame || frame > out.last_frame)
            refuse(where,
                   "trace check at frame " + std::to_string(frame) + " lies outside the case's frames " +
                       std::to_string(out.first_frame + 1) + " to " + std::to_string(out.last_frame));
        if (!check.contains("named") && !(check.contains("gauge") && check.contains("index")))
            refuse(where, "a trace check needs \"named\", or \"gauge\" and \"index\": " + check.dump());
    }
    return out;
}

// Numbers compare by value within a relative 1e-12 (768.94 matches
// 1000 * 0.76894), everything else exactly.
bool same(const Json& expected, const Json& actual)
{
    if (expected.is_number() && actual.is_number()) {
        double e = expected.get<double>(), a = actual.get<double>();
        // The tolerance shrinks with the values, so an expected 0 accepts nothing but 0.
        return e == a || std::fabs(e - a) <= 1e-12 * std::max(std::fabs(e), std::fabs(a));
    }
    // Numbers inside a list or object end up here too and get no tolerance.
    return expected == actual;
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// An event of a case's stretch with the label of the last mark before it.
struct Seen {
    Json event;
    std::string mark;
};

// The audible events of case `index` and the last mark passed at each.
std::vector<Seen> stretch(const CaseTable& table, size_t index, const std::vector<Json>& log)
{
    // Which mark events open a case: the k-th case's opening mark comes after
    // the opening and own marks of those before it.
    std::vector<size_t> opening;
    // Position of the next opening mark among the flight's marks. With 0, 2 and 1 marks of their
    // own, three cases open at 0, 1 and 4.
    size_t ordinal = 0;
    for (const Case& c : table.cases) {
        opening.push_back(ordinal);
        ordinal += 1 + c.marks;
    }
    std::vector<Seen> out;
    // Starting at case 0 gives the first case whatever is logged before its opening mark, under
    // the label "(none)".
    size_t current = 0, marks_seen = 0;
    std::string mark = "(none)";
    for (const Json& e : audible(log)) {
        if (e["event"] == "mark") {
            mark = e.value("label", "");
            // Opening marks are found by position, not by label, since a step may mark with the
            // same text as a case name. The counter moves on for both sorts of mark.
            auto k = std::find(opening.begin(), opening.end(), marks_seen++);
            if (k != opening.end()) {
                current = static_cast<size_t>(k - opening.begin());
                // The opening mark is left out of the case's events, so a case file does not list
                // it; a case's own marks are compared like other events.
                continue;
            }
        }
        if (current == index) out.push_back({e, mark});
    }
    return out;
}

// The last mark before a frame ran.
std::string mark_before(const std::vector<Json>& log, int64_t frame)
{
    std::string mark = "(none)";
    // Strictly less, so a mark logged at the checked frame itself does not count. Later marks
    // overwrite earlier ones, and the event test comes first so that "frame" is read from marks
    // alone.
    for (const Json& e : log)
        if (e["event"] == "mark" && e["frame"] < frame) mark = e.value("label", "");
    return mark;
}

// A few lines of context, then what was expected (-) and what came (+).
std::string event_diff(const std::vector<Json>& want, const std::vector<Json>& got)
{
    size_t prefix = 0;
    while (prefix < want.size() && prefix < got.size() && want[prefix] == got[prefix]) ++prefix;
    size_t suffix = 0;
    // The suffix may not reach into the prefix. For A, A against A the prefix is 1 and nothing is
    // left of the shorter list, so the suffix stays 0 and the second A is shown as missing.
    while (suffix < want.size() - prefix && suffix < got.size() - prefix &&
           want[want.size() - 1 - suffix] == got[got.size() - 1 - suffix])
        ++suffix;
    std::ostringstream out;
    constexpr size_t before = 3, after = 2, most = 6;
    if (prefix > before) out << "    ... " << prefix - before << " matching before\n";
    for (size_t i = prefix > before ? prefix - before : 0; i < prefix; ++i) out << "    " << want[i].dump() << "\n";
    auto side = [&](const std::vector<Json>& events, const char* sign) {
        size_t end = events.size() - suffix;
        for (size_t i = prefix; i < end && i < prefix + most; ++i)
            out << "  " << sign << " " << events[i].dump() << "\n";
        // With prefix 5 and end 14, events 5 to 10 are printed and this says 3 more.
        if (end > prefix + most) out << "  " << sign << " ... " << end - prefix - most << " more\n";
    };
    side(want, "-");
    side(got, "+");
    // The suffix is equal in both lists, so printing it from want serves for both.
    for (size_t i = want.size() - suffix; i < want.size() && i < want.size() - suffix + after; ++i)
        out << "    " << want[i].dump() << "\n";
    if (suffix > after) out << "    ... " << suffix - after << " matching after\n";
    return out.str();
}

}  // namespace

CaseTable parse_case_table(const std::string& text, const std::string& source)
{
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        refuse(source, std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) refuse(source, "a case file must be a JSON object");
    CaseTable table;
    table.source = source;
    table.name = line_of_text(source, doc, "name", "what the file's cases check, in a few words");
    table.why = line_of_text(source, doc, "why", why_help);
    // Tested before only_keys(), which would refuse the key too but without saying where its
    // contents belong.
    if (doc.contains("scenario"))
        refuse(source,
               "\"scenario\": the set-up goes in \"setup\" and the steps in named cases (see docs/developing.md)");
    only_keys(source, doc, {"name", "why", "setup", "cases"});
    table.setup = doc.value("setup", Json::object());
    if (!table.setup.is_object()) refuse(source, "\"setup\" must be an object");
    // flight() assigns "steps" itself and would overwrite any given here.
    if (table.setup.contains("steps")) refuse(source, "\"setup\" holds no steps: they belong to the cases");
    if (!doc.contains("cases") || !doc["cases"].is_array() || doc["cases"].empty())
        refuse(source, "needs \"cases\", a list of at least one named case");
    // Names must be unique because they label the opening marks and identify the case in a report.
    std::set<std::string> names;
    int64_t frames = 0;
    for (size_t i = 0; i < doc["cases"].size(); ++i) {
        Case c = parse_case(source, i, doc["cases"][i], frames);
        if (!names.insert(c.name).second) refuse(source, "two cases are named \"" + c.name + "\"");
        frames = c.last_frame;
        table.cases.push_back(std::move(c));
    }
    return table;
}

CaseTable load_case_table(const std::filesystem::path& file, const std::string& shown)
{
    // A caller can pass a name for error messages in place of the path.
    const std::string source = shown.empty() ? file.string() : shown;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CaseFileError(source + ": cannot be read");
    std::ostringstream text;
    // An empty file leaves the text empty, and the parser then refuses it as invalid JSON.
    text << in.rdbuf();
    return parse_case_table(text.str(), source);
}

Json flight(const CaseTable& table)
{
    Json scenario = table.setup;
    Json steps = Json::array();
    for (const Case& c : table.cases) {
        // One opening mark per case, even for a case without steps; stretch() counts on it.
        steps.push_back({{"mark", c.name}});
        for (const Json& step : c.steps) steps.push_back(step);
    }
    scenario["steps"] = std::move(steps);
    return scenario;
}

std::vector<Json> fly(const CaseTable& table)
{
    // Tracing is set for the whole flight, so a single case with trace checks turns it on for the
    // others too.
    bool trace = std::any_of(table.cases.begin(), table.cases.end(), [](const Case& c) { return !c.trace.empty(); });
    return run(flight(table).dump(), trace);
}

// An empty result means the case passed. An index beyond the table throws from at().
std::vector<std::string> check_case(const CaseTable& table, size_t index, const std::vector<Json>& log)
{
    const Case& c = table.cases.at(index);
    const std::string where = table.source + ": case " + in_quotes(c.name);
    std::vector<std::string> problems;

    if (c.events) {
        std::vector<Seen> seen;
        // Ignored kinds are dropped from the log but not from the expected list, so an event of
        // such a kind under "events" can never match.
        for (Seen& s : stretch(table, index, log))
            if (std::find(c.ignore.begin(), c.ignore.end(), s.event["event"].get<std::string>()) == c.ignore.end())
                seen.push_back(std::move(s));
        std::vector<Json> want(c.events->begin(), c.events->end()), got;
        for (const Seen& s : seen) got.push_back(s.event);
        if (want != got) {
            size_t first = 0;
            while (first < want.size() && first < got.size() && want[first] == got[first]) ++first;
            // If the log ran out first, the lists differ because want is longer, so want[first]
            // exists.
            const Json& at = first < got.size() ? got[first] : want[first];
            // When an event is missing at the end there is no seen entry at first, and the last
            // seen event's mark is used instead.
            std::string mark = first < seen.size() ? seen[first].mark : seen.empty() ? "(none)" : seen.back().mark;
            problems.push_back(where + ": after mark " + in_quotes(mark) + ", frame " +
                               at.value("frame", Json()).dump() + ": events differ (- expected, + actual):\n" +
                               event_diff(want, got));
        }
    }

    // Goes on after a mismatch, so one result lists each check that failed.
    for (const Json& check : c.trace) {
        int64_t frame = check["frame"];
        std::string at =
            where + ": after mark " + in_quotes(mark_before(log, frame)) + ", frame " + std::to_string(frame) + ": ";
        if (check.contains("named")) {
            Json values = named_at(log, frame);
            for (const auto& [name, value] : check["named"].items())
                if (values.is_null() || !values.contains(name) || !same(value, values[name]))
                    problems.push_back(at + "named " + name + ": expected " + value.dump() + ", got " +
                                       (values.is_null() || !values.contains(name) ? "nothing" : values[name].dump()));
            // A check with "named" ends here; gauge fields given beside it are not compared.
            continue;
        }
        Json e = element(gauge_at(log, frame, check["gauge"]), check["index"]);
        for (const char* field : {"value", "flags", "text", "kind"}) {
            // Fields the check does not mention are left uncompared. A null element or an absent
            // field is reported as "nothing".
            if (!check.contains(field)) continue;
            if (e.is_null() || !e.contains(field) || !same(check[field], e[field]))
                problems.push_back(at + check["gauge"].get<std::string>() + " element " +
                                   std::to_string(check["index"].get<int>()) + " " + field + ": expected " +
                                   check[field].dump() + ", got " +
                                   (e.is_null() || !e.contains(field) ? "nothing" : e[field].dump()));
        }
    }
    return problems;
}

}  // namespace tovrix::test
