/*
 * Builds runtime shaders from source text, chooses the sub-shaders and program variants to draw
 * with, and finds shaders by name. Loading, SetSourceText and ParseIfNeeded all go through Parse,
 * which builds the runtime form or falls back to the shared error shader and registers the name.
 * UpdateShadowCasterPass has to follow Parse, as it also chooses the active sub-shader. While
 * drawing, ApplyRuntimeShaderPass selects variants and queues shaders whose selection fails;
 * ProcessPendingShaders later prunes or replaces them. Material caches of recorded passes refer to
 * these programs and are reset when shaders are reloaded, replaced or cleaned up.
 */
#include "Runtime/Shaders/Shader.h"
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Shaders/Language/PassApplication.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderErrors.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubProgramList.h"

namespace
{
// INT_MAX sets no limit: a sub-shader of whatever LOD passes the test in ResolveActiveSubShader as
// long as the shader has no maximum of its own.
int s_GlobalMaximumLOD = INT_MAX;
// Hidden with all of these flags, a later shader of the same name does not replace an earlier.
const int kHiddenShaderFlags = 61;

std::shared_ptr<RuntimeShader> NoRuntimeShader() { return nullptr; }

const char* NameForMessages(const std::string& name) { return name.empty() ? "<unknown shader>" : name.c_str(); }

// The parameters and channels a sub-program's text declares ("Bind", "Vector", "Matrix",
// "SetTexture"), for programs that do not name their registers themselves.
void DeclareBindings(const ParsedSubProgram& parsed, Tintral::SubProgram& sub)
{
    // With nothing declared, SetDeclaredBindings is not called at all, rather than being called
    // with an empty set.
    if (parsed.values.empty() && parsed.textures.empty() && parsed.channels.GetTargetMap() == 0)
        return;
    GpuProgramParameters parameters;
    for (const ParsedSubProgram::ValueParameter& value : parsed.values)
    {
        if (value.matrix)
            parameters.AddMatrixParam(value.name.c_str(), value.index, value.count, 4, -1, nullptr);
        else
            // A one-column float reads a float property; a wider value (a "Vector") a vector one.
            parameters.AddValueParam(value.name.c_str(), value.index, 1, 1, value.count,
                                     value.count == 1 && (value.kind == 0 || value.kind == 3), -1, nullptr);
    }
    for (const ParsedSubProgram::TextureParameter& texture : parsed.textures)
        parameters.AddTextureParam(texture.name.c_str(), texture.index, nullptr);
    sub.SetDeclaredBindings(parameters, parsed.channels);
}

// Gives every program slot of the shader's passes its variant list on the current device;
// passes shared with another shader keep the list they have.
void CreateProgramVariantLists(RuntimeShader& shader)
{
    for (RuntimeSubShader& subShader : shader.subShaders)
        for (const RuntimePassRef& pass : subShader.passes)
            for (const std::shared_ptr<RuntimeProgram>& program : pass->programs)
            {
                if (program == nullptr || program->variantList != nullptr)
                    continue;
                auto* list =
                    KAVRI_NEW(Tintral::SubProgramList, kMemShader)(int(program->variants.size()), program->stage);
                // The list is made with KAVRI_NEW, so the shared pointer gives it back through
                // Release instead of a plain delete.
                program->variantList.reset(list, [](Tintral::SubProgramList* held) { held->Release(); });
                bool first = true;
                for (const RuntimeProgramVariant& variant : program->variants)
                {
                    auto* sub = KAVRI_NEW(Tintral::SubProgram, kMemShader)(variant.parsed.source.c_str(),
                                                                           shader.name.c_str(), nullptr);
                    sub->SetKeywords(variant.parsed.keywords);
                    DeclareBindings(variant.parsed, *sub);
                    // Only the first variant is made to compile here, after its keywords and
                    // bindings are set. A program with 20 variants makes one EnsureCompiled call
                    // at this point, not 20.
                    if (first)
                        sub->EnsureCompiled();
                    first = false;
                    list->AddVariant(sub);
                }
            }
}

void LogParseProblems(const ShaderErrorList& errors, const std::string& name, int instanceID)
{
    for (const ShaderError& error : errors.Records())
    {
        // A line of 0 or less means the problem has no place in the text, and the message leaves
        // the line out.
        KavriStr message = error.line > 0
                               ? Format("Shader %s in '%s': %s at line %d", error.warning ? "warning" : "error",
                                        NameForMessages(name), error.message.c_str(), error.line)
                               : Format("Shader %s in '%s': %s", error.warning ? "warning" : "error",
                                        NameForMessages(name), error.message.c_str());
        if (error.warning)
            WarningStringObject(message, instanceID);
        else
            ErrorStringObject(message, instanceID);
    }
}

// The shader that a built text names, for UsePass and Fallback.
struct DependencyLookup
{
    // Points at the shader's own list, so looking up a dependency during the build can add to it.
    // The struct reaches FindRuntimeShaderForBuild through the build target's untyped user-data
    // pointer.
    std::vector<PPtr<Shader>>* dependencies;
    bool baked;
};

const RuntimeShader* FindRuntimeShaderForBuild(const char* name, void* userData)
{
    auto* lookup = static_cast<DependencyLookup*>(userData);
    Shader* found = FindShaderForDependency(name, *lookup->dependencies, lookup->baked);
    // Without the IsSupported test, GetRuntimeShader could hand out the error shader, and its
    // passes would be built into the asking shader as if the named one had been found.
    return found != nullptr && found->IsSupported() ? found->GetRuntimeShader() : nullptr;
}
} // namespace

