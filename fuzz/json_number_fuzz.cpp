// The event log's numbers and strings: every double prints as text that
// reads back to the same double (NaN and infinities as their strings), and
// every ASCII text quotes into a JSON string that reads back to itself.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_file.h"
#include "formats/json_number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tovrix::fuzz::require;
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        std::string out;
        tovrix::host::append_number(out, value);
        const auto back = nlohmann::json::parse(out);
        if (std::isnan(value))
            require(back == "nan");
        else if (std::isinf(value))
            require(back == (value > 0 ? "inf" : "-inf"));
        else
            require(back.is_number() && back.get<double>() == value);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool ascii = true;
    for (unsigned char c : text) ascii = ascii && c < 0x80;
    if (ascii) {
        std::string quoted;
        tovrix::host::append_quoted(quoted, text);
        require(nlohmann::json::parse(quoted).get<std::string>() == text);
    }
    return 0;
}
