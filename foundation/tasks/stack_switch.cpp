#include "foundation/tasks/stack_switch.h"

#include <cstdint>

// The saved frame, from the stored stack pointer up:
//   i386:   x87 control word; on Windows the thread block's exception list
//           head, stack base and stack limit; edi, esi, ebx, ebp; resume address.
//   x86_64: MXCSR and x87 control word; on Windows the thread block's
//           stack base and limit, xmm6-xmm15, r15, r14, r13, r12, rdi, rsi,
//           rbx, rbp (the registers the Windows x64 convention preserves);
//           elsewhere r15, r14, r13, r12, rbx, rbp (System V); resume address.
// A new stack resumes in vel_stack_start with the entry in ebx/rbx and the
// argument in esi/rsi (r12 under System V), and with a zero word where a
// return address would lie, which ends every walk of the stack there.

#if defined(__i386__)

#if defined(_WIN32)
#define VEL_SAVE_THREAD_BLOCK "pushl %fs:0\n pushl %fs:4\n pushl %fs:8\n"
#define VEL_LOAD_THREAD_BLOCK "popl %fs:8\n popl %fs:4\n popl %fs:0\n"
#define VEL_THREAD_BLOCK_WORDS 3
#else
#define VEL_SAVE_THREAD_BLOCK ""
#define VEL_LOAD_THREAD_BLOCK ""
#define VEL_THREAD_BLOCK_WORDS 0
#endif

asm(".text\n"
    ".globl vel_switch_stack\n"
    "vel_switch_stack:\n"
    " movl 4(%esp), %eax\n"
    " movl 8(%esp), %edx\n"
    " pushl %ebp\n pushl %ebx\n pushl %esi\n pushl %edi\n"
    VEL_SAVE_THREAD_BLOCK
    " subl $4, %esp\n"
    " fnstcw (%esp)\n"
    " movl %esp, (%eax)\n"
    " movl (%edx), %esp\n"
    " fldcw (%esp)\n"
    " addl $4, %esp\n"
    VEL_LOAD_THREAD_BLOCK
    " popl %edi\n popl %esi\n popl %ebx\n popl %ebp\n"
    " ret\n"
    "vel_stack_start:\n"
    " subl $8, %esp\n"
    " pushl %esi\n"
    " call *%ebx\n"
    " ud2\n");

#elif defined(__x86_64__) && defined(_WIN32)

asm(".text\n"
    ".globl vel_switch_stack\n"
    "vel_switch_stack:\n"
    " pushq %rbp\n pushq %rbx\n pushq %rsi\n pushq %rdi\n"
    " pushq %r12\n pushq %r13\n pushq %r14\n pushq %r15\n"
    " subq $160, %rsp\n"
    " movups %xmm6, 0(%rsp)\n movups %xmm7, 16(%rsp)\n movups %xmm8, 32(%rsp)\n"
    " movups %xmm9, 48(%rsp)\n movups %xmm10, 64(%rsp)\n movups %xmm11, 80(%rsp)\n"
    " movups %xmm12, 96(%rsp)\n movups %xmm13, 112(%rsp)\n movups %xmm14, 128(%rsp)\n"
    " movups %xmm15, 144(%rsp)\n"
    " pushq %gs:8\n pushq %gs:16\n"
    " subq $8, %rsp\n"
    " stmxcsr (%rsp)\n fnstcw 4(%rsp)\n"
    " movq %rsp, (%rcx)\n"
    " movq (%rdx), %rsp\n"
    " ldmxcsr (%rsp)\n fldcw 4(%rsp)\n"
    " addq $8, %rsp\n"
    " popq %gs:16\n popq %gs:8\n"
    " movups 0(%rsp), %xmm6\n movups 16(%rsp), %xmm7\n movups 32(%rsp), %xmm8\n"
    " movups 48(%rsp), %xmm9\n movups 64(%rsp), %xmm10\n movups 80(%rsp), %xmm11\n"
    " movups 96(%rsp), %xmm12\n movups 112(%rsp), %xmm13\n movups 128(%rsp), %xmm14\n"
    " movups 144(%rsp), %xmm15\n"
    " addq $160, %rsp\n"
    " popq %r15\n popq %r14\n popq %r13\n popq %r12\n"
    " popq %rdi\n popq %rsi\n popq %rbx\n popq %rbp\n"
    " ret\n"
    // Unwind data that pops the 40 bytes below and then the zero word, so
    // that exception dispatch and stack walks end on this frame.
    ".seh_proc vel_stack_start\n"
    "vel_stack_start:\n"
    " subq $40, %rsp\n"
    " .seh_stackalloc 40\n"
    " .seh_endprologue\n"
    " movq %rsi, %rcx\n"
    " call *%rbx\n"
    " ud2\n"
    " .seh_endproc\n");

