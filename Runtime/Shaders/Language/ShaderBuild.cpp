/*
 * Turns shader text into a runtime shader that the target can run, in two stages joined by
 * BuildShaderFromText. Parsing fills a ParsedShader through a context whose state stack starts
 * from MakeRootState, and puts its problems into the caller's ShaderErrorList. Building then
 * converts each parsed sub-shader, borrows passes from other shaders through the target's lookup,
 * appends the fallback's sub-shaders and finally removes what the target cannot run. Removal comes
 * after the fallback so that borrowed sub-shaders meet the same test as the shader's own.
 * ShaderBuildTargetForDevice describes the current device as a target, without a lookup.
 */
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderScannerInternal.h"
#include "Runtime/Shaders/Language/ShaderTags.h"

namespace
{
const int kShadowsNativeKeyword = 11;
const int kRendererGLES20 = 8;
const int kRendererGLES30 = 11;

// Leaves out a variant the target cannot use without failing the build. When every variant is left
// out the program stays empty, which CreateRuntimePass detects through IsSupported.
void AddProgramVariant(RuntimeProgram& program, const ParsedSubProgram& parsed, const ShaderBuildTarget& target,
                       const std::string& shaderName)
{
    // The null renderer is exempt: it keeps variants with the native-shadow keyword even when the
    // target reports no hardware shadow comparison.
    if (parsed.keywords.IsEnabled(kShadowsNativeKeyword) && !target.supportsNativeShadows &&
        target.renderer != kGfxRendererNull)
        return;
    // An empty source is reported to the log and not to the build's error list, so the remaining
    // variants still go in.
    if (parsed.source.empty())
    {
        ErrorString(Format("Failed to create a shader variant in '%s'. You probably have precompiled shader asset from "
                           "an old Kavri version.",
                           shaderName.empty() ? "<unknown shader>" : shaderName.c_str()));
        return;
    }
    program.variants.push_back(RuntimeProgramVariant{parsed});
}

// Returns null for a pass tagged Deferred when the target has no deferred support; the caller
// skips that pass and carries on with the rest of the sub-shader.
RuntimePassRef CreateRuntimePass(const ParsedNormalPass& parsed, const ShaderBuildTarget& target,
                                 const std::string& shaderName)
{
    auto lightMode = parsed.state.tags.find(GetShaderTagID("LightMode"));
    if (!target.supportsDeferred && lightMode != parsed.state.tags.end() &&
        lightMode->second == GetShaderTagID("Deferred"))
        return nullptr;

    auto pass = std::make_shared<RuntimePass>();
    pass->kind = kRuntimePassNormal;
    pass->state = ConvertPassState(parsed.state, pass->properties);
    pass->channels = parsed.state.channels;
    pass->tags = parsed.state.tags;
    pass->name = parsed.state.name;
    // Works from the tags, so it must follow their assignment above.
    pass->UpdateLightMode();
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        if (!parsed.hasProgram[stage])
            continue;
        auto program = std::make_shared<RuntimeProgram>();
        program->stage = stage;
        program->gpuProgramID = parsed.state.gpuProgramID;
        for (const ParsedSubProgram& sub : parsed.programs[stage])
            AddProgramVariant(*program, sub, target, shaderName);
        // The empty program is stored all the same. A declared stage that lost its variants thus
        // differs from a stage the pass never declared, whose pointer stays null.
        if (!program->IsSupported())
            pass->programsUnsupported = true;
        pass->programs[stage] = std::move(program);
    }
    for (const ParsedTextureStage& from : parsed.stages)
    {
        RuntimeTextureStage stage;
        stage.texture = from.texture;
        stage.colorCombiner = from.colorCombiner;
        stage.alphaCombiner = from.alphaCombiner;
        // Without a constant colour the stage keeps its literal zero vector, and no vector is
        // added to the pass's properties.
        if (from.hasConstantColor)
        {
            stage.constantColor = from.constantColor;
            stage.hasConstantColor = true;
            pass->properties.AddVector(from.constantColor);
        }
        stage.usesLightmapMatrix = from.usesLightmapMatrix;
        pass->properties.Add(stage.texture, 12);
        pass->stages.push_back(stage);
    }
    return pass;
}

