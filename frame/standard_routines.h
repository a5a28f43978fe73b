// The module's one set of seven standard gauge routines, shared by every gauge
// header of the module, and the element flag operations.
#pragma once

#include "frame/gauge.h"

// Module initialisation and de-initialisation named in Linkage; both do nothing.
void GAUGE_CALL module_init();
void GAUGE_CALL module_deinit();

void GAUGE_CALL gauge_query();
void GAUGE_CALL gauge_install(void* resource_handle);
void GAUGE_CALL gauge_initialize();
void GAUGE_CALL gauge_update();
void GAUGE_CALL gauge_generate(uint32_t phase);
void GAUGE_CALL gauge_draw();
void GAUGE_CALL gauge_kill();

// Walks n steps down the chain from `first` (each step to the first element of
// the current child list) and sets or clears `mask` in that element's image
// flags; changes nothing when the chain ends first.
void set_nth_element_flags(ELEMENT_HEADER* first, uint32_t n, uint32_t mask);
void clear_nth_element_flags(ELEMENT_HEADER* first, uint32_t n, uint32_t mask);

// A version-800 gauge header: the name, the root's one-entry element list,
// the module's standard routines, 100 mm wide, the mouse rectangle list (or
// null) and the callback; every other field zero.
#define GAUGE_HEADER(name_, root_list_, mouse_, callback_)                                                      \
    {                                                                                                           \
        .gauge_header_version = GAUGE_HEADER_VERSION, .gauge_name = name_, .elements_list = root_list_,         \
        .query_routine = gauge_query, .install_routine = gauge_install, .initialize_routine = gauge_initialize, \
        .update_routine = gauge_update, .generate_routine = gauge_generate, .draw_routine = gauge_draw,         \
        .kill_routine = gauge_kill, .size_x_mm = 100, .mouse_rect = mouse_, .gauge_callback = callback_         \
    }

// The characters a string element of these modules asks the host to hold
// (the host adds the terminator); every text they write is far shorter.
inline constexpr uint16_t text_field_length = 63;
