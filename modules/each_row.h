// A pass over a gauge's table, laid out row after row for as many rows as
// the table has: no loop to run and no count to keep in step with the table
// by hand. Where the table is constant, each row's fields are known where
// they are used, so a row compiles to only what it does.
#pragma once

#include <cstddef>
#include <utility>

// Calls each(row) for every row of table, first to last; the fold below is
// the layout, and the compiler inlines each call as it would a loop body.
template <typename Row, size_t rows, typename Each>
inline void each_row(Row (&table)[rows], Each&& each)
{
    [&]<size_t... row>(std::index_sequence<row...>) { (each(table[row]), ...); }
    (std::make_index_sequence<rows>{});
}
