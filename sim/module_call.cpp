#include "sim/module_call.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/cleanup.h"
#include "sim/os.h"

namespace tovrix::host {

namespace {

bool faulted = false;
const char* served_routine = nullptr;

// "M: gauge G: its ROUTINE", or "M: its ROUTINE" for a routine of no gauge.
std::string running(const char* routine)
{
    const GAUGEHDR* gauge = detail::served_gauge;
    const char* module = gauge ? detail::module_declaring(gauge) : detail::module_in_hand;
    return std::string(module ? module : "(unknown module)") + ": " +
           (gauge ? std::string("gauge ") + current_gauge() + ": " : "") + "its " + (routine ? routine : "routine");
}

// A module routine called exit(): the process ends, but never as a success.
void ended_by_module()
{
    std::fflush(stdout);
    std::fprintf(stderr, "tovrix: %s ended the process\n", running(served_routine).c_str());
    std::fflush(stderr);
#if defined(_WIN32)
    detail::unload_modules_now();  // a loaded library's file cannot be removed there
#endif
    cleanup::remove_all_now();
    std::_Exit(1);
}

}  // namespace

const char* current_gauge()
{
    const GAUGEHDR* gauge = detail::served_gauge;
    return gauge && gauge->gauge_name ? gauge->gauge_name : "(no gauge)";
}

bool a_module_faulted() { return faulted; }

namespace detail {

void catch_faults() { os::catch_module_faults(ended_by_module); }

void guarded(const char* routine, void (*body)(void*), void* context)
{
    if (faulted) return;
    const char* outer = served_routine;
    served_routine = routine;
    const char* fault = nullptr;
    try {
        fault = os::guard_module_call(body, context);
    } catch (...) {
        served_routine = outer;
        throw;
    }
    served_routine = outer;
    if (!fault) return;
    faulted = true;
    throw ModuleFault(running(routine) + " faulted (" + fault + ")");
}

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
