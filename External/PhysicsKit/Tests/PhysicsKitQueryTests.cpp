// Queries, pair filtering, contact and trigger reports and cooked meshes of the kit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitMesh.h"
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace PhysicsKit;
using PhysicsKitTesting::PhysicsKitTest;

namespace
{
// Checks what a scene finds, filters and reports, and what mesh cooking accepts. The fixture
// chooses a layer-based filter shader and offers helpers that place static boxes and cook triangle
// meshes, while small callbacks collect touches and events for comparison. Mesh data travels
// through this in-memory stream: cooking appends bytes to it, and the physics object then reads
// them back from the start. Expected distances follow from box faces lying half a unit from their
// centres unless a test gives another size.
struct ByteStream : OutputStream, InputStream
{
    std::vector<unsigned char> bytes;
    size_t readAt = 0;
    uint32_t write(const void* source, uint32_t count) override
    {
        bytes.insert(bytes.end(), static_cast<const unsigned char*>(source),
                     static_cast<const unsigned char*>(source) + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        // A read past the end is cut to what is left, and zero once nothing is. With 12 bytes
        // stored, a request for 16 returns 12 and the next returns 0, which is how a loader
        // notices a stream that stops early.
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, bytes.size() - readAt));
        std::memcpy(destination, bytes.data() + readAt, n);
        readAt += n;
        return n;
    }
};

struct Touches : HitCallback
{
    // Two entries, deliberately fewer than the tests' larger results, so those hits must come in
    // several batches.
    QueryHit buffer[2];
    std::vector<QueryHit> all;
    Touches() : HitCallback(buffer, 2) {}
    bool processTouches(const QueryHit* hits, uint32_t count) override
    {
        // Copied out because the same buffer is handed over again for the next batch.
        all.insert(all.end(), hits, hits + count);
        // True asks for the query to go on; false would end it with hits still to come.
        return true;
    }
};

// Takes every shape as a touch.
struct TouchAll : QueryFilterCallback
{
    // Takes effect when the query sets kQueryPrefilter. As nothing blocks, no hit shortens the ray
    // or hides the shapes behind it.
    QueryHitType preFilter(const FilterData&, const Shape&, const RigidActor&) override { return QueryHitType::kTouch; }
    QueryHitType postFilter(const FilterData&, const QueryHit&) override { return QueryHitType::kTouch; }
};

// Word 0 is the layer; layers 1 and 2 never meet; pairs report found, persisting and lost.
uint32_t LayerShader(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1,
                     uint32_t& pairFlags, const void*, uint32_t)
{
    // Both orders are tested because either shape of the pair may come first.
    if ((data0.word0 == 1 && data1.word0 == 2) || (data0.word0 == 2 && data1.word0 == 1))
        return kFilterSuppress;
    // One trigger is enough to make the whole pair a trigger pair.
    bool trigger = ((attributes0 | attributes1) & kFilterObjectTrigger) != 0;
    // Trigger pairs leave out the solve flag, so an overlap is reported without pushing the bodies
    // apart. They ask for no persisting events either, which is why the trigger test expects
    // exactly two entries.
    pairFlags = trigger ? (kPairNotifyTouchFound | kPairNotifyTouchLost)
                        : (kPairSolveContact | kPairDetectDiscreteContact | kPairNotifyTouchFound |
                           kPairNotifyTouchPersists | kPairNotifyTouchLost | kPairNotifyContactPoints);
    return kFilterDefault;
}

struct RecordedEvents : SimulationEventCallback
{
    std::vector<std::string> log;
    uint32_t lastPointCount = 0;
    void onContact(const ContactPairHeader&, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t e = pairs[i].events;
            // Found is tested before lost, and an event with neither bit is logged as persisting.
            log.push_back((e & kPairNotifyTouchFound) ? "found" : (e & kPairNotifyTouchLost) ? "lost" : "persists");
            // Overwritten by each pair in turn, so it describes the latest one reported.
            lastPointCount = pairs[i].contactCount;
        }
    }
    void onTrigger(const TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            log.push_back(pairs[i].status == kPairNotifyTouchFound ? "trigger found" : "trigger lost");
    }
};

