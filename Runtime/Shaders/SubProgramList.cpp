/*
 * Picks, compiles and remembers the variant of one stage's program that best fits a set of
 * keywords. GetVariant asks the cache first; on a miss it scores the listed variants and compiles
 * the winner, then either caches it or marks its set as rejected so that the next call passes it
 * over. Variants and their keyword sets sit in two parallel vectors, and the cache holds plain
 * pointers to the same variants, so removing one must also clear the cache. Variants are freed
 * through the current device when there is one.
 */
#include "Runtime/Shaders/SubProgramList.h"
#include <algorithm>
#include <bit>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GpuProgramFactory.h"

namespace Tintral
{

namespace
{
// A power of two, and so is each later size made by doubling it: lookups turn a hash into a bucket
// with size - 1 as the mask.
const size_t kMinCacheBuckets = 32;
// Keywords 6, 7 and 8: SHADOWS_DEPTH, SHADOWS_SCREEN, SHADOWS_CUBE.
const uint32_t kShadowKeywordBits = (1u << 6) | (1u << 7) | (1u << 8);

// Tells a free bucket. It must agree with EmptyCacheKey, or probing would not see where a chain
// ends.
bool IsEmptyCacheKey(const ShaderKeywordSet& key)
{
    return key.words[0] == 0xFFFFFFFFu && key.words[1] == 0xFFFFFFFFu && key.words[2] == 0 && key.words[3] == 0;
}

ShaderKeywordSet EmptyCacheKey()
{
    ShaderKeywordSet key;
    key.words[0] = key.words[1] = 0xFFFFFFFFu;
    return key;
}

// Without a device nothing can be compiled, and nothing is rejected, as on the null device.
bool IsNullDevice() { return !IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull; }

void DestroyVariantOnDevice(SubProgram* variant)
{
    if (IsGfxDevice())
        GetGfxDevice().DestroySubProgram(variant);
    else
        DeleteSubProgram(variant);
}

// A missing program counts as unusable, so the answer means something only after EnsureCompiled
// has run.
bool IsUnusable(const SubProgram& variant)
{
    return variant.GetProgram() == nullptr || !variant.GetProgram()->IsSupported();
}
} // namespace

SubProgram::SubProgram(const KavriStr& source, const KavriStr& debugName, ShaderPropertyNameSet* ownerNames)
    : m_Parameters(KAVRI_NEW(GpuProgramParameters, kMemShader)()), m_Source(source), m_DebugName(debugName),
      m_OwnerNames(ownerNames)
{
}

SubProgram::~SubProgram() { ReleaseCompiled(); }

void SubProgram::SetDeclaredBindings(const GpuProgramParameters& parameters, const ChannelAssigns& channels)
{
    if (m_Parameters != nullptr)
        *m_Parameters = parameters;
    m_Channels = channels;
    m_HasDeclaredBindings = true;
}

void SubProgram::EnsureCompiled()
{
    // Does nothing once a program exists, and leaves the variant uncompiled while there is no
    // device.
    if (m_Program != nullptr || !IsGfxDevice())
        return;
    GpuProgramCreation output;
    if (m_HasDeclaredBindings && m_Parameters != nullptr)
    {
        output.parameters = *m_Parameters;
        output.channels = m_Channels;
    }
    output.ownerNames = m_OwnerNames;
    output.debugName = m_DebugName.c_str();
    GfxDevice& device = GetGfxDevice();
    m_Program = device.CreateGpuProgram(m_Source.c_str(), output);
    device.SetGpuProgramName(m_Program, m_DebugName.c_str());
    // Creation works on output, so what it found out about parameters and channels is copied back
    // here.
    if (m_Parameters != nullptr)
        *m_Parameters = output.parameters;
    m_Channels = output.channels;
    if (m_Program != nullptr)
    {
        // Only success drops the texts: after a failure a later call still has the source to
        // compile.
        m_Source.clear();
        m_DebugName.clear();
    }
}

void SubProgram::ReleaseCompiled()
{
    if (IsGfxDevice())
        ReleaseCompiled(GetGfxDevice());
    else
        ReleaseCompiledOn(nullptr);
}

void SubProgram::ReleaseCompiled(GfxDevice& device) { ReleaseCompiledOn(&device); }

void SubProgram::ReleaseCompiledOn(GfxDevice* device)
{
    if (m_Program != nullptr && device != nullptr)
    {
        device->DestroyGpuProgram(m_Program);
        m_Program = nullptr;
    }
    KAVRI_DELETE(m_Parameters, kMemShader);
    // Set to null because DeleteSubProgram releases first and the destructor then releases once
    // more.
    m_Parameters = nullptr;
    m_Source.clear();
    m_DebugName.clear();
}

void DeleteSubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    subProgram->ReleaseCompiled();
    KAVRI_DELETE(subProgram, kMemShader);
}