// Appends the passes the reference names; false when it named none.
bool UsePass(const std::string& reference, RuntimeSubShader& subShader, const ShaderBuildTarget& target,
             ShaderErrorList& errors, ShaderDependencyList* dependencies)
{
    // Splits at the last slash because shader names may contain slashes themselves:
    // "Custom/Water/BASE" gives shader "Custom/Water" and pass "BASE". A slash at position 0 would
    // leave an empty shader name, so it is rejected like a missing one.
    size_t slash = reference.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        errors.Add("UsePass: unable to separate shader/passname part in '" + reference + "'", -1, false);
        return false;
    }
    const std::string shaderName = reference.substr(0, slash);
    const RuntimeShader* other =
        target.findShader ? target.findShader(shaderName.c_str(), target.findShaderUserData) : nullptr;
    // Recorded before the early return below, so that a shader that was not found is still listed,
    // with false.
    if (dependencies)
        dependencies->emplace_back(shaderName, other != nullptr);
    if (!other || other->subShaders.empty())
        return false;
    std::vector<RuntimePassRef> found;
    // Searches just the first sub-shader of the other shader. The passes are added as shared
    // pointers, so changing one of them afterwards changes it for both shaders.
    other->subShaders.front().CollectPassesByName(reference.substr(slash + 1), found);
    for (RuntimePassRef& pass : found)
        subShader.AddPass(std::move(pass));
    return !found.empty();
}

// A UsePass that yields nothing gives up the whole sub-shader: the caller discards the object,
// including passes already added to it. A normal pass that comes back null is merely skipped.
bool CreateRuntimeSubShader(const ParsedSubShader& parsed, const ShaderBuildTarget& target, ShaderErrorList& errors,
                            ShaderDependencyList* dependencies, const std::string& shaderName,
                            RuntimeSubShader& subShader)
{
    for (const ParsedPass& pass : parsed.passes)
    {
        if (const ParsedNormalPass* normal = std::get_if<ParsedNormalPass>(&pass))
        {
            if (RuntimePassRef made = CreateRuntimePass(*normal, target, shaderName))
                subShader.AddPass(std::move(made));
        }
        else if (const ParsedUsePass* use = std::get_if<ParsedUsePass>(&pass))
        {
            if (!UsePass(use->reference, subShader, target, errors, dependencies))
                return false;
        }
        else
        {
            const ParsedGrabPass& grab = std::get<ParsedGrabPass>(pass);
            auto made = std::make_shared<RuntimePass>();
            made->kind = kRuntimePassGrab;
            made->state = MakeDefaultPassRenderState();
            made->name = grab.name;
            made->tags = grab.tags;
            made->UpdateLightMode();
            // PropertyFloat is used here only to get the property ID of the texture name; a grab
            // pass without a name keeps -1.
            if (!grab.textureName.empty())
                made->grabTexture = PropertyFloat(grab.textureName.c_str()).name;
            subShader.AddPass(std::move(made));
        }
    }
    subShader.tags = parsed.tags;
    subShader.lod = parsed.lod;
    return true;
}

// The fallback's sub-shaders go after the shader's own, which therefore keep precedence in the
// list. Since the other shader is already built, its list also holds whatever survived from its
// own fallback. A fallback that is not found costs only a console message, and the build continues
// with what it has.
void AppendFallback(RuntimeShader& shader, const ShaderBuildTarget& target, ShaderDependencyList* dependencies)
{
    if (shader.fallback.empty())
        return;
    const RuntimeShader* other =
        target.findShader ? target.findShader(shader.fallback.c_str(), target.findShaderUserData) : nullptr;
    if (dependencies)
        dependencies->emplace_back(shader.fallback, other != nullptr);
    if (!other)
    {
        printf_console("Shader '%s': fallback shader '%s' not found\n", shader.name.c_str(), shader.fallback.c_str());
        return;
    }
    for (const RuntimeSubShader& subShader : other->subShaders)
        shader.subShaders.push_back(subShader.CopyForFallback());
}

// A float or range property of the shader's Properties block (the values a material's sheet
// starts with, so device states made from the defaults stay valid for them).
bool IsDeclaredFloatProperty(const RuntimeShader& shader, int32_t id)
{
    for (const ParsedProperty& property : shader.properties)
        if ((property.type == kParsedPropertyFloat || property.type == kParsedPropertyRange) &&
            Tintral::FastPropertyName(property.name.c_str()).index == id)
            return true;
    return false;
}