class KitQueryTest : public PhysicsKitTest
{
protected:
    // Done in the constructor because gtest runs it before SetUp.
    KitQueryTest() { sceneShader = &LayerShader; }

    // Makes a 1 m cube and returns its shape. The same layer goes into both the simulation and the
    // query filter data.
    Shape* StaticBox(const Vec3& position, uint32_t flags = kShapeSimulation | kShapeSceneQuery, uint32_t layer = 0)
    {
        RigidStatic* actor = physics->createRigidStatic(Transform(position));
        Shape* shape = actor->createShape(Geometry::Box(Vec3(0.5f, 0.5f, 0.5f)), *material, flags);
        FilterData data;
        data.word0 = layer;
        shape->setSimulationFilterData(data);
        shape->setQueryFilterData(data);
        // Added last, so the scene first meets the shape with its layer already set and needs no
        // refiltering.
        scene->addActor(*actor);
        return shape;
    }

    // Returns null both when cooking refuses the mesh and when the cooked bytes cannot be loaded.
    TriangleMesh* CookTriangles(const std::vector<Vec3>& points, const std::vector<uint32_t>& indices)
    {
        TriangleMeshDesc desc;
        desc.points = {static_cast<uint32_t>(points.size()), sizeof(Vec3), points.data()};
        // Count, stride and data: nine indices become three triangles of 12 bytes each. The
        // descriptor only points into the vectors, so they must stay alive and unchanged until
        // cooking is done.
        desc.triangles = {static_cast<uint32_t>(indices.size() / 3), 3 * sizeof(uint32_t), indices.data()};
        Cooking* cooking = CreateCooking(kKitVersion, *foundation, CookingParams());
        ByteStream stream;
        bool cooked = cooking->cookTriangleMesh(desc, stream);
        // Can go before the mesh is created, since the result lives in the stream.
        cooking->release();
        return cooked ? physics->createTriangleMesh(stream) : nullptr;
    }
};

bool RaycastClosest(Scene& scene, const Vec3& origin, const Vec3& direction, float distance, QueryHit& hit,
                    uint32_t flags = kQueryStatic | kQueryDynamic)
{
    // With no touch buffer the query has just the single blocking hit to fill, which is the
    // closest one.
    HitCallback hits(nullptr, 0);
    QueryFilterData filter;
    filter.flags = flags;
    bool found = scene.raycast(origin, direction, distance, hits, kHitPosition | kHitNormal, filter, nullptr);
    // Copied on a miss too, so callers must look at the return value before using the hit.
    hit = hits.block;
    return found;
}
} // namespace

TEST_F(KitQueryTest, RaycastsFindTheClosestShapeWithinTheDistance)
{
    StaticBox(Vec3(0, 0, 5));
    StaticBox(Vec3(0, 0, 10));
    RigidDynamic* body = AddBox(Vec3(0, 0, 20));
    struct Case
    {
        Vec3 origin, direction;
        float distance;
        uint32_t flags;
        bool hit;
        float hitDistance;
    };
    const float infinite = std::numeric_limits<float>::max();
    // Front faces lie at z 4.5, 9.5 and 19.5. From z 7 the next face is 9.5 - 7 = 2.5 away, and
    // 4.4 stops just short of the first. From z 15 only the dynamic body is ahead, so the flags
    // alone decide between a miss and 19.5 - 15 = 4.5.
    const Case cases[] = {
        {Vec3(0, 0, 0), Vec3(0, 0, 1), 100, kQueryStatic | kQueryDynamic, true, 4.5f},
        {Vec3(0, 0, 0), Vec3(0, 0, 1), 4.4f, kQueryStatic | kQueryDynamic, false, 0},
        {Vec3(0, 0, 0), Vec3(0, 0, 1), infinite, kQueryStatic | kQueryDynamic, true, 4.5f},
        {Vec3(0, 0, 7), Vec3(0, 0, 1), 100, kQueryStatic | kQueryDynamic, true, 2.5f},
        {Vec3(0, 0, 15), Vec3(0, 0, 1), 100, kQueryStatic, false, 0},
        {Vec3(0, 0, 15), Vec3(0, 0, 1), 100, kQueryDynamic, true, 4.5f},
        {Vec3(0, 3, 0), Vec3(0, 0, 1), 100, kQueryStatic | kQueryDynamic, false, 0},
    };
    for (const Case& c : cases)
    {
        QueryHit hit;
        ASSERT_EQ(c.hit, RaycastClosest(*scene, c.origin, c.direction, c.distance, hit, c.flags)) << c.origin.z;
        if (c.hit)
        {
            EXPECT_NEAR(c.hitDistance, hit.distance, 1e-3f) << c.origin.z;
            // The normal points back towards the ray's origin.
            EXPECT_NEAR(-1.0f, hit.normal.z, 1e-3f);
            // A box has no triangles to name, so the index stays at -1.
            EXPECT_EQ(-1, hit.faceIndex);
        }
    }
    // A body that moves is found where it is now.
    body->setGlobalPose(Transform(Vec3(0, 0, 2)));
    QueryHit hit;
    // No step comes between the move and this ray, so the query must already see the new pose. The
    // body's front at 1.5 is now nearer than the static box at 4.5.
    ASSERT_TRUE(RaycastClosest(*scene, Vec3(0, 0, 0), Vec3(0, 0, 1), 100, hit));
    EXPECT_EQ(body, hit.actor);
    EXPECT_TRUE(errors.reports.empty());
}

