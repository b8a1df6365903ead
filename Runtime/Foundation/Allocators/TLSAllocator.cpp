#include "Runtime/Foundation/Allocators/TLSAllocator.h"
#include <new>
#include "Runtime/Foundation/Allocators/StackAllocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"

namespace
{
// The calling thread's stack allocator. Process-wide, which is why only one front may exist.
thread_local StackAllocator* t_CurrentAllocator = nullptr;

std::atomic<int> s_InstanceCount{0};

// The lock guarding registration in the table. Built on first use in static storage and never
// destroyed, so that threads cleaning up during process exit can still take it.
EngineMutex& GetTableLock()
{
    alignas(EngineMutex) static unsigned char storage[sizeof(EngineMutex)];
    static EngineMutex* mutex = new (storage) EngineMutex();
    return *mutex;
}

// Built during static initialisation, before any thread but the main one exists.
struct TableLockInitializer
{
    TableLockInitializer() { GetTableLock(); }
} s_TableLockInitializer;
}

TLSAllocator::TLSAllocator(const char* name) : BaseAllocator(name)
{
    for (std::atomic<StackAllocator*>& entry : m_Threads)
        entry.store(nullptr, std::memory_order_relaxed);
    if (s_InstanceCount.fetch_add(1, std::memory_order_relaxed) != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
}

TLSAllocator::~TLSAllocator() { s_InstanceCount.fetch_sub(1, std::memory_order_relaxed); }

StackAllocator* TLSAllocator::GetCurrentAllocator() const { return t_CurrentAllocator; }

bool TLSAllocator::IsAssigned() const { return t_CurrentAllocator != nullptr; }

void* TLSAllocator::Allocate(size_t size, int alignment)
{
    StackAllocator* stack = t_CurrentAllocator;
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

void* TLSAllocator::Reallocate(void* pointer, size_t size, int alignment)
{
    StackAllocator* stack = t_CurrentAllocator;
    return stack != nullptr ? stack->Reallocate(pointer, size, alignment) : nullptr;
}

void TLSAllocator::Deallocate(void* pointer)
{
    if (StackAllocator* stack = t_CurrentAllocator)
        stack->Deallocate(pointer);
}

bool TLSAllocator::TryDeallocate(void* pointer)
{
    StackAllocator* stack = t_CurrentAllocator;
    return stack != nullptr && stack->TryDeallocate(pointer);
}

bool TLSAllocator::Contains(const void* pointer)
{
    StackAllocator* stack = t_CurrentAllocator;
    return stack != nullptr && stack->Contains(pointer);
}

size_t TLSAllocator::GetPointerSize(void* pointer)
{
    StackAllocator* stack = t_CurrentAllocator;
    return stack != nullptr ? stack->GetPointerSize(pointer) : 0;
}

size_t TLSAllocator::SumOverThreads(size_t (BaseAllocator::*query)() const) const
{
    // Under the lock: a thread that ends meanwhile destroys its stack right after leaving the
    // table, so an entry read without it could be freed while it is being asked.
    EngineMutex::AutoLock lock(GetTableLock());
    size_t total = 0;
    for (const std::atomic<StackAllocator*>& entry : m_Threads)
        if (StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += (stack->*query)();
    return total;
}

size_t TLSAllocator::GetAllocatedMemorySize() const { return SumOverThreads(&BaseAllocator::GetAllocatedMemorySize); }

size_t TLSAllocator::GetReservedMemorySize() const { return SumOverThreads(&BaseAllocator::GetReservedMemorySize); }

size_t TLSAllocator::GetBookKeepingMemorySize() const
{
    return SumOverThreads(&BaseAllocator::GetBookKeepingMemorySize);
}

void TLSAllocator::ThreadInitialize(BaseAllocator* stackAllocator)
{
    // A thread set up twice gives up its previous stack rather than leaking it.
    if (t_CurrentAllocator != nullptr && t_CurrentAllocator != stackAllocator)
        ThreadCleanup();

    StackAllocator* stack = static_cast<StackAllocator*>(stackAllocator);
    t_CurrentAllocator = stack;
    if (stack == nullptr)
        return;

    EngineMutex::AutoLock lock(GetTableLock());
    for (std::atomic<StackAllocator*>& entry : m_Threads)
    {
        if (entry.load(std::memory_order_relaxed) == stack)
            return;
    }
    for (std::atomic<StackAllocator*>& entry : m_Threads)
    {
        if (entry.load(std::memory_order_relaxed) == nullptr)
        {
            entry.store(stack, std::memory_order_release);
            return;
        }
    }
    // All entries taken: the thread still works, it is only missing from the statistics.
}

void TLSAllocator::ThreadCleanup()
{
    StackAllocator* stack = t_CurrentAllocator;
    if (stack == nullptr)
        return;
    t_CurrentAllocator = nullptr;
    {
        EngineMutex::AutoLock lock(GetTableLock());
        for (std::atomic<StackAllocator*>& entry : m_Threads)
        {
            if (entry.load(std::memory_order_relaxed) == stack)
            {
                entry.store(nullptr, std::memory_order_release);
                break;
            }
        }
    }
    KAVRI_DELETE(stack, kMemManager);
}

void TLSAllocator::FrameMaintenance(bool cleanup)
{
    if (StackAllocator* stack = t_CurrentAllocator)
        stack->FrameMaintenance(cleanup);
}
