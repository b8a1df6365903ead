// Far positions, fast bodies and huge shapes: the kit refuses or clamps them, with a report,
// before they reach the library's broadphase, whose bounds arithmetic they would break.
#include <cmath>
#include <functional>
#include <string>
#include <gtest/gtest.h>
#include "External/PhysicsKit/KitHeightField.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace PhysicsKit;
using PhysicsKitTesting::PhysicsKitTest;

namespace
{
struct FarTouches : HitCallback
{
    QueryHit buffer[4];
    FarTouches() : HitCallback(buffer, 4) {}
    bool processTouches(const QueryHit*, uint32_t) override { return true; }
};

struct RangeCase
{
    const char* name;
    // Does the hostile thing to a box that sits in a scene beside a ground and a second box.
    std::function<void(PhysicsKitTest&, RigidDynamic& box, Material& material)> act;
};

const RangeCase kRangeCases[] = {
    {"PoseAtTenTrillion",
     [](PhysicsKitTest&, RigidDynamic& box, Material&) { box.setGlobalPose(Transform(Vec3(1e13f, 0, 0))); }},
    {"ForceNearFloatMax",
     [](PhysicsKitTest&, RigidDynamic& box, Material&) { box.addForce(Vec3(3e38f, 0, 0), ForceMode::kForce, true); }},
    {"ImpulseNearFloatMax",
     [](PhysicsKitTest&, RigidDynamic& box, Material&) { box.addForce(Vec3(0, 3e38f, 0), ForceMode::kImpulse, true); }},
    {"VelocityChangeNearFloatMax",
     [](PhysicsKitTest&, RigidDynamic& box, Material&) {
         box.addForce(Vec3(0, 0, -3e38f), ForceMode::kVelocityChange, true);
     }},
    {"VelocityOfTenTrillion",
     [](PhysicsKitTest&, RigidDynamic& box, Material&) { box.setLinearVelocity(Vec3(1e13f, 0, 0)); }},
    {"ShapeOffsetAtTenTrillion",
     [](PhysicsKitTest&, RigidDynamic& box, Material& material) {
         Shape* shape = box.createShape(Geometry::Sphere(1), material, kShapeSimulation | kShapeSceneQuery);
         if (shape != nullptr)
             shape->setLocalPose(Transform(Vec3(0, -1e13f, 0)));
     }},
    {"KinematicTargetAtTenTrillion",
     [](PhysicsKitTest&, RigidDynamic& box, Material&) {
         box.setRigidBodyFlag(kRigidBodyKinematic, true);
         box.setKinematicTarget(Transform(Vec3(0, 0, 1e13f)));
     }},
};

class PhysicsKitRangeCases : public PhysicsKitTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(PhysicsKitRangeCases, FarOrFastValuesAreReportedAndTheBroadphaseStaysSound)
{
    AddGround(Vec3(0, 0, 0), Vec3(50, 0.5f, 50));
    RigidDynamic* box = AddBox(Vec3(0, 2, 0));
    RigidDynamic* other = AddBox(Vec3(3, 2, 0));
    GetParam().act(*this, *box, *material);
    FarTouches hits;
    for (int i = 0; i < 20; ++i)
    {
        scene->raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), 100, hits, kHitPosition, QueryFilterData(), nullptr);
        Step();
    }
    EXPECT_FALSE(errors.reports.empty()) << "the value is refused or clamped with a report";
    for (RigidDynamic* body : {box, other})
    {
        Vec3 p = body->getGlobalPose().p;
        EXPECT_LE(std::fabs(p.x), kMaxCoordinate);
        EXPECT_LE(std::fabs(p.y), kMaxCoordinate);
        EXPECT_LE(std::fabs(p.z), kMaxCoordinate);
        Vec3 v = body->getLinearVelocity();
        EXPECT_LE(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), kMaxLinearSpeed * 1.01f);
    }
    // Actors leave and come back: the tree is changed and rebuilt around whatever the case left.
    scene->removeActor(*other);
    Step();
    scene->addActor(*other);
    Step();
    EXPECT_TRUE(scene->raycast(Vec3(3, 10, 0), Vec3(0, -1, 0), 100, hits, kHitPosition, QueryFilterData(), nullptr));
}

INSTANTIATE_TEST_SUITE_P(Hostile, PhysicsKitRangeCases, ::testing::ValuesIn(kRangeCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsKitTest, ActorsCreatedFarAwayAreRefused)
{
    EXPECT_EQ(nullptr, physics->createRigidDynamic(Transform(Vec3(0, 1e13f, 0))));
    EXPECT_EQ(nullptr, physics->createRigidStatic(Transform(Vec3(-1e13f, 0, 0))));
    ASSERT_EQ(2u, errors.reports.size());
    EXPECT_NE(std::string::npos, errors.reports[0].second.find("1e+08")) << errors.reports[0].second;
}

// A height field's reach is its samples times its scales: each scale within the size limit can
// still reach far beyond the coordinate limit, which the shape refuses.
TEST_F(PhysicsKitTest, HeightFieldsReachingTooFarAreRefused)
{
    HeightFieldSample samples[4];
    samples[3].height = 32767;
    HeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples.count = 4;
    desc.samples.stride = sizeof(HeightFieldSample);
    desc.samples.data = samples;
    HeightField* field = physics->createHeightField(desc);
    ASSERT_NE(nullptr, field);
    RigidStatic* ground = physics->createRigidStatic(Transform());
    EXPECT_NE(nullptr, ground->createShape(Geometry::Heights(*field, 1000, 1e6f, 1e6f), *material, kShapeSimulation));
    EXPECT_EQ(nullptr, ground->createShape(Geometry::Heights(*field, 1e6f, 1, 1), *material, kShapeSimulation))
        << "32767 x 1e6 reaches beyond 1e8";
    EXPECT_EQ(1u, errors.reports.size());
    ground->release();
    field->release();
}
} // namespace
