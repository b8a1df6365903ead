// The render-state tables: every engine value names the GL enumerant of the same meaning, and a
// value outside the table answers the caller's fallback.
#include <gtest/gtest.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLCommon/GLStateTables.h"

namespace
{
// No GL enumerant expected below has this value, so an answer of kFallback can only mean a miss.
// Zero would not do, because GL_ZERO is itself 0 and a hit on kBlendZero would look like a
// fallback.
constexpr uint32_t kFallback = 0xBEEF;

struct StateNameCase
{
    const char* what;
    // The translators under test share this signature, engine value first and fallback second,
    // which lets one test body call them all. The value is signed, so a row can also pass -1.
    uint32_t (*translate)(int, uint32_t);
    int value;
    uint32_t expected;
};

class GLStateNames : public testing::TestWithParam<StateNameCase>
{
};

TEST_P(GLStateNames, FollowTheEngineNumbering)
{
    const StateNameCase& c = GetParam();
    // The label and value go into the failure message because the enumerant alone would not tell
    // which table was asked.
    EXPECT_EQ(c.translate(c.value, kFallback), c.expected) << c.what << " " << c.value;
}

// Hits are sampled, not exhaustive, and the compare rows miss on both sides of the table. The -1
// row matters because the argument is signed: a check of the upper bound alone would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Tables, GLStateNames,
    testing::Values(StateNameCase{"compare", &GLCompareFunction, kFuncNever, GL_NEVER},
                    StateNameCase{"compare", &GLCompareFunction, kFuncLess, GL_LESS},
                    StateNameCase{"compare", &GLCompareFunction, kFuncLEqual, GL_LEQUAL},
                    StateNameCase{"compare", &GLCompareFunction, kFuncNotEqual, GL_NOTEQUAL},
                    StateNameCase{"compare", &GLCompareFunction, kFuncAlways, GL_ALWAYS},
                    // Disabled has no compare function: the caller decides.
                    StateNameCase{"compare", &GLCompareFunction, kFuncDisabled, kFallback},
                    StateNameCase{"compare", &GLCompareFunction, 9, kFallback},
                    StateNameCase{"compare", &GLCompareFunction, -1, kFallback},
                    StateNameCase{"stencil", &GLStencilOperation, kStencilOpKeep, GL_KEEP},
                    StateNameCase{"stencil", &GLStencilOperation, kStencilOpIncrSat, GL_INCR},
                    StateNameCase{"stencil", &GLStencilOperation, kStencilOpIncrWrap, GL_INCR_WRAP},
                    StateNameCase{"stencil", &GLStencilOperation, kStencilOpDecrWrap, GL_DECR_WRAP},
                    StateNameCase{"stencil", &GLStencilOperation, 8, kFallback},
                    StateNameCase{"blend factor", &GLBlendFactor, kBlendZero, GL_ZERO},
                    StateNameCase{"blend factor", &GLBlendFactor, kBlendDstColor, GL_DST_COLOR},
                    StateNameCase{"blend factor", &GLBlendFactor, kBlendOneMinusSrcColor, GL_ONE_MINUS_SRC_COLOR},
                    StateNameCase{"blend factor", &GLBlendFactor, kBlendSrcAlphaSaturate, GL_SRC_ALPHA_SATURATE},
                    StateNameCase{"blend factor", &GLBlendFactor, kBlendOneMinusSrcAlpha, GL_ONE_MINUS_SRC_ALPHA},
                    StateNameCase{"blend factor", &GLBlendFactor, 11, kFallback},
                    StateNameCase{"blend operation", &GLBlendOperation, kBlendOpAdd, GL_FUNC_ADD},
                    StateNameCase{"blend operation", &GLBlendOperation, kBlendOpRevSub, GL_FUNC_REVERSE_SUBTRACT},
                    StateNameCase{"blend operation", &GLBlendOperation, kBlendOpMax, GL_MAX},
                    // The logical operations that follow the five have no GL name.
                    StateNameCase{"blend operation", &GLBlendOperation, 5, kFallback}));

TEST(GLStencilFaces, EachFaceTakesItsOwnFunctionAndOperations)
{
    // The front face holds only values that have GL names, each different from the others, so two
    // swapped fields would fail a check. The back face mixes hits with one miss of each kind,
    // which shows that the function and the operations fall back separately: GL_ALWAYS for
    // kFuncDisabled, GL_KEEP for operation 12.
    GfxStencilState state;
    state.stencilFuncFront = kFuncEqual;
    state.stencilFailOpFront = kStencilOpZero;
    state.stencilZFailOpFront = kStencilOpInvert;
    state.stencilPassOpFront = kStencilOpReplace;
    state.stencilFuncBack = kFuncDisabled;
    state.stencilFailOpBack = kStencilOpDecrWrap;
    state.stencilZFailOpBack = kStencilOpIncrSat;
    state.stencilPassOpBack = 12; // outside the engine's operations
    const GLStencilFaces faces = GLStencilFacesOf(state, GL_ALWAYS, GL_KEEP);
    EXPECT_EQ(faces.front.func, uint32_t(GL_EQUAL));
    EXPECT_EQ(faces.front.fail, uint32_t(GL_ZERO));
    EXPECT_EQ(faces.front.depthFail, uint32_t(GL_INVERT));
    EXPECT_EQ(faces.front.pass, uint32_t(GL_REPLACE));
    EXPECT_EQ(faces.back.func, uint32_t(GL_ALWAYS)) << "a disabled function takes the fall-back";
    EXPECT_EQ(faces.back.fail, uint32_t(GL_DECR_WRAP));
    EXPECT_EQ(faces.back.depthFail, uint32_t(GL_INCR));
    EXPECT_EQ(faces.back.pass, uint32_t(GL_KEEP)) << "an unknown operation takes the fall-back";
}

TEST(GLStateDescriptionLess, EqualDescriptionsAreOneKeyAndAnyByteSeparatesThem)
{
    // Both start from the same default state. An ordered container takes two keys as one when
    // neither is less than the other.
    GfxBlendState a, b;
    const GLStateDescriptionLess<GfxBlendState> less;
    EXPECT_FALSE(less(a, b));
    EXPECT_FALSE(less(b, a));
    b.srcBlend = kBlendSrcAlpha;
    // Once a field differs, exactly one of the two orders must hold. Which one is left open,
    // because the order has to be strict but need not mean anything.
    EXPECT_NE(less(a, b), less(b, a));
}
} // namespace
