#include "sim/module.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "sim/module_call.h"
#include "sim/os.h"

namespace tovrix::host {

namespace {

constexpr size_t max_gauges = 1024;  // a longer list is taken as missing its end

// The modules loaded, for naming the one a faulting gauge belongs to; their
// number decides when the folder of the copies goes.
std::mutex loaded_guard;
std::vector<Module*> loaded;

// Notes the module whose own routine (init, deinit) runs.
class ModuleInHand {
public:
    explicit ModuleInHand(const std::string& name) : m_outer(detail::module_in_hand)
    {
        detail::module_in_hand = name.c_str();
    }
    ~ModuleInHand() { detail::module_in_hand = m_outer; }
    ModuleInHand(const ModuleInHand&) = delete;
    ModuleInHand& operator=(const ModuleInHand&) = delete;

private:
    const char* m_outer;
};

}  // namespace

namespace detail {

const char* module_declaring(const GAUGEHDR* gauge)
{
    std::lock_guard lock(loaded_guard);
    for (const Module* module : loaded)
        if (std::ranges::find(module->gauges(), gauge) != module->gauges().end()) return module->name().c_str();
    return nullptr;
}

void unload_modules_now()
{
    std::lock_guard lock(loaded_guard);
    for (Module* module : loaded) os::unload_private_copy(module->m_copy);
    loaded.clear();
    os::remove_process_temp_folder();
}

}  // namespace detail

Module::Module(const std::filesystem::path& file, PANELS* host_table) : m_name(file.stem().string())
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw ModuleError(file.string() + ": no such gauge module");
    std::string reason;
    {
        std::lock_guard lock(loaded_guard);
        try {
            m_copy = os::load_private_copy(file, reason);
        } catch (const std::runtime_error& e) {
            throw ModuleError(file.string() + ": cannot load: " + e.what());
        }
        if (!m_copy.library) {
            if (loaded.empty()) os::remove_process_temp_folder();
            throw ModuleError(file.string() + ": cannot load: " + reason);
        }
        loaded.push_back(this);
    }
    // After the copy's folder is registered for cleanup: the registry
    // outlives what a module's exit() does last.
    detail::catch_faults();
    m_handle = m_copy.library;
    try {
        m_import_table = static_cast<IMPORTTABLE*>(os::find_symbol(m_handle, "ImportTable"));
        m_linkage = static_cast<const LINKAGE_HEAD*>(os::find_symbol(m_handle, "Linkage"));
        if (!m_import_table || !m_linkage)
            throw ModuleError(file.string() + ": does not export ImportTable and Linkage");
        if (m_import_table->panels.id != IMPORT_PANELS_ID)
            throw ModuleError(file.string() + ": ImportTable has no panel entry");
        if (m_linkage->module_id != GAUGE_MODULE_ID || m_linkage->module_version != GAUGE_LINKAGE_VERSION)
            throw ModuleError(file.string() + ": Linkage has an unknown module identifier or version");
        m_import_table->panels.table = host_table;
        if (m_linkage->module_init) {
            ModuleInHand in_hand(m_name);
            call_module("module init routine", nullptr, m_linkage->module_init);
        }

        auto list =
            reinterpret_cast<GAUGEHDR* const*>(reinterpret_cast<const char*>(m_linkage) + LINKAGE_GAUGE_LIST_OFFSET);
        std::vector<GAUGEHDR*> gauges;
        for (size_t i = 0; list[i]; ++i) {
            if (i == max_gauges) throw ModuleError(file.string() + ": gauge list has no end");
            gauges.push_back(list[i]);
        }
        std::lock_guard lock(loaded_guard);
        m_gauges = std::move(gauges);
    } catch (...) {
        unload();
        throw;
    }
}

Module::~Module()
{
    try {
        if (m_linkage->module_deinit) {
            ModuleInHand in_hand(m_name);
            call_module("module deinit routine", nullptr, m_linkage->module_deinit);
        }
    } catch (const ModuleFault&) {
        // a routine without arguments cannot unbalance the stack; a fault
        // has been noted and ends the run
    }
    unload();
}

// Unloads the copy; the folder of the copies goes with the last of them.
void Module::unload()
{
    std::lock_guard lock(loaded_guard);
    os::unload_private_copy(m_copy);
    std::erase(loaded, this);
    if (loaded.empty()) os::remove_process_temp_folder();
}

// Gauges without a name are skipped. The pointer leads into the loaded module and is valid only
// while this Module exists.
GAUGEHDR* Module::find_gauge(const std::string& name) const
{
    for (GAUGEHDR* gauge : m_gauges)
        if (gauge->gauge_name && name == gauge->gauge_name) return gauge;
    return nullptr;
}

}  // namespace tovrix::host