Shader::Shader(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Errors(std::make_unique<ShaderErrorList>())
{
}

Shader::~Shader()
{
    // Parse registers a name only once the instance ID exists, so a shader without an ID has no
    // entry to take out.
    if (IsInstanceIDCreated())
        GetShaderNameMap().Remove(GetInstanceID());
}

const RuntimeShader* Shader::GetRuntimeShader() const
{
    // Three answers are possible: the shader's own form, the shared error shader when it has none,
    // and null while it is dropped, which lasts until the next Parse. Callers must therefore test
    // for null.
    if (m_Runtime != nullptr)
        return m_Runtime.get();
    return m_Dropped ? nullptr : GetErrorShader().get();
}

void Shader::UseErrorShader()
{
    // Nothing is copied from the error shader. An empty m_Runtime on a shader that is not dropped
    // is what makes GetRuntimeShader return it.
    m_Runtime = NoRuntimeShader();
    ForgetShadowCaster();
}

void Shader::ForgetShadowCaster()
{
    // The cached pass is a plain pointer into the runtime form and would dangle once that form is
    // released, so the two are cleared together.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::MainThreadCleanup()
{
    // Recorded pass set-ups name this shader's programs, which go with its runtime form: no
    // material may replay one afterwards.
    if (m_Runtime != nullptr)
        Kavri::Material::ResetAllMaterialsCachedPasses();
    m_Runtime.reset();
    ForgetShadowCaster();
    Super::MainThreadCleanup();
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before the build, because building can look up and parse other shaders. If A falls
    // back to B and B to A, B's ParseIfNeeded on A returns at once instead of recursing without
    // end.
    m_NeedsParse = false;
    m_Dropped = false;
    m_Runtime.reset();
    ForgetShadowCaster();

    DependencyLookup lookup{&m_Dependencies, m_ShaderIsBaked};
    ShaderBuildTarget target = ShaderBuildTargetForDevice();
    target.findShader = &FindRuntimeShaderForBuild;
    target.findShaderUserData = &lookup;
    std::unique_ptr<ParsedShader> parsed;
    m_Errors->Clear();
    std::shared_ptr<RuntimeShader> built = BuildShaderFromText(text, length, target, *m_Errors, &parsed);
    // A text that parses but cannot be built still gives its name here, so the shader can be
    // registered and reported under it.
    m_ShaderName = built != nullptr ? built->name : parsed != nullptr ? parsed->name : std::string();
    // A text too broken to name its shader is reported under the asset's name.
    const std::string shownName = m_ShaderName.empty() ? std::string(NamedObject::GetName()) : m_ShaderName;
    LogParseProblems(*m_Errors, shownName, GetInstanceID());

    // On a device without fixed function, a sub-shader marked as needing a default pass gets the
    // error shader's first pass, so that it has something to draw with.
    if (built != nullptr && !built->subShaders.empty() && !target.hasFixedFunction)
    {
        // The clamp keeps the index inside the list: with two sub-shaders, an index of 5 becomes 1
        // and -1 becomes 0. The list is known not to be empty here.
        RuntimeSubShader& active =
            built->subShaders[size_t(std::clamp(built->activeSubShader, 0, int(built->subShaders.size()) - 1))];
        const RuntimeShader& error = *GetErrorShader();
        if (active.needsDefaultPass && !error.subShaders.empty() && !error.subShaders[0].passes.empty())
        {
            printf_console("WARNING: Shader Unsupported: '%s' - Inserting default pass.\n", NameForMessages(shownName));
            active.AddPass(error.subShaders[0].passes[0]);
        }
    }
    // Parse problems have been logged above, so a failed build adds only a console line. A build
    // that yields no sub-shaders reports an object error of its own.
    if (built == nullptr)
    {
        printf_console("WARNING: Shader Unsupported: '%s' - Setting to default shader.\n", NameForMessages(shownName));
        UseErrorShader();
    }
    else if (built->subShaders.empty())
    {
        printf_console("ERROR: Shader %s - Has No SubShaders - Setting to default shader.\n",
                       NameForMessages(shownName));
        ErrorStringObject(Format("No valid subshaders in '%.200s'.shader", NameForMessages(shownName)),
                          GetInstanceID());
        UseErrorShader();
    }
    else
    {
        // The variant lists are made before m_Runtime takes the form over, so no pass can be
        // reached through this shader while its programs still lack their lists.
        CreateProgramVariantLists(*built);
        m_Runtime = std::move(built);
    }
    // A shader that failed is registered too if its text gave a name; a lookup then finds it, and
    // it draws as the error shader. Adding it again after a new parse replaces its earlier name.
    if (!m_ShaderName.empty() && IsInstanceIDCreated())
        GetShaderNameMap().Add(m_ShaderName, GetInstanceID());
}

void Shader::ParseIfNeeded()
{
    // The flag is set by AwakeFromLoadThreaded and ReloadAllShaders and cleared by Parse, so
    // callers may ask before each use at the price of one test.
    if (!m_NeedsParse)
        return;
    Parse(GetScript().data(), GetScript().size());
    UpdateShadowCasterPass();
}

void Shader::UpdateShadowCasterPass()
{
    ForgetShadowCaster();
    // A shader that stands on the error shader ends up without a cached shadow caster.
    if (m_Runtime == nullptr)
        return;
    ResolveActiveSubShader(*m_Runtime);
    // Searches all sub-shaders, not just the active one. The index it stores counts within the
    // sub-shader where the pass was found.
    m_ShadowCasterPass = FindPassWithLightMode(*m_Runtime, kLightModeShadowCaster, m_ShadowCasterPassIndex);
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Parses regardless of m_NeedsParse, so waking a shader again rebuilds it from its current
    // script.
    Parse(GetScript().data(), GetScript().size());
    UpdateShadowCasterPass();
}

void Shader::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // The text is not parsed here, only marked for it. Until AwakeFromLoad or ParseIfNeeded does
    // so, GetRuntimeShader gives null rather than the error shader.
    if (m_Runtime == nullptr)
    {
        m_Dropped = true;
        m_NeedsParse = true;
        ForgetShadowCaster();
    }
}

bool Shader::SetSourceText(const KavriStr& text)
{
    // The recorded pass set-ups have to go before Parse releases the programs they name.
    Kavri::Material::ResetAllMaterialsCachedPasses();
    SetScriptDontDirty(text);
    Parse(text.data(), text.size());
    UpdateShadowCasterPass();
    return IsSupported();
}

int Shader::GetActiveSubShaderIndex() const
{
    const RuntimeShader* runtime = GetRuntimeShader();
    return runtime != nullptr ? runtime->activeSubShader : 0;
}

// The -1 for a shader without its own form is also the value that means no limit of its own in
// ResolveActiveSubShader.
int Shader::GetMaximumLOD() const { return m_Runtime != nullptr ? m_Runtime->maximumLOD : -1; }

void Shader::SetMaximumLOD(int lod)
{
    if (m_Runtime == nullptr || m_Runtime->maximumLOD == lod)
        return;
    // The limit is kept in the runtime form, so it is not carried over when the shader is parsed
    // again. The sub-shader choice depends on it and is made anew at once.
    m_Runtime->maximumLOD = lod;
    ResolveActiveSubShader(*m_Runtime);
}

int Shader::FindItemIndex(const char* tag, const char* value) const
{
    // Only sub-shader tags are searched, not those of passes. For a failed shader the search runs
    // over the error shader's sub-shaders.
    const RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr)
        return -1;
    const int tagID = GetShaderTagID(tag);
    const int valueID = GetShaderTagID(value);
    for (size_t i = 0; i < runtime->subShaders.size(); ++i)
    {
        auto found = runtime->subShaders[i].tags.find(tagID);
        if (found != runtime->subShaders[i].tags.end() && found->second == valueID)
            return int(i);
    }
    return -1;
}