void DeleteSubProgramOnDevice(GfxDevice& device, SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // Releasing on the given device first leaves no program for the destructor, which would turn
    // to the current device instead.
    subProgram->ReleaseCompiled(device);
    KAVRI_DELETE(subProgram, kMemShader);
}

namespace
{
// Devices let go of program variants through the shader layer, which frees them.
class SubProgramDeletion final : public GfxShaderServices
{
public:
    void DestroySubProgram(GfxDevice& device, SubProgram* subProgram) override
    {
        DeleteSubProgramOnDevice(device, subProgram);
    }
};

// Initialised at compile time, so a list built during static initialisation can already register
// it.
constinit SubProgramDeletion s_SubProgramDeletion;
} // namespace

void RegisterSubProgramDeletionIfAbsent()
{
    if (!HasGfxShaderServices())
        RegisterGfxShaderServices(&s_SubProgramDeletion);
}

// With A and B requested, variant {A} scores 1, the variant without keywords 0, and {A, C} scores
// 1 - 16 = -15. One unrequested keyword thus outweighs up to 15 matches.
int32_t KeywordMatchScore(const ShaderKeywordSet& requested, const ShaderKeywordSet& variant, int wordCount)
{
    const int words = std::clamp(wordCount, 0, 4);
    int32_t score = 0;
    for (int i = 0; i < words; ++i)
    {
        score += std::popcount(requested.words[i] & variant.words[i]);
        score -= 16 * std::popcount(variant.words[i] & ~requested.words[i]);
    }
    return score;
}

uint32_t HashKeywordSetForCache(const ShaderKeywordSet& set)
{
    const uint64_t k = uint64_t(set.words[0]) | (uint64_t(set.words[1]) << 32);
    const uint64_t t = k * 4097u + 0x7ED55D16u;
    const uint32_t x = uint32_t(t ^ (t >> 19) ^ 0xC761C23Cu);
    return x * 33u + 0x165667B1u;
}

SubProgramList::SubProgramList(int expectedCount, int stage) : m_Stage(stage)
{
    // Devices delete variants through the shader layer; make sure it has said how.
    RegisterSubProgramDeletionIfAbsent();
    // A negative count becomes 0; cast to size_t as it is, it would ask for an enormous
    // reservation.
    m_Variants.reserve(size_t(std::max(expectedCount, 0)));
    m_VariantKeywords.reserve(size_t(std::max(expectedCount, 0)));
    ResetCache(kMinCacheBuckets);
}

SubProgramList::~SubProgramList()
{
    for (SubProgram* variant : m_Variants)
        if (variant != nullptr)
            DestroyVariantOnDevice(variant);
}

void SubProgramList::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order makes the other threads' writes visible before the deletion.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        KAVRI_DELETE(this, kMemShader);
}

// The cache is left alone, so a set that was already asked for keeps its earlier answer; variants
// belong in the list before the first request.
void SubProgramList::AddVariant(SubProgram* variant)
{
    m_Offered = true;
    // A variant with no program yet is kept, and GetVariant judges it after compiling.
    if (variant->GetProgram() != nullptr && !variant->GetProgram()->IsSupported() && !IsNullDevice())
    {
        m_Rejected.push_back(variant->GetKeywords());
        // The device made the program (on the render thread when there is one), so the device
        // takes it back, not whatever stands in front of it.
        DestroyVariantOnDevice(variant);
        return;
    }
    m_Variants.push_back(variant);
    m_VariantKeywords.push_back(variant->GetKeywords());
}

SubProgram* SubProgramList::FindBestVariant(const ShaderKeywordSet& requested) const
{
    const int wordCount = GetDefaultPassContext().keywordWordCount;
    int32_t bestScore = INT32_MIN;
    int bestIndex = -1;
    for (size_t i = 0; i < m_Variants.size(); ++i)
    {
        const int32_t score = KeywordMatchScore(requested, m_VariantKeywords[i], wordCount);
        // Passing over equal scores keeps the first of equals, and spares the search of the
        // rejected sets for variants that could not win.
        if (score <= bestScore)
            continue;
        if (std::find(m_Rejected.begin(), m_Rejected.end(), m_VariantKeywords[i]) != m_Rejected.end())
            continue;
        bestScore = score;
        bestIndex = int(i);
    }
    return bestIndex >= 0 ? m_Variants[size_t(bestIndex)] : nullptr;
}

