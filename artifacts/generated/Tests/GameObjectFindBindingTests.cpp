// GameObject.Find from script code: paths, rooted paths, inactive objects and the first match.
#include <gtest/gtest.h>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(GameObjectFindBindings, FindsTheFirstActiveGameObjectAtAPath)
{
    // Of the two "FindRoot"s the nested one comes first, unless a root is asked for; a path
    // goes on with the next candidate when the first has no such child; inactive objects, names
    // that are only part of a segment, and empty or null paths find nothing.
    EXPECT_EQ("FindHolder/FindRoot /FindRoot FindRoot/Child Child/Leaf FindHolder/FindRoot FindHolder/FindRoot "
              "null null null null null null null null null null|null",
              RunManaged("KavriBindingTests.GameObjectFindTests::Paths"));
}
