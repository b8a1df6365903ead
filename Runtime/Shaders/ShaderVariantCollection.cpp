/*
 * Stores which keyword variants of which shaders are wanted, and draws a tiny triangle with each
 * so that its programs are requested before real rendering needs them. A collection keeps a sorted
 * variant list per shader; edits clear its warmed-up flag, and WarmUp finds a pass for each stored
 * variant and draws it. WarmupAllShaders instead walks the passes of all shader objects found and
 * takes the keyword sets from their variant lists. Both need the warm-up chunk in place first, and
 * both change the device matrices and the default context's keywords, which guard objects put
 * back.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include <algorithm>
#include <cstring>
#include <set>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Threads/TimeSinceStartup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/SubProgramList.h"

namespace
{
// Position, normal, colour, texture coordinates 0 and 1, tangent: 60 bytes a vertex.
const uint32_t kWarmupChannelMask = 159;

// The cast turns a negative value into a very large one, so a single comparison rejects both ends;
// -1 becomes 4294967295.
bool IsValidPassType(int passType) { return unsigned(passType) < unsigned(kLightModeCount); }

// One chunk of three zero vertices in the dynamic buffer; false when it cannot be had.
bool GetWarmupGeometry(GfxDevice& device)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    const uint32_t stride = GetVertexStride(kWarmupChannelMask);
    void* vertices = nullptr;
    if (!vbo.GetChunk(stride, 3, 0, kPrimitiveTriangles, &vertices, nullptr))
        return false;
    // The chunk must be filled before ReleaseChunk, which reports 3 vertices and no indices as
    // used. At 60 bytes a vertex this clears 180 bytes. The vertices are identical, so a vertex
    // program that depends only on vertex data puts them at one point and the triangle covers no
    // pixels.
    std::memset(vertices, 0, size_t(stride) * 3);
    vbo.ReleaseChunk(3, 0);
    return true;
}

// GetWarmupGeometry must have succeeded first: this draws the chunk it left in the dynamic buffer,
// and that one chunk serves all draws of a warm-up. The layout is built on the first call and must
// describe the same channel mask the chunk was sized with.
void DrawWarmupGeometry(GfxDevice& device, const ChannelAssigns& channels)
{
    static const VertexChannelsLayout kLayout = VertexChannelsLayout::FromChannelMask(kWarmupChannelMask);
    device.GetDynamicVBO().DrawChunk(channels, device.GetVertexDeclaration(kLayout));
}

// Keeps the device's matrices and loads the full-screen orthographic projection while it lives.
class WarmupMatrices
{
public:
    // The initializer list copies the three matrices by value before the body replaces them, so
    // the destructor still has the old ones.
    explicit WarmupMatrices(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
          m_Projection(device.GetProjectionMatrix())
    {
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(ortho);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(Matrix4x4f::identity);
    }
    ~WarmupMatrices()
    {
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetProjectionMatrix(m_Projection);
    }
    WarmupMatrices(const WarmupMatrices&) = delete;
    WarmupMatrices& operator=(const WarmupMatrices&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};

// Restores the pass context's keywords when it goes.
class KeywordRestorer
{
public:
    // The warm-up loops overwrite the whole keyword set for each variant, so the frame's own set
    // is saved here for the destructor to restore on any way out.
    explicit KeywordRestorer(Tintral::ShaderPassContext& context) : m_Context(context), m_Saved(context.keywords) {}
    ~KeywordRestorer() { m_Context.keywords = m_Saved; }
    KeywordRestorer(const KeywordRestorer&) = delete;
    KeywordRestorer& operator=(const KeywordRestorer&) = delete;

private:
    Tintral::ShaderPassContext& m_Context;
    ShaderKeywordSet m_Saved;
};

// Applies the pass and draws the warm-up chunk; false when nothing could be drawn.
bool ApplyAndDraw(GfxDevice& device, const RuntimeShader& shader, const RuntimePass& pass,
                  Tintral::ShaderPassContext& context)
{
    // A null result means the vertex program has no usable variant for the context's keywords;
    // there are then no channels to draw with.
    const ChannelAssigns* channels = ApplyPassForWarmup(shader, pass, context);
    if (channels == nullptr)
        return false;
    DrawWarmupGeometry(device, *channels);
    return true;
}

std::string TrimSpacesAndTabs(const std::string& text)
{
    // For a tab, a space, "FOG_EXP" and a space, first is 2 and the last kept character is at 8,
    // so 8 - 2 + 1 = 7 characters remain. Text of only spaces and tabs returns early, so the
    // second search always finds something.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// What one WarmupAllShaders run has already handled, compared by address. A pass or a variant list
// reached from several places is walked once.
struct WarmupSets
{
    std::set<const RuntimePass*> passes;
    std::set<const Tintral::SubProgramList*> programs;
};

int WarmupPass(GfxDevice& device, const RuntimeShader& shader, const RuntimePass& pass, WarmupSets& done)
{
    // The kind is tested first, so passes of other kinds are not recorded. The insert both marks
    // the pass and tells whether it was already there.
    if (pass.kind != kRuntimePassNormal || !done.passes.insert(&pass).second)
        return 0;
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    // Of the vertex and fragment programs, the one with more keyword variants (the fragment
    // program on a tie).
    const RuntimeProgram* vertex = pass.programs[kProgramStageVertex].get();
    const RuntimeProgram* fragment = pass.programs[kProgramStageFragment].get();
    const Tintral::SubProgramList* vertexList = vertex != nullptr ? vertex->variantList.get() : nullptr;
    const Tintral::SubProgramList* fragmentList = fragment != nullptr ? fragment->variantList.get() : nullptr;
    const Tintral::SubProgramList* chosen = fragmentList;
    // With 12 vertex and 8 fragment variants the vertex list is chosen; with 8 and 8 the fragment
    // list stays. If only one program has a list, that one is taken, and if neither has, chosen
    // stays null.
    if (chosen == nullptr || (vertexList != nullptr && vertexList->GetVariantCount() > chosen->GetVariantCount()))
        chosen = vertexList;
    if (chosen == nullptr)
    {
        // Without a variant list there are no keyword sets to go through, so the pass is drawn
        // once with the context's current keywords and counts as one combination.
        ApplyAndDraw(device, shader, pass, context);
        return 1;
    }
    if (!done.programs.insert(chosen).second)
        return 0;
    // The sets are held in a local vector, so variants requested during the draws cannot disturb
    // the loop.
    const std::vector<ShaderKeywordSet> keywordSets = chosen->GetVariantKeywords();
    for (const ShaderKeywordSet& keywords : keywordSets)
    {
        // This replaces the context's keywords and leaves the last set in place; the caller's
        // KeywordRestorer brings back the original.
        context.keywords = keywords;
        ApplyAndDraw(device, shader, pass, context);
    }
    // Counts the keyword sets tried, including those for which ApplyAndDraw drew nothing.
    return int(keywordSets.size());
}
} // namespace

// Requests the variant matching the context's keywords from each program of the pass and returns
// the vertex channels to draw with. The pass's own channels are the answer unless the vertex
// program has a variant list; then they come from its variant, or are null if that is not usable.
// Results for other stages are dropped, so the request itself is all they contribute. The returned
// pointer refers into the pass or the variant and must not outlive it.
const ChannelAssigns* ApplyPassForWarmup(const RuntimeShader& shader, const RuntimePass& pass,
                                         Tintral::ShaderPassContext& context)
{
    (void)shader;
    const ChannelAssigns* channels = &pass.channels;
    for (int stage = 0; stage < kProgramStageCount; ++stage)
    {
        const RuntimeProgram* program = pass.programs[stage].get();
        if (program == nullptr || program->variantList == nullptr)
            continue;
        ShaderKeywordSet chosenKeywords;
        Tintral::SubProgramStatus status;
        Tintral::SubProgram* variant = program->variantList->GetVariant(context.keywords, chosenKeywords, status);
        if (stage == kProgramStageVertex)
            channels = variant != nullptr && status == Tintral::kSubProgramUsable ? &variant->GetChannels() : nullptr;
    }
    return channels;
}

int FindLightModeByName(const char* name)
{
    // Names are compared through their tag ids, and the first matching mode wins. The -1 for an
    // unknown name is rejected by IsValidPassType, so it can be passed on as a pass type.
    for (int mode = 0; mode < kLightModeCount; ++mode)
        if (GetShaderTagID(GetLightModeName(mode)) == GetShaderTagID(name))
            return mode;
    return -1;
}

// Names not seen before are created, so even asking whether a collection contains a variant can
// add keywords to the global table. Repeated names set the same bit, and blank ones are skipped.
ShaderKeywordSet KeywordSetFromNames(const std::vector<std::string>& names)
{
    ShaderKeywordSet set;
    for (const std::string& name : names)
    {
        const std::string trimmed = TrimSpacesAndTabs(name);
        if (!trimmed.empty())
            set.Enable(CreateShaderKeyword(trimmed.c_str()));
    }
    return set;
}

bool ShaderVariantCollection::VariantInfo::operator<(const VariantInfo& other) const
{
    if (passType != other.passType)
        return passType < other.passType;
    // Going from the highest word down compares the set as one 128-bit number: a set with only bit
    // 32 sorts after one with bits 0 to 31 all set. The order must treat as equal exactly what
    // operator== does, because AddVariant and RemoveVariant use both.
    for (int word = 3; word >= 0; --word)
        if (keywords.words[word] != other.keywords.words[word])
            return keywords.words[word] < other.keywords.words[word];
    return false;
}

bool ShaderVariantCollection::VariantInfo::operator==(const VariantInfo& other) const
{
    return passType == other.passType && keywords == other.keywords;
}

template<class TransferFunction> void ShaderVariantCollection::VariantInfo::Transfer(TransferFunction& transfer)
{
    KavriStr text;
    // The keywords pass through a text of names: it is built from the bits only when writing and
    // parsed back only when reading. The quoted strings name the stored fields, so changing them
    // affects existing data.
    if (transfer.IsWriting())
        ShaderKeywordSetToString(keywords, text);
    transfer.Transfer(text, "keywords");
    if (transfer.IsReading())
        ShaderKeywordSetFromString(text.c_str(), keywords);
    transfer.Transfer(passType, "passType");
}
INSTANTIATE_TEMPLATE_TRANSFER(ShaderVariantCollection::VariantInfo)

template<class TransferFunction> void ShaderVariantCollection::ShaderInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(variants, "variants");
}
INSTANTIATE_TEMPLATE_TRANSFER(ShaderVariantCollection::ShaderInfo)

ShaderVariantCollection::ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

bool ShaderVariantCollection::AddVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords)
{
    if (shader == nullptr || !IsValidPassType(passType))
        return false;
    // The index operator adds an empty entry when the shader is new.
    VariantSet& variants = m_Shaders[PPtr<Shader>(shader)].variants;
    const VariantInfo variant{keywords, passType};
    // lower_bound gives the first place not less than the variant: either the variant itself,
    // which is a duplicate and leaves the warmed-up flag alone, or the spot where inserting keeps
    // the list sorted for later binary searches.
    auto at = std::lower_bound(variants.begin(), variants.end(), variant);
    if (at != variants.end() && *at == variant)
        return false;
    variants.insert(at, variant);
    m_WarmedUp = false;
    return true;
}

bool ShaderVariantCollection::RemoveVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords)
{
    if (shader == nullptr || !IsValidPassType(passType))
        return false;
    // find is used so that a shader not in the collection does not gain an entry.
    auto entry = m_Shaders.find(PPtr<Shader>(shader));
    if (entry == m_Shaders.end())
        return false;
    VariantSet& variants = entry->second.variants;
    const VariantInfo variant{keywords, passType};
    auto at = std::lower_bound(variants.begin(), variants.end(), variant);
    if (at == variants.end() || !(*at == variant))
        return false;
    variants.erase(at); // the shader keeps its entry
    m_WarmedUp = false;
    return true;
}

bool ShaderVariantCollection::ContainsVariant(Shader* shader, int passType, const ShaderKeywordSet& keywords) const
{
    if (shader == nullptr || !IsValidPassType(passType))
        return false;
    auto entry = m_Shaders.find(PPtr<Shader>(shader));
    if (entry == m_Shaders.end())
        return false;
    const VariantSet& variants = entry->second.variants;
    const VariantInfo variant{keywords, passType};
    return std::binary_search(variants.begin(), variants.end(), variant);
}

bool ShaderVariantCollection::AddVariant(Shader* shader, int passType, const std::vector<std::string>& keywords)
{
    return AddVariant(shader, passType, KeywordSetFromNames(keywords));
}

bool ShaderVariantCollection::RemoveVariant(Shader* shader, int passType, const std::vector<std::string>& keywords)
{
    return RemoveVariant(shader, passType, KeywordSetFromNames(keywords));
}

bool ShaderVariantCollection::ContainsVariant(Shader* shader, int passType,
                                              const std::vector<std::string>& keywords) const
{
    return ContainsVariant(shader, passType, KeywordSetFromNames(keywords));
}

void ShaderVariantCollection::Clear()
{
    m_Shaders.clear();
    m_WarmedUp = false;
}

int ShaderVariantCollection::GetVariantCount() const
{
    int count = 0;
    // Shaders whose variants have all been removed are still in the map and add 0.
    for (const auto& [shader, info] : m_Shaders)
        count += int(info.variants.size());
    return count;
}

int ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return 0;
    m_WarmedUp = true; // stays set even when the device cannot draw
    // Returning here leaves the flag set, so later calls do nothing until AddVariant,
    // RemoveVariant or Clear resets it.
    if (m_Shaders.empty() || !IsGfxDevice())
        return 0;
    GfxDevice& device = GetGfxDevice();
    // A frame that is already open belongs to the caller and is left open; one begun here is ended
    // here, also when the device turns out to be in an invalid state.
    const bool startedFrame = !device.IsInsideFrame();
    if (startedFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return 0;
        }
    }
    int draws = 0;
    if (GetWarmupGeometry(device))
    {
        // The two guards live only in this block, so matrices and keywords are restored before the
        // frame is ended below.
        WarmupMatrices matrices(device);
        Tintral::ShaderPassContext& context = GetDefaultPassContext();
        KeywordRestorer keywords(context);
        for (const auto& [pointer, info] : m_Shaders)
        {
            // The stored reference becomes a plain pointer, which may be null; such shaders are
            // skipped and their variants stay in the collection.
            Shader* shader = pointer;
            const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            if (runtime == nullptr)
                continue;
            for (const VariantInfo& variant : info.variants)
            {
                const RuntimePass* found = nullptr;
                for (const RuntimeSubShader& subShader : runtime->subShaders)
                {
                    // With a maximum LOD of 200, a sub-shader of LOD 300 is passed over. The first
                    // remaining sub-shader with a pass of the wanted light mode supplies the pass,
                    // and later ones are not looked at.
                    if (subShader.lod > Shader::GetGlobalMaximumLOD() || subShader.passes.empty())
                        continue;
                    for (const RuntimePassRef& pass : subShader.passes)
                        if (pass->lightMode == variant.passType)
                        {
                            found = pass.get();
                            break;
                        }
                    if (found != nullptr)
                        break;
                }
                // If the first match is not a normal pass, the variant is skipped and no other
                // pass is tried.
                if (found == nullptr || found->kind != kRuntimePassNormal)
                    continue;
                // The variant's keywords replace the frame's, so keywords enabled for the frame do
                // not mix into the choice of program.
                context.keywords = variant.keywords;
                if (ApplyAndDraw(device, *runtime, *found, context))
                    ++draws;
            }
        }
    }
    if (startedFrame)
        device.EndFrame();
    return draws;
}

template<class TransferFunction> void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the map is stored; m_WarmedUp describes the running process.
    transfer.Transfer(m_Shaders, "m_Shaders");
}

IMPLEMENT_REGISTER_CLASS(ShaderVariantCollection)
IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)

int WarmupAllShaders()
{
    if (!IsGfxDevice())
        return 0;
    GfxDevice& device = GetGfxDevice();
    const double start = GetTimeSinceStartup();
    if (!GetWarmupGeometry(device))
        return 0;
    int shaderCount = 0;
    int combinations = 0;
    {
        WarmupMatrices matrices(device);
        // One record serves the whole run, so a variant list shared between shaders is also walked
        // only once.
        WarmupSets done;
        std::vector<Object*> shaders;
        Object::FindObjectsOfType(ClassID(Shader), &shaders);
        for (Object* object : shaders)
        {
            const RuntimeShader* runtime = static_cast<Shader*>(object)->GetRuntimeShader();
            if (runtime == nullptr)
                continue;
            ++shaderCount;
            // Made anew for each shader, so the next one starts from the frame's keywords and not
            // from the last variant drawn.
            KeywordRestorer keywords(GetDefaultPassContext());
            // Unlike WarmUp, this takes sub-shaders of any LOD.
            for (const RuntimeSubShader& subShader : runtime->subShaders)
                for (const RuntimePassRef& pass : subShader.passes)
                    combinations += WarmupPass(device, *runtime, *pass, done);
        }
    }
    printf_console("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations,
                   GetTimeSinceStartup() - start);
    return combinations;
}
