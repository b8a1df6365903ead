/*
 * Checks the world-space and object-space boxes computed for a game object from its renderer. The
 * fixture places one renderer under a known transform; each test then asks CalculateWorldAABB or
 * CalculateLocalAABB for a box and compares it with numbers worked out by hand. The bool result
 * says whether there was a box to give, and on false the caller's box is overwritten with the zero
 * box.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Renderers/Tests/RenderersTestSupport.h"

using namespace RenderersTests;
using Kavri::GameObject;

namespace
{
void ExpectNear(const Vector3f& expected, const Vector3f& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// A game object at (1, 2, 3) with scale 2 and a renderer whose local box is centred at
// (1, 0, 0) with half-size (1, 1, 1) (a mesh renderer whose mesh holds only that box).
class RendererBounds : public RenderersFixture
{
protected:
    void SetUp() override
    {
        RenderersFixture::SetUp();
        renderer = &MakeBoxedRenderer("rendered", AABB(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
        gameObject = renderer->GetGameObjectPtr();
        TransformOf(*gameObject).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        TransformOf(*gameObject).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    }

    GameObject* gameObject = nullptr;
    Renderer* renderer = nullptr;
};

TEST_F(RendererBounds, TheWorldBoxIsTheLocalBoxMovedByTheTransform)
{
    AABB box;
    ASSERT_TRUE(CalculateWorldAABB(*gameObject, box));
    // The centre is scaled and then moved: 2 * (1, 0, 0) + (1, 2, 3) = (3, 2, 3). The half-size is
    // only scaled, from 1 to 2.
    ExpectNear(Vector3f(3.0f, 2.0f, 3.0f), box.GetCenter());
    ExpectNear(Vector3f(2.0f, 2.0f, 2.0f), box.GetExtent());
    // Asking for the box also refreshes the renderer's cached transform and bounds, so both flags
    // are clear afterwards.
    EXPECT_FALSE(renderer->IsTransformInfoDirty());
    EXPECT_FALSE(renderer->IsBoundsDirty());
    EXPECT_EQ(box, CalculateWorldAABB(*gameObject));
}

TEST_F(RendererBounds, TheLocalBoxIsInTheGameObjectsSpace)
{
    AABB box;
    ASSERT_TRUE(CalculateLocalAABB(*gameObject, box));
    ExpectNear(Vector3f(1.0f, 0.0f, 0.0f), box.GetCenter());
    ExpectNear(Vector3f(1.0f, 1.0f, 1.0f), box.GetExtent());

    // The renderer hears of the move ("OnTransformChanged"), so its box stays where it was in
    // the game object's space.
    TransformOf(*gameObject).SetLocalPosition(Vector3f(1.0f, 2.0f, 7.0f));
    // The move only marks the cache. A world box left at z = 3 and taken back into object space
    // would give z = (3 - 7) / 2 = -2 instead of 0.
    EXPECT_TRUE(renderer->IsTransformInfoDirty());
    ASSERT_TRUE(CalculateLocalAABB(*gameObject, box));
    ExpectNear(Vector3f(1.0f, 0.0f, 0.0f), box.GetCenter());
}

TEST_F(RendererBounds, NoRendererOrNoExtentGivesAZeroBox)
{
    GameObject& plain = MakeObject("plain", {ClassID(MeshFilter)});
    // Starts non-zero, so that a zero box afterwards must have been written by the failing call.
    AABB box(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(CalculateWorldAABB(plain, box));
    EXPECT_EQ(AABB::zero, box);
    box = AABB(Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(CalculateLocalAABB(plain, box));
    EXPECT_EQ(AABB::zero, box);

    // A zero half-size counts as no bounds, and the centre (5, 5, 5) is dropped with it.
    SetBox(*renderer, AABB(Vector3f(5.0f, 5.0f, 5.0f), Vector3f(0.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(CalculateWorldAABB(*gameObject, box));
    EXPECT_EQ(AABB::zero, box);
    EXPECT_FALSE(CalculateLocalAABB(*gameObject, box));
    EXPECT_EQ(AABB::zero, box);

    // A NaN extent is not "no bounds".
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SetBox(*renderer, AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(nan, 0.0f, 0.0f)));
    EXPECT_TRUE(CalculateWorldAABB(*gameObject, box));
    // NaN is unequal even to itself, so an equality check could not be used here.
    EXPECT_TRUE(std::isnan(box.GetExtent().x));
}
} // namespace
