// Fixed-function state bound to properties: evaluation, the values a device resolves through a
// pass's properties, and the bindings a recording keeps.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/FixedFunctionState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
using Tintral::FastPropertyName;

// The values the tests read: floats 2, the vector (1, 2, 3, 4).
struct ConstantProperties
{
    ConstantProperties()
    {
        // All values go into the pass's own sheet and the context stays default, so a name missing
        // from the sheet has no global value to fall back on.
        for (const char* name : {"_FFComponent", "_Cutoff", "_Shininess", "_FogEnd"})
            sheet.SetFloat(FastPropertyName(name), 2.0f);
        sheet.SetVector(FastPropertyName("_FFVector"), Vector4f(1, 2, 3, 4));
    }
    Tintral::PropertySheet sheet;
    Tintral::ShaderPassContext context;
};

// Records what reaches the plain setters. The tests call the ...FromProperties methods, which
// resolve the bindings and then arrive here with finished numbers.
class StateDevice : public NullGfxDevice
{
public:
    // The blend state pointer is ignored, which is why the test can pass nullptr for it.
    void SetBlendState(const DeviceBlendState*, float alphaRef) override { lastAlphaRef = alphaRef; }
    void SetColor(const float color[4]) override { lastColor = Vector4f(color); }
    void SetMaterial(const GfxMaterialParams& params) override { lastShininess = params.shininess; }
    void EnableFog(const GfxFogParams& fog) override { lastFog = fog; }
    // The tests expect 2, so a start value of -1 shows when the setter was never reached.
    float lastAlphaRef = -1.0f;
    Vector4f lastColor;
    float lastShininess = -1.0f;
    GfxFogParams lastFog;
};

// A name index of -1 marks a literal; Bound below does the reverse and carries a real name with a
// filler value of 0.
ShaderPropertyBoundFloat Literal(float value) { return ShaderPropertyBoundFloat{value, -1}; }
ShaderPropertyBoundFloat Bound(const char* name)
{
    return ShaderPropertyBoundFloat{0.0f, FastPropertyName(name).index};
}

TEST(FixedFunctionState, VectorNameWinsOverComponents)
{
    ConstantProperties properties;
    // Only y is bound, so without a vector name the result mixes literals with the sheet's 2: (9,
    // 2, 7, 6). Setting the vector name on the same value then replaces all four, literals
    // included.
    ShaderPropertyBoundVector value{Literal(9), Bound("_FFComponent"), Literal(7), Literal(6), -1};
    EXPECT_EQ(EvaluatePropertyVector(value, properties.sheet, properties.context), Vector4f(9, 2, 7, 6));
    value.vectorName = FastPropertyName("_FFVector").index;
    EXPECT_EQ(EvaluatePropertyVector(value, properties.sheet, properties.context), Vector4f(1, 2, 3, 4));
}

TEST(FixedFunctionState, ADeviceSetsTheValuesItResolvesThroughThePassProperties)
{
    ConstantProperties properties;
    const PassPropertyResolver resolver(properties.sheet, properties.context);
    StateDevice device;
    // The bound name must be looked up before SetBlendState is called, since that setter takes a
    // plain float: "_Cutoff" arrives as 2.
    device.SetBlendStateFromProperties(nullptr, Bound("_Cutoff"), resolver);
    EXPECT_EQ(device.lastAlphaRef, 2.0f);
    const ShaderPropertyBoundVector color{Literal(1), Literal(0), Literal(0), Literal(1), -1};
    device.SetColorFromProperties(color, resolver);
    EXPECT_EQ(device.lastColor, Vector4f(1, 0, 0, 1));
    device.SetMaterialFromProperties(color, color, color, color, Bound("_Shininess"), resolver);
    EXPECT_EQ(device.lastShininess, 2.0f);
    // Literal and bound arguments are mixed in one call, so the end value of 2 must come from the
    // sheet while the colour's 1 comes from its literal.
    device.EnableFogFromProperties(1, Literal(10), Bound("_FogEnd"), Literal(0.5f), color, resolver);
    EXPECT_EQ(device.lastFog.mode, 1);
    EXPECT_EQ(device.lastFog.end, 2.0f);
    EXPECT_EQ(device.lastFog.color[0], 1.0f);
}

TEST(FixedFunctionState, ARecordingKeepsBoundOnlyTheNamesTheSheetDoesNotHold)
{
    ConstantProperties properties;
    const PassPropertyResolver resolver(properties.sheet, properties.context);
    struct Case
    {
        const char* name;
        ShaderPropertyBoundFloat value;
        ShaderPropertyBoundFloat expected;
    };
    // Interning a name gives it an index but no value. This is therefore a valid name that the
    // sheet does not hold, unlike -1, which means no name.
    const int32_t absent = FastPropertyName("_FFNotInTheSheet").index;
    const Case cases[] = {
        {"a literal", Literal(3), Literal(3)},
        {"a name the sheet holds becomes its value", Bound("_Cutoff"), Literal(2)},
        {"a name the sheet lacks stays bound", ShaderPropertyBoundFloat{0.0f, absent},
         ShaderPropertyBoundFloat{0.0f, absent}},
    };
    for (const Case& c : cases)
    {
        // Bind settles what the sheet knows and leaves the rest for later: "_Cutoff" becomes {2,
        // -1}, a plain literal, while the absent name keeps its index so it can still be resolved
        // at replay.
        const ShaderPropertyBoundFloat bound = resolver.Bind(c.value);
        EXPECT_EQ(bound.value, c.expected.value) << c.name;
        EXPECT_EQ(bound.name, c.expected.name) << c.name;
    }

    // Components are bound independently: y keeps its absent name while z turns into the literal
    // 2.
    ShaderPropertyBoundVector vector{Literal(9), ShaderPropertyBoundFloat{0.0f, absent}, Bound("_FFComponent"),
                                     Literal(6), -1};
    const ShaderPropertyBoundVector components = resolver.Bind(vector);
    EXPECT_EQ(components.y.name, absent);
    EXPECT_EQ(components.z.name, -1);
    EXPECT_EQ(components.z.value, 2.0f);
    // The sheet holds this vector, so binding turns it into the four literals 1, 2, 3, 4 and
    // clears the vector name. Even y, which would otherwise stay bound, loses its name.
    vector.vectorName = FastPropertyName("_FFVector").index;
    const ShaderPropertyBoundVector whole = resolver.Bind(vector);
    EXPECT_EQ(whole.vectorName, -1);
    EXPECT_EQ(whole.y.name, -1) << "the sheet's vector replaces every component";
    EXPECT_EQ(whole.w.value, 4.0f);
}

TEST(FixedFunctionState, DevicesThatCannotRecordSaySo)
{
    class RecordingFlagDevice : public NullGfxDevice
    {
    public:
        // Sets the recording flag directly, because BeginRecording returns false on this device
        // and would not put it into that state.
        RecordingFlagDevice() { m_IsRecording = true; }
    } device;
    // The capture opens before both calls below, so the final check accepts the message from
    // either of them.
    ConsoleCapture console;
    ConstantProperties properties;
    EXPECT_FALSE(device.BeginRecording());
    device.SetBlendStateFromProperties(nullptr, Literal(0.5f),
                                       PassPropertyResolver(properties.sheet, properties.context));
    EXPECT_TRUE(console.Contains("GfxDevice does not support recording"));
}
}
