// Level-of-detail groups as scripts set them up, through the LOD group bindings on the real
// runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunLODGroupTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.LODGroupTests::") + method).c_str());
}
} // namespace

TEST(LODGroupBindings, ScriptsSetTheLevelsInOrder)
{
    KavriTestSupport::LogCapture log;
    // A new group has three levels; two set (2 clamps to 1, -1 to 0); two of one height are
    // refused; ten are cut to eight.
    EXPECT_EQ("3 2 2 8", RunLODGroupTest("Levels"));
    EXPECT_EQ(1,
              log.Count("SetLODs: Attempting to set LOD where the screen relative size is greater then or equal to a "
                        "higher detail LOD level."))
        << log.Text();
    EXPECT_EQ(1, log.Count("SetLODs: Attempting to set more then the maximum number of LODS (8) clamping"))
        << log.Text();
    EXPECT_EQ("(1000 2000 3000) 4 False", RunLODGroupTest("Settings"));
    EXPECT_EQ("System.NullReferenceException: ", RunLODGroupTest("LevelsOfADestroyedGroup"));
    // Scene.Text writes vectors times 1000.
    EXPECT_EQ("(4000 0 0) 3 (0 0 0) 1", RunLODGroupTest("Bounds"));
}
