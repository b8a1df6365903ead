/*
 * Classifies passes by their tags and decides which passes and subshaders a target can draw.
 * UpdateLightMode turns a pass's tags into its light mode, which both the support check and
 * Analyze read, so it has to run first. IsSubShaderSupported asks each pass whether it is
 * supported and removes those that can be spared, or rejects the whole subshader. Analyze then
 * sums up the passes; it stores the index of the shadow caster pass, so it must run again if
 * passes are removed afterwards.
 */
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include <mutex>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderTags.h"

namespace
{
struct LightModeEntry
{
    const char* name;
    int group;
};
// Indexed directly by light mode, so the entries must stand in the order of the light mode
// enumeration. The number is the group: passes of one group are removed together, and group 5
// means none for the summary in Analyze.
const LightModeEntry kLightModes[kLightModeCount] = {
    {"ALWAYS", 5},       {"VERTEX", 0},          {"VERTEXLM", 1},    {"VERTEXLMRGBM", 1},
    {"FORWARDBASE", 2},  {"FORWARDADD", 2},      {"PREPASSBASE", 3}, {"PREPASSFINAL", 3},
    {"SHADOWCASTER", 5}, {"SHADOWCOLLECTOR", 5}, {"DEFERRED", 4},    {"META", 5},
};
const int kNoLightModeGroup = 5;

// Returns -1 for a missing tag, so callers must test for that before they look up the value's
// name.
int TagValue(const ShaderTagMap& tags, const char* name)
{
    auto found = tags.find(GetShaderTagID(name));
    return found == tags.end() ? -1 : found->second;
}

bool IsShadowPass(const RuntimePass& pass)
{
    int mode = TagValue(pass.tags, "LIGHTMODE");
    return mode != -1 && (mode == GetShaderTagID("SHADOWCASTER") || mode == GetShaderTagID("SHADOWCOLLECTOR"));
}

// The format receives the shader name and then the pass name; one that names only the shader
// leaves the second argument unused.
void WarnUnsupported(const char* format, const std::string& shaderName, const std::string& passName)
{
    printf_console("WARNING: Shader ");
    printf_console(format, shaderName.c_str(), passName.c_str());
}
}

const char* GetLightModeName(int lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModes[lightMode].name : "";
}

int GetLightModeGroup(int lightMode)
{
    return lightMode >= 0 && lightMode < kLightModeCount ? kLightModes[lightMode].group : kNoLightModeGroup;
}

PassCombinerCache::~PassCombinerCache() { Clear(); }

void PassCombinerCache::Clear()
{
    // The handle belongs to the device that made it, so it is deleted only while that device is
    // the current one. After a device change or shutdown it is merely forgotten.
    if (handle != nullptr && IsGfxDevice() && &GetGfxDevice() == device)
    {
        TextureCombinersHandle combiners = handle;
        GetGfxDevice().DeleteTextureCombiners(combiners);
    }
    device = nullptr;
    stages = nullptr;
    handle = nullptr;
}

void RuntimePass::UpdateLightMode()
{
    // Any "RequireOptions" value that names soft vegetation, in any case, asks for it.
    const int options = TagValue(tags, "RequireOptions");
    // Works on an upper-case copy and searches for a substring, so the option is also found within
    // a longer list of options.
    std::string optionText = options != -1 ? GetShaderTagName(options) : std::string();
    for (char& c : optionText)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    requiredOptions = optionText.find("SOFTVEGETATION") != std::string::npos
                          ? static_cast<uint32_t>(kPassRequiresSoftVegetation)
                          : 0u;
    // Untagged passes: a lit one is a per-vertex lit pass, drawn by the forward loop with lights.
    const int value = TagValue(tags, "LightMode");
    if (value == -1)
    {
        lightMode = state.lighting ? kLightModeVertex : kLightModeAlways;
        return;
    }
    const std::string text = GetShaderTagName(value);
    // The position in the table is the light mode itself. A name that is not in the table is
    // reported and the pass is then treated as an always-drawn one.
    for (int mode = 0; mode < kLightModeCount; ++mode)
        if (CompareCaseInsensitiveASCII(text.c_str(), kLightModes[mode].name) == 0)
        {
            lightMode = mode;
            return;
        }
    ErrorString(("Invalid lightMode: " + text).c_str());
    lightMode = kLightModeAlways;
}

