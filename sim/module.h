#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/gauge.h"
#include "sim/os.h"

namespace tovrix::host {

class Module;
namespace detail {
void unload_modules_now();
}

class ModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One loaded gauge module. Each load maps a private copy of the file, so every
// Module starts with the module-wide state at its declared initial values,
// however many times the same file is loaded in one process.
class Module {
public:
    // Loads the module and hands it the host function table before anything
    // in it is called. Throws ModuleError naming the file on failure.
    Module(const std::filesystem::path& file, PANELS* host_table);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& name() const { return m_name; }
    const std::vector<GAUGEHDR*>& gauges() const { return m_gauges; }
    // The gauge of that exact name, or null.
    GAUGEHDR* find_gauge(const std::string& name) const;
    const LINKAGE_HEAD& linkage() const { return *m_linkage; }
    IMPORTTABLE& import_table() const { return *m_import_table; }

private:
    friend void detail::unload_modules_now();
    void unload();

    std::string m_name;
    os::LoadedCopy m_copy;
    void* m_handle = nullptr;
    IMPORTTABLE* m_import_table = nullptr;
    const LINKAGE_HEAD* m_linkage = nullptr;
    std::vector<GAUGEHDR*> m_gauges;
};

}  // namespace tovrix::host