SubProgram* SubProgramList::GetVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen,
                                       SubProgramStatus& status)
{
    status = kSubProgramUsable;
    chosen = requested;
    // A cached null is an answer too: nothing matched before, and chosen stays the requested set.
    if (CacheEntry* hit = FindCacheEntry(requested))
    {
        if (hit->variant != nullptr)
            chosen = hit->variant->GetKeywords();
        return hit->variant;
    }
    SubProgram* variant = FindBestVariant(requested);
    if (variant != nullptr)
    {
        chosen = variant->GetKeywords();
        variant->EnsureCompiled();
        if (IsUnusable(*variant) && !IsNullDevice())
        {
            // Nothing is cached here, so the same request is scored again. If {A, B} was asked for
            // and {A} failed, both sets are now rejected and the variant without keywords can win
            // next.
            AddRejectedSet(requested);
            AddRejectedSet(variant->GetKeywords());
            status = kSubProgramRejected;
            m_Offered = true;
            return variant;
        }
    }
    InsertCacheEntry(requested, variant);
    return variant;
}

void SubProgramList::AddRejectedSet(const ShaderKeywordSet& set)
{
    if (std::find(m_Rejected.begin(), m_Rejected.end(), set) == m_Rejected.end())
        m_Rejected.push_back(set);
}

void SubProgramList::RemoveVariantsWithSets(const std::vector<ShaderKeywordSet>& sets)
{
    // The cached pointers may lead to variants destroyed below.
    ResetCache(kMinCacheBuckets);
    for (const ShaderKeywordSet& set : sets)
    {
        size_t k = 0;
        while (k < m_Variants.size())
        {
            if (!(m_VariantKeywords[k] == set))
            {
                ++k;
                continue;
            }
            if (m_Variants[k] != nullptr)
                DestroyVariantOnDevice(m_Variants[k]);
            // The last variant fills the gap in both vectors, and k stays put because the moved
            // one is still untested. This changes the order, and with it which of two equal scores
            // comes first.
            m_Variants[k] = m_Variants.back();
            m_VariantKeywords[k] = m_VariantKeywords.back();
            m_Variants.pop_back();
            m_VariantKeywords.pop_back();
        }
    }
}

// AddVariant and RemoveVariantsWithSets do not touch this flag, so call this after the list has
// changed.
void SubProgramList::UpdateUsesShadowKeywords()
{
    m_UsesShadowKeywords =
        std::any_of(m_VariantKeywords.begin(), m_VariantKeywords.end(),
                    [](const ShaderKeywordSet& set) { return (set.words[0] & kShadowKeywordBits) != 0; });
}

void SubProgramList::ResetCache(size_t bucketCount)
{
    m_Cache.assign(bucketCount, CacheEntry{EmptyCacheKey(), nullptr});
    m_CacheCount = 0;
}

SubProgramList::CacheEntry* SubProgramList::FindCacheEntry(const ShaderKeywordSet& key)
{
    const size_t mask = m_Cache.size() - 1;
    size_t position = HashKeywordSetForCache(key) & mask;
    // The step grows by one each time: from bucket 5 the search visits 6, 8 and 11. With a
    // power-of-two size this reaches each bucket once. A free bucket ends it, since entries are
    // never removed singly.
    for (size_t probe = 1; probe <= m_Cache.size(); ++probe)
    {
        CacheEntry& entry = m_Cache[position];
        if (entry.key == key)
            return &entry;
        if (IsEmptyCacheKey(entry.key))
            return nullptr;
        position = (position + probe) & mask;
    }
    return nullptr;
}

void SubProgramList::InsertCacheEntry(const ShaderKeywordSet& key, SubProgram* variant)
{
    // At most half the buckets are filled. The 17th entry in 32 buckets gives 17 > 16, and the
    // loop below stops at 64 because 17 < 32.
    if (m_CacheCount + 1 > m_Cache.size() / 2)
    {
        size_t buckets = kMinCacheBuckets;
        while (m_CacheCount + 1 >= buckets / 2)
            buckets *= 2;
        std::vector<CacheEntry> old;
        old.swap(m_Cache);
        // Also sets the count to 0; the inserts below count the old entries again and cannot
        // trigger another growth.
        ResetCache(buckets);
        for (const CacheEntry& entry : old)
            if (!IsEmptyCacheKey(entry.key))
                InsertCacheEntry(entry.key, entry.variant);
    }
    const size_t mask = m_Cache.size() - 1;
    size_t position = HashKeywordSetForCache(key) & mask;
    // Looks only for a free bucket, not for an equal key, so callers insert only after
    // FindCacheEntry has missed.
    for (size_t probe = 1; !IsEmptyCacheKey(m_Cache[position].key); ++probe)
        position = (position + probe) & mask;
    m_Cache[position] = CacheEntry{key, variant};
    ++m_CacheCount;
}

} // namespace Tintral
