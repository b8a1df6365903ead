#include <gtest/gtest.h>
#include "artifacts/generated/BindingTestRunner.h"
#include "artifacts/generated/Tests/BindingTestHooks.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"

// The runtime keeps part of its own memory until the process ends, even after its shutdown.
#if KAVRI_ADDRESS_SANITIZER
extern "C" const char* __lsan_default_suppressions() { return "leak:libmonosgen-2.0.so\n"; }
#endif

namespace
{
class BindingRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        KavriStr error;
        ASSERT_TRUE(StartBindingTestEnvironment(KAVRI_BINDING_TEST_DATA, "KavriBindingTestScripts.dll", error))
            << error.c_str();
        RegisterBindingTestHooks();
    }

    void TearDown() override { StopBindingTestEnvironment(); }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new BindingRuntimeEnvironment());
} // namespace
