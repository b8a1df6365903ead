// The fixed-function emulation: GLSL generated from the key, its programs and their caches.
#include "Runtime/GfxDeviceGLES/GLESFixedFunction.h"
#include <cstring>
#include <map>
#include <tuple>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Shaders/TexEnv.h"

// Turns a fixed-function state key into a linked GLES program built from generated GLSL. A lookup
// packs the key's fields into number vectors, returns the cached program for a known vector, and
// otherwise finds or generates the vertex and fragment shaders separately, so programs can share
// either half. Both generators append text in source order and read the same key, which keeps
// their varyings and optional features in step. The program object links the pair, fixes attribute
// locations and sampler units, and uploads parameter values when applied. Programs and shaders
// stay in one shared cache until it is cleared.
FixedFunctionStateGLES::FixedFunctionStateGLES()
{
    // Writes every byte, padding included, so two freshly constructed states match byte for byte.
    memset(this, 0xFF, sizeof(*this));
    // A set bit here makes the fragment text sample that stage with _glesMipBias, so a new state
    // starts with no biased stage.
    biasStages = 0;
}

namespace
{
std::string StageText(const char* prefix, int stage) { return prefix + std::to_string(stage); }

// Builds one operand as a parenthesised source plus a swizzle. Operands 0 and 2 take the source as
// it is, 1 and 3 spread its alpha, and 2 and 3 also invert it. Operand 3 with source 0 and kind 1
// gives "(vec4(1.0) - prev).aaa".
void WriteCombinerArgumentGLES(std::string& out, int operand, int stage, int kind, int source)
{
    out += "(";
    if (operand == 2 || operand == 3)
        out += "vec4(1.0) - ";
    switch (source)
    {
        case 0: out += "prev"; break;
        case 1: out += "texture"; break;
        case 2: out += StageText("_glesTextureEnvColor", stage); break;
        case 3: out += "v_color"; break;
        // An unknown source is logged and replaced by white, so the expression stays valid GLSL.
        default:
            printf_console("Error: Unsupported combiner source %d\n", source);
            out += "vec4(1.0)";
            break;
    }
    out += ")";
    // Both tables are indexed by kind: 0 writes the whole vec4, 1 only rgb, 2 only alpha. The
    // swizzle width must match the suffix on the left of the assignment in
    // WriteCombinerExpressionGLES.
    static const char* const kWhole[3] = {".rgba", ".rgb", ".a"};
    static const char* const kAlpha[3] = {".aaaa", ".aaa", ".a"};
    if (operand == 0 || operand == 2)
        out += kWhole[kind];
    else if (operand == 1 || operand == 3)
        out += kAlpha[kind];
}

// Emits one assignment to color, or to its rgb or alpha part, from a packed combiner word. The
// arguments are built as text first, then the operation decides which of them appear and in what
// order.
void WriteCombinerExpressionGLES(std::string& out, int stage, uint32_t word, int kind)
{
    const TextureCombinerParts parts = UnpackTextureCombiner(word);
    static const char* const kSuffix[3] = {"", ".rgb", ".a"};
    out += std::string("        color") + kSuffix[kind] + " = ";
    std::string a[3];
    for (int i = 0; i < 3; ++i)
        WriteCombinerArgumentGLES(a[i], parts.operands[i], stage, kind, parts.sources[i]);
    switch (parts.operation)
    {
        case 0: out += a[0]; break;
        case 1: out += a[0] + " * " + a[1]; break;
        // Sums and differences carry their own parentheses so that the scale appended below
        // multiplies the whole result and not just the last term.
        case 2: out += "(" + a[0] + " + " + a[1] + ")"; break;
        case 4: out += "(" + a[0] + " - " + a[1] + ")"; break;
        case 5:
        {
            // The interpolator is always the third argument's alpha.
            std::string lerp;
            // Kind 2 makes the weight a single float, which mix accepts for vec4, vec3 and float
            // alike. Operands 2 and 3 become 3, which keeps the inversion; the rest become 1.
            WriteCombinerArgumentGLES(lerp, parts.operands[2] == 2 || parts.operands[2] == 3 ? 3 : 1, stage, 2,
                                      parts.sources[2]);
            // GLSL mix returns its first argument at weight 0, so the second combiner argument
            // goes first. With a[0] = 1, a[1] = 0 and a weight of 0.25 the result is 0.25.
            out += "mix(" + a[1] + ", " + a[0] + ", " + lerp + ")";
            break;
        }
        case 8: out += "(" + a[0] + " * " + a[2] + " + " + a[1] + ")"; break;
        default:
        {
            // An unknown operation reports an error and yields ones of the type that matches kind,
            // so the shader still compiles.
            ErrorString(Format("Error: Unknown combiner operation %d\n", parts.operation));
            static const char* const kTypes[3] = {"vec4", "vec3", "float"};
            out += std::string(kTypes[kind]) + "(1.0)";
            break;
        }
    }
    // Scales 0 and 1 both mean no multiplication. A scale of 2 appends " * float(2.0)"; the ".0"
    // is needed because GLSL ES 1.00 does not convert integers to floats implicitly.
    if (parts.scale != 1 && parts.scale != 0)
        out += " * float(" + std::to_string(parts.scale) + ".0)";
    out += ";\n";
}

// Wraps one stage in its own GLSL block, so each stage can declare texture and prev again without
// a name clash. Stages communicate only through color.
void WriteCombinerStageGLES(int stage, std::string& out, bool cube, bool biased, uint32_t colorWord, uint32_t alphaWord,
                            int version)
{
    static const char* const kComponents[4] = {".x", ".y", ".z", ".w"};
    out += "    {\n        /* Combiner " + std::to_string(stage) + " */\n";
    // GLSL ES 3.00 has one overloaded texture function; ES 1.00 needs a separate name for each
    // sampler type.
    const char* sample = version >= 300 ? "texture" : cube ? "textureCube" : "texture2D";
    // In GLSL a variable's scope starts after its initialiser, so the call to texture still
    // reaches the built-in function although the variable has the same name. Biased stages pass
    // their own component of _glesMipBias, for example .z for stage 2.
    out += std::string("        lowp vec4 texture = ") + sample + "(u_sampler" + std::to_string(stage) +
           ", v_texCoord" + std::to_string(stage) +
           (biased ? std::string(", _glesMipBias") + kComponents[stage & 3] : std::string()) + ");\n";
    // Copies the incoming colour before this stage writes to it. Without the copy, an alpha
    // expression that reads prev would see the rgb just written by the colour expression.
    out += std::string("        lowp vec4 prev = ") + (stage > 0 ? "color" : "v_color") + ";\n";
    // Equal words mean the same operation for rgb and alpha, so one vec4 assignment replaces two.
    if (colorWord == alphaWord)
        WriteCombinerExpressionGLES(out, stage, colorWord, 0);
    else
    {
        WriteCombinerExpressionGLES(out, stage, colorWord, 1);
        WriteCombinerExpressionGLES(out, stage, alphaWord, 2);
    }
    out += "    }\n";
}

// Decides whether the fog varyings exist. Both generators must use this same test, or the vertex
// outputs and fragment inputs would not match at link time.
bool HasFog(const FixedFunctionStateGLES& key) { return key.fogMode > 0; }
}

