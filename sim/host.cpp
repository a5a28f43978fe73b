#include "sim/host.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "sim/module_call.h"
#include "sim/os.h"

namespace tovrix::host {

namespace {

Sim& sim() { return Host::current()->sim(); }

// refresh_token, with a token beyond the flat table read out of line too:
// the common look-up then calls nothing and keeps no register.
[[gnu::noinline]] void refresh_token_otherwise(MODULE_VAR& var) { refresh_token(sim(), var); }
void GAUGE_CALL lookup_var(MODULE_VAR* var)
{
    Sim& s = sim();
    if (var->var_type != VAR_TYPE_FLOAT64 || !s.in_flat_table(var->id)) [[unlikely]]
        return refresh_token_otherwise(*var);
    var->var_old = var->var_value;
    var->var_value.n = s.flat_token(var->id);
}

uint32_t GAUGE_CALL trigger_key_event(uint32_t id, uint32_t value)
{
    Host::current()->log().key(id, value);
    sim().apply_key_event(id, value);
    return 0;
}

int32_t GAUGE_CALL register_named_variable(const char* name)
{
    if (!name) return -1;
    const int32_t id = sim().register_named(name);
    sim().note_named_read(id);
    return id;
}
int32_t GAUGE_CALL check_named_variable(const char* name)
{
    if (!name) return -1;
    Host* host = Host::current();
    return host->named_variables().check(host->sim(), name);
}
double GAUGE_CALL get_named_variable_value(int32_t id) { return sim().named_value(id); }
void GAUGE_CALL set_named_variable_value(int32_t id, double value) { sim().set_named_value(id, value); }

// The panel installs, updates and draws every gauge's own element tree
// itself; the element-list operations the standard routines reach act on
// the first gauge's root only and have nothing left to do.
void GAUGE_CALL element_list_query(ELEMENT_HEADER*) {}
void GAUGE_CALL element_list_install(ELEMENT_HEADER*, void*) {}
void GAUGE_CALL element_list_initialize(ELEMENT_HEADER*) {}
void GAUGE_CALL element_list_update(ELEMENT_HEADER*) {}
void GAUGE_CALL element_list_generate(ELEMENT_HEADER*, uint32_t) {}
void GAUGE_CALL element_list_plot(ELEMENT_HEADER*) {}
void GAUGE_CALL element_list_erase(ELEMENT_HEADER*) {}
void GAUGE_CALL element_list_kill(ELEMENT_HEADER*) {}

// Every slot the host does not offer holds one of these: a module calling
// it is beyond what this host can stand in for, so the run stops there.
// The routine never returns, so however many arguments the caller pushed,
// the stack is never seen again.
[[noreturn]] void not_offered(size_t slot)
{
    std::fprintf(
        stderr, "tovrix: %s called host table slot %zu, which this host does not offer\n", current_gauge(), slot);
    std::fflush(nullptr);
    std::_Exit(1);
}

template <size_t slot>
void GAUGE_CALL not_offered_at()
{
    not_offered(slot);
}

template <size_t first, size_t... i>
void fill_not_offered(HOST_RESERVED* cells, std::index_sequence<i...>)
{
    ((cells[i] = not_offered_at<first + i>), ...);
}

template <size_t first, size_t n>
void fill_not_offered(HOST_RESERVED (&cells)[n])
{
    fill_not_offered<first>(cells, std::make_index_sequence<n>());
}

PANELS host_table()
{
    PANELS t;
    t.module_id = GAUGE_MODULE_ID;
    t.module_version = GAUGE_LINKAGE_VERSION;
    fill_not_offered<PANELS_SLOT(reserved_6_to_23)>(t.reserved_6_to_23);
    t.element_list_query = element_list_query;
    t.element_list_install = element_list_install;
    t.element_list_initialize = element_list_initialize;
    t.element_list_update = element_list_update;
    t.element_list_generate = element_list_generate;
    t.element_list_plot = element_list_plot;
    t.element_list_erase = element_list_erase;
    t.element_list_kill = element_list_kill;
    fill_not_offered<PANELS_SLOT(reserved_32_to_35)>(t.reserved_32_to_35);
    t.trigger_key_event = trigger_key_event;
    fill_not_offered<PANELS_SLOT(reserved_37_to_39)>(t.reserved_37_to_39);
    t.lookup_var = lookup_var;
    fill_not_offered<PANELS_SLOT(reserved_41_to_50)>(t.reserved_41_to_50);
    t.check_named_variable = check_named_variable;
    t.register_named_variable = register_named_variable;
    t.get_named_variable_value = get_named_variable_value;
    t.reserved_54 = not_offered_at<PANELS_SLOT(reserved_54)>;
    t.set_named_variable_value = set_named_variable_value;
    fill_not_offered<PANELS_SLOT(reserved_56_to_85)>(t.reserved_56_to_85);
    return t;
}

}  // namespace

int32_t NamedVariableCache::check_otherwise(Sim& sim, const char* name)
{
    const std::string_view text = name;
    const int32_t id = sim.check_named(text);
    if (id >= 0) m_ids.keep(name, text, id);
    return id;
}

void StopLineCache::stop_otherwise(EventLog& log, const char* id)
{
    StopLine line;
    const std::string_view text = id;
    if (!EventLog::prepare_stop(text, line)) return log.stop(id);
    m_lines.keep(id, text, line);
    log.stop(line, id);
}

Host::Host(EventLog& log) : m_log(log), m_table(host_table())
{
    if (s_current) throw std::logic_error("only one host per process");
    s_current = this;
}

Host::~Host() { s_current = nullptr; }

void first_refresh(Sim& sim, MODULE_VAR& var)
{
    sim.note_token_read(var.id);
    var.var_old = var.var_value;
    var.var_type = VAR_TYPE_FLOAT64;
    var.var_value.n = sim.token(var.id);
}

}  // namespace tovrix::host
