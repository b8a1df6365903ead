// Fixed-function state bound to properties: evaluation, and applying or recording.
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
        for (const char* name : {"_FFComponent", "_Cutoff", "_Shininess", "_FogEnd"})
            sheet.SetFloat(FastPropertyName(name), 2.0f);
        sheet.SetVector(FastPropertyName("_FFVector"), Vector4f(1, 2, 3, 4));
    }
    Tintral::PropertySheet sheet;
    Tintral::ShaderPassContext context;
};

class StateDevice : public NullGfxDevice
{
public:
    void SetRecording(bool recording) { m_IsRecording = recording; }
    void SetBlendState(const DeviceBlendState*, float alphaRef) override { lastAlphaRef = alphaRef; }
    void SetColor(const float color[4]) override { lastColor = Vector4f(color); }
    void SetMaterial(const GfxMaterialParams& params) override { lastShininess = params.shininess; }
    void EnableFog(const GfxFogParams& fog) override { lastFog = fog; }
    void RecordSetColor(const ShaderPropertyBoundVector&, const Tintral::PropertySheet&) override { recordedColors++; }
    float lastAlphaRef = -1.0f;
    Vector4f lastColor;
    float lastShininess = -1.0f;
    GfxFogParams lastFog;
    int recordedColors = 0;
};

ShaderPropertyBoundFloat Literal(float value) { return ShaderPropertyBoundFloat{value, -1}; }
ShaderPropertyBoundFloat Bound(const char* name)
{
    return ShaderPropertyBoundFloat{0.0f, FastPropertyName(name).index};
}

TEST(FixedFunctionState, VectorNameWinsOverComponents)
{
    ConstantProperties properties;
    ShaderPropertyBoundVector value{Literal(9), Bound("_FFComponent"), Literal(7), Literal(6), -1};
    EXPECT_EQ(EvaluatePropertyVector(value, properties.sheet, properties.context), Vector4f(9, 2, 7, 6));
    value.vectorName = FastPropertyName("_FFVector").index;
    EXPECT_EQ(EvaluatePropertyVector(value, properties.sheet, properties.context), Vector4f(1, 2, 3, 4));
}

TEST(FixedFunctionState, AppliesResolvedValuesOrRecordsBindings)
{
    ConstantProperties properties;
    StateDevice device;
    SetBlendStateOrRecord(device, nullptr, Bound("_Cutoff"), properties.sheet, properties.context);
    EXPECT_EQ(device.lastAlphaRef, 2.0f);
    const ShaderPropertyBoundVector color{Literal(1), Literal(0), Literal(0), Literal(1), -1};
    SetColorOrRecord(device, color, properties.sheet, properties.context);
    EXPECT_EQ(device.lastColor, Vector4f(1, 0, 0, 1));
    SetMaterialOrRecord(device, color, color, color, color, Bound("_Shininess"), properties.sheet, properties.context);
    EXPECT_EQ(device.lastShininess, 2.0f);
    EnableFogOrRecord(device, 1, Literal(10), Bound("_FogEnd"), Literal(0.5f), color, properties.sheet,
                      properties.context);
    EXPECT_EQ(device.lastFog.mode, 1);
    EXPECT_EQ(device.lastFog.end, 2.0f);
    EXPECT_EQ(device.lastFog.color[0], 1.0f);

    device.SetRecording(true);
    SetColorOrRecord(device, color, properties.sheet, properties.context);
    EXPECT_EQ(device.recordedColors, 1);
}

TEST(FixedFunctionState, DevicesThatCannotRecordSaySo)
{
    class RecordingFlagDevice : public NullGfxDevice
    {
    public:
        RecordingFlagDevice() { m_IsRecording = true; }
    } device;
    ConsoleCapture console;
    ConstantProperties properties;
    EXPECT_FALSE(device.BeginRecording());
    SetBlendStateOrRecord(device, nullptr, Literal(0.5f), properties.sheet, properties.context);
    EXPECT_TRUE(console.Contains("GfxDevice does not support recording"));
}
}
