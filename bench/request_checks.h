// What the bench checks of a request before it is acted on: the nesting of
// a JSON body (counted before any parser walks it), the page's own origin,
// a JSON content type, the access token (compared in constant time); and
// the names it gives what it sends (the speeds the page offers, a
// recording's file name).
#pragma once

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tovrix::app {

// Whether no array or object of the JSON text lies more than `depth` deep
// (counted as a parser would read it, strings skipped). Linear, no recursion.
bool nesting_within(std::string_view text, int depth);

// Whether an Origin header names the bench itself, as the Host header does
// (an absent Origin: a request of no other page's).
bool own_origin(const std::string& origin, const std::string& host);

// Whether a Content-Type says JSON ("application/json", any parameters).
bool json_content(const std::string& content_type);

// Whether two tokens are the same, in a time that does not depend on where
// they differ.
bool same_token(std::string_view given, std::string_view token);

// The value of a cookie in a Cookie header; nullopt when it has none.
std::optional<std::string> cookie_value(const std::string& header, const std::string& name);

// A new access token: 32 hex digits from the system's random source.
std::string new_token();

// The panel windows a stream's pages show, as a stream asks for them: their
// numbers (counted from 0, below `count`) apart by commas, "" for none;
// nullopt for anything else.
std::optional<std::set<size_t>> window_list(std::string_view text, size_t count);

// The speed the page offers nearest to the one asked; nullopt when none is
// that speed (0.25x to 16x in steps of two).
std::optional<double> offered_speed(double speed);

// The recording's file name: the scenario's name (without .json; "live"
// for none) and the local time, e.g. "default_flight-2027-01-03-0412.json".
std::string recording_name(const std::string& scenario, std::time_t when);

}  // namespace tovrix::app
