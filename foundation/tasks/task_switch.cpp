#include "foundation/tasks/task_switch.h"

#include <windows.h>

#include "foundation/tasks/assert.h"
#include "foundation/tasks/stack_switch.h"
#include "foundation/tasks/tasks.h"

struct TaskStack {
    void* fiber;         // with fibers
    StackContext saved;  // with the switch of our own
    void* region;        // our own stack's reserved region (null for the main stack)
    TaskStackEntry entry;
    void* argument;
};

namespace {

typedef LPVOID(WINAPI* ConvertThreadToFiberCall)(LPVOID);
typedef LPVOID(WINAPI* CreateFiberCall)(SIZE_T, LPFIBER_START_ROUTINE, LPVOID);
typedef void(WINAPI* SwitchToFiberCall)(LPVOID);
typedef void(WINAPI* DeleteFiberCall)(LPVOID);
typedef BOOL(WINAPI* ConvertFiberToThreadCall)();

struct FiberCalls {
    ConvertThreadToFiberCall convertThreadToFiber;
    CreateFiberCall createFiber;
    SwitchToFiberCall switchToFiber;
    DeleteFiberCall deleteFiber;
    ConvertFiberToThreadCall convertFiberToThread;  // Windows XP and later; may be null
};

// One page of no access under each stack of our own, so that running off
// its end faults instead of writing into the next one.
constexpr SIZE_T kGuardSize = 4096;

FiberCalls g_Fibers;
bool g_UseFibers = false;
TaskStack g_MainStack;
bool g_ConvertedThread = false;
// Where the thread stays a fiber because the system cannot convert it
// back (before Windows XP), that fiber is taken again at the next start.
void* g_KeptThreadFiber = nullptr;
DWORD g_KeptFiberThread = 0;

template <typename Call>
Call Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool BindFiberCalls() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    g_Fibers.convertThreadToFiber = Bind<ConvertThreadToFiberCall>(kernel, "ConvertThreadToFiber");
    g_Fibers.createFiber = Bind<CreateFiberCall>(kernel, "CreateFiber");
    g_Fibers.switchToFiber = Bind<SwitchToFiberCall>(kernel, "SwitchToFiber");
    g_Fibers.deleteFiber = Bind<DeleteFiberCall>(kernel, "DeleteFiber");
    g_Fibers.convertFiberToThread = Bind<ConvertFiberToThreadCall>(kernel, "ConvertFiberToThread");
    return g_Fibers.convertThreadToFiber && g_Fibers.createFiber && g_Fibers.switchToFiber &&
           g_Fibers.deleteFiber;
}

bool OwnSwitchRequested() {
    char value[8];
    DWORD length = GetEnvironmentVariableA("VELWIN_TASK_SWITCH", value, sizeof value);
    return length == 3 && lstrcmpiA(value, "own") == 0;
}

// GetCurrentFiber reads the thread block through an intrinsic that gcc's
// bounds check misreads as an access to a zero-length array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
void* FiberOfThisThread() { return GetCurrentFiber(); }
#pragma GCC diagnostic pop

void* MainFiber() {
    DWORD thread = GetCurrentThreadId();
    if (g_KeptThreadFiber && g_KeptFiberThread == thread) return g_KeptThreadFiber;
    void* fiber = g_Fibers.convertThreadToFiber(nullptr);
    if (fiber) {
        g_ConvertedThread = true;
        return fiber;
    }
    // The thread is a fiber already (Windows XP and later refuse a second
    // conversion).
    VEL_ASSERT(GetLastError() == ERROR_ALREADY_FIBER);
    g_ConvertedThread = false;
    return FiberOfThisThread();
}

void WINAPI FiberStart(void* parameter) {
    TaskStack* stack = static_cast<TaskStack*>(parameter);
    stack->entry(stack->argument);
}

}  // namespace

void StartTaskSwitch() {
    g_UseFibers = BindFiberCalls() && !OwnSwitchRequested();
    g_MainStack = TaskStack{nullptr, StackContext{nullptr}, nullptr, nullptr, nullptr};
    g_ConvertedThread = false;
    if (g_UseFibers) {
        g_MainStack.fiber = MainFiber();
        VEL_ASSERT(g_MainStack.fiber != nullptr);
    }
}

void StopTaskSwitch() {
    if (g_UseFibers && g_ConvertedThread) {
        if (g_Fibers.convertFiberToThread) {
            g_Fibers.convertFiberToThread();
        } else {
            g_KeptThreadFiber = g_MainStack.fiber;
            g_KeptFiberThread = GetCurrentThreadId();
        }
    }
    g_ConvertedThread = false;
    g_MainStack.fiber = nullptr;
}

bool TaskSwitchUsesFibers() { return g_UseFibers; }

TaskStack* MainTaskStack() { return &g_MainStack; }

TaskStack* NewTaskStack(TaskStackEntry entry, void* argument) {
    TaskStack* stack = static_cast<TaskStack*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(TaskStack)));
    if (!stack) return nullptr;
    stack->entry = entry;
    stack->argument = argument;
    if (g_UseFibers) {
        stack->fiber = g_Fibers.createFiber(kTaskStackSize, FiberStart, stack);
        if (stack->fiber) return stack;
    } else {
        stack->region = VirtualAlloc(nullptr, kGuardSize + kTaskStackSize, MEM_RESERVE | MEM_COMMIT,
                                     PAGE_READWRITE);
        DWORD previous;
        if (stack->region &&
            VirtualProtect(stack->region, kGuardSize, PAGE_NOACCESS, &previous)) {
            PrepareStackContext(&stack->saved, static_cast<char*>(stack->region) + kGuardSize,
                                kTaskStackSize, entry, argument);
            return stack;
        }
        if (stack->region) VirtualFree(stack->region, 0, MEM_RELEASE);
    }
    HeapFree(GetProcessHeap(), 0, stack);
    return nullptr;
}

void DeleteTaskStack(TaskStack* stack) {
    if (stack->fiber) g_Fibers.deleteFiber(stack->fiber);
    if (stack->region) VirtualFree(stack->region, 0, MEM_RELEASE);
    HeapFree(GetProcessHeap(), 0, stack);
}

void* TaskStackBlock(const TaskStack* stack) {
    return stack->region ? static_cast<char*>(stack->region) + kGuardSize : nullptr;
}

void SwitchTaskStack(TaskStack* running, TaskStack* next) {
    if (g_UseFibers) {
        g_Fibers.switchToFiber(next->fiber);
    } else {
        SwitchStackContext(&running->saved, &next->saved);
    }
}
