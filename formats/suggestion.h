// What an error line suggests for a name it does not know: the known name
// the user most likely meant.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tovrix::host {

// The name among `known` that `wanted` most likely stands for: the first
// that differs only in case, else the first of those the fewest edits away
// (a letter added, left out, changed, or two neighbours swapped, letters
// compared without case), if that is at most a quarter of its length (at
// least 1, at most 2 edits: names that share a long prefix, as the gauges'
// do, differ in few letters). Empty when none is that close.
std::string_view closest_name(std::string_view wanted, std::span<const std::string_view> known);

// "; did you mean \"NAME\"?" for the closest name, or "" when none is close.
std::string did_you_mean(std::string_view wanted, std::span<const std::string_view> known);

// "; did you mean 1?" for the number among `settings` nearest to `wanted`
// ("1 or 5?" for two as near), or "" for no settings or a `wanted` that is
// not a number. Outside a range of settings, its nearer end is the nearest.
std::string did_you_mean_setting(double wanted, std::span<const double> settings);

}  // namespace tovrix::host
