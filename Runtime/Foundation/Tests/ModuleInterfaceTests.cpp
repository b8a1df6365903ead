/*
 * Checks the process-wide slots through which modules publish their interfaces, then the static
 * segment and box helpers of IRaycast. The slot tests walk one table of type-erased getter and
 * setter pairs, so an interface is covered by adding a row. Slots outlive a test, which makes them
 * state shared by the whole binary: a test that fills one has to put null back before it ends. The
 * raycast tests call static functions on literal boxes and segments and need no published module.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Modules/IClusterRenderer.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"

namespace
{
// Every registry entry as (getter, setter) over void*, so one table covers them all.
struct Entry
{
    // Stringised type name, streamed into failure messages because a loop over the table would
    // otherwise not tell which slot failed.
    const char* name;
    void* (*get)();
    void (*set)(void*);
};

// The lambdas capture nothing, so they convert to the plain function pointers in Entry. The setter
// casts void* back to the same Type the getter cast from, which is what keeps the round trip
// valid.
#define KAVRI_ENTRY(Type, Getter, Setter) \
    { \
#Type, [] { return static_cast<void*>(Getter()); }, [](void* p) { Setter(static_cast<Type*>(p)); } \
    }

const Entry kEntries[] = {
    KAVRI_ENTRY(IAnimation, GetIAnimation, SetIAnimation),
    KAVRI_ENTRY(IAudio, GetIAudio, SetIAudio),
    KAVRI_ENTRY(IClusterRenderer, GetIClusterRenderer, SetIClusterRenderer),
    KAVRI_ENTRY(IEnlighten, GetIEnlighten, SetIEnlighten),
    KAVRI_ENTRY(INetwork, GetINetwork, SetINetwork),
    KAVRI_ENTRY(IParticleSystem, GetIParticleSystem, SetIParticleSystem),
    KAVRI_ENTRY(IPhysics, GetIPhysics, SetIPhysics),
    KAVRI_ENTRY(IPhysics2D, GetIPhysics2D, SetIPhysics2D),
    KAVRI_ENTRY(IRaycast, GetRaycastInterface, SetRaycastInterface),
    KAVRI_ENTRY(ITerrainManager, GetITerrainManager, SetITerrainManager),
    KAVRI_ENTRY(ITerrainPhysics, GetITerrainPhysics, SetITerrainPhysics),
    KAVRI_ENTRY(ITextRendering, GetITextRendering, SetITextRendering),
    KAVRI_ENTRY(IUmbra, GetIUmbra, SetIUmbra),
};
#undef KAVRI_ENTRY
} // namespace

TEST(ModuleInterface, EveryInterfaceIsNullUntilItsModulePublishesIt)
{
    // Holds only while nothing in the test binary has left a slot filled, whatever order the tests
    // run in.
    for (const Entry& entry : kEntries)
        EXPECT_EQ(nullptr, entry.get()) << entry.name;
}

TEST(ModuleInterface, EachSlotHoldsItsOwnPointerAndCanBeCleared)
{
    // Distinct fake addresses; the registry never dereferences them.
    static char objects[sizeof(kEntries) / sizeof(kEntries[0])];
    // All slots are filled before the first is read back. If two accessors shared a slot, the
    // later write would replace the earlier address and the earlier row would fail below.
    for (size_t i = 0; i < std::size(kEntries); ++i)
        kEntries[i].set(&objects[i]);
    for (size_t i = 0; i < std::size(kEntries); ++i)
        EXPECT_EQ(&objects[i], kEntries[i].get()) << kEntries[i].name;

    for (const Entry& entry : kEntries)
        entry.set(nullptr);
    for (const Entry& entry : kEntries)
        EXPECT_EQ(nullptr, entry.get()) << entry.name;
}

TEST(ModuleInterface, ClusterRendererIsAnAbstractBaseForAnImplementation)
{
    // The empty struct can be instantiated only while the base has no pure virtual functions, so
    // adding one there stops this test from compiling.
    struct Renderer : IClusterRenderer
    {
    };
    Renderer renderer;
    SetIClusterRenderer(&renderer);
    EXPECT_EQ(&renderer, GetIClusterRenderer());
    // The renderer lives on the stack, so the slot must be cleared before the pointer dangles.
    SetIClusterRenderer(nullptr);
}

TEST(ModuleInterface, RaycastSegmentBoxIsTestedInclusivelyAgainstEveryBox)
{
    struct Case
    {
        Vector3f origin;
        Vector3f direction;
        // A multiple of direction, not a distance: (1, 1, 0) with 4 ends at (4, 4, 0) in the
        // batched form below.
        float length;
        Vector3f boxCenter;
        bool hit;
    };
    // Boxes reach 1 from their centre on each axis. The segment along x ends at 10, so a box
    // centred at 12 starts at 11 and is missed, while one centred at 11 starts at 10 and counts as
    // hit.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10.0f, Vector3f(5, 0, 0), true},
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10.0f, Vector3f(12, 0, 0), false},
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10.0f, Vector3f(11, 0, 0), true},  // touching
        {Vector3f(0, 0, 0), Vector3f(-1, 0, 0), 10.0f, Vector3f(-5, 0, 0), true}, // negative direction
        {Vector3f(0, 0, 0), Vector3f(1, 1, 0), 4.0f, Vector3f(2, 2, 0), true},    // unnormalised
        {Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10.0f, Vector3f(5, 3, 0), false},
    };
    for (const Case& c : cases)
    {
        // The far box comes first, so a search that gave up after one miss would fail the hit
        // cases.
        const AABB boxes[] = {AABB(Vector3f(100, 100, 100), Vector3f(1, 1, 1)), AABB(c.boxCenter, Vector3f(1, 1, 1))};
        const Ray ray(c.origin, c.direction);
        EXPECT_EQ(c.hit, IRaycast::IntersectAny(ray, c.length, boxes, 2)) << c.boxCenter.x << ", " << c.boxCenter.y;
        // The same segment given by its two end points; both overloads must answer alike.
        const BatchedRaycast batched = {0, c.origin, c.origin + c.direction * c.length};
        EXPECT_EQ(c.hit, IRaycast::IntersectAny(batched, boxes, 2)) << c.boxCenter.x << ", " << c.boxCenter.y;
        EXPECT_FALSE(IRaycast::IntersectAny(ray, c.length, boxes, 1)); // only the far box
    }
    EXPECT_FALSE(IRaycast::IntersectAny(Ray(Vector3f(), Vector3f(1, 0, 0)), 1.0f, nullptr, 0));
}

TEST(ModuleInterface, BatchBoxEnclosesEveryStartAndEndPoint)
{
    // The end point is lower in y but higher in x and z, so each corner of the box has to mix
    // components of both points.
    const BatchedRaycast one[] = {{0, Vector3f(0, 0, 0), Vector3f(1, -2, 3)}};
    const MinMaxAABB box = IRaycast::ComputeBatchAABB(one, 1);
    EXPECT_EQ(Vector3f(0, -2, 0), box.GetMin());
    EXPECT_EQ(Vector3f(1, 0, 3), box.GetMax());

    const BatchedRaycast two[] = {{0, Vector3f(0, 0, 0), Vector3f(1, -2, 3)},
                                  {1, Vector3f(-4, 5, 1), Vector3f(2, 2, 2)}};
    // Each entry supplies some of the bounds: x and the upper y come from the second, the lower y
    // and both z bounds from the first.
    const MinMaxAABB both = IRaycast::ComputeBatchAABB(two, 2);
    EXPECT_EQ(Vector3f(-4, -2, 0), both.GetMin());
    EXPECT_EQ(Vector3f(2, 5, 3), both.GetMax());

    // An empty batch gives an invalid box, not a zero-sized one at the origin, so IsValid has to
    // be checked before the bounds are used.
    EXPECT_FALSE(IRaycast::ComputeBatchAABB(nullptr, 0).IsValid());
}