const ChannelAssigns* Shader::ApplyPass(int subShader, int pass, uint32_t stateKey, const Tintral::PropertySheet* sheet,
                                        const Tintral::ShaderPassContext& context) const
{
    // A null result covers a dropped shader, indices outside the runtime form, and a pass that is
    // not a normal drawing pass.
    const RuntimeShader* runtime = GetRuntimeShader();
    RuntimePass* found = runtime != nullptr ? FindRuntimePass(*runtime, subShader, pass) : nullptr;
    return found != nullptr ? ApplyRuntimeShaderPass(*found, this, stateKey, sheet, context) : nullptr;
}

bool Shader::CanRecordPass(int subShader, int pass) const
{
    const RuntimeShader* runtime = GetRuntimeShader();
    const RuntimePass* found = runtime != nullptr ? FindRuntimePass(*runtime, subShader, pass) : nullptr;
    return found != nullptr && RuntimePassCanBeRecorded(*found);
}

RuntimePass* Shader::GetShadowCasterPassToUse(int subShader, int& passIndex) const
{
    passIndex = 0;
    const RuntimeShader* runtime = GetRuntimeShader();
    if (runtime == nullptr)
        return nullptr;
    return ShadowCasterPassForSubShader(*runtime, subShader, m_ShadowCasterPass, m_ShadowCasterPassIndex, passIndex);
}

int Shader::GetGlobalMaximumLOD() { return s_GlobalMaximumLOD; }

void Shader::ReloadAllShaders()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID(Shader), &objects);
    // Every runtime shader goes first, so that none is rebuilt on passes of the old device.
    for (Object* object : objects)
    {
        Shader& shader = *static_cast<Shader*>(object);
        shader.m_Runtime.reset();
        shader.ForgetShadowCaster();
        // With both flags set, a shader that is looked up as a dependency before its turn in the
        // second loop is parsed then, and its own turn does nothing.
        shader.m_Dropped = true;
        shader.m_NeedsParse = true;
    }
    // Reset once the old forms are gone and before the first is rebuilt, so no recorded set-up
    // from before the reload is left to replay.
    Kavri::Material::ResetAllMaterialsCachedPasses();
    // A shader that another one uses is parsed when that one looks it up.
    for (Object* object : objects)
        static_cast<Shader*>(object)->ParseIfNeeded();
    Kavri::Material::InvalidateAllMaterialHashes();
}

void Shader::SetGlobalMaximumLOD(int lod)
{
    if (lod == s_GlobalMaximumLOD)
        return;
    // Stored before the loop, because ResolveActiveSubShader reads it back through
    // GetGlobalMaximumLOD. Shaders that are not parsed yet pick it up in UpdateShadowCasterPass.
    s_GlobalMaximumLOD = lod;
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID(Shader), &shaders);
    for (Object* object : shaders)
        if (RuntimeShader* runtime = static_cast<Shader*>(object)->GetOwnRuntimeShader())
            ResolveActiveSubShader(*runtime);
}

// These keywords belong to the default pass context, not to a shader. Variant selection reads the
// keywords of whichever context is handed to ApplyRuntimeShaderPass.
void Shader::EnableKeyword(const char* name) { GetDefaultPassContext().keywords.Enable(CreateShaderKeyword(name)); }

