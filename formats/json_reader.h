// JSON documents as the readers of input files take them: refused, with the
// place named, where the DOM would take them silently or could not hold them.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <span>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "formats/input_file.h"

namespace tovrix::host {

// A problem with a document, "PLACE: what is wrong" ('step 3: key "x" is
// given twice', "not valid JSON: ..."); the reader puts its file's name
// before it and throws its own error.
class JsonError : public InputError {
public:
    using InputError::InputError;
};

// An array or object open while a document is read.
struct JsonLevel {
    bool array = false;
    size_t count = 0;            // its elements so far (its values, of an object)
    std::set<std::string> keys;  // of an object, its keys so far
    std::string key;             // of an object, the latest
};

// The place of a problem, in the reader's words ('step 3: "set"', "phase 2"),
// from the open levels it lies within, the document's own first; "" for
// none.
using JsonPlace = std::function<std::string(std::span<const JsonLevel> within)>;

// The document in `text`, read in time linear in its length. JsonError for
// text that is not JSON and numbers beyond the range of a double (both at
// their line and column), a key given twice in one object, and values nested
// deeper than `max_nesting` (stopped as the parser meets them, before the
// element is built, so nothing that recurses ever sees a deep value).
nlohmann::ordered_json read_json(const std::string& text, size_t max_nesting, const JsonPlace& place);

}  // namespace tovrix::host
