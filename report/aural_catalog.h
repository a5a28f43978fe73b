// What each cockpit sound is and what sets it off, for people reading a run.
#pragma once

#include <string_view>

namespace tovrix::app {

struct AuralSound {
    std::string_view name;   // file name without folder and extension: "ZV4500"
    std::string_view heard;  // what the crew hears: "five hundred"
    std::string_view cause;  // what makes the gauges play it
};

// The sound a gauge's path ("sound\TOVRIX\ZV4500.wav") names; for a file the
// gauges do not play, its name with an empty description.
AuralSound aural_sound(std::string_view path);

}  // namespace tovrix::app
