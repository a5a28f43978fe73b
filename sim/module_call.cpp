#include "sim/module_call.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

#include "formats/cleanup.h"
#include "sim/os.h"

namespace tovrix::host {

namespace {

using detail::faulted;
using detail::served_routine;

// "M: gauge G: its ROUTINE", or "M: its ROUTINE" for a routine of no gauge.
std::string running(const char* routine)
{
    const GAUGEHDR* gauge = detail::served_gauge;
    const char* module = gauge ? detail::module_declaring(gauge) : detail::module_in_hand;
    return std::string(module ? module : "(unknown module)") + ": " +
           (gauge ? std::string("gauge ") + current_gauge() + ": " : "") + "its " + (routine ? routine : "routine");
}

// Ends the process with status 1 and the line, the temporaries removed.
[[noreturn]] void end_with(const std::string& line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "tovrix: %s\n", line.c_str());
    std::fflush(stderr);
#if defined(_WIN32)
    detail::unload_modules_now();  // a loaded library's file cannot be removed there
#endif
    cleanup::remove_all_now();
    std::_Exit(1);
}

// The fault being thrown, for when no handler can be reached.
std::string fault_thrown;
std::terminate_handler earlier_terminate = nullptr;

ModuleFault fault(const char* routine, const char* name)
{
    faulted = true;
    fault_thrown = running(routine) + " faulted (" + name + ")";
    return ModuleFault(fault_thrown);
}

bool in_call() { return served_routine != nullptr; }

// From the signal handler (POSIX): thrown from there through the module's
// frames, whose unwinding tables the system's compilers write by default.
void faulted_in_call(const char* name) { throw fault(served_routine, name); }

// A module routine called exit(): the process ends, but never as a success.
void ended_by_module() { end_with(running(served_routine) + " ended the process"); }

// The fault could not be thrown to a handler (a module without unwinding
// tables, or a routine called from a destructor): it ends the process here.
[[noreturn]] void on_terminate()
{
    if (!fault_thrown.empty()) end_with(fault_thrown);
    if (earlier_terminate) earlier_terminate();
    std::abort();
}

}  // namespace

const char* current_gauge()
{
    const GAUGEHDR* gauge = detail::served_gauge;
    return gauge && gauge->gauge_name ? gauge->gauge_name : "(no gauge)";
}

namespace detail {

void catch_faults()
{
    static std::once_flag once;
    std::call_once(once, [] {
        earlier_terminate = std::set_terminate(on_terminate);
        os::catch_module_faults({in_call, faulted_in_call});
        // The program and the modules share the C runtime (on Windows,
        // msvcrt.dll), so a module's exit() runs this too.
        std::atexit([] {
            if (in_call()) ended_by_module();
        });
    });
}

#if defined(_WIN32)
void guarded(const char* routine, void (*body)(void*), void* context)
{
    if (faulted) return;
    const char* outer = served_routine;
    served_routine = routine;
    const char* name = nullptr;
    try {
        name = os::guard_module_call(body, context);
    } catch (...) {
        served_routine = outer;
        throw;
    }
    served_routine = outer;
    if (name) throw fault(routine, name);
}
#endif

void unbalanced(const char* routine, int32_t moved)
{
    std::string how = moved < 0 ? "left " + std::to_string(-moved) + " bytes of its arguments on the stack"
                                : "popped " + std::to_string(moved) + " bytes more than its arguments";
    throw ModuleFault(std::string(current_gauge()) + ": its " + routine + " " + how +
                      ": the routine does not follow the __stdcall convention");
}

}  // namespace detail

}  // namespace tovrix::host

#if defined(_WIN32) && !defined(_WIN64)
// int32_t tovrix_checked_call(const void* fn, const uint32_t* args, uint32_t count, Returns kind, void* result)
//
// Keeps the stack pointer of before the pushes in esi (which every routine
// must preserve), pushes the arguments last to first, calls, measures how far
// the stack pointer moved, puts it back and stores the result: eax for an
// integer, the x87 top for a number (popped, so the x87 stack stays balanced).
asm(R"(
    .text
    .globl _tovrix_checked_call
_tovrix_checked_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %esp, %esi
    movl 16(%ebp), %ecx
    movl 12(%ebp), %edx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%edx,%ecx,4)
    jmp 1b
2:  call *8(%ebp)
    movl %esp, %edi
    subl %esi, %edi
    movl %esi, %esp
    movl 24(%ebp), %edx
    cmpl $1, 20(%ebp)
    jne 3f
    movl %eax, (%edx)
    jmp 4f
3:  cmpl $2, 20(%ebp)
    jne 4f
    fstpl (%edx)
4:  movl %edi, %eax
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
#endif
