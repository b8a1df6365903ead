// The kit's height fields: descriptions refused (and sweeps and overlaps with a field), the heights a ray meets on a
// hand-made grid (scaled, on a moved actor), a character standing on one, and every allocation given back once the
// field's creator and its shapes let go.
#include <cmath>
#include <vector>
#include "External/PhysicsKit/KitController.h"
#include "External/PhysicsKit/KitHeightField.h"
#include "External/PhysicsKit/Tests/PhysicsKitTestSupport.h"

namespace PhysicsKitTesting
{
namespace
{
class PhysicsKitHeightFieldTest : public PhysicsKitTest
{
protected:
    // rows x columns samples of the heights, row after row.
    HeightField* Field(uint32_t rows, uint32_t columns, const std::vector<int16_t>& heights)
    {
        m_Samples.assign(heights.size(), HeightFieldSample());
        for (size_t i = 0; i < heights.size(); ++i)
            m_Samples[i].height = heights[i];
        HeightFieldDesc desc;
        desc.nbRows = rows;
        desc.nbColumns = columns;
        desc.samples.count = uint32_t(m_Samples.size());
        desc.samples.stride = sizeof(HeightFieldSample);
        desc.samples.data = m_Samples.data();
        return physics->createHeightField(desc);
    }

    // The height a ray straight down meets at x, z; NaN for a miss.
    float HeightAt(float x, float z)
    {
        HitCallback hits(nullptr, 0);
        if (!scene->raycast(Vec3(x, 50, z), Vec3(0, -1, 0), 100, hits, kHitPosition | kHitNormal | kHitDistance,
                            QueryFilterData(), nullptr) ||
            !hits.hasBlock)
            return std::nanf("");
        return hits.block.position.y;
    }

    std::vector<HeightFieldSample> m_Samples;
};

TEST_F(PhysicsKitHeightFieldTest, DescriptionsThatAreNotGridsAreRefused)
{
    HeightFieldSample sample;
    struct Case
    {
        const char* what;
        uint32_t rows, columns, count, stride;
        const void* data;
    };
    const Case cases[] = {
        {"one row", 1, 4, 4, 4, &sample},
        {"one column", 4, 1, 4, 4, &sample},
        {"no samples", 2, 2, 4, 4, nullptr},
        {"a stride below a sample", 2, 2, 4, 2, &sample},
        {"a count not rows x columns", 2, 2, 3, 4, &sample},
        {"a side above the largest", kMaxHeightFieldSide + 1, 2, 0, 4, &sample},
    };
    for (const Case& c : cases)
    {
        HeightFieldDesc desc;
        desc.nbRows = c.rows;
        desc.nbColumns = c.columns;
        desc.samples = {c.count, c.stride, c.data};
        size_t before = errors.reports.size();
        EXPECT_EQ(nullptr, physics->createHeightField(desc)) << c.what;
        EXPECT_EQ(before + 1, errors.reports.size()) << c.what << " is reported";
    }
    HeightField* field = Field(2, 2, {0, 0, 0, 0});
    ASSERT_NE(nullptr, field);
    RigidStatic* actor = physics->createRigidStatic(Transform());
    EXPECT_EQ(nullptr, actor->createShape(Geometry::Heights(*field, 0, 1, 1), *material, kShapeSceneQuery))
        << "a height scale of 0";
    EXPECT_EQ(nullptr, actor->createShape(Geometry::Heights(*field, 1, -1, 1), *material, kShapeSceneQuery))
        << "a negative row scale";
    // A field is no shape to sweep or overlap with (the library sweeps convex shapes only).
    HitCallback hits(nullptr, 0);
    EXPECT_FALSE(scene->sweep(Geometry::Heights(*field, 1, 1, 1), Transform(), Vec3(0, -1, 0), 1, hits, 0,
                              QueryFilterData(), nullptr));
    EXPECT_FALSE(scene->overlap(Geometry::Heights(*field, 1, 1, 1), Transform(), hits, QueryFilterData(), nullptr));
    actor->release();
    field->release();
}

TEST_F(PhysicsKitHeightFieldTest, RaysMeetTheSampledHeightsScaledAndMoved)
{
    // Rows along x (0.5 m apart), columns along z (2 m apart); heights x 0.25. A ridge of 8 at
    // row 1, and row 3 raised to 4 (a flat cell between rows 3 and 4 at 1 m).
    // clang-format off
    HeightField* field = Field(5, 3, {0, 0, 0,
                                      8, 8, 8,
                                      0, 0, 0,
                                      4, 4, 4,
                                      4, 4, 4});
    // clang-format on
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(8.0f, field->getHeight(1, 2));
    EXPECT_EQ(0.0f, field->getHeight(9, 9)) << "outside the grid";
    RigidStatic* actor = physics->createRigidStatic(Transform(Vec3(100, -3, 20)));
    ASSERT_NE(nullptr, actor->createShape(Geometry::Heights(*field, 0.25f, 0.5f, 2), *material,
                                          kShapeSimulation | kShapeSceneQuery));
    field->release();
    scene->addActor(*actor);

    struct Case
    {
        const char* what;
        float x, z, height;
    };
    const Case cases[] = {
        {"on the ridge", 100.5f, 21, -3 + 2},
        {"half way up the ridge", 100.25f, 23, -3 + 1},
        {"in the flat cell", 101.75f, 21, -3 + 1},
        {"between the ridge and the valley", 100.75f, 22.5f, -3 + 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.height, HeightAt(c.x, c.z), 1e-4f) << c.what;
    EXPECT_TRUE(std::isnan(HeightAt(99, 21))) << "before the first row";
    EXPECT_TRUE(std::isnan(HeightAt(100.5f, 25))) << "past the last column";
}

TEST_F(PhysicsKitHeightFieldTest, ACharacterStandsOnAFieldAndABoxRestsOnIt)
{
    std::vector<int16_t> flat(16 * 16, 100);
    HeightField* field = Field(16, 16, flat);
    RigidStatic* ground = physics->createRigidStatic(Transform(Vec3(-8, -1, -8)));
    ASSERT_NE(nullptr, ground->createShape(Geometry::Heights(*field, 0.01f, 1, 1), *material,
                                           kShapeSimulation | kShapeSceneQuery));
    field->release();
    scene->addActor(*ground);

    ControllerDesc desc;
    desc.position = Vec3(-3, 3, -3);
    desc.radius = 0.3f;
    desc.height = 1.4f;
    desc.material = material;
    Controller* character = Controller::create(*scene, desc);
    ASSERT_NE(nullptr, character);
    uint32_t flags = 0;
    for (int i = 0; i < 20; ++i)
        flags = character->move(Vec3(0, -0.5f, 0), 0.001f, 0.02f, QueryFilterData(), nullptr);
    EXPECT_EQ(uint32_t(kControllerCollisionDown), flags);
    EXPECT_NEAR(1.0f + desc.contactOffset, character->getPosition().y, 0.03f) << "the feet a skin above y 0";
    character->release();

    RigidDynamic* box = AddBox(Vec3(3, 2, 3));
    Step(0.02f, 150);
    EXPECT_NEAR(0.5f, box->getGlobalPose().p.y, 0.05f) << "rests on the field at y 0";
}
} // namespace
} // namespace PhysicsKitTesting