// Rays meet a box turned an eighth of a turn about Y (half size 1 at
// the origin: its faces are x + z = +-sqrt 2 and x - z = +-sqrt 2) exactly where its faces are and
// pass beside its corner; a ray from inside does not hit it (the library's answer, kept).
TEST_F(KitQueryTest, RaysMeetATurnedBoxExactlyOnItsFaces)
{
    // The quaternion holds sin and cos of 22.5 degrees, half of the 45 degree turn.
    RigidStatic* actor = physics->createRigidStatic(Transform(Vec3(), Quat(0, 0.38268343f, 0, 0.92387953f)));
    actor->createShape(Geometry::Box(Vec3(1, 1, 1)), *material, kShapeSimulation | kShapeSceneQuery);
    scene->addActor(*actor);
    const float root2 = 1.41421356f, half = 0.70710678f;
    struct Case
    {
        const char* what;
        Vec3 origin, direction;
        bool hit;
        float distance;
        Vec3 normal;
    };
    // At z 0.5 the face x + z = 1.414 is met at x = 0.914, so the distance is 5 - 0.914 = 4.086.
    // The corner lies at z 1.414: the ray at 1.4 must hit and the one at 1.43 must miss, which
    // would catch a margin of two hundredths added around the box.
    const Case cases[] = {
        {"along -x at z 0.5", Vec3(5, 0, 0.5f), Vec3(-1, 0, 0), true, 5 - (root2 - 0.5f), Vec3(half, 0, half)},
        {"along -x at z -0.5", Vec3(5, 0, -0.5f), Vec3(-1, 0, 0), true, 5 - (root2 - 0.5f), Vec3(half, 0, -half)},
        {"just inside the corner", Vec3(5, 0, 1.4f), Vec3(-1, 0, 0), true, 5 - (root2 - 1.4f), Vec3(half, 0, half)},
        {"just beside the corner", Vec3(5, 0, 1.43f), Vec3(-1, 0, 0), false, 0, Vec3()},
        {"down onto the top", Vec3(0.3f, 4, 0.2f), Vec3(0, -1, 0), true, 3, Vec3(0, 1, 0)},
        {"away from it", Vec3(5, 0, 0), Vec3(1, 0, 0), false, 0, Vec3()},
    };
    for (const Case& c : cases)
    {
        QueryHit hit;
        ASSERT_EQ(c.hit, RaycastClosest(*scene, c.origin, c.direction, 100, hit)) << c.what;
        if (!c.hit)
            continue;
        EXPECT_NEAR(c.distance, hit.distance, 1e-5f) << c.what;
        EXPECT_NEAR(c.normal.x, hit.normal.x, 1e-5f) << c.what;
        EXPECT_NEAR(c.normal.y, hit.normal.y, 1e-5f) << c.what;
        EXPECT_NEAR(c.normal.z, hit.normal.z, 1e-5f) << c.what;
        EXPECT_NEAR(c.origin.x + c.direction.x * c.distance, hit.position.x, 1e-4f) << c.what;
    }
    QueryHit inside;
    EXPECT_FALSE(RaycastClosest(*scene, Vec3(0, 0, 0), Vec3(1, 0, 0), 100, inside)) << "from inside";
}

