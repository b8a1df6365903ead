#include <string>
#include <gtest/gtest.h>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(TransformBindings, HierarchyParentsChildrenSiblingsAndPaths)
{
    EXPECT_EQ("2 2 B,D True True True True True|True True False 1|D,B B,D D,B 2|True 0 True",
              RunManaged("KavriBindingTests.TransformTests::Hierarchy"));
}

TEST(TransformBindings, ChildIndexOutsideTheChildrenRaisesTheEngineException)
{
    for (const char* method :
         {"KavriBindingTests.TransformTests::GetChildAtCount", "KavriBindingTests.TransformTests::GetChildBelowZero"})
        EXPECT_EQ("KavriEngine.KavriException: Transform child out of bounds", RunManaged(method)) << method;
}

TEST(TransformBindings, IsChildOfANullParentRaisesANullReference)
{
    EXPECT_EQ("System.NullReferenceException: ", RunManaged("KavriBindingTests.TransformTests::IsChildOfNull"));
}

TEST(TransformBindings, ConversionsBetweenLocalAndWorldSpace)
{
    // Parent at (1,2,3), scale 2, turned 90 degrees about y: local +x points to world -z.
    EXPECT_EQ("(1000 2000 1000) (2000 2000 2000) (0 90000 0) (0 707 0 707)|(1000 2000 1000) (1000 0 0) (0 0 -1000) "
              "(0 0 -2000) (1000 0 0) (1000 0 0)|(1000 2000 1000) 1000 (1000 0 0) (0 1000 0)",
              RunManaged("KavriBindingTests.TransformTests::Spaces"));
}

TEST(TransformBindings, SetParentKeepsTheWorldPoseOrTheLocalValuesAndRefusesLoops)
{
    EXPECT_EQ("(1000 1000 1000) (-9000 1000 1000) (11000 1000 1000) True|0 (1000 1000 1000) (11000 1000 1000)",
              RunManaged("KavriBindingTests.TransformTests::Reparenting"));
}

TEST(TransformBindings, LookAtAndRotateAround)
{
    // Looking along +x is a quarter turn about y; looking at one's own position changes nothing;
    // a rotation that is not unit length is normalised on the way in.
    EXPECT_EQ("(0 707 0 707) (0 707 0 707) (0 707 0 707) (0 1000 0)|(0 707 0 707) (0 0 0 1000) (0 0 0 1000)",
              RunManaged("KavriBindingTests.TransformTests::Rotations"));
}

TEST(TransformBindings, TranslateRotateAndDirectionsInOwnParentAndWorldFrames)
{
    // The fixture child sits at world (1,2,1) under a parent scaled 2 and turned a quarter
    // about y, itself turned a further quarter: it faces world -z and its right is world -x.
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Own-axis steps follow the child's rotation but not the parent's scale; world steps
        // and steps along the parent's axes are taken as given in world units.
        {"TranslateInEachFrame",
         "(0 2000 1000) (1000 2000 1000) (2000 2000 1000) (2000 3000 1000) (2000 3000 0) (0 0 -1000)"},
        // A pitch about the own x axis tips the face down; about the world x axis, up. Euler
        // angles and axis-angle agree, both in degrees; no turn or a zero axis leaves the pose.
        {"RotateInEachFrame", "(1000 2000 1000) (0 -1000 0) (0 0 -1000)|(1000 2000 1000) (0 1000 0) (0 0 1000)|"
                              "(1000 2000 1000) (0 -1000 0) (0 0 -1000)|(1000 2000 1000) (0 1000 0) (0 0 1000)|"
                              "(1000 2000 1000) (0 0 -1000) (0 1000 0)|(1000 2000 1000) (0 0 -1000) (0 1000 0)"},
        // The position swings round the point and the rotation turns with it; a zero axis
        // moves nothing.
        {"RotateAroundAPoint",
         "(1000 0 -1000) (1000 0 0) (0 1000 0) (0 707 0 707)|(1000 0 -1000) (1000 0 0) (0 1000 0)"},
        // World angles include the parent's turn; setting them leaves the local angles that
        // undo it.
        {"EulerAnglesWorldAndLocal", "(0 180000 0) (0 90000 0) (0 270000 0) (0 0 1000) (0 90000 0)"},
        // Setting a direction sets the world rotation, not the local one.
        {"DirectionSetters",
         "(0 270000 0) (1000 2000 1000) (0 0 1000) (0 1000 0)|(1000 2000 1000) (0 -1000 0) (0 0 1000)|"
         "(1000 2000 1000) (0 0 1000) (-1000 0 0) (0 1000 0)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.TransformTests::") + c.method).c_str()))
            << c.method;
}

TEST(TransformBindings, ChangedFlagIsSetByTheEngineAndClearedByScripts)
{
    EXPECT_EQ("False True False", RunManaged("KavriBindingTests.TransformTests::ChangedFlag"));
}

TEST(TransformBindings, EveryCallOnADestroyedTransformRaisesAnEmptyNullReference)
{
    ASSERT_EQ("True", RunManaged("KavriBindingTests.TransformTests::UseAfterDestroy"));
    for (const char* method : {"KavriBindingTests.TransformTests::PositionOfDestroyed",
                               "KavriBindingTests.TransformTests::ChildCountOfDestroyed",
                               "KavriBindingTests.TransformTests::LookAtOfDestroyed",
                               "KavriBindingTests.TransformTests::TranslateOfDestroyed"})
        EXPECT_EQ("System.NullReferenceException: ", RunManaged(method)) << method;
}