// Reuses the combiners as long as both the device and the stage array are the same. The array is
// recognised by its address, so changing a stage in place does not rebuild them; that needs a call
// to Clear first.
bool RuntimePass::MakeCombiners(GfxDevice& device, const Tintral::PropertySheet* properties)
{
    if (combiners.device != &device || combiners.stages != stages.data())
    {
        combiners.Clear();
        // The combiners need the primary colour when lighting or colour material produces one, or
        // when bit 1 of the channels' target map is set.
        const bool primaryColor = state.lighting || state.colorMaterialMode != 0 || (channels.GetTargetMap() & 2u);
        combiners.handle = device.CreateTextureCombiners(int(stages.size()), stages.data(), properties, primaryColor,
                                                         state.separateSpecular);
        // Recorded even when creation failed, so a pass with invalid stages is not tried again on
        // each call; the null handle keeps giving false.
        combiners.device = &device;
        combiners.stages = stages.data();
    }
    return combiners.handle != nullptr;
}

bool RuntimePass::IsSupported(const ShaderBuildTarget& target, const std::string& shaderName)
{
    // Grab passes depend on one capability only, and other special kinds are accepted outright.
    // The checks below concern normal passes.
    if (kind == kRuntimePassGrab)
        return target.supportsGrabPasses;
    if (kind != kRuntimePassNormal)
        return true;
    // Without fixed function a pass must bring both of its programs.
    if (!target.hasFixedFunction && (!programs[kProgramStageVertex] || !programs[kProgramStageFragment]))
    {
        WarnUnsupported("Unsupported: '%s' - Pass '%s' has no shader programs (Fixed-Function not supported)\n",
                        shaderName, name);
        return false;
    }
    if (programsUnsupported)
        return false;
    // There is no material at this point, so references read as 0. A blend mode bound to a
    // property is therefore judged as 0, not by the values materials will give it.
    if (!IsBlendStateSupported(MakeDeviceDescriptions(state, nullptr, nullptr).blend, target))
        return false;
    if (stages.size() > size_t(kMaxPassTextureStages))
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Too many SetTexture combiners used (maximum is %d)\n", shaderName.c_str(),
                       kMaxPassTextureStages);
        return false;
    }
    // Shaders built for another target (the builder's) are not the current device's to ask.
    const bool forThisDevice = IsGfxDevice() && GetGfxDevice().GetRenderer() == target.renderer;
    // Creating the combiners is itself the test, and a success stays cached for drawing. Passes
    // without stages skip it, as there is nothing to combine.
    if (!stages.empty() && forThisDevice && !MakeCombiners(GetGfxDevice(), nullptr))
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Invalid texture combiner\n", shaderName.c_str());
        return false;
    }
    return true;
}

void RuntimeSubShader::AddPass(RuntimePassRef pass)
{
    passes.push_back(std::move(pass));
    ++usablePassCount;
}

// Compares tag text, not the stored light mode, so an untagged pass is not found even if it was
// classed as always or vertex-lit. The first match wins, and -1 means none.
int RuntimeSubShader::FindPassByLightMode(int lightMode) const
{
    const char* wanted = GetLightModeName(lightMode);
    for (size_t i = 0; i < passes.size(); ++i)
    {
        int value = TagValue(passes[i]->tags, "LIGHTMODE");
        if (value != -1 && CompareCaseInsensitiveASCII(GetShaderTagName(value).c_str(), wanted) == 0)
            return int(i);
    }
    return -1;
}

// Appends to the output, so results from several subshaders can be gathered in one list. The name
// must match exactly, including case, and passes sharing a name are all added in order.
void RuntimeSubShader::CollectPassesByName(const std::string& name, std::vector<RuntimePassRef>& output) const
{
    for (const RuntimePassRef& pass : passes)
        if (pass->name == name)
            output.push_back(pass);
}