TEST_F(KitQueryTest, TouchesArriveInBatchesAndQueryOnlyShapesAreHit)
{
    for (int i = 0; i < 5; ++i)
        StaticBox(Vec3(0, 0, 2.0f + 2.0f * i), kShapeSceneQuery);
    // Lies on the ray and within its length, so it would be a sixth touch if the query flag were
    // ignored.
    StaticBox(Vec3(0, 0, 30), kShapeSimulation); // not a query shape
    Touches touches;
    QueryFilterData filter;
    TouchAll touchAll;
    // Added to the filter's default flags rather than replacing them, so the choice of static and
    // dynamic actors stays as it was.
    filter.flags |= kQueryPrefilter;
    // False although shapes were met: the result tells of a blocking hit, and touches are not one.
    EXPECT_FALSE(scene->raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), 100, touches, 15, filter, &touchAll));
    // Five touches through a buffer of two also shows that the last, partly filled batch is
    // delivered.
    EXPECT_EQ(5u, touches.all.size());
}

TEST_F(KitQueryTest, SweepsAndOverlapsFindShapesOfTheirGeometry)
{
    StaticBox(Vec3(0, 0, 5));
    StaticBox(Vec3(3, 0, 0));
    HitCallback hits(nullptr, 0);
    QueryFilterData filter;
    // The sphere's surface leads its centre by 0.5, so it meets the face at 4.5 after travelling
    // 4. The box at x 3 is off its path.
    ASSERT_TRUE(
        scene->sweep(Geometry::Sphere(0.5f), Transform(Vec3(0, 0, 0)), Vec3(0, 0, 1), 10, hits, 15, filter, nullptr));
    EXPECT_NEAR(4.0f, hits.block.distance, 0.02f);
    // A capsule along X of half height 1 reaches the box at x 3 only when it is long enough.
    struct Case
    {
        Geometry geometry;
        Vec3 at;
        uint32_t count;
    };
    // The nearest faces are at z 4.5 and x 2.5. Radius 2.6 reaches one of them and 5 reaches both.
    // The capsule extends 1 + 0.5 = 1.5 along X: from 1.4 it gets to 2.9 and overlaps, from 0.9 to
    // 2.4 and does not.
    const Case cases[] = {
        {Geometry::Sphere(0.4f), Vec3(0, 0, 0), 0},
        {Geometry::Sphere(2.6f), Vec3(0, 0, 0), 1},
        {Geometry::Sphere(5.0f), Vec3(0, 0, 0), 2},
        {Geometry::Capsule(0.5f, 1.0f), Vec3(1.4f, 0, 0), 1},
        {Geometry::Capsule(0.5f, 1.0f), Vec3(0.9f, 0, 0), 0},
        {Geometry::Box(Vec3(0.5f, 0.5f, 0.5f)), Vec3(0, 0, 4.1f), 1},
    };
    for (const Case& c : cases)
    {
        // New for each case, since the callback keeps adding to its list.
        Touches touches;
        QueryFilterData all;
        TouchAll touchAll;
        all.flags |= kQueryPrefilter;
        scene->overlap(c.geometry, Transform(c.at), touches, all, &touchAll);
        EXPECT_EQ(c.count, touches.all.size()) << c.at.x << " " << c.at.z;
    }
}

