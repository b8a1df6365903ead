/*
 * Runs managed object tests by name and compares the text each returns, exceptions included, with
 * a fixed string. The calls for deferred destruction share state in the managed class and must
 * keep their order; the checks beside them each stand on one call's result.
 */
#include <gtest/gtest.h>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(ObjectBindings, NamesGoBothWaysAsUtf8AndNullBecomesEmpty)
{
    // The literal is compared byte for byte, so this source must stay saved as UTF-8. The empty
    // brackets are the null name read back.
    EXPECT_EQ("Alpha|Grüße ☃ 名前|[]|300 same|before", RunManaged("KavriBindingTests.ObjectTests::Names"));
}

TEST(ObjectBindings, ToStringNamesTheEngineTypeAndADestroyedObjectIsNull)
{
    EXPECT_EQ("Beta (KavriEngine.GameObject)|Beta (KavriEngine.Transform)|DontSave|null|True",
              RunManaged("KavriBindingTests.ObjectTests::ToStringAndHideFlags"));
}

TEST(ObjectBindings, InstantiateCopiesTheHierarchyAndPlacesTheCopy)
{
    EXPECT_EQ("Root(Clone) 1 Leaf (1000 2000 3000) True|(5000 0 0)",
              RunManaged("KavriBindingTests.ObjectTests::Instantiate"));
}

TEST(ObjectBindings, InstantiateRefusesNullAndDestroyedSources)
{
    EXPECT_EQ("System.ArgumentException: The Object you want to instantiate is null.",
              RunManaged("KavriBindingTests.ObjectTests::InstantiateNull"));
    EXPECT_EQ("System.NullReferenceException: ", RunManaged("KavriBindingTests.ObjectTests::InstantiateDestroyed"));
}

TEST(ObjectBindings, DestroyTakesEffectAtTheEndOfTheFrameAndLeavesANullReference)
{
    // The object still answers with its name here, in the frame that asked for its destruction;
    // the next call runs in a later frame and finds it gone.
    EXPECT_EQ("True Doomed", RunManaged("KavriBindingTests.ObjectTests::DestroyLater"));
    EXPECT_EQ("True False 0", RunManaged("KavriBindingTests.ObjectTests::DestroyLaterResult"));
    EXPECT_EQ("System.NullReferenceException: ", RunManaged("KavriBindingTests.ObjectTests::DestroyedName"));
}

TEST(ObjectBindings, FindObjectsOfTypeSeesLiveObjectsOnly)
{
    EXPECT_EQ("1 1 0 True", RunManaged("KavriBindingTests.ObjectTests::FindObjectsOfType"));
}

TEST(ObjectBindings, AnInstanceIDExistsWhileItsObjectLives)
{
    EXPECT_EQ("True False False", RunManaged("KavriBindingTests.ObjectTests::ObjectExistence"));
}
