#include <gtest/gtest.h>

#include <string>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
// Every callback appends a short tag, so a test reads the order of calls as a string.
std::string g_Calls;

// The callbacks take no arguments, so the tag is a template argument and each tag makes a separate
// function.
template<char Tag> void Initialize()
{
    g_Calls += 'I';
    g_Calls += Tag;
}
template<char Tag> void Cleanup()
{
    g_Calls += 'C';
    g_Calls += Tag;
}

// InitializeAndRegisterAnother takes no arguments, so it reaches the registry through this
// pointer, which a test must set before it runs the initializers.
InitializeAndCleanupRegistry* g_RegistryForLateEntry = nullptr;
void InitializeAndRegisterAnother()
{
    g_Calls += "Ir";
    g_RegistryForLateEntry->Register(Initialize<'z'>, Cleanup<'z'>, -100);
}

class InitializeAndCleanup : public testing::Test
{
protected:
    void SetUp() override { g_Calls.clear(); }
    InitializeAndCleanupRegistry m_Registry;
};
}

TEST_F(InitializeAndCleanup, InitializesByAscendingOrderAndCleansUpInReverse)
{
    m_Registry.Register(Initialize<'5'>, Cleanup<'5'>, 5);
    m_Registry.Register(Initialize<'1'>, Cleanup<'1'>, 1);
    m_Registry.Register(Initialize<'3'>, Cleanup<'3'>, 3);
    m_Registry.Register(Initialize<'a'>, Cleanup<'a'>, 1); // equal orders keep registration order

    m_Registry.RunInitializers();
    EXPECT_EQ(g_Calls, "I1IaI3I5");
    g_Calls.clear();
    m_Registry.RunCleanups();
    EXPECT_EQ(g_Calls, "C5C3CaC1");
}

TEST_F(InitializeAndCleanup, EntriesMayLackEitherFunction)
{
    m_Registry.Register(nullptr, Cleanup<'c'>, 0);
    m_Registry.Register(Initialize<'i'>, nullptr, 1);

    m_Registry.RunInitializers();
    m_Registry.RunCleanups();
    // A missing initializer does not hold back the clean-up: c still runs.
    EXPECT_EQ(g_Calls, "IiCc");
}

TEST_F(InitializeAndCleanup, RunsEntriesRegisteredDuringStartUpInTheSamePassAfterTheSortedOnes)
{
    g_RegistryForLateEntry = &m_Registry;
    m_Registry.Register(InitializeAndRegisterAnother, Cleanup<'r'>, 0);
    m_Registry.Register(Initialize<'b'>, Cleanup<'b'>, 2);

    m_Registry.RunInitializers();
    EXPECT_EQ(g_Calls, "IrIbIz"); // the late entry's low order does not move it forward
    g_Calls.clear();
    m_Registry.RunCleanups();
    // Clean-up reverses the order in which the initializers ran, not the order values: z has -100
    // but ran last, so it is cleaned up first.
    EXPECT_EQ(g_Calls, "CzCbCr");
}

TEST_F(InitializeAndCleanup, InitializesEachEntryOnlyOnceAcrossPasses)
{
    m_Registry.Register(Initialize<'a'>, Cleanup<'a'>, 0);
    m_Registry.RunInitializers();
    m_Registry.Register(Initialize<'b'>, Cleanup<'b'>, 0);
    m_Registry.RunInitializers();
    EXPECT_EQ(g_Calls, "IaIb");
}

TEST_F(InitializeAndCleanup, SkipsCleanUpsWhoseInitializersNeverRan)
{
    // Shutdown after a start-up that never ran the registry.
    m_Registry.Register(Initialize<'a'>, Cleanup<'a'>, 0);
    m_Registry.RunCleanups();
    EXPECT_EQ(g_Calls, "");

    // Each start-up is cleaned up once; a second shutdown finds nothing to do, and a new
    // start-up initialises again.
    m_Registry.RunInitializers();
    m_Registry.RunCleanups();
    m_Registry.RunCleanups();
    m_Registry.RunInitializers();
    EXPECT_EQ(g_Calls, "IaCaIa");
}

TEST_F(InitializeAndCleanup, RefusesEntriesBeyondOneHundred)
{
    for (int i = 0; i < InitializeAndCleanupRegistry::kMaxEntries; ++i)
        ASSERT_TRUE(m_Registry.Register(nullptr, nullptr, i));
    EXPECT_FALSE(m_Registry.Register(Initialize<'x'>, nullptr, 0));
    EXPECT_EQ(m_Registry.GetCount(), 100);
    m_Registry.RunInitializers();
    EXPECT_EQ(g_Calls, "");
}

TEST(InitializeAndCleanupDeathTest, FullProcessRegistryEndsTheProcessWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the parent's registry stays as it was. The loop
    // makes 101 calls, one more than fits, so the registry overflows even if nothing was
    // registered before.
    EXPECT_EXIT(
        {
            for (int i = 0; i <= InitializeAndCleanupRegistry::kMaxEntries; ++i)
                RegisterInitCleanupCallbacks(nullptr, nullptr, 0);
        },
        testing::ExitedWithCode(255), "start-up/clean-up registry is full");
}
