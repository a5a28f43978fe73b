// The text fields of the cockpit sound link and the warning computer: white
// Courier New on nothing, at the parent's origin, 30 by 10, with the font and
// layout fields both gauges declare.
#pragma once

#include "frame/gauge.h"
#include "frame/standard_routines.h"

// A text field of `gauge` shown by `show`, with `child` below it (or null)
// and the element's own source token (0 for none).
constexpr ELEMENT_STRING text_field(GAUGEHDR& gauge,
                                    ELEMENT_HEADER** child,
                                    STRING_UPDATE_CALLBACK show,
                                    int32_t token = 0)
{
    ELEMENT_STRING field{
        .header = {.element_type = ELEMENT_TYPE_STRING,
                   .resource_id = -1,
                   .position = {0, 0},
                   .gauge_header = &gauge,
                   .next_element = child,
                   .image_flags = 0x83},
        .img_size = {30, 10},
        .fg_color = 0xFFFFFF,
        .font_name = "Courier New",
        .font_weight = 100,
        .font_charset = 1,
        .draw_text_flags = 0x4240,
        .max_string_length = text_field_length,
        .update_cb = show,
    };
    field.source_var[0].id = token;
    return field;
}
