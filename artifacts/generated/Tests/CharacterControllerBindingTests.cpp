// Character controllers as scripts move them, through the bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

namespace
{
std::string RunCharacterControllerTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.CharacterControllerTests::") + method).c_str());
}
} // namespace

TEST(CharacterControllerBindings, MoveLandsClimbsAStepAndStopsAtAWall)
{
    // Lands a skin above the ground (feet at 0.08: centre 1.08); walks onto the 0.3 step (centre
    // 1.38) and on until the wall at x 5 stops it a radius and a skin short (sides and below: 5).
    // Added by the script to an object without a renderer, the controller has radius 0.5.
    EXPECT_EQ("Below True 108|Below 200 138|5 5 442|0 50 200 4500", RunCharacterControllerTest("Move"));
}

TEST(CharacterControllerBindings, SimpleMoveFallsUntilGrounded)
{
    EXPECT_EQ("True True True 108 NullReferenceException", RunCharacterControllerTest("SimpleMove"));
}

TEST(CharacterControllerBindings, ScriptsHearTheHitsOfTheirController)
{
    EXPECT_EQ("Wall True True True;", RunCharacterControllerTest("Hits"));
}