void Shader::DisableKeyword(const char* name) { GetDefaultPassContext().keywords.Disable(CreateShaderKeyword(name)); }

bool Shader::IsKeywordEnabled(const char* name)
{
    return GetDefaultPassContext().keywords.IsEnabled(CreateShaderKeyword(name));
}

template<class TransferFunction> void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // Remapping concerns references alone, and the baked flag must not change because of it.
    if (transfer.IsRemapPPtrTransfer())
        return;
    // A written shader is always baked: its dependencies travel with it.
    bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    // Assigned after writing as well, so from then on FindShaderForDependency treats the shader in
    // memory as baked too.
    m_ShaderIsBaked = baked;
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(Shader)
IMPLEMENT_OBJECT_SERIALIZE(Shader)

void ResolveActiveSubShader(RuntimeShader& shader)
{
    for (RuntimeSubShader& subShader : shader.subShaders)
        subShader.Analyze();
    // With a limit of 300 and sub-shaders of LOD 600 and 200, the first is passed over and index 1
    // becomes active.
    const int limit = shader.maximumLOD == -1 ? Shader::GetGlobalMaximumLOD() : shader.maximumLOD;
    int active = -1;
    // Each of the five paths gets the first sub-shader that has passes, fits the limit and has the
    // path's bit set. The active index is settled once, by the first sub-shader that has passes
    // and fits, whichever paths it serves.
    for (int path = 0; path < 5; ++path)
    {
        shader.pathSubShaders[path] = -1;
        for (size_t i = 0; i < shader.subShaders.size(); ++i)
        {
            const RuntimeSubShader& subShader = shader.subShaders[i];
            if (subShader.passes.empty() || subShader.lod > limit)
                continue;
            if (active == -1)
                active = int(i);
            if ((subShader.lightModeGroups & (1u << path)) != 0)
            {
                shader.pathSubShaders[path] = int(i);
                break;
            }
        }
        // A path served only by a later sub-shader than an earlier path's is left to that one
        // (the vertex-lit path excepted).
        if (path == 1 || shader.pathSubShaders[path] == -1)
            continue;
        // If path 0 uses sub-shader 0 and path 2 is first served by sub-shader 1, path 2 goes back
        // to -1. An earlier path that is itself at -1 does not count against later ones.
        for (int earlier = 0; earlier < path; ++earlier)
            if (shader.pathSubShaders[earlier] != -1 && shader.pathSubShaders[earlier] < shader.pathSubShaders[path])
            {
                shader.pathSubShaders[path] = -1;
                break;
            }
    }
    // Index 0 also stands when nothing was usable, so the index stays valid for a list that is not
    // empty.
    shader.activeSubShader = active == -1 ? 0 : active;

    static const int kQueueTag = GetShaderTagID("QUEUE");
    static const int kIgnoreProjectorTag = GetShaderTagID("IGNOREPROJECTOR");
    static const int kDisableBatchingTag = GetShaderTagID("DisableBatching");
    static const int kTrueValue = GetShaderTagID("true");
    static const int kLodFadingValue = GetShaderTagID("LodFading");
    // Set before the early return and before the tags are read, so a second call keeps nothing
    // from the previous active sub-shader. 2000 is the value of GEOMETRY in ParseRenderQueue.
    shader.shaderRenderQueue = 2000;
    shader.ignoreProjector = false;
    shader.batchingMode = 0;
    if (shader.subShaders.empty())
        return;
    const ShaderTagMap& tags = shader.subShaders[size_t(shader.activeSubShader)].tags;
    auto tagValue = [&tags](int tag) {
        auto found = tags.find(tag);
        return found == tags.end() ? -1 : found->second;
    };
    if (const int queue = tagValue(kQueueTag); queue != -1)
    {
        const std::string text = GetShaderTagName(queue);
        // ParseRenderQueue writes the queue only on success, so an unknown name is reported and
        // leaves 2000 in place.
        if (!ParseRenderQueue(text, shader.shaderRenderQueue))
            ErrorString(Format("Undefined Queue: '%s'", text.c_str()));
    }
    shader.ignoreProjector = tagValue(kIgnoreProjectorTag) == kTrueValue;
    const int batching = tagValue(kDisableBatchingTag);
    // ShaderDisablesBatching reads these values: 1 disables batching outright, 2 only while a LOD
    // fade is under way, 0 not at all.
    shader.batchingMode = batching == kTrueValue ? 1 : batching == kLodFadingValue ? 2 : 0;
}

