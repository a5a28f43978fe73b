// The host operations as the gauges call them.
//
// Every call reads the host's function table afresh from ImportTable, which the
// host fills before it calls anything in the module. Results the gauges do not
// use are discarded by the callers.
#pragma once

#include "frame/gauge.h"

GAUGE_EXPORT IMPORTTABLE ImportTable;

#if defined(__ELF__)
// The same record under a name of the module's own (module_entry.cpp): an
// exported symbol is reached through the global offset table, one load more
// on every host call.
extern "C" GAUGE_MODULE_OWN IMPORTTABLE module_import_table;
inline PANELS* panels() { return module_import_table.panels.table; }
#else
inline PANELS* panels() { return ImportTable.panels.table; }
#endif

inline void lookup_var(MODULE_VAR* var) { panels()->lookup_var(var); }
inline void trigger_key_event(uint32_t event_id, uint32_t value) { panels()->trigger_key_event(event_id, value); }
inline int32_t register_named_variable(const char* name) { return panels()->register_named_variable(name); }
inline int32_t check_named_variable(const char* name) { return panels()->check_named_variable(name); }
inline double get_named_variable_value(int32_t id) { return panels()->get_named_variable_value(id); }
inline void set_named_variable_value(int32_t id, double value) { panels()->set_named_variable_value(id, value); }