// Colliders stacked at one point overlap pairwise. Queries walk the world's tree and never read
// overlap pairs; static colliders and triggers never pair with each other (a pile of colliders
// once cost a pair for every two of them), and what moves is still found where it went.
TEST_F(KitQueryTest, StackedCollidersAreAllFoundAndNeverPairedWithEachOther)
{
    const int kStacked = 200;
    // Solid and trigger shapes alternate, so the pile holds solid-solid, solid-trigger and
    // trigger-trigger overlaps.
    for (int i = 0; i < kStacked; ++i)
        StaticBox(Vec3(0, 0, 0), i % 2 == 0 ? kShapeSimulation | kShapeSceneQuery : kShapeSceneQuery | kShapeTrigger);
    RigidDynamic* moving = AddBox(Vec3(0, 0.5f, 0));
    // Stepping gives the broadphase the chance to make pairs, which the check at the end needs.
    Step(1.0f / 60.0f, 3);
    Touches touches;
    QueryFilterData all;
    TouchAll touchAll;
    // Assigned, not added, to leave out dynamic actors; the moving box also covers this point and
    // would spoil the count.
    all.flags = kQueryStatic | kQueryPrefilter;
    scene->overlap(Geometry::Sphere(0.1f), Transform(Vec3(0, 0, 0)), touches, all, &touchAll);
    EXPECT_EQ(size_t(kStacked), touches.all.size());
    moving->setGlobalPose(Transform(Vec3(20, 0, 0)));
    QueryHit hit;
    ASSERT_TRUE(RaycastClosest(*scene, Vec3(20, 10, 0), Vec3(0, -1, 0), 20, hit, kQueryDynamic));
    EXPECT_EQ(moving, hit.actor);
    // The ray starts at y 10 and the box's top is at 0.5.
    EXPECT_NEAR(9.5f, hit.distance, 0.02f);
    btOverlappingPairCache* pairs = scene->getLibraryWorld()->getBroadphase()->getOverlappingPairCache();
    for (int i = 0; i < pairs->getNumOverlappingPairs(); ++i)
    {
        const btBroadphasePair& pair = pairs->getOverlappingPairArray()[i];
        // In Bullet a proxy's client object is its collision object. Pairs with the moving body
        // are allowed, so each pair found must have it on one side.
        EXPECT_TRUE(pair.m_pProxy0->m_clientObject == moving->getLibraryBody() ||
                    pair.m_pProxy1->m_clientObject == moving->getLibraryBody());
    }
}

// Colliders put in one by one build the broadphase tree one by one (a row of them a deep one),
// which slows every query; the step after colliders came rebuilds it top-down, and the steps
// after it keep it shallow. Queries never rebuild it (the tree orders the simulation's pairs,
// which must not depend on whether anything was asked).
TEST_F(KitQueryTest, TheStepAfterCollidersCameRebuildsTheBroadphaseTreeAndQueriesNever)
{
    const int kSide = 32;
    // Index i goes to column i % 32 and row i / 32. With centres 2 m apart the 1 m boxes leave
    // gaps, so none overlap.
    for (int i = 0; i < kSide * kSide; ++i)
        StaticBox(Vec3(2.0f * float(i % kSide), 0, 2.0f * float(i / kSide)), kShapeSimulation | kShapeSceneQuery);
    // Valid only while the scene's world uses Bullet's dynamic tree broadphase.
    auto* broadphase = static_cast<btDbvtBroadphase*>(scene->getLibraryWorld()->getBroadphase());
    auto deepest = [broadphase] {
        // Bullet keeps two trees, one for moving and one for settled proxies, and moves leaves
        // between them, so the deeper of the two is what counts.
        return std::max(btDbvt::maxdepth(broadphase->m_sets[0].m_root), btDbvt::maxdepth(broadphase->m_sets[1].m_root));
    };
    // Taken before any step, while the tree still has the shape that the insertions gave it.
    const int builtOneByOne = deepest();
    QueryHit hit;
    ASSERT_TRUE(RaycastClosest(*scene, Vec3(0, 10, 0), Vec3(0, -1, 0), 20, hit, kQueryStatic));
    EXPECT_EQ(builtOneByOne, deepest()) << "a query rebuilt the tree";
    const int kBalanced = 16; // 1,024 leaves: 11 levels when balanced, a few more top-down
    // Goes beyond the rebuilding step because leaves change trees during the following ones, which
    // could make the second tree deep again.
    for (int step = 1; step <= 4; ++step)
    {
        Step(1.0f / 60.0f);
        EXPECT_LE(deepest(), kBalanced) << "after step " << step << ", one by one " << builtOneByOne;
    }
}

