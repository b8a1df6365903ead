// The 2D queries as scripts run them, through the 2D physics bindings on the real runtime: the
// hit records with their colliders' managed objects, the single, "All" and "NonAlloc" forms, the
// filters, the overlaps by depth and the 3D ray.
#include <gtest/gtest.h>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/ScopedPhysics2DSettings.h"

using BindingTests::RunManaged;

TEST(Physics2DQueryBindings, ScriptsCastRaysShapesAndOverlaps)
{
    ScopedPhysics2DSettings settings;
    // The ray along +x meets A's face at x 2.5 (normal -x, distance 2.5), then B's and C's; an
    // infinite ray's fractions are its distances; an array of two takes the two nearest; the line
    // back from x 10 meets C, B and A; without layer 8, or within depths 1 to 5, B drops out or is
    // alone. B lies over "Under" (z -3), which comes first by depth; the area from x 5 to 10 holds
    // Under, C and B (by depth), a circle reaching from x 3.49 to 5.51 touches A, B and Under; the 3D ray rising in z
    // meets Under first (7 along it), the one falling meets B. Nothing found: an empty hit, an empty array, a null
    // array's 0.
    EXPECT_EQ("True A(2500 0)(-1000 0)2500|"
              "3 A(2500 0)2500 B(5500 0)5500 C(8500 0)8500 |"
              "2 A(2500 0)125 B(5500 0)275 |"
              "C(9500 0)50 B(6500 0)350 A(3500 0)650 |"
              "A|"
              "A(2500 0)125 C(8500 0)425 1|"
              "Under UnderB 3 UnderCB 3|"
              "Under7000 B|"
              "False True 0 0 True 0",
              RunManaged("KavriBindingTests.Physics2DQueryTests::Queries"));
}
