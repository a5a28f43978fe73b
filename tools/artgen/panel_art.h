// The panel faces: the bitmaps a panel file's windows name with file=, drawn
// under their gauges. A window's face is the daylight look of the flood
// pictures it places (the same panel, holes in the same places): a dark
// instrument well where one of this cockpit's gauges goes, a blank plate
// naming the instrument where the aircraft's own goes, since this cockpit
// does not provide it.
#pragma once

#include "display/panel_config.h"
#include "tools/artgen/picture.h"

namespace tovrix::artgen {

// The face of a window of given size_mm (std::invalid_argument without one).
Picture panel_face(const host::PanelWindow& window);

}  // namespace tovrix::artgen
