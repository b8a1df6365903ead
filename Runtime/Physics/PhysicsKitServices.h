#pragma once
// The three services the physics kit takes from the engine: kit memory from the engine
// allocator under kMemPhysics, kit messages into the engine log, and kit tasks as jobs of the
// engine's job queue. One object of each lives for the whole process.
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitTasks.h"

class PhysicsAllocator : public PhysicsKit::AllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* block) override;
};

class PhysicsErrorReporter : public PhysicsKit::ErrorCallback
{
public:
    // Debug information: a plain log line; debug and performance warnings: nothing; every other
    // code: an error naming the kit's file and line.
    void reportError(PhysicsKit::ErrorCode code, const char* message, const char* file, int line) override;
};

class PhysicsCpuDispatcher : public PhysicsKit::CpuDispatcher
{
public:
    // One job per task on the engine's job queue (the task runs, then releases itself); without
    // a job queue the task runs at once.
    void submitTask(PhysicsKit::BaseTask& task) override;
    uint32_t getWorkerCount() const override;
};

PhysicsAllocator& GetPhysicsAllocator();
PhysicsErrorReporter& GetPhysicsErrorReporter();
PhysicsCpuDispatcher& GetPhysicsCpuDispatcher();