void RemoveUnsupportedSubShaders(RuntimeShader& shader, const ShaderBuildTarget& target)
{
    bool sharedShadowFlag = false;
    // Counts down so that erasing entry i moves only entries already tested. With three
    // sub-shaders i takes the values 2, 1 and 0, and the test before the decrement stops the
    // unsigned index from wrapping.
    for (size_t i = shader.subShaders.size(); i-- > 0;)
        if (!IsSubShaderSupported(shader.subShaders[i], target, shader.name, sharedShadowFlag))
            shader.subShaders.erase(shader.subShaders.begin() + std::ptrdiff_t(i));
    // Facts are derived only now, when the unsupported passes are gone, because they describe the
    // passes that remain. Copies taken from a fallback get theirs here as well.
    for (RuntimeSubShader& subShader : shader.subShaders)
    {
        subShader.Analyze();
        for (const RuntimePassRef& pass : subShader.passes)
        {
            std::vector<int32_t> ids;
            CollectStatePropertyIDs(pass->state, ids);
            pass->state.statePropertyIDs = ids;
            pass->state.usesOtherProperties = false;
            for (int32_t id : ids)
                if (!IsDeclaredFloatProperty(shader, id))
                    pass->state.usesOtherProperties = true;
            // Builds the union over the shader's passes: an ID read by three passes is stored
            // once, in the place where it was first met.
            for (int32_t id : ids)
                if (std::find(shader.statePropertyIDs.begin(), shader.statePropertyIDs.end(), id) ==
                    shader.statePropertyIDs.end())
                    shader.statePropertyIDs.push_back(id);
        }
    }
}
}

// The bottom of the parser's state stack. Nested states begin as copies of the one above them, so
// a setting the shader text never mentions ends up with the value given here.
ParsedState MakeRootState()
{
    ParsedState state;
    for (BoundFloat* zero : {&state.alphaTest, &state.alphaRef, &state.shininess, &state.offsetFactor,
                             &state.offsetUnits, &state.alphaToMask, &state.blendOp, &state.blendOpAlpha,
                             &state.dstBlend, &state.dstBlendAlpha, &state.stencilRef})
        *zero = LiteralFloat(0.0f);
    state.depthTest = LiteralFloat(4.0f);
    state.depthWrite = LiteralFloat(1.0f);
    state.cull = LiteralFloat(2.0f);
    state.srcBlend = LiteralFloat(1.0f);
    state.srcBlendAlpha = LiteralFloat(1.0f);
    state.colorMask = LiteralFloat(15.0f);
    for (BoundVector* colour : {&state.color, &state.diffuse, &state.ambient, &state.specular, &state.emission})
        *colour = LiteralVector(0.0f, 0.0f, 0.0f, 1.0f);
    state.stencilReadMask = LiteralFloat(255.0f);
    state.stencilWriteMask = LiteralFloat(255.0f);
    // Fog is bound to named properties instead of literals, so its values are looked up by name
    // and not fixed when the shader is built.
    state.fogStart = PropertyFloat("kavri_FogStart");
    state.fogEnd = PropertyFloat("kavri_FogEnd");
    state.fogDensity = PropertyFloat("kavri_FogDensity");
    state.fogColor = PropertyVector("kavri_FogColor");
    return state;
}

// Looks for a word anywhere in the platform string, so one string may name several platforms. A
// renderer without a case below accepts every string.
bool PlatformStringMatches(const ShaderBuildTarget& target, const char* platform)
{
    if (!platform)
        return true;
    auto contains = [platform](const char* word) { return std::strstr(platform, word) != nullptr; };
    switch (target.renderer)
    {
        case kGfxRendererOpenGL: return contains("opengl");
        case kGfxRendererD3D9: return contains("d3d9");
        // At feature level 93 the string "d3d11" is refused while "d3d11_9x" is accepted, as it
        // contains both words; at level 110 both are accepted. Level 0, the target's default, is
        // treated as unrestricted.
        case kGfxRendererD3D11:
            // The 9.x feature levels run only programs written for them.
            return contains("d3d11") &&
                   (target.d3d11FeatureLevel >= 100 || target.d3d11FeatureLevel == 0 || contains("_9x"));
        case 3: return contains("ps3");
        case 6: return contains("xbox360");
        // The trailing space matters: without it the word would also be found in "gles3", and ES
        // 2.0 would take ES 3.0 programs.
        case kRendererGLES20: return contains("gles ");
        // A shader's text may carry programs for several platforms (the builder writes the
        // built-in shaders so): the ES 3.0 device takes only its own, since a program of another
        // platform with the same keywords would reject them all.
        case kRendererGLES30: return contains("gles3");
        case 12: return contains("psp2");
        case 13: return contains("ps4");
        case 14: return contains("xboxone");
        default: return true;
    }
}

