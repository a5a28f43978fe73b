// The module's one set of seven standard gauge routines, shared by every gauge
// header of the module, and the element flag operations.
#pragma once

#include "frame/gauge.h"

// The module's gauge list (Linkage order); its first gauge's root element is
// what every standard routine hands to the host.
extern GAUGEHDR* const* const module_gauge_list;

// Module initialisation and de-initialisation named in Linkage; both do nothing.
void module_init();
void module_deinit();

void gauge_query();
void gauge_install(uint32_t value);
void gauge_initialize();
void gauge_update();
void gauge_generate(uint32_t value);
void gauge_draw();
void gauge_kill();

// Walks n steps down the chain from `first` (each step to the first element of
// the current child list) and sets or clears `mask` in that element's image
// flags; changes nothing when the chain ends first.
void set_nth_element_flags(ELEMENT_HEADER* first, uint32_t n, uint32_t mask);
void clear_nth_element_flags(ELEMENT_HEADER* first, uint32_t n, uint32_t mask);

// Header fields every gauge of a module shares: version, routines, width.
#define GAUGE_HEADER(name_, root_list_, mouse_, callback_)                                             \
    {GAUGE_HEADER_VERSION, name_,          root_list_,   gauge_query, gauge_install, gauge_initialize, \
     gauge_update,         gauge_generate, gauge_draw,   gauge_kill,  nullptr,       100,              \
     0,                    mouse_,         callback_,    0,           nullptr,       nullptr}
