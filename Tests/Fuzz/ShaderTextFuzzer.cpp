// One input is a shader text: the first byte chooses the renderer and the device's
// capabilities, the rest is the text. It is scanned, then parsed and built, with the built-in
// shaders to be found by UsePass and Fallback. Whatever the text, a failed parse must say why
// and never gives a shader. (The build itself may record an error and still give one: a
// sub-shader whose UsePass cannot be split is dropped and the others, or the fallback, stay.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderScanner.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
std::map<std::string, std::shared_ptr<RuntimeShader>>& FuzzShaderLibrary()
{
    static std::map<std::string, std::shared_ptr<RuntimeShader>> shaders;
    return shaders;
}

const RuntimeShader* FindFuzzShader(const char* name, void*)
{
    auto found = FuzzShaderLibrary().find(name);
    return found == FuzzShaderLibrary().end() ? nullptr : found->second.get();
}

const int kFuzzRenderers[] = {kGfxRendererOpenGL, kGfxRendererD3D9,       kGfxRendererD3D11,
                              kGfxRendererNull,   kGfxRendererOpenGLES20, kGfxRendererOpenGLES30};
}

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    // Shaders for UsePass and Fallback to find: the error shader and one with named passes.
    FuzzShaderLibrary()["Hidden/Kavri Error"] = std::const_pointer_cast<RuntimeShader>(GetErrorShader());
    const std::string base = "Shader \"Base\" { SubShader { Pass { Name \"P\" } Pass { Name \"Q\" Tags { "
                             "\"LightMode\" = \"ShadowCaster\" } Offset 1, 1 } } }";
    ShaderErrorList errors;
    FuzzShaderLibrary()["Base"] = BuildShaderFromText(base.data(), base.size(), ShaderBuildTarget(), errors);
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ShaderBuildTarget target;
    target.renderer = kFuzzRenderers[(data[0] & 7) % 6];
    target.d3d11FeatureLevel = (data[0] & 0x08) ? 93 : 110;
    target.supportsDeferred = (data[0] & 0x10) != 0;
    target.supportsNativeShadows = (data[0] & 0x20) != 0;
    target.hasFixedFunction = (data[0] & 0x40) == 0;
    target.hasBlendLogicOps = (data[0] & 0x80) != 0;
    target.findShader = &FindFuzzShader;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    ShaderErrorList scanErrors;
    ScanShaderText(text, length, scanErrors);

    ShaderErrorList parseErrors;
    const bool parseFailed = !ParseShaderText(text, length, target, parseErrors) || parseErrors.HasErrors();

    ShaderErrorList errors;
    std::unique_ptr<ParsedShader> parsed;
    std::shared_ptr<RuntimeShader> shader = BuildShaderFromText(text, length, target, errors, &parsed);
    if (!parsed && !errors.HasErrors())
        std::abort(); // a failed parse always reports an error
    if (shader && parseFailed)
        std::abort(); // parse errors never give a runtime shader
    if (shader)
        for (const RuntimeSubShader& subShader : shader->subShaders)
            for (const RuntimePassRef& pass : subShader.passes)
                MakeDeviceDescriptions(pass->state, nullptr, nullptr);
    return 0;
}

KAVRI_FUZZ_TARGET(ShaderTextFuzzer, InitializeTarget, TestOneInput);
