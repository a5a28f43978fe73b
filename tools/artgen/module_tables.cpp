/*
 * Copies the needles out of the linked module's null-terminated gauge list into plain records and
 * looks one up by its dial and needle bitmaps, returning a pointer into the caller's vector that
 * stays good only while that vector lives unchanged.
 */
#include "tools/artgen/module_tables.h"

#include "frame/module_gauge_list.h"

namespace tovrix::artgen {

std::vector<DeclaredNeedle> declared_needles()
{
    std::vector<DeclaredNeedle> out;
    for (GAUGEHDR* const* gauge = module_gauge_list; *gauge; ++gauge) {
        ELEMENT_HEADER* root = (*gauge)->elements_list ? (*gauge)->elements_list[0] : nullptr;
        for (ELEMENT_HEADER* e = root; e; e = e->next_element ? e->next_element[0] : nullptr) {
            if (e->element_type != ELEMENT_TYPE_NEEDLE) continue;
            // The type check above is what permits this cast from the common header to the
            // needle's own layout.
            const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(e);
            DeclaredNeedle d;
            d.gauge = (*gauge)->gauge_name;
            d.root_bitmap = root->resource_id;
            d.bitmap = e->resource_id;
            d.position = e->position;
            d.pivot = needle->header.ofs;
            // A needle without a table keeps d.table empty, and find_calibrated then passes over
            // it.
            if (needle->nonlinearity_table)
                d.table.assign(needle->nonlinearity_table,
                               needle->nonlinearity_table + needle->nonlinearity_table_size);
            out.push_back(std::move(d));
        }
    }
    return out;
}

const DeclaredNeedle* find_calibrated(const std::vector<DeclaredNeedle>& needles, int root_bitmap, int bitmap)
{
    for (const auto& n : needles)
        if (n.root_bitmap == root_bitmap && n.bitmap == bitmap && n.table.size() >= 2) return &n;
    return nullptr;
}

}  // namespace tovrix::artgen
