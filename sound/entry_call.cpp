#include "sound/entry_call.h"

#if defined(_WIN32) && !defined(_WIN64)

// Pushes `count` 4-byte arguments last to first, calls, and restores the
// stack pointer from esi, which both conventions preserve; the result is eax.
extern "C" int32_t sound_entry_call(FARPROC entry, const uint32_t* args, uint32_t count);
asm(R"(
    .text
    .globl _sound_entry_call
_sound_entry_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    movl %esp, %esi
    movl 16(%ebp), %ecx
    movl 12(%ebp), %edx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%edx,%ecx,4)
    jmp 1b
2:  call *8(%ebp)
    movl %esi, %esp
    popl %esi
    popl %ebp
    ret
)");

namespace {

uint32_t cell(const char* text) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)); }

}  // namespace

int32_t call_sound_entry(FARPROC entry, const char* path, const char* id, int32_t loop)
{
    const uint32_t args[] = {cell(path), cell(id), static_cast<uint32_t>(loop)};
    return sound_entry_call(entry, args, 3);
}

int32_t call_sound_entry(FARPROC entry, const char* id)
{
    const uint32_t args[] = {cell(id)};
    return sound_entry_call(entry, args, 1);
}

int32_t call_sound_entry(FARPROC entry) { return sound_entry_call(entry, nullptr, 0); }

#else

namespace {

// The plain function type in between keeps the conversion free of cast
// warnings on every platform.
template <typename Fn>
Fn typed(FARPROC entry)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(entry));
}

}  // namespace

int32_t call_sound_entry(FARPROC entry, const char* path, const char* id, int32_t loop)
{
    return typed<int32_t (*)(const char*, const char*, int32_t)>(entry)(path, id, loop);
}

int32_t call_sound_entry(FARPROC entry, const char* id) { return typed<int32_t (*)(const char*)>(entry)(id); }

int32_t call_sound_entry(FARPROC entry) { return typed<int32_t (*)()>(entry)(); }

#endif
