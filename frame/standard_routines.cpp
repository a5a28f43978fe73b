/*
 * Passes each standard routine on to its matching call in the host's panels table, always with the
 * same root element, while the two flag operations change elements directly without calling the
 * host.
 */
#include "frame/standard_routines.h"

#include "frame/host_api.h"
#include "frame/module_gauge_list.h"

namespace {

// The routines receive no gauge argument, so entry 0 serves whichever header they are called
// through; it must exist, as nothing here checks.
ELEMENT_HEADER* first_root() { return module_gauge_list[0]->elements_list[0]; }

// With n = 0 this is `element` itself; a null child list and an empty one both end the walk with
// null.
ELEMENT_HEADER* nth_element(ELEMENT_HEADER* element, uint32_t n)
{
    for (uint32_t i = 0; i < n && element; ++i) {
        ELEMENT_HEADER** children = element->next_element;
        element = children ? children[0] : nullptr;
    }
    return element;
}

}  // namespace

void GAUGE_CALL gauge_query() { panels()->element_list_query(first_root()); }
void GAUGE_CALL gauge_install(void* resource_handle) { panels()->element_list_install(first_root(), resource_handle); }
void GAUGE_CALL gauge_initialize() { panels()->element_list_initialize(first_root()); }
void GAUGE_CALL gauge_update() { panels()->element_list_update(first_root()); }
void GAUGE_CALL gauge_generate(uint32_t phase) { panels()->element_list_generate(first_root(), phase); }
void GAUGE_CALL gauge_draw() { panels()->element_list_plot(first_root()); }
void GAUGE_CALL gauge_kill() { panels()->element_list_kill(first_root()); }

void set_nth_element_flags(ELEMENT_HEADER* first, uint32_t n, uint32_t mask)
{
    if (ELEMENT_HEADER* element = nth_element(first, n)) element->image_flags |= mask;
}

void clear_nth_element_flags(ELEMENT_HEADER* first, uint32_t n, uint32_t mask)
{
    // Other bits stay: flags 0x83 with mask 0x81 leave 0x02.
    if (ELEMENT_HEADER* element = nth_element(first, n)) element->image_flags &= ~mask;
}
