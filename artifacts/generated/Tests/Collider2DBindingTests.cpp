// The 2D colliders and constant forces as scripts set them up, and the 2D collision and trigger
// messages scripts hear, through the 2D physics bindings on the real runtime with the module's
// manager stepping the world.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysics2DSettings.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunCollider2DTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.Collider2DTests::") + method).c_str());
}
} // namespace

TEST(Collider2DBindings, ScriptsShapeBoxesCirclesAndEdges)
{
    ScopedPhysics2DSettings settings;
    KavriTestSupport::LogCapture log;
    // A 2 x 1 box at (3, 4): one shape, bounds centred there with half extents (1, 0.5); with a
    // body and an offset of (1, 0) the point (4.9, 4) lies inside. A NaN size is refused; an edge
    // starts flat with two points, takes three (two edges, still one shape), refuses null and NaN
    // points and resets to two.
    EXPECT_EQ("True 1 0 (3000 4000 0)(1000 500 0) True False|True (1000 0) True True Ice True True (2000 1000)|2.5|"
              "2 1 3 2 1 (2000 1000) 3 2 1",
              RunCollider2DTest("Shapes"));
    EXPECT_EQ(2, log.Count("Invalid points assigned to 2D edge collider")) << log.Text();
    EXPECT_EQ(1, log.Count("the size must be finite")) << log.Text();
    EXPECT_EQ("False False False False False raised", RunCollider2DTest("NullAndDestroyed"));
}

TEST(Collider2DBindings, ScriptsShapePolygonsByTheirPaths)
{
    ScopedPhysics2DSettings settings;
    KavriTestSupport::LogCapture log;
    // A new polygon is the pentagon (one path, five points, straight up first, one shape); one
    // square path fills its centre; a second, inner square makes it a hole; path indices outside
    // the paths raise; a diamond primitive replaces the paths; refused primitives and a negative
    // count change nothing; no paths leave no shape and error state 1.
    EXPECT_EQ("1 5 (0 1000) 1|1 1 True|8 (1000 1000) False True True 0|"
              "Path 2 does not exist.|Path -1 does not exist; negative path index is invalid.|"
              "Path -3 does not exist; negative path index is invalid.|1 (3000 2000) True|0 0 0 1",
              RunCollider2DTest("Polygons"));
    EXPECT_EQ(1, log.Count("Failed setting path. Index is out of bounds.")) << log.Text();
    EXPECT_EQ(1, log.Count("less than two sides")) << log.Text();
    EXPECT_EQ(1, log.Count("axis scale less than or equal to zero")) << log.Text();
    EXPECT_EQ(1, log.Count("the path count must lie within 0 and 100000, not -1")) << log.Text();
}

TEST(Collider2DBindings, ScriptsHearCollisionsAndTriggersWithTheirGeometry)
{
    ScopedPhysics2DSettings settings;
    // The box lands on the ground (both hear it, the ground first, its shape being the older in
    // the new world: two points on the ground's top at x 1.5 and 2.5, each normal towards its
    // receiver, the landing box moving down relative to the ground and the ground up relative to
    // it), rests there asleep, then rises through the coin (a trigger, heard by both) and leaves
    // the ground (the exit carries the last contact: the box was moving up). Once the pair is
    // ignored the box falls through.
    EXPECT_EQ("True True True|"
              "Ground enter Box Box True (15 0)(0 -100)Box/Ground (25 0)(0 -100)Box/Ground v1;"
              "Box enter Ground - True (15 0)(0 100)Ground/Box (25 0)(0 100)Ground/Box v-1;"
              "Ground exit Box Box True (15 0)(0 -100)Box/Ground (25 0)(0 -100)Box/Ground v-1;"
              "Box exit Ground - True (15 0)(0 100)Ground/Box (25 0)(0 100)Ground/Box v1;"
              "Box trigger Coin;Coin trigger Box;Box untrigger Coin;Coin untrigger Box;|True True []",
              RunCollider2DTest("Messages"));
}

TEST(Collider2DBindings, ConstantForcesKeepWhatScriptsWrite)
{
    ScopedPhysics2DSettings settings;
    // The setters store unchanged, NaN included (only a loaded force is checked).
    EXPECT_EQ("(10000 0) (0 5000) 90000 True", RunCollider2DTest("ConstantForces"));
}
