#include "sim/module_call.h"

#include <string>

namespace tovrix::host {

const char* current_gauge()
{
    const GAUGEHDR* gauge = detail::served_gauge;
    return gauge && gauge->gauge_name ? gauge->gauge_name : "(no gauge)";
}

namespace detail {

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