bool ParseRenderQueue(const std::string& text, int& queue)
{
    static const struct
    {
        const char* name;
        int queue;
    } kQueues[] = {
        {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
    std::string upper = text;
    // Changes only a to z, so the comparison does not depend on the locale.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    for (const auto& entry : kQueues)
    {
        // "Transparent+100" matches the 11 letters of TRANSPARENT, strtol reads "+100", and the
        // result is 3100; "Geometry-10" gives 1990. Text after the number is ignored. A name
        // followed by something that is no number, such as "GeometryX", matches no row and the
        // function returns false.
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        const long offset = std::strtol(rest, &end, 10);
        if (end != rest)
        {
            queue = entry.queue + int(offset);
            return true;
        }
    }
    return false;
}

bool ShaderDisablesBatching(const Shader& shader, float lodFade)
{
    const RuntimeShader* runtime = shader.GetRuntimeShader();
    // A dropped shader has no mode to consult and does not stop batching.
    if (runtime == nullptr)
        return false;
    // A fade that is not a number counts as fading.
    return runtime->batchingMode == 1 || (runtime->batchingMode == 2 && !(lodFade == 0.0f));
}

// --- Shaders found unusable while drawing ---

namespace
{
// The queues hold instance IDs rather than pointers, so a shader destroyed before they are worked
// off resolves to nothing and is skipped.
std::vector<int>& RecheckQueue()
{
    static std::vector<int> s_Queue;
    return s_Queue;
}

std::vector<int>& ReplaceQueue()
{
    static std::vector<int> s_Queue;
    return s_Queue;
}

Shader* ResolveQueuedShader(int instanceID)
{
    Object* object = PPtrToObject(instanceID);
    return object != nullptr && object->IsDerivedFrom(ClassID(Shader)) ? static_cast<Shader*>(object) : nullptr;
}

// Drops the sub-shaders with a program slot that has no variant left to use.
void DropUnusableSubShaders(RuntimeShader& shader)
{
    // One slot without a usable variant condemns the whole sub-shader. Empty slots and programs
    // without a variant list do not count against it.
    auto unusable = [](const RuntimeSubShader& subShader) {
        for (const RuntimePassRef& pass : subShader.passes)
            for (const std::shared_ptr<RuntimeProgram>& program : pass->programs)
                if (program != nullptr && program->variantList != nullptr && !program->variantList->HasUsableVariants())
                    return true;
        return false;
    };
    // remove_if keeps the order of the rest, which matters because ResolveActiveSubShader prefers
    // earlier sub-shaders. The indices shift, however, so the active and per-path choices have to
    // be made again afterwards.
    shader.subShaders.erase(std::remove_if(shader.subShaders.begin(), shader.subShaders.end(), unusable),
                            shader.subShaders.end());
}
} // namespace

// Only the ID is noted, since the draw in progress still uses the runtime form. Repeated failures
// add repeated entries.
void QueueShaderForRecheck(const Shader& shader) { RecheckQueue().push_back(shader.GetInstanceID()); }

void QueueShaderForReplacement(const Shader& shader) { ReplaceQueue().push_back(shader.GetInstanceID()); }

void ProcessPendingShaders()
{
    if (RecheckQueue().empty() && ReplaceQueue().empty())
        return;
    std::vector<int> recheck;
    // The swap empties the shared queue before the work starts, so entries added meanwhile wait
    // for the next call.
    recheck.swap(RecheckQueue());
    for (int instanceID : recheck)
    {
        Shader* shader = ResolveQueuedShader(instanceID);
        RuntimeShader* runtime = shader != nullptr ? shader->GetOwnRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        DropUnusableSubShaders(*runtime);
        // With no sub-shader left the shader moves on to replacement. Otherwise
        // UpdateShadowCasterPass chooses again among the remaining ones and refreshes the cached
        // pass, which may have been dropped.
        if (runtime->subShaders.empty())
            ReplaceQueue().push_back(instanceID);
        else
            shader->UpdateShadowCasterPass();
    }
    std::vector<int> replace;
    // Taken only after the recheck loop, so shaders that it emptied are replaced in this same
    // call.
    replace.swap(ReplaceQueue());
    for (int instanceID : replace)
    {
        Shader* shader = ResolveQueuedShader(instanceID);
        // A shader queued more than once, or parsed to the error shader since, may have no form of
        // its own left and needs no replacement.
        if (shader != nullptr && shader->GetOwnRuntimeShader() != nullptr)
            shader->ReplaceWithErrorShader();
    }
    // Recorded set-ups may name passes of the sub-shaders dropped above, so they are reset once
    // both queues are done.
    Kavri::Material::ResetAllMaterialsCachedPasses();
}

void ClearPendingShaderQueues()
{
    // Swapping with a temporary also gives the vector's memory back, which clear would not do.
    std::vector<int>().swap(RecheckQueue());
    std::vector<int>().swap(ReplaceQueue());
}

RuntimePass* FindRuntimePass(const RuntimeShader& shader, int subShader, int pass)
{
    if (subShader < 0 || size_t(subShader) >= shader.subShaders.size())
        return nullptr;
    const std::vector<RuntimePassRef>& passes = shader.subShaders[size_t(subShader)].passes;
    return pass >= 0 && size_t(pass) < passes.size() ? passes[size_t(pass)].get() : nullptr;
}

bool RuntimePassCanBeRecorded(const RuntimePass& pass)
{
    // A grab pass has to copy the screen each time it is applied, so replaying a recorded set-up
    // cannot stand in for it.
    return pass.kind != kRuntimePassGrab && !pass.state.usesOtherProperties;
}

namespace
{
// Rounds of variant selection a pass gets before it draws as the error shader's pass: a round in
// which a device refused a variant starts the selection again with that variant left out.
const int kMaxVariantSelectionRounds = 10;

enum VariantSelection
{
    kVariantsSelected,
    kVariantRejected, // a device refused one: select again
    kVariantMissing   // a stage has no variant its program can run
};

VariantSelection SelectPassVariants(RuntimePass& pass, const ShaderKeywordSet& keywords, PassGpuPrograms& programs,
                                    bool& anyProgram)
{
    // Cleared at the start because the caller runs the selection again after a refusal; programs
    // from an abandoned round must not mix with the new ones.
    programs = PassGpuPrograms();
    anyProgram = false;
    for (int stage = kProgramStageVertex; stage < kProgramStageCount; ++stage)
    {
        const RuntimeProgram* program = pass.programs[stage].get();
        // An empty slot is no failure. A pass with no programs at all ends as kVariantsSelected
        // with anyProgram false, and is then applied without programs.
        if (program == nullptr || program->variantList == nullptr)
            continue;
        ShaderKeywordSet chosen;
        Tintral::SubProgramStatus status = Tintral::kSubProgramUsable;
        Tintral::SubProgram* variant = program->variantList->GetVariant(keywords, chosen, status);
        // Tested before the null check, because a refusal is worth another round while a missing
        // variant ends the selection.
        if (status == Tintral::kSubProgramRejected)
            return kVariantRejected;
        if (variant == nullptr || variant->GetProgram() == nullptr)
            return kVariantMissing;
        // Stages count from kProgramStageVertex, so the subtraction turns the stage into an array
        // index starting at 0.
        programs.programs[stage - kProgramStageVertex] = variant->GetProgram();
        programs.parameters[stage - kProgramStageVertex] = variant->GetParameters();
        if (stage == kProgramStageVertex)
            programs.vertexChannels = &variant->GetChannels();
        anyProgram = true;
    }
    return kVariantsSelected;
}

// The pass drawn in place of one whose variants cannot be selected: the error shader's first
// pass's default variants with the pass's own state, or, when the error pass has no programs
// (it is plain fixed-function magenta), the error pass itself, so that the fault shows.
const ChannelAssigns* ApplyErrorShaderPassInstead(RuntimePass& pass, uint32_t stateKey,
                                                  const Tintral::PropertySheet* sheet,
                                                  const Tintral::ShaderPassContext& context)
{
    const std::shared_ptr<const RuntimeShader> errorShader = GetErrorShader();
    RuntimePass* errorPass = errorShader != nullptr ? FindRuntimePass(*errorShader, 0, 0) : nullptr;
    // Without an error pass, or when the failing pass is the error pass itself, the pass is
    // applied without programs; it cannot stand in for itself.
    if (errorPass == nullptr || errorPass == &pass)
        return ApplyPass(pass, stateKey, sheet, context, nullptr);
    PassGpuPrograms programs;
    bool anyProgram = false;
    if (SelectPassVariants(*errorPass, ShaderKeywordSet(), programs, anyProgram) == kVariantsSelected && anyProgram)
        return ApplyPass(pass, stateKey, sheet, context, &programs);
    // The state key and the sheet belong to the pass being replaced, so the error pass is applied
    // with key 0 and no sheet.
    return ApplyPass(*errorPass, 0, nullptr, context, nullptr);
}
} // namespace

const ChannelAssigns* ApplyRuntimeShaderPass(RuntimePass& pass, const Shader* owner, uint32_t stateKey,
                                             const Tintral::PropertySheet* sheet,
                                             const Tintral::ShaderPassContext& context)
{
    if (pass.kind != kRuntimePassNormal)
    {
        // A grab pass copies the screen for the passes after it and draws nothing itself.
        if (pass.kind == kRuntimePassGrab)
            ApplyGrabPass(pass);
        return nullptr;
    }
    PassGpuPrograms programs;
    bool anyProgram = false;
    bool rejected = false;
    // Starting as refused lets the loop run its first round. If round 0 is refused and round 1
    // succeeds, the draw goes ahead with the new variants, but rejected stays true and the shader
    // is still checked later.
    VariantSelection selection = kVariantRejected;
    for (int round = 0; round < kMaxVariantSelectionRounds && selection == kVariantRejected; ++round)
    {
        selection = SelectPassVariants(pass, context.keywords, programs, anyProgram);
        rejected = rejected || selection == kVariantRejected;
    }
    // A refused variant makes the shader checked again at the end of the frame (sub-shaders that
    // cannot run any more are dropped); a pass without runnable variants draws as the error
    // shader's pass meanwhile, and its shader is replaced by the error shader unless checked.
    if (owner != nullptr && rejected)
        QueueShaderForRecheck(*owner);
    if (selection != kVariantsSelected)
    {
        // After a refusal the recheck is already queued and leads to replacement by itself if no
        // sub-shader survives. Only a variant that is missing without a refusal asks for
        // replacement directly.
        if (owner != nullptr && !rejected)
            QueueShaderForReplacement(*owner);
        return ApplyErrorShaderPassInstead(pass, stateKey, sheet, context);
    }
    // Null tells ApplyPass that the pass has no programs, as opposed to a set whose entries are
    // empty.
    return ApplyPass(pass, stateKey, sheet, context, anyProgram ? &programs : nullptr);
}

RuntimePass* ShadowCasterPassForSubShader(const RuntimeShader& shader, int subShader, const RuntimePass* shaderCaster,
                                          int shaderCasterIndex, int& passIndex)
{
    passIndex = 0;
    if (subShader < 0 || size_t(subShader) >= shader.subShaders.size())
        return nullptr;
    const RuntimeSubShader& sub = shader.subShaders[size_t(subShader)];
    // A sub-shader that casts no shadows gets no pass, even when another sub-shader has a shadow
    // caster it could borrow.
    if (!sub.castsShadows)
        return nullptr;
    // The sub-shader's own shadow caster is preferred. Only without one does the caster cached for
    // the whole shader stand in.
    if (sub.shadowCasterPass >= 0 && size_t(sub.shadowCasterPass) < sub.passes.size())
    {
        passIndex = sub.shadowCasterPass;
        return sub.passes[size_t(sub.shadowCasterPass)].get();
    }
    if (shaderCaster == nullptr)
        return nullptr;
    // This index counts within the sub-shader that owns the borrowed pass. A sub-shader with a
    // single pass can thus receive index 3, so the index must not be used on its own pass list.
    passIndex = shaderCasterIndex;
    // The shader's first shadow caster lives in one of its sub-shaders; hand out the writable pass.
    for (const RuntimeSubShader& other : shader.subShaders)
        for (const RuntimePassRef& candidate : other.passes)
            if (candidate.get() == shaderCaster)
                return candidate.get();
    return nullptr;
}

const RuntimePass* FindPassWithLightMode(const RuntimeShader& shader, int lightMode, int& passIndex)
{
    // The ID is looked up once, at the first call, and kept for later searches.
    static const int kLightModeTag = GetShaderTagID("LIGHTMODE");
    const char* wanted = GetLightModeName(lightMode);
    for (const RuntimeSubShader& subShader : shader.subShaders)
        for (size_t i = 0; i < subShader.passes.size(); ++i)
        {
            auto found = subShader.passes[i]->tags.find(kLightModeTag);
            if (found != subShader.passes[i]->tags.end() && GetShaderTagID(wanted) == found->second)
            {
                passIndex = int(i);
                return subShader.passes[i].get();
            }
        }
    // Index 0 is also a valid position, so callers have to test the returned pointer to learn that
    // nothing matched.
    passIndex = 0;
    return nullptr;
}

// --- Shader names ---

void NameToObjectMap::Add(const std::string& name, int instanceID)
{
    // An object has at most one name, so its old entries go first, while one name may lead to
    // several objects. The name passed in must not be this map's own stored text for the same ID,
    // since Remove erases that text before it is copied.
    Remove(instanceID);
    m_ObjectToName[instanceID] = name;
    m_NameToObject.emplace(name, instanceID);
}

bool NameToObjectMap::Remove(int instanceID)
{
    bool erased = false;
    // This map is keyed by name, so finding an ID means walking all of it. erase gives the next
    // position, which is why the iterator advances only when nothing was erased.
    for (auto it = m_NameToObject.begin(); it != m_NameToObject.end();)
    {
        if (it->second == instanceID)
        {
            it = m_NameToObject.erase(it);
            erased = true;
        }
        else
            ++it;
    }
    return m_ObjectToName.erase(instanceID) != 0 || erased;
}

void NameToObjectMap::Clear()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

std::vector<int> NameToObjectMap::Find(const std::string& name) const
{
    // The IDs are returned as a copy, so the map may change while a caller works through them.
    std::vector<int> found;
    auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    return found;
}

namespace
{
NameToObjectMap& ProcessShaderNameMap()
{
    static NameToObjectMap s_Map;
    return s_Map;
}
} // namespace

NameToObjectMap& GetShaderNameMap()
{
    // The answer changes once the manager exists, so the reference should be fetched for each use
    // and not kept across the manager's loading.
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        return mapper->GetShaders();
    return ProcessShaderNameMap();
}

void MergeParsedShaderNames(NameToObjectMap& into)
{
    NameToObjectMap& parsed = ProcessShaderNameMap();
    // Merging the map into itself would end by clearing it.
    if (&parsed == &into)
        return;
    // An ID already in the target keeps its name there; only unknown IDs are added.
    for (const auto& [instanceID, name] : parsed.GetObjectToName())
        if (into.GetObjectToName().count(instanceID) == 0)
            into.Add(name, instanceID);
    // Emptied so that a later merge does not bring the same names in again.
    parsed.Clear();
}

namespace
{
Shader* FindRegisteredShader(const NameToObjectMap& map, const std::string& name)
{
    Shader* result = nullptr;
    // IDs whose object is gone or is not a shader are passed over, so a stale entry does not hide
    // a usable shader of the same name.
    for (int instanceID : map.Find(name))
    {
        Object* object = PPtrToObject(instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(Shader)))
            continue;
        // The first match is taken whatever its flags, and later ones replace it only when not
        // hidden. Visible A, hidden B, visible C gives C; if both A and B are hidden, A stays.
        if (result == nullptr || !object->TestHideFlag(kHiddenShaderFlags))
            result = static_cast<Shader*>(object);
    }
    return result;
}

struct LegacyShaderName
{
    const char* oldName;
    const char* newName; // null: "Legacy Shaders/" and the old name
};

// Old names are compared exactly, so the leading blank in some rows is part of the name: "
// Diffuse" and "Diffuse" are separate entries. The first matching row is used.
const LegacyShaderName kLegacyShaderNames[] = {
    {"Diffuse", nullptr},
    {"Bumped Specular", nullptr},
    {"Bumped Diffuse", nullptr},
    {"VertexLit", nullptr},
    {"Parallax Specular", nullptr},
    {"Parallax Diffuse", nullptr},
    {"Specular", nullptr},
    {"Diffuse Detail", nullptr},
    {"Decal", nullptr},
    {"Reflective/Bumped Diffuse", nullptr},
    {"Reflective/VertexLit", nullptr},
    {"Reflective/Parallax Specular", nullptr},
    {"Reflective/Parallax Diffuse", nullptr},
    {"Reflective/Specular", nullptr},
    {"Reflective/Diffuse", nullptr},
    {"Reflective/Bumped VertexLit", nullptr},
    {"Reflective/Bumped Specular", nullptr},
    {"Reflective/Bumped Unlit", nullptr},
    {"Self-Illumin/Bumped Diffuse", nullptr},
    {"Self-Illumin/Parallax Specular", nullptr},
    {"Self-Illumin/Parallax Diffuse", nullptr},
    {"Self-Illumin/Specular", nullptr},
    {"Self-Illumin/Diffuse", nullptr},
    {"Self-Illumin/Bumped Specular", nullptr},
    {"Self-Illumin/VertexLit", nullptr},
    {"Transparent/Bumped Diffuse", nullptr},
    {"Transparent/VertexLit", nullptr},
    {"Transparent/Parallax Specular", nullptr},
    {"Transparent/Parallax Diffuse", nullptr},
    {"Transparent/Specular", nullptr},
    {"Transparent/Diffuse", nullptr},
    {"Transparent/Bumped Specular", nullptr},
    {"Transparent/Cutout/VertexLit", nullptr},
    {"Transparent/Cutout/Soft Edge Unlit", nullptr},
    {"Transparent/Cutout/Specular", nullptr},
    {"Transparent/Cutout/Diffuse", nullptr},
    {"Transparent/Cutout/Bumped Specular", nullptr},
    {"Transparent/Cutout/Bumped Diffuse", nullptr},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", nullptr},
    {"Lightmapped/Diffuse", nullptr},
    {"Lightmapped/Specular", nullptr},
    {"Lightmapped/Bumped Diffuse", nullptr},
    {"Lightmapped/Bumped Specular", nullptr},
    {"Diffuse Fast", nullptr},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Adding or removing a row needs this count changed with it.
static_assert(sizeof(kLegacyShaderNames) / sizeof(kLegacyShaderNames[0]) == 78);

// The "Legacy Shaders/" names of the rows without a name of their own, made once.
const std::vector<std::string>& DefaultLegacyReplacements()
{
    // One name is made for each row, including rows with a name of their own, so that index i here
    // belongs to row i of the table. "Diffuse" becomes "Legacy Shaders/Diffuse", while
    // "RenderFX/Skybox" keeps its given "Skybox/6 Sided".
    static const std::vector<std::string> s_Names = [] {
        std::vector<std::string> names;
        for (const LegacyShaderName& row : kLegacyShaderNames)
            names.push_back(row.newName != nullptr ? std::string(row.newName)
                                                   : std::string("Legacy Shaders/") + row.oldName);
        return names;
    }();
    return s_Names;
}
} // namespace

const char* GetLegacyShaderReplacementName(const std::string& name)
{
    // The pointer returned stays valid after the call, because it points into the static list,
    // which is not changed once made.
    for (size_t i = 0; i < sizeof(kLegacyShaderNames) / sizeof(kLegacyShaderNames[0]); ++i)
        if (name == kLegacyShaderNames[i].oldName)
            return DefaultLegacyReplacements()[i].c_str();
    return nullptr;
}

Shader* FindShaderInNameMap(const NameToObjectMap& map, const std::string& name)
{
    // The name as given comes first, so a shader really called "Diffuse" wins over "Legacy
    // Shaders/Diffuse". The replacement name is not translated a second time.
    if (Shader* found = FindRegisteredShader(map, name))
        return found;
    const char* replacement = GetLegacyShaderReplacementName(name);
    return replacement != nullptr ? FindRegisteredShader(map, replacement) : nullptr;
}

Shader* FindShaderByName(const std::string& name)
{
    if (const ScriptMapper* mapper = GetScriptMapperPtr())
        return mapper->FindShader(name);
    return FindShaderInNameMap(ProcessShaderNameMap(), name);
}

Shader* FindShaderForDependency(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    Shader* result = nullptr;
    if (baked)
    {
        const char* replacement = GetLegacyShaderReplacementName(name);
        for (const PPtr<Shader>& dependency : dependencies)
        {
            // An ID of 0 is an empty reference and is skipped before the pointer is resolved.
            if (dependency.GetInstanceID() == 0)
                continue;
            Shader* candidate = dependency;
            if (candidate == nullptr)
                continue;
            // The name is set by Parse, so the candidate has to be parsed before its name can be
            // compared.
            candidate->ParseIfNeeded();
            // A dependency called "Legacy Shaders/Diffuse" also answers a request for "Diffuse".
            if (candidate->GetShaderName() == name ||
                (replacement != nullptr && candidate->GetShaderName() == replacement))
            {
                result = candidate;
                break;
            }
        }
    }
    // A baked shader's own dependencies come first; a shader they do not hold (a game's shader
    // naming a built-in one as its fallback) is looked up by name like an unbaked one's.
    if (result == nullptr)
        result = FindShaderByName(name);
    if (result == nullptr)
        return nullptr;
    // A shader found by name may still be waiting for its parse, and the caller goes on to ask for
    // its runtime form.
    result->ParseIfNeeded();
    // An unbaked shader records what it used, once per instance ID, so that the references are
    // written with it. A baked shader's list is left as it was read.
    if (!baked && std::none_of(dependencies.begin(), dependencies.end(), [result](const PPtr<Shader>& dependency) {
            return dependency.GetInstanceID() == result->GetInstanceID();
        }))
        dependencies.push_back(PPtr<Shader>(result));
    return result;
}

void RegisterClass_ComputeShader();
void RegisterClass_ShaderVariantCollection();
void RegisterClass_ScriptMapper();
namespace Kavri
{
void RegisterClass_Material();
}

void RegisterShaderClasses()
{
    // Pairs each class ID with the function that registers the class; a class added to this group
    // needs a row here and its function declared above.
    SetClassRegistrations({
        {ClassID(Shader), &RegisterClass_Shader},
        {ClassID(ComputeShader), &RegisterClass_ComputeShader},
        {ClassID(ShaderVariantCollection), &RegisterClass_ShaderVariantCollection},
        {ClassID(ScriptMapper), &RegisterClass_ScriptMapper},
        {ClassID(Material), &Kavri::RegisterClass_Material},
    });
}
