// Wind zones through their bindings on the real runtime.
#include <gtest/gtest.h>
#include "artifacts/generated/Tests/BindingTestSupport.h"

TEST(WindZoneBindings, ScriptsReadDefaultsAndStoreValuesAsGiven)
{
    EXPECT_EQ("Directional 20 1 1 0.5 0.01 | Spherical -3 2.5 0 4 0.25 | System.NullReferenceException",
              BindingTests::RunManaged("KavriBindingTests.WindZoneTests::Settings"));
}