// A shader returned from here may still have errors on record, since only a failed parse gives
// null. Callers must check the error list before building from it.
std::unique_ptr<ParsedShader> ParseShaderText(const char* text, size_t length, const ShaderBuildTarget& target,
                                              ShaderErrorList& errors)
{
    // The length test comes first so that the comparison never reads past a text shorter than
    // three bytes.
    if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    auto shader = std::make_unique<ParsedShader>();
    ShaderParseContext context;
    context.target = target;
    context.shader = shader.get();
    context.errors = &errors;
    context.scan.errors = &errors;
    // The stack needs an entry before parsing starts: Top and PushState both read the last
    // element, which an empty deque does not have.
    context.states.push_back(MakeRootState());
    int result;
    {
        // The inner scope destroys the scanner before the context whose scan data it was given.
        ShaderScanner scanner(context.scan, text, length);
        result = ShaderLangparse(&context, scanner.Handle());
    }
    // The partly filled shader is freed on return; the reasons for the failure remain in the error
    // list.
    if (result != 0)
        return nullptr;
    return shader;
}

// Returns null when no sub-shader survives, whether its own or the fallback's. The message for
// that is recorded as a warning, and is left out when the shader switched its fallback off.
std::shared_ptr<RuntimeShader> CreateRuntimeShader(const ParsedShader& parsed, const ShaderBuildTarget& target,
                                                   ShaderErrorList& errors, ShaderDependencyList* dependencies)
{
    auto shader = std::make_shared<RuntimeShader>();
    shader->name = parsed.name;
    // A shader naming itself gets a warning and an empty fallback, which makes AppendFallback
    // return at once instead of looking the name up.
    if (!parsed.fallback.empty() && parsed.fallback == parsed.name)
        errors.Add("can't fallback to the same shader name '" + parsed.name + "'", 0, true);
    else
        shader->fallback = parsed.fallback;
    shader->customEditor = parsed.customEditor;
    shader->dependencies = parsed.dependencies;
    shader->properties = parsed.properties;

    for (const ParsedSubShader& parsedSubShader : parsed.subShaders)
    {
        RuntimeSubShader subShader;
        if (CreateRuntimeSubShader(parsedSubShader, target, errors, dependencies, shader->name, subShader))
            shader->subShaders.push_back(std::move(subShader));
    }
    AppendFallback(*shader, target, dependencies);
    RemoveUnsupportedSubShaders(*shader, target);
    if (shader->subShaders.empty())
    {
        if (!parsed.fallbackOff)
            errors.Add("No subshaders can run on this graphics card", -1, true);
        return nullptr;
    }
    return shader;
}

std::shared_ptr<RuntimeShader> BuildShaderFromText(const char* text, size_t length, const ShaderBuildTarget& target,
                                                   ShaderErrorList& errors, std::unique_ptr<ParsedShader>* parsedOut,
                                                   ShaderDependencyList* dependencies)
{
    // Records marked keep outlast this call, so HasErrors below counts them along with those of
    // the new parse.
    errors.ClearParseRecords();
    std::unique_ptr<ParsedShader> parsed = ParseShaderText(text, length, target, errors);
    std::shared_ptr<RuntimeShader> shader;
    if (parsed && !errors.HasErrors())
        shader = CreateRuntimeShader(*parsed, target, errors, dependencies);
    // The parsed shader is moved out only after the build has read it. It is handed back even when
    // recorded errors prevented the build, so callers can still inspect it.
    if (parsedOut)
        *parsedOut = std::move(parsed);
    return shader;
}

ShaderBuildTarget ShaderBuildTargetForDevice()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ShaderBuildTarget target;
    // Without a device the renderer stays at the target's null default. The blend capabilities are
    // not set in this function either and keep their defaults.
    if (IsGfxDevice())
        target.renderer = GetGfxDevice().GetRenderer();
    target.d3d11FeatureLevel = caps.d3d11FeatureLevel;
    target.hasFixedFunction = caps.hasFixedFunction;
    target.supportsDeferred = caps.hasAdvancedRenderingMRT;
    target.supportsNativeShadows = caps.hasNativeShadowMap;
    const GrabPassHooks& grabs = GetGrabPassHooks();
    // An installed hook overrides the device capability, so render textures can be switched off on
    // hardware that has them.
    const bool renderTextures =
        grabs.renderTexturesEnabled != nullptr ? grabs.renderTexturesEnabled() : caps.hasRenderToTexture;
    target.supportsGrabPasses = renderTextures && caps.npotRT >= 1;
    return target;
}