#elif defined(__x86_64__)

// The System V convention of the host build: rbx, rbp and r12-r15 are
// preserved, and the argument travels in rdi.
asm(".text\n"
    ".globl vel_switch_stack\n"
    "vel_switch_stack:\n"
    " pushq %rbp\n pushq %rbx\n pushq %r12\n pushq %r13\n pushq %r14\n pushq %r15\n"
    " subq $8, %rsp\n"
    " stmxcsr (%rsp)\n fnstcw 4(%rsp)\n"
    " movq %rsp, (%rdi)\n"
    " movq (%rsi), %rsp\n"
    " ldmxcsr (%rsp)\n fldcw 4(%rsp)\n"
    " addq $8, %rsp\n"
    " popq %r15\n popq %r14\n popq %r13\n popq %r12\n popq %rbx\n popq %rbp\n"
    " ret\n"
    "vel_stack_start:\n"
    " subq $8, %rsp\n"
    " movq %r12, %rdi\n"
    " call *%rbx\n"
    " ud2\n");

#else
#error "the task switch of our own is written for i386 and for x86_64"
#endif

extern "C" void StackStart() __asm__("vel_stack_start");

namespace {

typedef uintptr_t Word;

#if defined(__i386__) && defined(_WIN32)
// The thread's outermost exception record, which lies at the top of its
// stack for as long as the thread lives: a new stack begins its chain there,
// so that a fault inside it reaches the system's last handler.
Word OutermostExceptionRecord() {
    Word record;
    asm volatile("movl %%fs:0, %0" : "=r"(record));
    for (;;) {
        Word next = *reinterpret_cast<const Word*>(record);
        if (next == ~Word(0)) return record;
        record = next;
    }
}
#endif

uint16_t CurrentFpuControl() {
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

}  // namespace

void PrepareStackContext(StackContext* context, void* block, size_t size, StackEntry entry,
                         void* argument) {
    Word low = reinterpret_cast<Word>(block);
    Word top = (low + size) & ~Word(15);
    // The entry stack pointer sits where a just-called function would find
    // it (one word off 16-byte alignment), on a zero word, with one more
    // zero word above.
    Word* start = reinterpret_cast<Word*>(top - 32 + (sizeof(Word) == 8 ? 8 : 12));
    start[0] = 0;
    start[1] = 0;
#if defined(__i386__)
    Word* frame = start - (6 + VEL_THREAD_BLOCK_WORDS);
    int n = 0;
    frame[n++] = CurrentFpuControl();
#if defined(_WIN32)
    frame[n++] = low;                         // stack limit
    frame[n++] = top;                         // stack base
    frame[n++] = OutermostExceptionRecord();  // exception list head
#endif
    frame[n++] = 0;                                   // edi
    frame[n++] = reinterpret_cast<Word>(argument);    // esi
    frame[n++] = reinterpret_cast<Word>(entry);       // ebx
    frame[n++] = 0;                                   // ebp
    frame[n++] = reinterpret_cast<Word>(&StackStart);  // resume address
#elif defined(_WIN32)
    Word* frame = start - (3 + 20 + 9);
    uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    frame[0] = Word(mxcsr) | (Word(CurrentFpuControl()) << 32);
    frame[1] = low;  // stack limit
    frame[2] = top;  // stack base
    for (int i = 3; i < 23; ++i) frame[i] = 0;  // xmm6-xmm15
    Word* registers = frame + 23;  // r15, r14, r13, r12, rdi, rsi, rbx, rbp
    for (int i = 0; i < 8; ++i) registers[i] = 0;
    registers[5] = reinterpret_cast<Word>(argument);
    registers[6] = reinterpret_cast<Word>(entry);
    registers[8] = reinterpret_cast<Word>(&StackStart);  // resume address
#else
    Word* frame = start - (1 + 6 + 1);
    uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    frame[0] = Word(mxcsr) | (Word(CurrentFpuControl()) << 32);
    frame[1] = 0;                                   // r15
    frame[2] = 0;                                   // r14
    frame[3] = 0;                                   // r13
    frame[4] = reinterpret_cast<Word>(argument);    // r12
    frame[5] = reinterpret_cast<Word>(entry);       // rbx
    frame[6] = 0;                                   // rbp
    frame[7] = reinterpret_cast<Word>(&StackStart);  // resume address
#endif
    context->stackPointer = frame;
}
