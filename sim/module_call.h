// Calls into a gauge module, the way the panel system makes them.
//
// Every routine a module declares is called through its record's pointer
// type, which carries the platform's calling convention. On 32-bit Windows
// each call also goes through a small routine of our own that notes the stack
// pointer before the arguments are pushed and compares it after the return:
// a routine of the wrong convention (a cdecl routine leaves its arguments on
// the stack) stops the run with a ModuleFault naming the routine and the
// gauge, before the host goes on with a broken stack. Built natively there
// is one convention and the call is direct.
//
// While a call is in progress the host knows which gauge it serves, so a
// host operation the module calls can name it too (current_gauge()).
//
// A routine that faults (an invalid memory access, an illegal instruction, an
// arithmetic fault, abort()) ends with a ModuleFault naming the module, the
// gauge and the routine, "M: gauge G: its update routine faulted (SIGSEGV)",
// and the run ends as any refused run does: natively the signal handler
// throws it from inside the call (each call notes its routine for that, as
// it notes its gauge); on Windows each call is guarded and throws it once the
// fault has jumped back (os.h). From
// then on call_module calls no routine of any module again (the frame's runs
// of calls end with the fault): its state, and whatever it wrote, cannot be
// trusted (a call returns at once, with a zero result).
// A routine ending the process (exit) is reported alike, the temporaries go
// (cleanup), and the process ends with status 1.
#pragma once

#include <cstdint>
#include <type_traits>

#include "frame/gauge.h"
#include "sim/module.h"

namespace tovrix::host {

// A module routine broke the binary interface.
class ModuleFault : public ModuleError {
public:
    using ModuleError::ModuleError;
};

// The name of the gauge whose routine is being called, or "(no gauge)".
const char* current_gauge();

namespace detail {

// What a routine returns, for the checked call.
enum class Returns : uint32_t { nothing = 0, integer = 1, number = 2 };

}  // namespace detail

// Calls fn with `count` 4-byte arguments and returns how far the stack
// pointer moved across the call (0 for a routine that popped exactly its
// arguments). The result lands in *result as the kind says.
extern "C" int32_t tovrix_checked_call(
    const void* fn, const uint32_t* args, uint32_t count, detail::Returns kind, void* result);

namespace detail {

[[noreturn]] void unbalanced(const char* routine, int32_t moved);

// The routine being called, noted as the gauge is (GaugeScope), or null
// outside every scope of calls.
inline const char* served_routine = nullptr;
inline bool faulted = false;

#if defined(_WIN32)
// Runs body(context) as the call of `routine` for the gauge served: a fault
// in it throws the ModuleFault.
void guarded(const char* routine, void (*body)(void*), void* context);
#endif

// The module a routine without a gauge belongs to (its init and deinit
// routines), while one runs.
inline const char* module_in_hand = nullptr;
// The name of the module that declares the gauge, or null (module.cpp).
const char* module_declaring(const GAUGEHDR* gauge);
// Catches the modules' faults from now on (module.cpp, at the first load).
void catch_faults();
// Unloads every module and removes their copies' folder at once, for a
// process about to end (module.cpp).
void unload_modules_now();

// The gauge being served, for the lines that name it; every call sets it,
// so it stays inline.
inline const GAUGEHDR* served_gauge = nullptr;

template <typename T>
uint32_t as_cell(T value)
{
    static_assert(sizeof(T) == 4, "every argument of a checked call is one 4-byte cell");
    if constexpr (std::is_pointer_v<T>)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<uint32_t>(value);
}

}  // namespace detail

namespace detail {

// The call itself, for the gauge already noted as served.
template <typename R, typename... A, typename... V>
R call_unguarded(const char* routine, R(GAUGE_CALL* fn)(A...), V... values)
{
    static_assert(sizeof...(A) == sizeof...(V));
#if defined(_WIN32) && !defined(_WIN64)
    const uint32_t args[sizeof...(A) + 1] = {as_cell<A>(values)..., 0};
    constexpr Returns kind = std::is_void_v<R>             ? Returns::nothing
                             : std::is_floating_point_v<R> ? Returns::number
                                                           : Returns::integer;
    std::conditional_t<std::is_void_v<R>, int32_t, R> result{};
    int32_t moved = tovrix_checked_call(reinterpret_cast<const void*>(fn), args, sizeof...(A), kind, &result);
    if (moved != 0) unbalanced(routine, moved);
    if constexpr (!std::is_void_v<R>) return result;
#else
    (void)routine;
    return fn(static_cast<A>(values)...);
#endif
}

template <typename R, typename... A, typename... V>
R call_served(const char* routine, R(GAUGE_CALL* fn)(A...), V... values)
{
#if defined(_WIN32)
    [[maybe_unused]] std::conditional_t<std::is_void_v<R>, int32_t, R> result{};
    auto body = [&] {
        if constexpr (std::is_void_v<R>)
            call_unguarded(routine, fn, values...);
        else
            result = call_unguarded(routine, fn, values...);
    };
    guarded(
        routine, [](void* call) { (*static_cast<decltype(body)*>(call))(); }, &body);
    if constexpr (!std::is_void_v<R>) return result;
#else
    // A fault's signal handler throws from inside the call (os.h), naming
    // the routine the scope noted.
    return call_unguarded(routine, fn, values...);
#endif
}

}  // namespace detail

// The calls into modules the host makes in a stretch of its own code: each
// call notes the gauge it serves and leaves it noted until the next, and the
// gauge served before the scope is noted again when it ends. Between two
// calls of a scope the host runs none of its own code that asks which gauge
// is served, so this names every gauge as noting and restoring it around
// each call would, for two fewer moves a call (a frame makes some 240 of
// them, all in one scope). The routine a call makes is noted alike, for a
// fault's line: a fault between two calls of a scope, in the host's own
// code, would be named after the call before it.
class GaugeScope {
public:
    GaugeScope() : m_previous(detail::served_gauge), m_previous_routine(detail::served_routine) {}
    // A scope that serves `gauge` from its start.
    explicit GaugeScope(const GAUGEHDR* gauge) : GaugeScope() { detail::served_gauge = gauge; }
    ~GaugeScope()
    {
        detail::served_gauge = m_previous;
        detail::served_routine = m_previous_routine;
    }
    GaugeScope(const GaugeScope&) = delete;
    GaugeScope& operator=(const GaugeScope&) = delete;

    // Calls `fn` for `gauge`; `routine` names it in a fault ("gauge callback").
    template <typename R, typename... A, typename... V>
    R call(const char* routine, const GAUGEHDR* gauge, R(GAUGE_CALL* fn)(A...), V... values)
    {
        detail::served_gauge = gauge;
#if !defined(_WIN32)
        detail::served_routine = routine;
#endif
        return detail::call_served(routine, fn, values...);
    }

private:
    const GAUGEHDR* m_previous;
    const char* m_previous_routine;
};

// One call into a module, in a scope of its own.
template <typename R, typename... A, typename... V>
R call_module(const char* routine, const GAUGEHDR* gauge, R(GAUGE_CALL* fn)(A...), V... values)
{
    if (detail::faulted) return R();  // the run is ending: a module's kill and deinit routines are not called
    GaugeScope scope;
    return scope.call(routine, gauge, fn, values...);
}

}  // namespace tovrix::host
