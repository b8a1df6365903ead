/*
 * Checks how a value is stored into a substance input: rounding, clamping, the choice of an
 * enumeration item and the changed flag. The clamp cases each store one number in a fresh copy of
 * an input and compare the first component. The remaining tests store twice to see when a change
 * is reported, and look inputs up by name.
 */
#include <gtest/gtest.h>

#include "Runtime/ProceduralMaterials/SubstanceInput.h"

namespace
{
// The default limits are the largest finite floats, so a clamped input without limits of its own
// accepts every finite float.
SubstanceInput MakeInput(int internalType, uint32_t flags = 0, float minimum = -3.4028235e38f,
                         float maximum = 3.4028235e38f)
{
    SubstanceInput input;
    input.name = "x";
    input.internalType = internalType;
    input.flags = flags;
    input.minimum = minimum;
    input.maximum = maximum;
    return input;
}

SubstanceInput Enumeration()
{
    SubstanceInput input = MakeInput(kInternalInt1);
    input.type = kPropertyEnumeration;
    input.enumValues = {{2, "two"}, {5, "five"}};
    return input;
}

struct ClampCase
{
    const char* what;
    SubstanceInput input;
    float given;
    float stored;
};

class SubstanceInputClamp : public testing::TestWithParam<ClampCase>
{
};

TEST_P(SubstanceInputClamp, StoresTheAcceptedValue)
{
    // The parameter is constant and storing writes to the input, so each case works on a copy.
    SubstanceInput input = GetParam().input;
    SubstanceValue value;
    value.scalar[0] = GetParam().given;
    StoreInputValue(input, value);
    EXPECT_FLOAT_EQ(input.value.scalar[0], GetParam().stored) << GetParam().what;
}

// Integers are stored as v + 0.5 cut toward zero: 2.5 gives 3, and -1.7 gives -1.2 and then -1.
// The enumeration holds 2 and 5: 5.7 matches item 5 by its whole part, as rounding would give 6,
// while 3.9 matches neither item and falls back to 2. As a float, 2147483647 becomes 2147483648.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubstanceInputClamp,
    testing::Values(
        ClampCase{"int rounds up", MakeInput(kInternalInt1), 2.5f, 3.0f},
        ClampCase{"negative int truncates v + 0.5", MakeInput(kInternalInt1), -1.7f, -1.0f},
        ClampCase{"clamped int held to its maximum", MakeInput(kInternalInt1, kInputClamped, 0, 10), 12.2f, 10.0f},
        ClampCase{"clamped int with the default range", MakeInput(kInternalInt1, kInputClamped), 3e38f, 2147483647.0f},
        ClampCase{"int far outside int's range saturates", MakeInput(kInternalInt1), -1e30f, -2147483648.0f},
        ClampCase{"float unclamped is kept", MakeInput(kInternalFloat1), 12.25f, 12.25f},
        ClampCase{"clamped float below its minimum", MakeInput(kInternalFloat1, kInputClamped, 0.5f, 1), 0.1f, 0.5f},
        ClampCase{"clamped float above its maximum", MakeInput(kInternalFloat1, kInputClamped, 0.5f, 1), 1.5f, 1.0f},
        ClampCase{"enumeration without the value takes the first item", Enumeration(), 3.9f, 2.0f},
        ClampCase{"enumeration with the value keeps it unrounded", Enumeration(), 5.7f, 5.7f}),
    [](const testing::TestParamInfo<ClampCase>& info) { return "Case" + std::to_string(info.index); });

TEST(SubstanceInput, FlagsAChangeOnlyWhenTheStoredComponentsDiffer)
{
    SubstanceInput input = MakeInput(kInternalFloat1 + 1); // two floats
    SubstanceValue value;
    value.scalar[0] = 1;
    value.scalar[2] = 9; // beyond the type's components: neither compared nor stored
    EXPECT_TRUE(StoreInputValue(input, value));
    EXPECT_EQ(input.flags & kInputChanged, uint32_t(kInputChanged));
    // Cleared by hand, because a flag left from the first store would hide whether the second one
    // set it.
    input.flags = 0;
    EXPECT_FALSE(StoreInputValue(input, value));
    EXPECT_EQ(input.flags & kInputChanged, 0u);
    EXPECT_EQ(input.value.scalar[2], 0.0f);
}

// Unlike numbers, a texture is not compared with the stored one: both stores return true although
// the ID is 42 each time.
TEST(SubstanceInput, ATextureInputChangesEvenForTheSameTexture)
{
    SubstanceInput input = MakeInput(kInternalImage);
    input.type = kPropertyTexture;
    SubstanceValue value;
    value.texture.SetInstanceID(42);
    EXPECT_TRUE(StoreInputValue(input, value));
    input.flags = 0;
    EXPECT_TRUE(StoreInputValue(input, value));
    EXPECT_EQ(input.value.texture.GetInstanceID(), 42);
}

TEST(SubstanceInput, FindsByExactName)
{
    std::vector<SubstanceInput> inputs(2);
    inputs[0].name = "rough";
    inputs[1].name = "roughness";
    // The result points into the vector, so it is good only until the vector reallocates.
    EXPECT_EQ(FindInput(inputs, "roughness"), &inputs[1]);
    EXPECT_EQ(FindInput(inputs, "Rough"), nullptr);
}
} // namespace