namespace
{
// What the vertex text of a key depends on beyond the key's own fields.
struct VertexShaderTraitsGLES
{
    const char* in;  // the attribute keyword of the language version
    const char* out; // the varying keyword
    bool lighting;
    // Zero when lighting is off, and at most 8, the number of light uniforms that
    // WriteLightingFunctionsGLES declares.
    int lightCount;
    bool eye; // lights other than directional ones need the eye-space position
    bool noVertexColor;
    int stages;
    // What the material's colours are read from: the vertex colour under colour material.
    std::string ambient, diffuse, emission;

    // Members initialise in declaration order, and lightCount reads lighting while eye reads both.
    // Keep the three fields declared in that order.
    VertexShaderTraitsGLES(const FixedFunctionStateGLES& key, int version)
        : in(version >= 300 ? "in " : "attribute "), out(version >= 300 ? "out " : "varying "),
          lighting((key.flags & FixedFunctionStateGLES::kLighting) != 0),
          lightCount(lighting ? std::min<int>(key.lightCount, 8) : 0),
          eye(lighting && lightCount > 0 && (key.flags & FixedFunctionStateGLES::kDirectionalOnly) == 0),
          noVertexColor((key.flags & FixedFunctionStateGLES::kNoVertexColor) != 0),
          stages(std::min<int>(key.stageCount, 4))
    {
        // These strings are pasted into GLSL, so "vertexColor" must name something in scope
        // wherever they are used: a local in main and a parameter in the lighting functions.
        const bool ambientDiffuse = (key.flags & FixedFunctionStateGLES::kColorMaterialAmbientDiffuse) != 0;
        ambient = ambientDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";
        diffuse = ambientDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";
        emission = (key.flags & FixedFunctionStateGLES::kColorMaterialEmission) ? "vertexColor"
                                                                                : "_glesFrontMaterial.emission";
    }
};

// The version line, the transform uniforms (in the built-ins' uniform block when the caps put
// them there), the attributes, and the varyings of the colour, fog and texture stages.
void WriteVertexInputsGLES(std::string& s, const FixedFunctionStateGLES& key, int version,
                           const VertexShaderTraitsGLES& t)
{
    // GLSL requires the version directive before other statements, so it is appended first.
    // Version 100 is the default when the line is absent.
    if (version >= 300)
        s += "#version " + std::to_string(version) + " es\n";
    if (GetGraphicsCapsGLES().useUniformBuffersForBuiltins)
    {
        s += "uniform _ffTransform {\n     highp mat4 glstate_matrix_mvp;\n";
        // The modelview matrix is declared only when main computes eyePosition, which rests on the
        // same trait.
        if (t.eye)
            s += "     highp mat4 glstate_matrix_modelview0;\n";
        s += "};\n";
    }
    else
    {
        s += "    uniform highp mat4 glstate_matrix_mvp;\n";
        if (t.eye)
            s += "    uniform highp mat4 glstate_matrix_modelview0;\n";
    }
    s += std::string(t.in) + "highp vec4 _glesVertex;\n" + t.in + "mediump vec3 _glesNormal;\n";
    // Without a vertex colour, a uniform takes the attribute's place, and main copies whichever is
    // declared into vertexColor.
    s += t.noVertexColor ? std::string("uniform lowp vec4 _glesFFColor;\n")
                         : std::string(t.in) + "lowp vec4 _glesColor;\n";
    s += std::string(t.out) + "lowp vec4 v_color;\n";
    if (HasFog(key))
        s += std::string("uniform highp vec4 _glesFogParams;\nuniform lowp vec4 _glesFogColor;\n") + t.out +
             "lowp vec4 _glesFogColorPreMul;\n" + t.out + "lowp vec4 _glesFogVar;\n";
    for (int i = 0; i < t.stages; ++i)
    {
        const bool cube = (key.cubeStages & (1u << i)) != 0;
        s += std::string(t.in) + "mediump vec4 _glesMultiTexCoord" + std::to_string(i) + ";\n";
        s += "uniform highp vec4 _glesTextureST" + std::to_string(i) + ";\n";
        // Cube stages need a three-component direction and 2D stages a uv pair. The fragment
        // generator repeats this choice from the same cubeStages bit, since varying types have to
        // match.
        s += std::string(t.out) + (cube ? "highp vec3 v_texCoord" : "mediump vec2 v_texCoord") + std::to_string(i) +
             ";\n";
    }
}

// The material and light-model uniforms and, with lights, their uniforms and the directional,
// point and spot light functions.
void WriteLightingFunctionsGLES(std::string& s, const FixedFunctionStateGLES& key, const VertexShaderTraitsGLES& t)
{
    s += "struct LightModelParameters {\n    vec4 ambient;\n};\n"
         "struct MaterialParameters {\n    vec4 emission;\n    vec4 ambient;\n    vec4 diffuse;\n"
         "    vec4 specular;\n    float shininess;\n};\n"
         "uniform LightModelParameters _glesLightModel;\n"
         "uniform MaterialParameters _glesFrontMaterial;\n";
    // Lighting with no lights still needs the material and light-model uniforms above for the
    // emission and ambient terms, but none of the functions below.
    if (t.lightCount == 0)
        return;
    s += "struct LightSourceParameters {\n    vec4 diffuse;\n    vec4 position;\n    vec3 spotDirection;\n"
         "    vec4 atten;\n};\n";
    s += "uniform vec4 glstate_lightmodel_ambient;\n";
    // Declares the uniforms of 8 lights whatever the light count is; main reads only those of the
    // lights in use.
    for (int i = 0; i < 8; ++i)
        for (const char* name : {"_glesLightColor", "kavri_LightPosition", "kavri_SpotDirection", "kavri_LightAtten"})
            s += "uniform vec4 " + StageText(name, i) + ";\n";
    s += "uniform mat3 _glesNormalMatrix;\n";
    // Subtracts two homogeneous points without dividing. With both w at 1 it is to.xyz - from.xyz,
    // and with to.w at 0 it becomes to.xyz scaled by from.w.
    s += "\nvec3 direction(vec4 from, vec4 to)\n{\n    return (to.xyz * from.w - from.xyz * to.w);\n}\n";
    // The vertex colour is a parameter because the diffuse text pasted in below may be
    // "vertexColor" itself.
    s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 "
         "vertexColor)\n{\n    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n"
         "    vec3 color = NdotL * " +
         t.diffuse + ".rgb * light.diffuse.rgb;\n";
    // The half vector uses a fixed view direction of +z in eye space, so the highlight does not
    // depend on the vertex position. The NdotL test keeps highlights off surfaces facing away from
    // the light.
    if (key.flags & FixedFunctionStateGLES::kSpecular)
        s += "    if (NdotL > 0.0)\n    {\n        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n"
             "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n"
             "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
             "light.diffuse.rgb;\n    }\n";
    s += "    return color;\n}\n";
    // The position of a directional light is used directly as the direction towards it. It is not
    // normalised here, so it has to arrive with unit length.
    s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n{\n"
         "    vec3 dirToLight = light.position.xyz;\n"
         "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
    // Shared opening of the point and spot functions. The squared distance is taken before
    // normalising, because attenuation needs it: atten.z = 0.25 at distance 2 gives 1 / (1 + 0.25
    // * 4) = 0.5.
    const char* pointStart = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                             "    float distSqr = dot(dirToLight, dirToLight);\n"
                             "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                             "    dirToLight *= inversesqrt(distSqr);\n";
    s += std::string("\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, "
                     "vec4 vertexColor)\n{\n") +
         pointStart +
         "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n}\n";
    // Adds a cone factor to the point light. With atten.x = 0.8 and atten.y = 10, a cosine of 0.85
    // gives (0.85 - 0.8) * 10 = 0.5, and a cosine of 0.8 or less gives 0.
    s += std::string("\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, "
                     "vec4 vertexColor)\n{\n") +
         pointStart +
         "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n"
         "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n"
         "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n"
         "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, "
         "1.0);\n}\n";
}

// The fog factor of the mode (linear, exp, exp2) and the fog colour weighted by it.
void WriteVertexFogGLES(std::string& s, const FixedFunctionStateGLES& key)
{
    switch (key.fogMode)
    {
        case 1:
            // The factor is 1 with no fog and 0 with full fog. With z = -0.1 and w = 1.5 in the
            // parameters, a depth of 10 gives 0.5. Alpha is then set to 1 so that fog leaves the
            // fragment's alpha alone.
            s += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
                 "_glesFogVar.a = 1.0;\n";
            break;
        case 2:
            s += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n"
                 "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
            break;
        case 3:
            // Squares the scaled depth before the exponential. With x = 0.1 a depth of 10 gives 1,
            // squared 1, and exp2(-1) = 0.5; a depth of 20 gives 4 and a factor of 0.0625.
            s += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n    _patchFog = _patchFog * _patchFog;\n"
                 "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
            break;
        default: break;
    }
    // Computed per vertex so the fragment shader needs only a multiply and an add. The factor's
    // alpha is 1, so the alpha of this term is 0.
    if (key.fogMode >= 1 && key.fogMode <= 3)
        s += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
}

// The lit colour: emission and ambient, then each light by its type; else the vertex colour.
void WriteVertexColorGLES(std::string& s, const FixedFunctionStateGLES& key, const VertexShaderTraitsGLES& t)
{
    if (!t.lighting)
    {
        s += "    v_color = vertexColor;\n";
        return;
    }
    s += "    vec3 color        = " + t.emission + ".rgb + " + t.ambient + ".rgb * _glesLightModel.ambient.rgb;\n";
    // The normal is needed only by the light functions, and _glesNormalMatrix is declared only
    // when there are lights.
    if (t.lightCount > 0)
        s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
    for (int i = 0; i < t.lightCount; ++i)
    {
        const std::string n = std::to_string(i);
        const std::string light = "light" + n;
        s += "    LightSourceParameters " + light + ";\n";
        s += "    " + light + ".diffuse = _glesLightColor" + n + ";\n";
        s += "    " + light + ".position = kavri_LightPosition" + n + ";\n";
        s += "    " + light + ".spotDirection = kavri_SpotDirection" + n + ".xyz;\n";
        s += "    " + light + ".atten = kavri_LightAtten" + n + ";\n";
        // Type 1 is directional, 0 is spot and other values are point. Spot and point calls read
        // eyePosition, which main declares only without kDirectionalOnly, so that flag may be set
        // only when each light in use has type 1.
        const int type = key.LightType(i);
        if (type == 1)
            s += "    color += computeDirLight(" + light + ", eyeNormal, vertexColor);\n";
        else if (type == 0)
            s += "    color += computeSpotLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
        else
            s += "    color += computePointLight(" + light + ", eyePosition, eyeNormal, vertexColor);\n";
    }
    // Lights add to rgb only; alpha comes from the diffuse source. Each light is clamped to 1 by
    // its own function, but the sum is not.
    s += "    float alpha = " + t.diffuse + ".a;\n    v_color = vec4(color, alpha);\n";
}
} // namespace

// Assembles the vertex text: declarations, lighting functions, then main. Functions come first
// because GLSL needs them declared before they are called. The result depends on the key, the
// version and the uniform-buffer cap.
std::string GenerateFixedFunctionVertexShaderGLES(const FixedFunctionStateGLES& key, int version)
{
    const VertexShaderTraitsGLES traits(key, version);
    std::string s;
    WriteVertexInputsGLES(s, key, version, traits);
    if (traits.lighting)
        WriteLightingFunctionsGLES(s, key, traits);
    s += "\nvoid main()\n{\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n    gl_PointSize = 1.0;\n";
    s += traits.noVertexColor ? "    vec4 vertexColor = _glesFFColor;\n" : "    vec4 vertexColor = _glesColor;\n";
    if (traits.eye)
        s += "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n";
    for (int i = 0; i < traits.stages; ++i)
    {
        const std::string n = std::to_string(i);
        // Cube directions pass through unchanged. A 2D coordinate is scaled by ST.xy and offset by
        // ST.zw: 0.5 with scale 2 and offset 0.25 becomes 1.25.
        if (key.cubeStages & (1u << i))
            s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xyz;\n";
        else
            s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy * _glesTextureST" + n +
                 ".xy + _glesTextureST" + n + ".zw;\n";
    }
    // Reads gl_Position.z, so it has to follow the transform written at the top of main.
    WriteVertexFogGLES(s, key);
    WriteVertexColorGLES(s, key, traits);
    s += "}\n";
    return s;
}

// Assembles the fragment text, running the combiner stages in order over color, then fog, then the
// alpha test. Each float variable carries a precision qualifier because GLSL ES fragment shaders
// have no default float precision.
std::string GenerateFixedFunctionFragmentShaderGLES(const FixedFunctionStateGLES& key, int version)
{
    const char* in = version >= 300 ? "in " : "varying ";
    const std::string output = version >= 300 ? "_glesFragColor" : "gl_FragColor";
    // Modes 0 and 8 let every fragment pass, so they need neither the reference uniform nor a
    // discard.
    const bool alphaTest = key.alphaTest != 0 && key.alphaTest != 8;
    const int stages = std::min<int>(key.stageCount, 4);
    std::string s;
    if (version >= 300)
        s += "#version " + std::to_string(version) + " es\n";
    s += std::string(in) + "lowp vec4 v_color;\n";
    if (alphaTest)
        s += "uniform lowp float _glesAlphaTestReference;\n";
    if (HasFog(key))
        s += std::string(in) + "lowp vec4 _glesFogColorPreMul;\n" + in + "lowp vec4 _glesFogVar;\n";
    for (int i = 0; i < stages; ++i)
    {
        const bool cube = (key.cubeStages & (1u << i)) != 0;
        const std::string n = std::to_string(i);
        s += std::string(in) + (cube ? "highp vec3 v_texCoord" : "mediump vec2 v_texCoord") + n + ";\n";
        s += std::string(cube ? "uniform samplerCube u_sampler" : "uniform sampler2D u_sampler") + n + ";\n";
        s += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }
    // Only bits of stages in use count: with 2 stages the mask is 3, so a bias bit on stage 3
    // alone declares nothing.
    if ((key.biasStages & ((1u << stages) - 1u)) != 0)
        s += "uniform mediump vec4 _glesMipBias;\n";
    if (version >= 300)
        s += "out lowp vec4 _glesFragColor;\n";
    s += "\nvoid main()\n{\n    lowp vec4 color = v_color;\n";
    for (int i = 0; i < stages; ++i)
        WriteCombinerStageGLES(i, s, (key.cubeStages & (1u << i)) != 0, (key.biasStages & (1u << i)) != 0,
                               key.colorCombiners[i], key.alphaCombiners[i], version);
    // Adds the weighted fog colour that the vertex shader prepared. Since the factor's alpha is 1
    // and the added alpha is 0, the output alpha equals color.a.
    s += "    " + output +
         (HasFog(key) ? " = color * _glesFogVar + _glesFogColorPreMul;\n" : std::string(" = color;\n"));
    // Holds the opposite of each pass condition, since the shader discards failures. Mode 5 passes
    // when alpha is greater than the reference, so it discards on "<=". Only entries 2 to 7 are
    // read.
    static const char* const kDiscardWhen[8] = {"", "", ">=", "!=", ">", "<=", "==", "<"};
    if (key.alphaTest == 1)
        s += "        discard;\n";
    else if (key.alphaTest >= 2 && key.alphaTest <= 7)
        s += std::string("    if (color.a ") + kDiscardWhen[key.alphaTest] + "_glesAlphaTestReference)\n" +
             "        discard;\n";
    s += "}\n";
    return s;
}

// ---- Program objects ---------------------------------------------------------------------------

FixedFunctionProgramGLES::FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader)
    : m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    KAVRI_GLES_CALLS;
    m_Program = gles.CreateProgram();
    static const struct
    {
        const char* name;
        GLuint location;
    } kLocations[] = {{"_glesVertex", 0},         {"_glesColor", 1},          {"_glesNormal", 2},
                      {"_glesMultiTexCoord0", 3}, {"_glesMultiTexCoord1", 4}, {"_glesMultiTexCoord2", 5},
                      {"_glesMultiTexCoord3", 6}, {"_glesMultiTexCoord4", 7}, {"_glesMultiTexCoord5", 8},
                      {"_glesMultiTexCoord6", 9}, {"_glesMultiTexCoord7", 10}};
    // Attribute bindings take effect at link time, so they must come before LinkProgram. Fixed
    // slots let different programs share one vertex layout. GL accepts names the shader does not
    // use.
    for (const auto& row : kLocations)
        if (int(row.location) < GetGraphicsCapsGLES().maxVertexAttribs)
            gles.BindAttribLocation(m_Program, row.location, row.name);
    gles.AttachShader(m_Program, vertexShader);
    gles.AttachShader(m_Program, fragmentShader);
    gles.LinkProgram(m_Program);
    GLint linked = 0;
    gles.GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    // A failed link leaves m_Program at 0, which GetFixedFunctionProgramGLES checks for after
    // construction.
    if (linked == 0)
    {
        PrintGlslLogGLES(m_Program, 0, nullptr);
        gles.DeleteProgram(m_Program);
        m_Program = 0;
        return;
    }
    // glUniform calls act on the current program, so this one must be bound before the sampler
    // units and mip bias are set.
    UseProgramGLES(m_Program);
    DiscoverUniformsGLES(m_Program, m_Parameters, nullptr, false, &m_Cache, nullptr);
    for (int i = 0; i < 4; ++i)
    {
        // Sampler i reads from texture unit i. Uniform values persist in the program, so this is
        // done once. A location of -1 means the shader has no such active sampler.
        const GLint location = gles.GetUniformLocation(m_Program, Format("u_sampler%d", i).c_str());
        if (location != -1)
            gles.Uniform1i(location, i);
    }
    m_MipBiasLocation = gles.GetUniformLocation(m_Program, "_glesMipBias");
    // Uploads the member's starting value so the uniform and m_MipBias agree, which SetMipBias
    // relies on when it skips unchanged values.
    if (m_MipBiasLocation != -1)
        gles.Uniform4fv(m_MipBiasLocation, 1, m_MipBias);
    if (GfxDeviceGLES* device = GetActiveGLESDevice())
        device->RegisterConstantBuffers(m_Parameters);
    m_Parameters.EnsureReady();
    m_Cache.Create(m_Parameters);
    if (GetGraphicsCapsGLES().hasDebugLabel && GetGLESExtFunctions().LabelObject != nullptr)
        GetGLESExtFunctions().LabelObject(GL_PROGRAM_OBJECT_EXT, m_Program, 0, "FFP emulation");
}

