/*
 * Turns a finished flight's FlightSummary and FlightJob into text for the user: warnings about
 * sounds that stayed silent, and one line saying what was flown and written. Both functions only
 * build strings from counts and paths already gathered, so the flight must be over first, and
 * printing is left to the caller.
 */
#include "report/flight_messages.h"

#include <filesystem>

#include "report/aural_table.h"

namespace tovrix::app {

namespace {

// "a, b and c"
std::string listed(const std::vector<std::string>& items)
{
    std::string text;
    // The first-item test comes before the last-item test, so a lone item gets no separator; no
    // items give an empty string.
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

}  // namespace

std::vector<std::string> silent_sound_warnings(const FlightSummary& flown,
                                               const FlightJob& job,
                                               const std::string& track)
{
    std::vector<std::string> lines;
    const bool table = job.table && job.events_file != "-";
    const std::string says = table ? "the table says why" : "the event log says why";
    if (flown.refused)
        lines.push_back("warning: " + std::to_string(flown.refused) + " sound path" +
                        (flown.refused == 1 ? " was" : "s were") + " refused and " +
                        (track.empty() ? "silent" : "silent in " + track) + " (" + says + ")");
    // Unlike refusals, which can point to the event log, unreadable files are warned of only when
    // the table is printed, because this line sends the reader there.
    if (flown.unreadable && table)
        lines.push_back("warning: " + std::to_string(flown.unreadable) + " sound file" +
                        (flown.unreadable == 1 ? "" : "s") + " could not be read and " +
                        (flown.unreadable == 1 ? "is" : "are") + (track.empty() ? " silent" : " silent in " + track) +
                        " (the table says why)");
    return lines;
}

std::string written_line(const std::string& file, const FlightSummary& flown, const FlightJob& job)
{
    std::vector<std::string> written;
    for (const auto& path : flown.written) written.push_back(path.string());
    written.push_back(std::to_string(flown.pictures) + " panel pictures in " + (job.out_dir / "pictures").string());
    return std::filesystem::path(file).filename().string() + ": " + clock_time(flown.seconds) + " flown, " +
           std::to_string(flown.aural_events) + " aural events; wrote " + listed(written);
}

}  // namespace tovrix::app
