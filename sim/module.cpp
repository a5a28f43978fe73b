/*
 * Loads a gauge module from a temporary copy, checks its two exported records, connects it to the
 * host and collects its gauges. The order matters: the records are checked before they are used,
 * and the host table is stored before the init routine runs, as that routine may call the host.
 * The destructor undoes this in reverse.
 */
#include "sim/module.h"

#include <atomic>
#include <cstring>

#include "sim/module_call.h"
#include "sim/os.h"

namespace tovrix::host {

namespace {

constexpr size_t max_gauges = 1024;  // a longer list is taken as missing its end

// The system loader hands back the library already loaded when given the same path again, so the
// counter gives each copy its own name, such as 0-x.dll and 1-x.dll.
std::filesystem::path private_copy(const std::filesystem::path& file)
{
    static std::atomic<unsigned> counter{0};
    auto copy = os::process_temp_folder() / (std::to_string(counter++) + "-" + file.filename().string());
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

}  // namespace

Module::Module(const std::filesystem::path& file, PANELS* host_table) : m_name(file.stem().string())
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw ModuleError(file.string() + ": no such gauge module");
    m_copy = private_copy(file);
    std::string reason;
    m_handle = os::load_library(m_copy, reason);
    if (!m_handle) {
        std::filesystem::remove(m_copy, ec);
        throw ModuleError(file.string() + ": cannot load: " + reason);
    }
    // The destructor does not run for an object whose constructor threw, so the handler has to
    // unload the library and delete the copy itself.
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
        if (m_linkage->module_init) call_module("module init routine", nullptr, m_linkage->module_init);

        // The list of gauge pointers lies inside the Linkage record, at a fixed byte offset from
        // its start, and ends with a null pointer.
        auto list =
            reinterpret_cast<GAUGEHDR* const*>(reinterpret_cast<const char*>(m_linkage) + LINKAGE_GAUGE_LIST_OFFSET);
        for (size_t i = 0; list[i]; ++i) {
            // Tested only after a non-null entry was read: 1024 gauges and a null pass, a 1025th
            // gauge throws.
            if (i == max_gauges) throw ModuleError(file.string() + ": gauge list has no end");
            m_gauges.push_back(list[i]);
        }
    } catch (...) {
        os::unload_library(m_handle);
        std::filesystem::remove(m_copy, ec);
        throw;
    }
}

Module::~Module()
{
    // An exception leaving a destructor would end the process.
    try {
        if (m_linkage->module_deinit) call_module("module deinit routine", nullptr, m_linkage->module_deinit);
    } catch (const ModuleFault&) {
        // a routine without arguments cannot unbalance the stack
    }
    // Unloading comes first, since Windows does not delete a file that is still mapped as a
    // library.
    os::unload_library(m_handle);
    std::error_code ec;
    std::filesystem::remove(m_copy, ec);
    std::filesystem::remove(m_copy.parent_path(), ec);  // only once empty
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