// Deletes only the program. The two shaders belong to the shared caches and may be attached to
// other programs.
FixedFunctionProgramGLES::~FixedFunctionProgramGLES()
{
    if (m_Program != 0)
    {
        // Done while the number still names this program, since GL may give a deleted name to a
        // new one.
        ForgetProgramGLES(m_Program);
        GetGLESFunctions().DeleteProgram(m_Program);
    }
}

// Makes the program current and uploads its parameters from the built-in values. A program that
// failed to link binds 0 and uploads nothing.
void FixedFunctionProgramGLES::Apply(const BuiltinShaderParamValues& builtins)
{
    UseProgramGLES(m_Program);
    if (m_Program != 0)
        ApplyValueParametersGLES(m_Cache, m_Parameters, &builtins, nullptr);
}

// Does nothing when the shader has no bias uniform or the four values are unchanged. Otherwise it
// leaves this program current as a side effect.
void FixedFunctionProgramGLES::SetMipBias(const float bias[4])
{
    if (m_MipBiasLocation == -1 || memcmp(bias, m_MipBias, sizeof(m_MipBias)) == 0)
        return;
    memcpy(m_MipBias, bias, sizeof(m_MipBias));
    UseProgramGLES(m_Program);
    GetGLESFunctions().Uniform4fv(m_MipBiasLocation, 1, m_MipBias);
}

