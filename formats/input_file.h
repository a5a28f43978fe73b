// The edge where files come in: what a file named on the command line or by
// another input must be before it is read, and how text from an input is
// quoted back in an error line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovrix::host {

// Input the user can mend: a bad scenario, panel file, resource script,
// bitmap or sound root. The message names the file and the place, in one line.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest files read, in bytes: far above any real one, low enough that
// reading one costs no more than a moment and a little memory.
inline constexpr std::uintmax_t scenario_file_limit = 64u << 20;
inline constexpr std::uintmax_t panel_file_limit = 1u << 20;
inline constexpr std::uintmax_t resource_script_limit = 1u << 20;
inline constexpr std::uintmax_t bitmap_file_limit = 64u << 20;

// The whole of a regular file (symbolic links followed) of at most `limit`
// bytes. InputError "FILE: what is wrong" for a folder, a device, a pipe, a
// file that is missing, too large or cannot be read.
std::string read_input_file(const std::filesystem::path& file, std::uintmax_t limit);

// Text from an input as an error line shows it: in double quotes, printable
// ASCII as is, quotes and backslashes escaped, every other byte as \xNN, and
// cut after `limit` bytes of the input with "..." after the closing quote.
std::string echoed(std::string_view text, size_t limit = 60);

// A message with input in it (a JSON parser's, or one naming a file) as one
// line: printable ASCII as is, every other byte (control bytes, and each
// byte of a character beyond ASCII) as \xNN, cut after `limit` bytes with
// "...". A message is cut at its first NUL once it is an exception's what():
// text that may hold one goes into it through echoed().
std::string one_line(std::string_view message, size_t limit = 200);

}  // namespace tovrix::host
