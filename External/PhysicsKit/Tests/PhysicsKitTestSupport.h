/*
 * Builds a fresh physics world for each test and takes it apart again, checking that nothing stays
 * allocated. SetUp creates foundation, physics, scene and material in that order, handing over
 * callbacks that are members of the fixture and so outlive all of them. Tests add bodies with the
 * helpers and advance time with Step, which starts a step, runs the queued tasks on the calling
 * thread and then collects the results. Problems the kit reports gather in a list that tests
 * compare with what they expect. TearDown releases in the reverse order, and the allocator's
 * balance must then be zero.
 */
#pragma once
// The kit test fixture: a foundation with a counting allocator and recorded errors, the physics
// object, one scene stepped by hand through a deferred dispatcher, and a default material.
#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitMassProperties.h"
#include "External/PhysicsKit/KitPhysics.h"

namespace PhysicsKitTesting
{
using namespace PhysicsKit;

struct CountingAllocator : AllocatorCallback
{
    // Blocks handed out minus blocks given back. Arena blocks count too, so the zero check in
    // TearDown holds with or without an arena.
    long live = 0;
    // With an arena, shapes are handed out from its top downwards (each later shape at a lower
    // address) and never given back to it.
    char* shapeArenaBottom = nullptr;
    // Moves down with each shape, while the bottom stays fixed; the space left is the difference
    // between the two.
    char* shapeArenaTop = nullptr;
    void* allocate(size_t size, const char* typeName, const char*, int) override
    {
        ++live;
        // Rounds up to a multiple of 16, for example 20 to 32, because aligned_alloc wants a size
        // that is a multiple of the alignment. It also keeps arena blocks aligned as long as the
        // arena's top started out aligned.
        const size_t rounded = (size + 15) & ~size_t(15);
        if (shapeArenaTop != nullptr && std::string(typeName) == "Shape" &&
            size_t(shapeArenaTop - shapeArenaBottom) >= rounded)
        {
            shapeArenaTop -= rounded;
            return shapeArenaTop;
        }
        return std::aligned_alloc(16, rounded);
    }
    void deallocate(void* block) override
    {
        if (block != nullptr)
            --live;
        // Tests against the fixed bottom and the full arena size, not the moving top, so blocks
        // handed out earlier are still recognised. An arena must therefore span kShapeArenaBytes.
        // Passing one of its addresses to free would be undefined behaviour.
        const bool inArena =
            shapeArenaBottom != nullptr && block >= shapeArenaBottom && block < shapeArenaBottom + kShapeArenaBytes;
        if (!inArena)
            std::free(block);
    }
    static constexpr size_t kShapeArenaBytes = 64 * 1024;
};

struct RecordingErrors : ErrorCallback
{
    std::vector<std::pair<ErrorCode, std::string>> reports;
    void reportError(ErrorCode code, const char* message, const char*, int) override
    {
        reports.emplace_back(code, message);
    }
};

// Keeps submitted tasks until the test runs them, as a job queue nobody serves yet would.
struct DeferredDispatcher : CpuDispatcher
{
    std::vector<BaseTask*> queued;
    void submitTask(BaseTask& task) override { queued.push_back(&task); }
    uint32_t getWorkerCount() const override { return 0; }
    void RunAll()
    {
        // Tasks may submit further tasks while they run or are released, so the queue is checked
        // afresh each round. The task leaves the queue before it runs, because a submission may
        // reallocate the vector.
        while (!queued.empty())
        {
            BaseTask* task = queued.front();
            queued.erase(queued.begin());
            task->run();
            task->release();
        }
    }
};

struct DoneTask : LightCpuTask
{
    bool done = false;
    void run() override { done = true; }
    const char* getName() const override { return "Completion Task"; }
};

class PhysicsKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation = CreateFoundation(kKitVersion, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics = CreatePhysics(kKitVersion, *foundation, TolerancesScale());
        SceneDesc desc;
        desc.gravity = Vec3(0, -9.81f, 0);
        desc.cpuDispatcher = &dispatcher;
        desc.filterShader = sceneShader;
        scene = physics->createScene(desc);
        material = physics->createMaterial(0.6f, 0.6f, 0);
    }

    void TearDown() override
    {
        RigidActor* actors[64];
        // Fetches at most 64 actors at a time until none are left, relying on release to take an
        // actor out of its scene. Actors that were never added to the scene are not found here, so
        // a test must release those itself.
        while (uint32_t count = scene->getActors(kActorTypeRigidStatic | kActorTypeRigidDynamic, actors, 64))
            for (uint32_t i = 0; i < count; ++i)
                actors[i]->release();
        scene->release();
        physics->release();
        foundation->release();
        EXPECT_EQ(0, allocator.live) << "every kit allocation is given back";
    }

    void Step(float dt = 0.02f, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // A failed ASSERT leaves only this helper; the calling test carries on after it.
            ASSERT_TRUE(scene->simulate(dt));
            dispatcher.RunAll();
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    RigidDynamic* AddBox(const Vec3& position, float half = 0.5f)
    {
        RigidDynamic* body = physics->createRigidDynamic(Transform(position));
        body->createShape(Geometry::Box(Vec3(half, half, half)), *material, kShapeSimulation | kShapeSceneQuery);
        // Comes after createShape because the mass properties are worked out from the shapes the
        // body has at that moment.
        SetMassAndUpdateInertia(*body, 1);
        scene->addActor(*body);
        return body;
    }

    RigidStatic* AddGround(const Vec3& position, const Vec3& half)
    {
        RigidStatic* ground = physics->createRigidStatic(Transform(position));
        ground->createShape(Geometry::Box(half), *material, kShapeSimulation | kShapeSceneQuery);
        scene->addActor(*ground);
        return ground;
    }

    FilterShader sceneShader = nullptr; // set by a derived fixture's constructor
    CountingAllocator allocator;
    RecordingErrors errors;
    DeferredDispatcher dispatcher;
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Scene* scene = nullptr;
    Material* material = nullptr;
};
} // namespace PhysicsKitTesting
