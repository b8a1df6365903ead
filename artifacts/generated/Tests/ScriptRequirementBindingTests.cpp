// Scripts with RequireComponent attributes added from script code: what they require is added
// first, once, and cannot be removed while they are there.
#include <gtest/gtest.h>
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(ScriptRequirementBindings, RequiredComponentsAreAddedFirst)
{
    // Other scripts, engine classes, inherited requirements, a chain, a cycle, and a requirement
    // the script meets itself.
    EXPECT_EQ(
        "Needy:Transform,Needed,Needy DerivedNeedy:Transform,Needed,DerivedNeedy "
        "NeedsEngineClasses:Transform,Camera,NeedsEngineClasses ChainTop:Transform,ChainBottom,ChainMiddle,ChainTop "
        "CycleA:Transform,CycleB,CycleA CycleB:Transform,CycleA,CycleB NeedsBehaviour:Transform,NeedsBehaviour",
        RunManaged("KavriBindingTests.ScriptRequirementTests::AddedFirst"));
}

TEST(ScriptRequirementBindings, ARequirementAlreadyPresentIsNotAddedAgain)
{
    EXPECT_EQ("Needy:Transform,Needed,Needy ChainTop:Transform,ChainBottom,ChainMiddle,ChainTop",
              RunManaged("KavriBindingTests.ScriptRequirementTests::AlreadyPresent"));
}

TEST(ScriptRequirementBindings, AddingByNameAddsARequiredScriptThatHasNoScriptAssetYet)
{
    MonoClass* klass = MonoManager::FindClassByName("KavriBindingTestScripts.dll", "KavriBindingTests", "NamedNeedy");
    ASSERT_NE(nullptr, klass);
    ASSERT_NE(nullptr, CreateMonoScriptForClass(klass));
    EXPECT_EQ("NamedNeedy:Transform,NamedNeeded,NamedNeedy",
              RunManaged("KavriBindingTests.ScriptRequirementTests::ByName"));
}

TEST(ScriptRequirementBindings, ARequiredComponentStaysWhileItsDependantIsThere)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("Transform,Needed,Needy,Camera,NeedsEngineClasses|Transform",
              RunManaged("KavriBindingTests.ScriptRequirementTests::RemovalRefused"));
    EXPECT_EQ(1, log.Count("Can't remove Needed (Script) because Needy (Script) depends on it")) << log.Text();
    EXPECT_EQ(1, log.Count("Can't remove Camera because NeedsEngineClasses (Script) depends on it")) << log.Text();
}
