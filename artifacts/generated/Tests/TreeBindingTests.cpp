// Trees through their bindings on the real runtime: instances as 40-byte values, their
// replacement rules and errors, prototypes, planting and removing through the terrain, and the
// Tree component.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

namespace
{
std::string RunTreeTest(const std::string& method)
{
    return BindingTests::RunManaged(("KavriBindingTests.TreeTests::" + method).c_str());
}
} // namespace

TEST(TreeBindings, InstancesCrossAsFortyByteValuesWithTheirErrors)
{
    // The tree of the missing kind 5 is dropped; the one at x 1.5 is clamped to 1.
    EXPECT_EQ("40 2 2 0.1 1 2 1 | System.IndexOutOfRangeException: index | System.IndexOutOfRangeException: index | "
              "System.NullReferenceException: (null)",
              RunTreeTest("Instances"));
    EXPECT_EQ("3 | System.ArgumentException: Cannot change the tree position. | System.ArgumentException: Cannot "
              "change the tree prototype. | System.IndexOutOfRangeException: index",
              RunTreeTest("Replacing"));
}

TEST(TreeBindings, PrototypesPlantingRemovingAndTheTreeComponent)
{
    EXPECT_EQ("2 1 0.5 True | System.NullReferenceException: Element 1 is null 2 | 0", RunTreeTest("Prototypes"));
    // Three planted on ground a quarter high; one of kind 1 within 0.05, then the rest.
    EXPECT_EQ("3 25 2 0", RunTreeTest("PlantingAndRemoving"));
    EXPECT_EQ("True False", RunTreeTest("TreeComponent"));
}

TEST(TreeBindings, RefreshingPrototypesFlushesTheTreeRenderers)
{
    // The detail half alone tells nobody; the tree half tells the terrain to flush (8).
    EXPECT_EQ("8 | 1 2 0.5", RunTreeTest("RefreshingPrototypes"));
}
