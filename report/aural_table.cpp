/*
 * Prints a flight record's aural events as a text table in fixed columns. Each event's file is
 * looked up in the sound catalog, and the wording found there is then adjusted to what happened: a
 * loop that stopped, sounds silenced together, a refused path or a silent file. The heading and
 * the rows are built by the same padding helpers and must use the same widths.
 */
#include "report/aural_table.h"

#include <cmath>
#include <cstdio>

#include "report/aural_catalog.h"

namespace tovrix::app {

namespace {

// The labels are at most seven characters, the width of the event column.
const char* what(const AuralEvent& event)
{
    switch (event.heard) {
        case audio::Heard::once: return "once";
        case audio::Heard::loop_start: return "loop";
        case audio::Heard::loop_stop: return "stop";
        case audio::Heard::silenced: return "silence";
        case audio::Heard::refused: return "refused";
        case audio::Heard::nothing: break;
    }
    return "";
}

// Left-aligned in a column of `width`, and the gap to the next column.
std::string cell(const std::string& text, size_t width)
{
    // Text longer than the column is not cut; it pushes the rest of its line to the right. The
    // comparison keeps the unsigned subtraction from wrapping round.
    return text + std::string(text.size() < width ? width - text.size() : 0, ' ') + "  ";
}

std::string right(const std::string& text, size_t width)
{
    return std::string(text.size() < width ? width - text.size() : 0, ' ') + text + "  ";
}

std::string flight_state(const FlightSample& s)
{
    char text[64];
    // Rounded beforehand because printf would normally take halves to the even number: 2.5 prints
    // as 3, not 2.
    std::snprintf(text,
                  sizeof text,
                  "%5.0f ft %6.0f ft/min %4.0f kt",
                  std::round(s.radio_altitude_ft),
                  std::round(s.vertical_speed_fpm),
                  std::round(s.airspeed_kt));
    return text;
}

}  // namespace

std::string clock_time(double seconds)
{
    // Rounding to whole hundredths before splitting carries properly: 59.999 s gives 6000 and
    // prints 1:00.00, not 0:60.00. 83.456 s gives 8346, so 1:23.46. Minutes run on past 59.
    auto hundredths = static_cast<int64_t>(std::llround(seconds * 100));
    char text[32];
    std::snprintf(text,
                  sizeof text,
                  "%lld:%02lld.%02lld",
                  static_cast<long long>(hundredths / 6000),
                  static_cast<long long>(hundredths / 100 % 60),
                  static_cast<long long>(hundredths % 100));
    return text;
}

void write_aural_table(std::ostream& out, const FlightRecord& record)
{
    // These widths are repeated in the row below; change both together. The phase comes last and
    // needs no padding.
    out << right("time", 9) << cell("event", 7) << cell("sound", 13) << cell("heard", 23) << cell("cause", 74)
        << cell(record.vertical_speed_source() == VerticalSpeedSource::token_65 ? "radio alt, vertical speed, IAS"
                                                                                : "radio alt, v/s (token 556), IAS",
                31)
        << "phase\n";
    for (const AuralEvent& e : record.events()) {
        AuralSound sound = aural_sound(e.file);
        // Copied into strings because the cases below replace or extend them.
        std::string name(sound.name), heard(sound.heard), cause(sound.cause);
        // This event stands for several sounds at once, so a count replaces the catalog's texts.
        if (e.heard == audio::Heard::silenced) {
            name = "(all)";
            heard = "silence";
            cause = std::to_string(e.silenced) + (e.silenced == 1 ? " sound" : " sounds") +
                    " ended: a sound gauge was removed";
        } else if (e.heard == audio::Heard::loop_stop) {
            cause = "no longer: " + cause;
        }
        // Tested apart from the cases above: a refusal replaces the cause, while another problem
        // is added to whatever cause was already worded.
        if (e.heard == audio::Heard::refused) {
            heard = "nothing plays";
            cause = "GaugeSound refused \"" + e.file + "\": " + e.problem;
        } else if (!e.problem.empty()) {
            cause += " [silent: " + e.problem + "]";
        }
        out << right(clock_time(record.seconds(e.frame)), 9) << cell(what(e), 7) << cell(name, 13) << cell(heard, 23)
            << cell(cause, 74) << cell(flight_state(e.aircraft), 31) << e.phase << '\n';
    }
}

}  // namespace tovrix::app