TEST_F(KitQueryTest, TriangleMeshHitsReportTheTriangleAndItsCoordinates)
{
    // A unit quad in the z = 0 plane from two triangles, with a triangle of no area between them.
    std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)};
    // The middle triple 0, 0, 1 repeats a vertex and so has no area. Cooking drops it, leaving two
    // triangles.
    TriangleMesh* mesh = CookTriangles(points, {0, 2, 1, 0, 0, 1, 0, 3, 2});
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(2u, mesh->getNbTriangles());
    // Cooked triangle 1 was input triangle 2.
    EXPECT_EQ(2u, mesh->getTrianglesRemap()[1]) << "the remap skips the left-out triangle";
    RigidStatic* actor = physics->createRigidStatic(Transform(Vec3(0, 0, 0)));
    // The scale makes the unit quad 2 by 2 without cooking it again.
    actor->createShape(Geometry::Triangles(*mesh, Vec3(2, 2, 1)), *material, kShapeSimulation | kShapeSceneQuery);
    // The test gives up its own reference here, and the shape must keep the mesh alive for the ray
    // and the falling box.
    mesh->release();
    scene->addActor(*actor);
    QueryFilterData filter;
    HitCallback hits(nullptr, 0);
    // Undoing the scale, (0.5, 1.5) is (0.25, 0.75) on the unit quad. That lies above the diagonal
    // y = x, in the triangle 0, 3, 2, which is cooked index 1.
    ASSERT_TRUE(scene->raycast(Vec3(0.5f, 1.5f, -1), Vec3(0, 0, 1), 10, hits, 0x8F, filter, nullptr));
    EXPECT_NEAR(1.0f, hits.block.distance, 1e-4f);
    EXPECT_EQ(1, hits.block.faceIndex);
    EXPECT_GE(hits.block.u, 0.0f);
    EXPECT_GE(hits.block.v, 0.0f);
    // Together with the two checks above, this says that the point lies within the triangle.
    EXPECT_LE(hits.block.u + hits.block.v, 1.0f);
    // A dropped box lands on the scaled mesh.
    RigidDynamic* box = AddBox(Vec3(1, 1, 2), 0.25f);
    // The mesh lies in the z = 0 plane, so gravity has to point along -Z for the box to land on
    // it.
    scene->setGravity(Vec3(0, 0, -9.81f));
    Step(0.02f, 100);
    EXPECT_NEAR(0.25f, box->getGlobalPose().p.z, 0.05f);
}

TEST_F(KitQueryTest, CookingRefusesHostileMeshes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<Vec3> points;
        std::vector<uint32_t> indices;
    };
    const Case cases[] = {
        {"a vertex not finite", {Vec3(0, 0, 0), Vec3(nan, 0, 0), Vec3(0, 1, 0)}, {0, 1, 2}},
        {"an index past the points", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {0, 1, 3}},
        {"only triangles without area", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0)}, {0, 1, 2, 1, 1, 1}},
        {"no triangles", {Vec3(0, 0, 0)}, {}},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so a report from an earlier one cannot satisfy the check below.
        errors.reports.clear();
        EXPECT_EQ(nullptr, CookTriangles(c.points, c.indices)) << c.name;
        EXPECT_FALSE(errors.reports.empty()) << c.name;
    }
    // Too many triangles are refused before anything is built.
    std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    // The cast comes before the multiplication by 3, so the element count is worked out in size_t.
    std::vector<uint32_t> many(size_t(kMaxCookedTriangles + 1) * 3, 0);
    EXPECT_EQ(nullptr, CookTriangles(points, many));
    // Cut-short or corrupt cooked bytes make no mesh.
    ByteStream truncated;
    // Three words and no mesh data after them, so a loader that trusts the counts would run out of
    // bytes; the stream then returns short reads.
    uint32_t header[3] = {0x314D544B, 3, 1};
    truncated.write(header, sizeof(header));
    EXPECT_EQ(nullptr, physics->createTriangleMesh(truncated));
}

