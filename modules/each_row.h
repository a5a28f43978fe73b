// A pass over a gauge's table of rows, laid out row after row: the count is
// the table's own, so adding a row is all a new row takes. For a constant
// table each row's fields are then known where they are used, and a row
// compiles to only what it does (a trigger row's test and sound, a level
// row's flag); for any table the rows' addresses are.
#pragma once

#include <cstddef>
#include <utility>

// Calls each(row) for every row of table, first to last.
template <typename Row, size_t rows, typename Each>
[[gnu::always_inline]] inline void each_row(Row (&table)[rows], Each&& each)
{
    [&]<size_t... row>(std::index_sequence<row...>) __attribute__((always_inline)) { (each(table[row]), ...); }
    (std::make_index_sequence<rows>{});
}