void RuntimeSubShader::Analyze()
{
    lightModeGroups = 0;
    bool hasAlwaysPass = false;
    for (const RuntimePassRef& pass : passes)
    {
        int group = GetLightModeGroup(pass->lightMode);
        // One bit per group: a forward base pass, group 2, sets the value 4. Passes without a
        // group leave no trace here.
        if (group != kNoLightModeGroup)
            lightModeGroups |= 1u << group;
        if (pass->lightMode == kLightModeForwardAdd)
        {
            hasForwardAddPass = true;
            // The presence of the tag is enough; its value is not looked at.
            if (TagValue(pass->tags, "SHADOWSUPPORT") != -1)
                forwardAddSupportsShadows = true;
        }
        hasAlwaysPass |= pass->lightMode == kLightModeAlways;
    }
    // The value 5 sets bits 0 and 2, the vertex and forward groups. Any grouped pass prevents
    // this, because its own group then decides where the subshader is drawn.
    if (lightModeGroups == 0 && hasAlwaysPass)
        lightModeGroups = 5; // drawn by the vertex-lit and forward paths
    // The mask 0xD covers groups 0, 2 and 3. A subshader with only lightmapped vertex passes
    // (group 1) or only deferred ones (group 4) does not count as lit.
    hasLitPasses = (lightModeGroups & 0xDu) != 0;
    shadowCasterPass = FindPassByLightMode(kLightModeShadowCaster);
    if (TagValue(tags, "ForceNoShadowCasting") == GetShaderTagID("true"))
        castsShadows = false;
    int queue = TagValue(tags, "QUEUE");
    // -1 records that the subshader names no queue, which differs from naming the geometry queue
    // at 2000.
    if (queue == -1)
    {
        renderQueue = -1;
        return;
    }
    const std::string text = GetShaderTagName(queue);
    static const struct
    {
        const char* name;
        int queue;
    } kQueues[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    for (const auto& entry : kQueues)
        if (CompareCaseInsensitiveASCII(text.c_str(), entry.name) == 0)
        {
            renderQueue = entry.queue;
            return;
        }
    ErrorString(Format("Undefined Queue: '%s'", text.c_str()));
}

// The list is copied but the passes are shared, so changing a pass through the copy changes the
// source too. The groups, the lit flag and the render queue are not carried over.
RuntimeSubShader RuntimeSubShader::CopyForFallback() const
{
    RuntimeSubShader copy;
    copy.passes = passes;
    copy.usablePassCount = usablePassCount;
    copy.tags = tags;
    copy.lod = lod;
    copy.castsShadows = castsShadows;
    copy.shadowCasterPass = shadowCasterPass;
    return copy;
}

// Both values are tag value IDs, compared as numbers; a pass without the tag gives false for any
// pair.
bool PassHasTagValue(const RuntimePass& pass, int nameID, int valueA, int valueB)
{
    auto found = pass.tags.find(nameID);
    return found != pass.tags.end() && (found->second == valueA || found->second == valueB);
}

bool IsSubShaderSupported(RuntimeSubShader& subShader, const ShaderBuildTarget& target, const std::string& shaderName,
                          bool& sharedShadowFlag)
{
    uint32_t removedGroups = 0;
    bool removedWithWarning = false;
    // Keeps the usable count in step with the list. After a removal the next pass moves into the
    // same index, so the loops below advance only when a pass stays.
    auto removeAt = [&subShader](size_t index) {
        subShader.passes.erase(subShader.passes.begin() + std::ptrdiff_t(index));
        --subShader.usablePassCount;
    };
    for (size_t i = 0; i < subShader.passes.size();)
    {
        RuntimePass& pass = *subShader.passes[i];
        const bool shadow = IsShadowPass(pass);
        if (pass.IsSupported(target, shaderName))
        {
            // The flag belongs to the caller and is only ever set here, so what one call finds can
            // affect a later call given the same variable.
            sharedShadowFlag |= shadow;
            ++i;
            continue;
        }
        if (shadow)
        {
            // One unusable shadow pass is tolerated (the pass stays but does not count).
            if (sharedShadowFlag)
                return false;
            --subShader.usablePassCount;
            sharedShadowFlag = true;
            ++i;
            continue;
        }
        const int mode = pass.lightMode;
        const bool hasLightModeTag = TagValue(pass.tags, "LIGHTMODE") != -1;
        // Dropped without a warning and without marking its group, so the other vertex passes
        // remain.
        if (mode == kLightModeVertexLMRGBM)
        {
            removeAt(i);
        }
        else if (!hasLightModeTag || mode == kLightModeVertex || mode == kLightModeVertexLM)
        {
            // Where fixed function exists, losing a vertex-lit or untagged pass rejects the
            // subshader. Without it the pass is dropped, and the end of the function decides
            // whether the rest is worth keeping.
            if (target.hasFixedFunction)
                return false;
            WarnUnsupported("Unsupported: '%s' - Pass '%s' removed.\n", shaderName, pass.name);
            removedWithWarning = true;
            removeAt(i);
        }
        else
        {
            // Passes of one group draw an object together, so losing one makes the rest useless.
            // An unusable forward base pass sets bit 2, and the second loop then removes the
            // forward add passes too.
            removedGroups |= 1u << GetLightModeGroup(mode);
            removeAt(i);
        }
    }
    // A separate loop, because a pass of a removed group may come before the one that failed.
    for (size_t i = 0; i < subShader.passes.size();)
    {
        if (removedGroups & (1u << GetLightModeGroup(subShader.passes[i]->lightMode)))
            removeAt(i);
        else
            ++i;
    }
    if (subShader.passes.empty())
    {
        WarnUnsupported("Unsupported: '%s' - All passes removed\n", shaderName, "");
        return false;
    }
    // After such a removal the subshader survives only if nothing but shadow passes is left. It
    // then asks for a default pass to draw the object itself; any other remaining pass rejects it.
    if (removedWithWarning)
    {
        for (const RuntimePassRef& pass : subShader.passes)
            if (!IsShadowPass(*pass))
            {
                WarnUnsupported("Unsupported: '%s' - Has unsupported passes\n", shaderName, "");
                return false;
            }
        subShader.needsDefaultPass = true;
    }
    return true;
}