TEST_F(KitQueryTest, ConvexHullsKeepAtMostTheVertexLimit)
{
    std::vector<Vec3> points;
    for (int i = 0; i < 2000; ++i)
    {
        // Spreads the points over the unit sphere. Height y falls in even steps from 0.9995 to
        // -0.9995, and r = sqrt(1 - y * y) keeps each point at distance 1, so all of them are
        // candidates for the hull.
        float y = 1.0f - 2.0f * (i + 0.5f) / 2000.0f, r = std::sqrt(1 - y * y), a = 2.39996f * i;
        points.emplace_back(std::cos(a) * r, y, std::sin(a) * r);
    }
    points.emplace_back(0, 0, 0); // inside: never a hull vertex
    Cooking* cooking = CreateCooking(kKitVersion, *foundation, CookingParams());
    ConvexMeshDesc desc;
    desc.points = {static_cast<uint32_t>(points.size()), sizeof(Vec3), points.data()};
    // Asks cooking to work out the hull from a bare cloud of points, as no polygons are given.
    desc.flags = kConvexComputeConvex;
    ByteStream stream;
    ASSERT_TRUE(cooking->cookConvexMesh(desc, stream));
    cooking->release();
    ConvexMesh* mesh = physics->createConvexMesh(stream);
    ASSERT_NE(nullptr, mesh);
    EXPECT_LE(mesh->getNbVertices(), 256u);
    // The lower bound catches a reduction that drops far more vertices than the limit requires,
    // which would leave a visibly coarser ball.
    EXPECT_GE(mesh->getNbVertices(), 200u);
    // A convex body rolls onto the ground and rests on its hull.
    AddGround(Vec3(0, -0.5f, 0), Vec3(5, 0.5f, 5));
    RigidDynamic* ball = physics->createRigidDynamic(Transform(Vec3(0, 3, 0)));
    ball->createShape(Geometry::Convex(*mesh), *material, kShapeSimulation | kShapeSceneQuery);
    mesh->release();
    // The body was made by hand, not by AddBox, so its mass and inertia are set here from its
    // shape before it enters the scene.
    SetMassAndUpdateInertia(*ball, 1);
    scene->addActor(*ball);
    Step(0.02f, 120);
    // The ground's top is at y 0 and the hull's radius is close to 1.
    EXPECT_NEAR(1.0f, ball->getGlobalPose().p.y, 0.05f);
}

TEST_F(KitQueryTest, ContactReportsFollowTouchingPairsStepByStep)
{
    RecordedEvents events;
    scene->setSimulationEventCallback(&events);
    AddGround(Vec3(0, -0.5f, 0), Vec3(5, 0.5f, 5));
    // The box's bottom starts exactly on the ground's top at y 0, so contact begins at once and
    // the log needs no falling time.
    RigidDynamic* box = AddBox(Vec3(0, 0.5f, 0));
    Step(0.02f, 5);
    // Guards the two lookups that follow.
    ASSERT_GE(events.log.size(), 2u);
    EXPECT_EQ("found", events.log[0]);
    EXPECT_EQ("persists", events.log[1]);
    EXPECT_GE(events.lastPointCount, 1u);
    EXPECT_LE(events.lastPointCount, kMaxReportedContactPoints);
    // Emptied so that the next step's report stands alone and can be counted exactly.
    events.log.clear();
    box->setGlobalPose(Transform(Vec3(0, 5, 0)));
    Step();
    ASSERT_EQ(1u, events.log.size());
    EXPECT_EQ("lost", events.log[0]);
    // A body removed while touching leaves without a report.
    box->setGlobalPose(Transform(Vec3(0, 0.5f, 0)));
    Step(0.02f, 2);
    // From here on, an entry could come only from the removal or the step after it.
    events.log.clear();
    scene->removeActor(*box);
    Step();
    EXPECT_TRUE(events.log.empty());
    scene->addActor(*box);
}

