// The scripting host's core class, registered through the core registration (the test
// environment hands it in before registering). It is not produced here: the environment's
// manager runs the tests, and the player's tests produce one without a runtime.
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/Tests/ClassRegistryTestSupport.h"

using namespace ObjectModelTests;

TEST(MonoCoreClasses, MonoManagerIsRegisteredInTheCoreRegistration)
{
    ExpectClassRegisteredAs({116, "MonoManager", 6, kPlain});
}
