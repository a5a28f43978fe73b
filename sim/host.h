#pragma once

#include "frame/gauge.h"
#include "sim/event_log.h"
#include "sim/sim.h"

namespace tovrix::host {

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
    PANELS* function_table() { return &m_table; }

private:
    static inline Host* s_current = nullptr;
    Sim m_sim;
    EventLog& m_log;
    PANELS m_table;
};

// Refreshes a module's record of a token, as lookup_var does: the value in
// `n` (every token is a number here), the value before in var_old. Inline:
// the panel refreshes the tokens of every element, every frame.
inline void refresh_token(Sim& sim, MODULE_VAR& var)
{
    var.var_old = var.var_value;
    var.var_type = VAR_TYPE_FLOAT64;
    var.var_value.n = sim.token(var.id);
}

}  // namespace tovrix::host
