// Shaders, materials, shader variant collections and spherical harmonics as scripts use them,
// through the shader bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunShaderMaterialTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.ShaderMaterialTests::") + method).c_str());
}
} // namespace

TEST(ShaderMaterialBindings, ScriptsMakeMaterialsAndReadAndChangeTheirValues)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Named after the shader; two passes; the "Transparent" queue until a custom one is set.
        {"MaterialFromShaderText",
         "Test/BindingTwoPass Test/BindingTwoPass True 2 3000 3000 True True|Glass Glass none []|0 3000"},
        // Declared defaults, then values set by name and by ID; unknown names read neutral.
        {"MaterialValues", "(1000 500 250 1000) 3 True False|(0 1000 0 500) 7 4 4 5 (500 250) (2000 3000)|"
                           "(0 0 0 0) 0 True (0 0) (1000 1000)"},
        {"MaterialTextures", "True True True True"},
        // A copy keeps the shader and stored values only; a cleared shader keeps the values.
        {"MaterialCopies", "Test/BindingTwoPass True 9 False 3000 3|9 True 9"},
        {"MaterialLerp", "3000 4000 (0 0 0 0) 2000"},
        {"Keywords", "[BINDING_KW_A,BINDING_KW_B] True [BINDING_KW_B] [BINDING_KW_C,BINDING_KW_D] []|False True False|"
                     "RealtimeEmissive, EmissiveIsBlack BakedEmissive"},
        {"LevelsOfDetail", "-1 150 300"},
        {"VariantCollections", "0 0 False|True True False False False|1 2 True True|True False 1|0 0 False"},
        // Ambient light adds its colour to coefficient 0; twice the intensity is twice the light.
        {"SphericalHarmonics", "0 1000 500 250 0|True True 0 0 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunShaderMaterialTest(c.method)) << c.method;
}

TEST(ShaderMaterialBindings, GlobalValuesReachTheGlobalSheetAsGiven)
{
    const std::string result = RunShaderMaterialTest("GlobalValues");
    EXPECT_EQ(std::to_string(Tintral::FastPropertyName("_MainTex").index) + " True", result);
    const Tintral::PropertySheet* global = GetDefaultPassContext().properties;
    ASSERT_NE(global, nullptr);
    const float* value = global->GetFloat(Tintral::FastPropertyName("_BindingGlobalFloat"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(2.5f, *value);
    const Vector4f* colour = global->GetVector(Tintral::FastPropertyName("_BindingGlobalColor"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(Vector4f(0.25f, 0.5f, 0.75f, 1.0f), *colour) << "no colour-space conversion";
    const Vector4f* vector = global->GetVector(Tintral::FastPropertyName("_BindingGlobalVector"));
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(4.0f, vector->w);
    const Matrix4x4f* matrix = global->GetMatrix(Tintral::FastPropertyName("_BindingGlobalMatrix"));
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(6.0f, matrix->Get(1, 3));
}

TEST(ShaderMaterialBindings, NullAndDestroyedMaterialsRaiseAnEmptyNullReference)
{
    for (const char* method : {"CreateWithNullShader", "CreateWithNullMaterial", "ColorOfDestroyed",
                               "PassCountOfDestroyed", "KeywordsOfDestroyed", "LerpFromDestroyed"})
        EXPECT_EQ("System.NullReferenceException: ", RunShaderMaterialTest(method)) << method;
}

TEST(ShaderMaterialBindings, CopyingFromANullMaterialIsLoggedAndChangesNothing)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("3", RunShaderMaterialTest("CopyFromNull"));
    EXPECT_EQ(2, log.Count("Trying to copy properties from null material.")) << log.Text();
}
