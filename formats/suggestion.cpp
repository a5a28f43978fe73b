/*
 * Turns an unrecognised name or number into the tail of an error message that offers the nearest
 * known one. Names pass through closest_name, which tries equality without case first and falls
 * back on a bounded edit distance; did_you_mean only words the result. Numbers take a separate
 * path that compares absolute distances. Nothing is kept between calls.
 */
#include "formats/suggestion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "formats/input_file.h"
#include "formats/json_number.h"

namespace tovrix::host {

namespace {

// The cast matters: tolower is undefined for a negative char other than EOF.
char folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_but_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

// Edits from a to b, neighbours swapped counting as one (optimal string
// alignment), without case; just more than `most` for lengths further apart.
size_t edits(std::string_view a, std::string_view b, size_t most)
{
    const size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    // Each edit changes the length by at most one, so the gap is a lower bound and the table can
    // be skipped.
    if (gap > most) return most + 1;
    // Three rows of the table: two back, one back, this one.
    std::vector<size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) last[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = folded(a[i - 1]) == folded(b[j - 1]);
            row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
            // For "ab" against "ba" the three plain edits give 2 in the last cell; the swap gives
            // before[0] + 1 = 1.
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1]))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // Rotates the rows without copying; row then holds stale cells, all overwritten in the
        // next pass.
        std::swap(before, last);
        std::swap(last, row);
    }
    return last[b.size()];
}

}  // namespace

std::string_view closest_name(std::string_view wanted, std::span<const std::string_view> known)
{
    for (std::string_view name : known)
        if (same_but_case(wanted, name)) return name;
    // 3 letters allow 1 edit, 8 allow 2, and 12 still only 2.
    const size_t most = std::clamp<size_t>(wanted.size() / 4, 1, 2);
    std::string_view best;
    // Starting one past the limit makes the strict comparison below reject names too far off and
    // keep the first of equals.
    size_t fewest = most + 1;
    for (std::string_view name : known) {
        const size_t n = edits(wanted, name, most);
        if (n < fewest) {
            fewest = n;
            best = name;
        }
    }
    return best;
}

std::string did_you_mean(std::string_view wanted, std::span<const std::string_view> known)
{
    const std::string_view name = closest_name(wanted, known);
    return name.empty() ? std::string() : "; did you mean " + echoed(name) + "?";
}

std::string did_you_mean_setting(double wanted, std::span<const double> settings)
{
    if (settings.empty() || std::isnan(wanted)) return "";
    auto distance = [wanted](double setting) { return std::fabs(setting - wanted); };
    double nearest = settings.front();
    for (double setting : settings)
        if (distance(setting) < distance(nearest)) nearest = setting;
    std::string out = "; did you mean ";
    append_number(out, nearest);
    // Skipping values equal to nearest keeps a repeated setting from being offered twice.
    for (double setting : settings)
        if (setting != nearest && distance(setting) == distance(nearest)) {
            out += " or ";
            append_number(out, setting);
            break;
        }
    return out + "?";
}

}  // namespace tovrix::host
