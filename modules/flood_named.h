// The named panel variables the panel-flood module TOVRIX_PNLFLD reads, by
// what they are: the one place their names are written.
#pragma once

inline constexpr char NAMED_OVERHEAD_LIGHTS[] = "XMLOVHDLTS";  // overhead lights switch, on when its whole part is 1
