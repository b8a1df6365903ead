// Coroutines, invokes, messages, component queries and script objects driven from script code
// through their internal calls; each managed method runs in a frame of its own.
#include <gtest/gtest.h>
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(MotionBindings, CoroutinesNestAndStopFromScripts)
{
    EXPECT_EQ("outer inner held enumerator other|True", RunManaged("KavriBindingTests.MotionTests::CoroutinesStart"));
    // A null yield waits for the next frame's pass; there each runs once, and the outer one
    // resumes with the inner one's end.
    EXPECT_EQ("", RunManaged("KavriBindingTests.MotionTests::CoroutinesStep"));
    EXPECT_EQ("inner-ends outer-resumes held enumerator other",
              RunManaged("KavriBindingTests.MotionTests::CoroutinesStopSome"));
    EXPECT_EQ("other", RunManaged("KavriBindingTests.MotionTests::CoroutinesStopAll"));
    EXPECT_EQ("[]", RunManaged("KavriBindingTests.MotionTests::CoroutinesAfterStop"));
}

TEST(MotionBindings, CoroutineCallsCheckTheirArguments)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("NullReferenceException:(null)|NullReferenceException:(null)|True|NullReferenceException:(null)|"
              "NullReferenceException",
              RunManaged("KavriBindingTests.MotionTests::CoroutineArgumentChecks"));
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the the game object 'Checks' is inactive!"));
}

TEST(MotionBindings, InvokeRepeatsRaisesForABadRateAndCancels)
{
    EXPECT_EQ("True False True|KavriEngine.KavriException: Invoke repeat rate has to be larger than 0.00001F)",
              RunManaged("KavriBindingTests.MotionTests::InvokeStart"));
    // Rate 0 calls once, like Invoke.
    EXPECT_EQ("tick False False", RunManaged("KavriBindingTests.MotionTests::InvokeAfter"));
}

TEST(MotionBindings, MessagesReachReceiversWithTheArgumentFitted)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("int3 ping:Root ping:Child ping:Child ping:Root", RunManaged("KavriBindingTests.MotionTests::Messages"));
    // A message without a receiver is not reported, whatever the options.
    EXPECT_EQ("", log.Text());
}

TEST(MotionBindings, ComponentsAreFoundAndAddedByManagedType)
{
    EXPECT_EQ("True 1 1 2 False 2 2|ArgumentException: Type cannot be null.|New Game Object|True",
              RunManaged("KavriBindingTests.MotionTests::Components"));
}

TEST(MotionBindings, ScriptableObjectsAreCreatedAndNewIsWarnedAbout)
{
    KavriTestSupport::LogCapture log;
    // By name needs the class's script asset, which only game data brings.
    EXPECT_EQ("2 True False True", RunManaged("KavriBindingTests.MotionTests::ScriptableObjects"));
    EXPECT_TRUE(log.Contains("Instance of Notes couldn't be created because there is no script with that name."));
    EXPECT_EQ(1, log.Count("KavriBindingTests.Notes must be instantiated using the ScriptableObject.CreateInstance "
                           "method instead of new Notes."));
}
