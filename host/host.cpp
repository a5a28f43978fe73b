#include "host/host.h"

#include <stdexcept>

#include "gaugesound_sink.h"
#include "host/os.h"

namespace tovrix::host {

namespace {

Sim& sim() { return Host::current()->sim(); }

void lookup_var(MODULE_VAR* var) { var->var_value = sim().token(var->id); }

int32_t trigger_key_event(uint32_t id, uint32_t value)
{
    Host::current()->log().key(id, value);
    sim().apply_key_event(id, value);
    return 0;
}

int32_t register_named_variable(const char* name) { return name ? sim().register_named(name) : -1; }
int32_t check_named_variable(const char* name) { return name ? sim().check_named(name) : -1; }
double get_named_variable_value(int32_t id) { return sim().named_value(id); }
void set_named_variable_value(int32_t id, double value) { sim().set_named_value(id, value); }

// The panel installs, updates and draws every gauge's own element tree
// itself; the element-list operations the standard routines reach act on
// the first gauge's root only and have nothing left to do.
void element_list_query(ELEMENT_HEADER*) {}
void element_list_install(ELEMENT_HEADER*, uint32_t) {}
void element_list_initialize(ELEMENT_HEADER*) {}
void element_list_update(ELEMENT_HEADER*) {}
void element_list_generate(ELEMENT_HEADER*, uint32_t) {}
void element_list_plot(ELEMENT_HEADER*) {}
void element_list_kill(ELEMENT_HEADER*) {}

}  // namespace

Host::Host(EventLog& log)
    : m_log(log),
      m_table{lookup_var,         trigger_key_event,       register_named_variable, check_named_variable,
              get_named_variable_value, set_named_variable_value, element_list_query,      element_list_install,
              element_list_initialize,  element_list_update,      element_list_generate,   element_list_plot,
              element_list_kill}
{
    if (s_current) throw std::logic_error("only one host per process");
    s_current = this;
}

Host::~Host() { s_current = nullptr; }

}  // namespace tovrix::host

// GaugeSound looks this up in the program each time it reports.
TOVRIX_PROGRAM_EXPORT void tovrix_gaugesound_sink(const GaugeSoundEvent* event)
{
    using tovrix::host::Host;
    Host* host = Host::current();
    if (!host || !event) return;
    auto& log = host->log();
    switch (event->kind) {
    case GAUGESOUND_LOADED: log.library(true); break;
    case GAUGESOUND_UNLOADED: log.library(false); break;
    case GAUGESOUND_PLAY: log.play(event->file, event->id, event->loop, event->path, event->refused); break;
    case GAUGESOUND_STOP: log.stop(event->id); break;
    case GAUGESOUND_TERMINATE: log.terminate(); break;
    default: break;
    }
}
