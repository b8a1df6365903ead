/*
 * Adapts the engine's memory, log and job queue to the callback interfaces the physics kit calls.
 * Kit start-up receives the allocator and the error reporter, and the main scene receives the
 * dispatcher. Tasks then reach submitTask and go through RunKitTask, as a job or directly on the
 * calling thread.
 */
#include "Runtime/Physics/PhysicsKitServices.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

void* PhysicsAllocator::allocate(size_t size, const char*, const char*, int)
{
    // Blocks are aligned to 16 bytes whatever their size.
    return KAVRI_MALLOC_ALIGNED(kMemPhysics, size, 16);
}

void PhysicsAllocator::deallocate(void* block) { KAVRI_FREE(kMemPhysics, block); }

void PhysicsErrorReporter::reportError(PhysicsKit::ErrorCode code, const char* message, const char* file, int line)
{
    switch (code)
    {
        case PhysicsKit::kErrorDebugInfo: DebugStringToFile(message, 0, __FILE__, __LINE__, kLog); break;
        case PhysicsKit::kErrorDebugWarning:
        case PhysicsKit::kErrorPerfWarning: break;
        default: DebugStringToFile(message, 0, file, line, kError); break;
    }
}

namespace
{
void RunKitTask(void* userData)
{
    auto* task = static_cast<PhysicsKit::BaseTask*>(userData);
    task->run();
    // The task is not touched after release, since it may no longer be valid then.
    task->release();
}
} // namespace

void PhysicsCpuDispatcher::submitTask(PhysicsKit::BaseTask& task)
{
    JobQueue* queue = JobQueueInternal::GetJobQueuePointer();
    if (queue == nullptr)
    {
        RunKitTask(&task);
        return;
    }
    queue->ScheduleJob(&RunKitTask, &task, JobGroupID(), kHighJobPriority);
}

uint32_t PhysicsCpuDispatcher::getWorkerCount() const
{
    // Zero workers agrees with submitTask, which runs tasks on the calling thread when there is no
    // queue.
    return JobQueueInternal::GetJobQueuePointer() != nullptr ? static_cast<uint32_t>(GetJobQueueThreadCount()) : 0;
}

PhysicsAllocator& GetPhysicsAllocator()
{
    // A function-local static is built on the first call, so start-up order between source files
    // does not matter.
    static PhysicsAllocator s_Allocator;
    return s_Allocator;
}

PhysicsErrorReporter& GetPhysicsErrorReporter()
{
    static PhysicsErrorReporter s_Reporter;
    return s_Reporter;
}

PhysicsCpuDispatcher& GetPhysicsCpuDispatcher()
{
    static PhysicsCpuDispatcher s_Dispatcher;
    return s_Dispatcher;
}