// ---- Caches --------------------------------------------------------------------------------------

namespace
{
typedef std::vector<uint32_t> FixedFunctionCacheKey;

// Packs what distinguishes one linked program from another. A field that starts to affect either
// shader's text must be added here and to the key of that shader, or different states would share
// one entry.
FixedFunctionCacheKey ProgramKey(const FixedFunctionStateGLES& k)
{
    // The cast turns a fog mode of -1 into 255 instead of a sign-extended 32-bit value.
    FixedFunctionCacheKey key = {k.lightTypes,       k.cubeStages, k.stageCount, k.lightCount,
                                 uint8_t(k.fogMode), k.alphaTest,  k.flags,      k.biasStages};
    // Combiner words of unused stages are left out, so stale values there do not create extra
    // programs. With 2 stages the key has 8 + 4 = 12 entries.
    for (int i = 0; i < std::min<int>(k.stageCount, 4); ++i)
        key.insert(key.end(), {k.colorCombiners[i], k.alphaCombiners[i]});
    return key;
}

// Leaves out the combiners, alpha test and bias, which the vertex generator does not read, so
// states differing only in those share a vertex shader.
FixedFunctionCacheKey VertexKey(const FixedFunctionStateGLES& k)
{
    return {k.lightTypes, k.cubeStages, k.stageCount, k.lightCount, uint8_t(k.fogMode), k.flags};
}

// Leaves out the lights and flags, which the fragment generator does not read; lit and unlit
// states can share a fragment shader.
FixedFunctionCacheKey FragmentKey(const FixedFunctionStateGLES& k)
{
    FixedFunctionCacheKey key = {k.cubeStages, k.stageCount, uint8_t(k.fogMode), k.alphaTest, k.biasStages};
    for (int i = 0; i < std::min<int>(k.stageCount, 4); ++i)
        key.insert(key.end(), {k.colorCombiners[i], k.alphaCombiners[i]});
    return key;
}

struct FixedFunctionCachesGLES
{
    std::map<FixedFunctionCacheKey, FixedFunctionProgramGLES*> programs;
    std::map<FixedFunctionCacheKey, GLuint> vertexShaders;
    std::map<FixedFunctionCacheKey, GLuint> fragmentShaders;
};

// Created on first use. Destroying the maps would not release the GL objects or the programs they
// point to; ClearFixedFunctionCachesGLES does that.
FixedFunctionCachesGLES& Caches()
{
    static FixedFunctionCachesGLES s_Caches;
    return s_Caches;
}

// The state must be the one the key was packed from, because the text comes from the state while
// the shader is stored under the key.
GLuint FindOrCompileShader(std::map<FixedFunctionCacheKey, GLuint>& cache, const FixedFunctionCacheKey& key,
                           GLenum type, const FixedFunctionStateGLES& state, bool& compiled)
{
    auto found = cache.find(key);
    if (found != cache.end())
    {
        compiled = true;
        return found->second;
    }
    // Rounds the language version down to 300 or 100, so 310 generates ES 3.00 text. The version
    // and caps are not part of the cache keys, so they must stay the same while the caches hold
    // entries.
    const int version = GetGraphicsCapsGLES().glslVersion >= 300 ? 300 : 100;
    const std::string text = type == GL_VERTEX_SHADER ? GenerateFixedFunctionVertexShaderGLES(state, version)
                                                      : GenerateFixedFunctionFragmentShaderGLES(state, version);
    const GLuint shader = GetGLESFunctions().CreateShader(type);
    compiled = CompileGlslShaderGLES(shader, type == GL_VERTEX_SHADER ? 1 : 2, text.c_str());
    cache[key] = shader;
    return shader;
}
}

