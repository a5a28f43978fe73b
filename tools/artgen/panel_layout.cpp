/*
 * Keeps the positions of the main panel's holes, seams and switch names in four tables and finds
 * the right one by flood gauge name. Positions are measured from the top-left corner of a panel_w
 * by panel_h picture. The four builders return their table by value; flood_gauge_layout keeps one
 * lasting copy of each and hands out pointers to those. In both arrangements the captain's and
 * first officer's tables share the centre holes at a fixed offset, so a change to a shared hole
 * has to be made in both.
 */
#include "tools/artgen/panel_layout.h"

#include <map>

namespace tovrix::artgen {

// Gauges of this cockpit by their panel rectangle (see docs/artwork.md);
// the others, with `own` names, are the aircraft's own instruments. One
// hole a line.
// clang-format off
Layout captain_layout()
{
    // Each row gives round, x, y, w, h, legend and own; a row that stops at the legend has an
    // empty own and is drawn as a dark well by day. The knob hole at (435, 448) lies inside the
    // alerter's hole, which spans 410 to 570 by 400 to 479, so its row must stay after that one.
    // The captions are centred 25 outside the switch gauge's edges: 258 - 25 = 233 and 258 + 84 +
    // 25 = 367. They have to be moved with it.
    return {{
                {true, 30, 30, 160, 161, "AIRSPEED"},          // TOVRIXASPD
                {true, 210, 20, 180, 180, "ATTITUDE", "ATTITUDE"},
                {true, 410, 30, 160, 160, "ALTITUDE", "ALTIMETER"},
                {true, 30, 215, 160, 160, "RADIO ALT"},        // TOVRIXRADALT
                {true, 210, 222, 180, 180, "HEADING", "HEADING"},
                {true, 410, 215, 160, 159, "VERT SPEED"},      // TOVRIXVSI
                {false, 410, 400, 160, 79, ""},                // TOVRIXALTALRT
                {true, 435, 448, 24, 24, ""},                  // TOVRIXALTALRTKNB
                {true, 60, 400, 90, 90, "CLOCK", "CLOCK"},
                {false, 210, 425, 180, 44, ""},                // TOVRIXSGN
                {false, 620, 20, 120, 120, "EPR 1"},           // TOVRIX_EPR1
                {false, 760, 20, 120, 120, "EPR 2"},           // TOVRIX_EPR2
                {true, 666, 160, 29, 29, ""},                  // TOVRIX_EPRKNB1
                {true, 806, 160, 29, 29, ""},                  // TOVRIX_EPRKNB2
                {false, 620, 200, 120, 120, "N1"},             // TOVRIX_E1N1
                {false, 760, 200, 120, 120, "N1"},             // TOVRIX_E2N1
                {false, 620, 347, 120, 120, "N2"},             // TOVRIX_E1N2
                {false, 760, 347, 120, 120, "N2"},             // TOVRIX_E2N2
                {true, 905, 40, 100, 100, "FLAPS", "FLAPS"},
                {false, 905, 200, 100, 250, "", "GEAR"},
            },
            {598, 892},
            // The signs switches' names, either side of TOVRIXSGN as the
            // example panel places it (258, 425, 84 wide).
            {{233, 441, "NO"}, {233, 452, "SMOKING"}, {367, 441, "SEAT"}, {367, 452, "BELTS"}}};
}

Layout first_officer_layout()
{
    // The centre holes are the captain's less 600 in x, with y unchanged: EPR 1 goes from 620 to
    // 20 and FLAPS from 905 to 305. They coincide when this picture is placed 600 to the right of
    // the captain's. The flight instruments are the captain's plus 424, so AIRSPEED goes from 30
    // to 454. The seam at 436 runs in the gap between the centre holes, which end at 405, and the
    // flight instruments.
    return {{
                {false, 20, 20, 120, 120, "EPR 1"},
                {false, 160, 20, 120, 120, "EPR 2"},
                {true, 66, 160, 29, 29, ""},
                {true, 206, 160, 29, 29, ""},
                {false, 20, 200, 120, 120, "N1"},
                {false, 160, 200, 120, 120, "N1"},
                {false, 20, 347, 120, 120, "N2"},
                {false, 160, 347, 120, 120, "N2"},
                // The centre panel's flap and gear indicators, where the
                // captain's picture has them: the two pictures overlap there.
                {true, 305, 40, 100, 100, "FLAPS", "FLAPS"},
                {false, 305, 200, 100, 250, "", "GEAR"},
                {true, 454, 30, 160, 161, "AIRSPEED"},
                {true, 634, 20, 180, 180, "ATTITUDE", "ATTITUDE"},
                {true, 834, 30, 160, 160, "ALTITUDE", "ALTIMETER"},
                {true, 454, 215, 160, 160, "RADIO ALT"},
                {true, 634, 222, 180, 180, "HEADING", "HEADING"},
                {true, 834, 215, 160, 159, "VERT SPEED"},
                {false, 834, 400, 160, 79, ""},
                {true, 859, 448, 24, 24, ""},
                {true, 484, 400, 90, 90, "CLOCK", "CLOCK"},
                {false, 634, 425, 180, 44, "", "WARNING TESTS"},  // sets the XML test variables
            },
            {436}};
}

Layout captain_layout_2()
{
    // Against captain_layout, VERT SPEED and RADIO ALT change sides, the alerter and its knob move
    // to the left, and N1 stands above EPR. Flaps and gear share one tall hole, whose name is
    // split over two lines on its plate. Its legend is empty because the plate already names it.
    // The captions keep the same 25 offset: 278 - 25 = 253 and 278 + 84 + 25 = 387.
    return {{
                {true, 30, 20, 160, 161, "AIRSPEED"},
                {true, 210, 14, 180, 180, "ATTITUDE", "ATTITUDE"},
                {true, 410, 20, 160, 160, "ALTITUDE", "ALTIMETER"},
                {true, 30, 205, 160, 159, "VERT SPEED"},
                {true, 210, 216, 180, 180, "HEADING", "HEADING"},
                {true, 410, 205, 160, 160, "RADIO ALT"},
                {false, 30, 400, 160, 79, ""},
                {true, 55, 448, 24, 24, ""},
                {true, 440, 395, 100, 100, "CLOCK", "CLOCK"},
                {false, 230, 420, 180, 44, ""},
                {false, 620, 20, 120, 120, "N1"},
                {false, 760, 20, 120, 120, "N1"},
                {false, 620, 180, 120, 120, "EPR 1"},
                {false, 760, 180, 120, 120, "EPR 2"},
                {true, 666, 318, 29, 29, ""},
                {true, 806, 318, 29, 29, ""},
                {false, 620, 360, 120, 120, "N2"},
                {false, 760, 360, 120, 120, "N2"},
                {false, 905, 20, 100, 460, "", "FLAPS\nGEAR"},
            },
            {598, 892},
            // The signs switches' names, either side of TOVRIXSGN as the
            // example panel places it here (278, 420, 84 wide).
            {{253, 436, "NO"}, {253, 447, "SMOKING"}, {387, 436, "SEAT"}, {387, 447, "BELTS"}}};
}

Layout first_officer_layout_2()
{
    // The offsets are those of the first arrangement: centre holes 600 less than in
    // captain_layout_2, flight instruments 424 more, y unchanged. N1 goes from 620 to 20 and the
    // clock from 440 to 864. There is no hole here for the captain's switches at (230, 420), and
    // so no captions either.
    return {{
                {false, 20, 20, 120, 120, "N1"},
                {false, 160, 20, 120, 120, "N1"},
                {false, 20, 180, 120, 120, "EPR 1"},
                {false, 160, 180, 120, 120, "EPR 2"},
                {true, 66, 318, 29, 29, ""},
                {true, 206, 318, 29, 29, ""},
                {false, 20, 360, 120, 120, "N2"},
                {false, 160, 360, 120, 120, "N2"},
                {true, 454, 20, 160, 161, "AIRSPEED"},
                {true, 634, 14, 180, 180, "ATTITUDE", "ATTITUDE"},
                {true, 834, 20, 160, 160, "ALTITUDE", "ALTIMETER"},
                {true, 454, 205, 160, 159, "VERT SPEED"},
                {true, 634, 216, 180, 180, "HEADING", "HEADING"},
                {true, 834, 205, 160, 160, "RADIO ALT"},
                {false, 454, 400, 160, 79, ""},
                {true, 479, 448, 24, 24, ""},
                {true, 864, 395, 100, 100, "CLOCK", "CLOCK"},
                {false, 305, 20, 100, 460, "", "FLAPS\nGEAR"},
            },
            {436}};
}
// clang-format on

const Layout* flood_gauge_layout(const std::string& gauge)
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned pointer. They must be declared before the map, which stores their addresses.
    static const Layout captain = captain_layout(), first_officer = first_officer_layout(),
                        captain_2 = captain_layout_2(), first_officer_2 = first_officer_layout_2();
    // A name with a final B shares the table of the name without it, so both give the same holes.
    static const std::map<std::string, const Layout*> by_gauge = {
        {"TOVRIXCPNL", &captain},
        {"TOVRIXCPNLB", &captain},
        {"TOVRIXFOPNL", &first_officer},
        {"TOVRIXFOPNLB", &first_officer},
        {"TOVRIX4CPNL", &captain_2},
        {"TOVRIX4CPNLB", &captain_2},
        {"TOVRIX4FOPNL", &first_officer_2},
        {"TOVRIX4FOPNLB", &first_officer_2},
    };
    // The match is exact, capitals included.
    auto found = by_gauge.find(gauge);
    return found == by_gauge.end() ? nullptr : found->second;
}

}  // namespace tovrix::artgen
