#pragma once
// Program variant lists. Each program slot of a pass holds the variants of its stage, one per
// keyword combination the shader was written for. A request names the keywords wanted (the
// pass context's plus the material's); the list picks the best-matching variant, compiles it on
// the current device when first chosen, rejects variants the device cannot run (the next
// request then finds the next best) and remembers its choice per requested set.
//
// The best match has the highest KeywordMatchScore, the first of equals. A variant the device
// cannot create or run is answered kSubProgramRejected once; its set and the requested one are
// then skipped (the null device rejects nothing). Each answer is cached in an open-addressing
// table keyed by the requested set.
#include <atomic>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDevice;
class GpuProgram;

namespace Tintral
{

// One compiled (or still to be compiled) variant of a stage's program.
class SubProgram
{
public:
    // The debug name is the shader being built (used in device messages).
    SubProgram(const KavriStr& source, const KavriStr& debugName, ShaderPropertyNameSet* ownerNames);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // The parameters and channel bindings the pass's text declares for this variant (programs
    // whose texts do not name them, as Direct3D assembly): creation starts from them.
    void SetDeclaredBindings(const GpuProgramParameters& parameters, const ChannelAssigns& channels);
    // Creates the device program once; the source and debug name are dropped when it worked.
    void EnsureCompiled();
    // Destroys the device program (on the current device, or the given one) and the parameters
    // and drops the texts.
    void ReleaseCompiled();
    void ReleaseCompiled(GfxDevice& device);

    GpuProgram* GetProgram() const { return m_Program; }
    const GpuProgramParameters* GetParameters() const { return m_Parameters; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    void SetKeywords(const ShaderKeywordSet& keywords) { m_Keywords = keywords; }
    const KavriStr& GetSource() const { return m_Source; }

private:
    void ReleaseCompiledOn(GfxDevice* device);

    GpuProgramParameters* m_Parameters;
    ChannelAssigns m_Channels;
    GpuProgram* m_Program = nullptr;
    ShaderKeywordSet m_Keywords;
    KavriStr m_Source;
    KavriStr m_DebugName;
    ShaderPropertyNameSet* m_OwnerNames;
    bool m_HasDeclaredBindings = false;
};

// Releases the variant's program and deletes it: what a device does in DestroySubProgram.
void DeleteSubProgram(SubProgram* subProgram);
void DeleteSubProgramOnDevice(GfxDevice& device, SubProgram* subProgram);

// Registers the variant deletion alone with the device layer (GfxShaderServices), when nothing
// is registered yet: the first variant list made before the shader layer's start-up
// (InitializeShaderLayer, ShaderDeviceServices.h) must still let devices delete variants, and
// must not answer the rest before that start-up. A registered object (the shader layer's, or a
// test's) is kept.
void RegisterSubProgramDeletionIfAbsent();

// Keywords present in both sets minus 16 for every keyword of the variant the request lacks,
// over the first wordCount words.
int32_t KeywordMatchScore(const ShaderKeywordSet& requested, const ShaderKeywordSet& variant, int wordCount);

enum SubProgramStatus
{
    kSubProgramUsable = 0,
    kSubProgramRejected = 2 // the variant found could not be used; ask again for the next best
};

class SubProgramList
{
public:
    SubProgramList(int expectedCount, int stage);
    virtual ~SubProgramList();
    SubProgramList(const SubProgramList&) = delete;
    SubProgramList& operator=(const SubProgramList&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the list when this was the last reference.
    void Release();

    // Takes ownership of the variant (dropped at once when it was compiled and is unsupported).
    void AddVariant(SubProgram* variant);
    // The variant for the requested keywords, compiled; chosen is the set it was built for.
    SubProgram* GetVariant(const ShaderKeywordSet& requested, ShaderKeywordSet& chosen, SubProgramStatus& status);
    // The best-scoring variant whose set is not rejected (the first of equals), or null.
    SubProgram* FindBestVariant(const ShaderKeywordSet& requested) const;
    void AddRejectedSet(const ShaderKeywordSet& set);
    // Destroys every variant built for one of the sets and forgets every cached choice.
    void RemoveVariantsWithSets(const std::vector<ShaderKeywordSet>& sets);
    bool HasUsableVariants() const { return m_Offered && !m_Variants.empty(); }
    void UpdateUsesShadowKeywords();
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }

    int GetStage() const { return m_Stage; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    SubProgram* GetVariantAt(size_t index) const { return m_Variants[index]; }
    const std::vector<ShaderKeywordSet>& GetVariantKeywords() const { return m_VariantKeywords; }
    const std::vector<ShaderKeywordSet>& GetRejectedSets() const { return m_Rejected; }
    size_t GetCacheBucketCount() const { return m_Cache.size(); }
    size_t GetCacheEntryCount() const { return m_CacheCount; }

private:
    struct CacheEntry
    {
        ShaderKeywordSet key;
        SubProgram* variant;
    };
    CacheEntry* FindCacheEntry(const ShaderKeywordSet& key);
    void InsertCacheEntry(const ShaderKeywordSet& key, SubProgram* variant);
    void ResetCache(size_t bucketCount);

    std::atomic<int> m_RefCount{1};
    std::vector<SubProgram*> m_Variants;
    std::vector<ShaderKeywordSet> m_VariantKeywords;
    std::vector<CacheEntry> m_Cache;
    size_t m_CacheCount = 0;
    int m_Stage;
    std::vector<ShaderKeywordSet> m_Rejected;
    bool m_Offered = false;
    bool m_UsesShadowKeywords = false;
};

// The bucket of a keyword set in the variant cache (words 0 and 1 only), before masking.
uint32_t HashKeywordSetForCache(const ShaderKeywordSet& set);

} // namespace Tintral