// Pairs are reported in the order their shapes were made, the one made first as shape 0, even
// when the shapes made later lie at lower addresses.
TEST_F(KitQueryTest, ContactReportsNamePairsInTheOrderTheirShapesWereMade)
{
    // Static because the fixture's shapes outlive this function's locals, and their memory must
    // last until they are freed.
    alignas(16) static char arena[PhysicsKitTesting::CountingAllocator::kShapeArenaBytes];
    allocator.shapeArenaBottom = arena;
    // The arena must be handed over before the first shape is made, or that shape would be placed
    // elsewhere.
    allocator.shapeArenaTop = arena + sizeof(arena);
    struct Order : SimulationEventCallback
    {
        std::vector<std::string> pairs;
        void onContact(const ContactPairHeader&, const ContactPair* reported, uint32_t count) override
        {
            for (uint32_t i = 0; i < count; ++i)
                pairs.push_back(std::string(static_cast<const char*>(reported[i].shapes[0]->userData)) + "-" +
                                static_cast<const char*>(reported[i].shapes[1]->userData));
        }
        void onTrigger(const TriggerPair*, uint32_t) override {}
    } order;
    scene->setSimulationEventCallback(&order);
    static const char* const kNames[] = {"ground", "a", "b", "c"};
    Shape* shape;
    AddGround(Vec3(0, -0.5f, 0), Vec3(10, 0.5f, 10))->getShapes(&shape, 1);
    shape->userData = const_cast<char*>(kNames[0]);
    for (int i = 1; i <= 3; ++i)
    {
        // The boxes land at x -3, 0 and 3, too far apart to touch each other, so the ground is in
        // each pair.
        AddBox(Vec3(-6.0f + 3.0f * float(i), 0.5f, 0))->getShapes(&shape, 1);
        shape->userData = const_cast<char*>(kNames[i]);
    }
    Step(0.02f, 3);
    const std::vector<std::string> expected = {"ground-a", "ground-b", "ground-c"};
    ASSERT_GE(order.pairs.size(), 3u);
    // Looks at the last three entries, one for each touching box, and so at the order within the
    // final step.
    EXPECT_EQ(expected, std::vector<std::string>(order.pairs.end() - 3, order.pairs.end()));
    scene->setSimulationEventCallback(nullptr);
}

TEST_F(KitQueryTest, SuppressedPairsPassThroughAndTriggersReportOverlaps)
{
    RecordedEvents events;
    scene->setSimulationEventCallback(&events);
    StaticBox(Vec3(0, -0.5f, 0), kShapeSimulation | kShapeSceneQuery, 1);
    RigidDynamic* box = AddBox(Vec3(0, 0.6f, 0));
    Shape* shape;
    box->getShapes(&shape, 1);
    FilterData layer2;
    layer2.word0 = 2;
    shape->setSimulationFilterData(layer2);
    // The body entered the scene with its old filter data, so the scene has to be told to filter
    // its pairs anew.
    scene->resetFiltering(*box);
    Step(0.02f, 40);
    // Starting at 0.6, 0.8 s of free fall leads to about -2.5.
    EXPECT_LT(box->getGlobalPose().p.y, -1.5f) << "layers 1 and 2 do not collide";
    EXPECT_TRUE(events.log.empty());
    // A trigger reports the box entering and leaving, and never stops it.
    box->setGlobalPose(Transform(Vec3(0, 10, 0)));
    // Removes the speed gained in the fall, so the second drop starts from rest.
    box->setLinearVelocity(Vec3(0, 0, 0));
    // Has layer 0, which the shader lets meet layer 2. It spans y 5.5 to 6.5, so the box enters
    // with its centre near 7 and leaves near 5.
    StaticBox(Vec3(0, 6, 0), kShapeTrigger | kShapeSceneQuery);
    Step(0.02f, 80);
    EXPECT_LT(box->getGlobalPose().p.y, 4.0f);
    std::vector<std::string> expected = {"trigger found", "trigger lost"};
    // Compared whole: a repeated report, or one from the layer 1 box that the falling body passes
    // again, would fail here.
    EXPECT_EQ(expected, events.log);
}
