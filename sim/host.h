#pragma once

#include "frame/gauge.h"
#include "sim/event_log.h"
#include "sim/sim.h"
#include "sim/text_cache.h"

namespace tovrix::host {

// The named-variable cache, where the host table answers
// check_named_variable: for the text last checked at an address, the
// identifier Sim::check_named gave for it, given again while the text there
// is the same (TextCache). Only a check that found its name is kept; a name
// registered later is found by the next check. Names never go, so a kept
// identifier stays the name's.
class NamedVariableCache {
public:
    int32_t check(Sim& sim, const char* name)
    {
        if (const int32_t* id = m_ids.find(name)) [[likely]]
            return *id;
        return check_otherwise(sim, name);
    }

private:
    [[gnu::noinline]] int32_t check_otherwise(Sim& sim, const char* name);
    TextCache<int32_t, 8> m_ids;
};

// The stop-line cache, where GaugeSound's stops reach the host: for the
// identifier text last stopped at an address, its line made ready
// (EventLog::prepare_stop), written again while the text there is the same.
class StopLineCache {
public:
    void stop(EventLog& log, const char* id)
    {
        if (const StopLine* line = m_lines.find(id)) [[likely]]
            return log.stop(*line, id);
        stop_otherwise(log, id);
    }

private:
    [[gnu::noinline]] void stop_otherwise(EventLog& log, const char* id);
    TextCache<StopLine, 5> m_lines;
};

// The simulator's side of the gauge interface: the simulated aircraft, the
// event log, and the function table the modules call through ImportTable.
// One host is current per process, as in the simulator; the table's entries
// and the GaugeSound sink reach it through that one pointer.
class Host {
public:
    explicit Host(EventLog& log);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* current() { return s_current; }

    Sim& sim() { return m_sim; }
    EventLog& log() { return m_log; }
    NamedVariableCache& named_variables() { return m_named_variables; }
    StopLineCache& stop_lines() { return m_stop_lines; }
    PANELS* function_table() { return &m_table; }

private:
    static inline Host* s_current = nullptr;
    Sim m_sim;
    EventLog& m_log;
    PANELS m_table;
    NamedVariableCache m_named_variables;
    StopLineCache m_stop_lines;
};

// Refreshes a module's record of a token, as lookup_var does: the value in
// `n` (every token is a number here), the value before in var_old. A
// record's first look-up (its type not yet a number) notes the token as one
// the gauges read, out of line. Inline: the panel refreshes the tokens of
// every element, every frame.
[[gnu::noinline]] void first_refresh(Sim& sim, MODULE_VAR& var);
inline void refresh_token(Sim& sim, MODULE_VAR& var)
{
    if (var.var_type != VAR_TYPE_FLOAT64) [[unlikely]]
        return first_refresh(sim, var);
    var.var_old = var.var_value;
    var.var_type = VAR_TYPE_FLOAT64;
    var.var_value.n = sim.token(var.id);
}

}  // namespace tovrix::host