// Returns the program for a state, building it on first request, or null when it could not be
// built. The cache owns the result, so callers must not delete it or keep it past
// ClearFixedFunctionCachesGLES.
FixedFunctionProgramGLES* GetFixedFunctionProgramGLES(const FixedFunctionStateGLES& key)
{
    FixedFunctionCachesGLES& caches = Caches();
    const FixedFunctionCacheKey programKey = ProgramKey(key);
    auto found = caches.programs.find(programKey);
    if (found != caches.programs.end())
        return found->second;
    bool vertexCompiled = false, fragmentCompiled = false;
    const GLuint vertex =
        FindOrCompileShader(caches.vertexShaders, VertexKey(key), GL_VERTEX_SHADER, key, vertexCompiled);
    const GLuint fragment =
        FindOrCompileShader(caches.fragmentShaders, FragmentKey(key), GL_FRAGMENT_SHADER, key, fragmentCompiled);
    FixedFunctionProgramGLES* program = nullptr;
    if (vertexCompiled && fragmentCompiled)
    {
        program = KAVRI_NEW_ALIGNED(FixedFunctionProgramGLES, kMemGfxDevice, 16)(vertex, fragment);
        if (program->GetProgram() == 0)
        {
            KAVRI_DELETE(program, kMemGfxDevice);
            program = nullptr;
        }
    }
    // Stores null as well, so a state whose program failed is not compiled and linked again on
    // each request.
    caches.programs[programKey] = program;
    return program;
}

// Deletes the programs, then the shaders they were linked from, and empties the maps. Pointers
// handed out earlier are dangling afterwards.
void ClearFixedFunctionCachesGLES()
{
    FixedFunctionCachesGLES& caches = Caches();
    KAVRI_GLES_CALLS;
    for (auto& entry : caches.programs)
        if (entry.second != nullptr)
            KAVRI_DELETE(entry.second, kMemGfxDevice);
    // Skips zero names, which CreateShader returns on failure and which are cached like other
    // results.
    for (auto* shaders : {&caches.vertexShaders, &caches.fragmentShaders})
        for (auto& entry : *shaders)
            if (entry.second != 0 && gles.DeleteShader != nullptr)
                gles.DeleteShader(entry.second);
    caches.programs.clear();
    caches.vertexShaders.clear();
    caches.fragmentShaders.clear();
}

// Reports entry counts. The program count includes states stored as null after a failed build.
void GetFixedFunctionCacheSizesGLES(size_t& programs, size_t& vertexShaders, size_t& fragmentShaders)
{
    programs = Caches().programs.size();
    vertexShaders = Caches().vertexShaders.size();
    fragmentShaders = Caches().fragmentShaders.size();
}
