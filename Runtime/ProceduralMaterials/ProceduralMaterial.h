#pragma once
// ProceduralMaterial (class 185): a material whose textures the procedural-texture kit makes at
// run time from a package (SubstanceArchive) and a list of named inputs. It owns the stored
// inputs, references the ProceduralTextures that receive the outputs, and carries when it is
// generated (its loading behaviour), how much memory the kit may keep for it and whether its
// outputs stay readable. Everything that touches the kit goes through the SubstanceSystem.
//
// Script setters never write an input: they queue the change on the system, which applies it
// (clamped) on the generator thread when the material's next generation runs, or at once while
// the material is not linked. Every read and write of input values holds one lock shared by all
// procedural materials (InputLock).
#include <cstdint>
#include <set>
#include <vector>
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ProceduralMaterials/SubstanceInput.h"
#include "Runtime/Shaders/Material.h"

class ProceduralTexture;
class SubstanceArchive;
class Texture2D;
class Image;
struct SubstanceLinkedData;
namespace ProceduralKit
{
struct ImageDescriptor;
struct OutputResult;
class Handle;
} // namespace ProceduralKit

// Flags of m_Flags.
enum ProceduralMaterialFlags : uint32_t
{
    kSubstanceLegacyLoadBehaviour = 0x1,
    kSubstanceAnimated = 0x4,
    kSubstanceSharesSourceTextures = 0x8,
    kSubstanceFixedSizeAndSeed = 0x20,
    kSubstanceGenerateWhilePlaying = 0x40,
    kSubstanceInstance = 0x80,
    kSubstanceUnusable = 0x800,
    kSubstanceReadable = 0x1000,
    kSubstanceResetBudgetAfterGeneration = 0x2000,
    kSubstanceReleased = 0x4000,
    kSubstanceCacheWritten = 0x8000,
    kSubstanceCacheStale = 0x10000,
};

// When a material is generated.
enum ProceduralLoadingBehavior : int
{
    kSubstanceDoNothing = 0,         // not at load; while playing only on request
    kSubstanceGenerate = 1,          // at load
    kSubstanceBakeAndKeep = 2,       // as 1; textures report their baked format
    kSubstanceBakeAndDiscard = 3,    // never generated: the baked data is used
    kSubstanceCache = 4,             // as 1, with the generated-texture cache
    kSubstanceDoNothingAndCache = 5, // as 0, with the cache
};

// One image input of the material: the texture a script gave it and what was made of it for the
// kit.
struct TextureInputSlot
{
    PPtr<Texture2D> texture;
    Image* image = nullptr;
    ProceduralKit::ImageDescriptor* descriptor = nullptr;
    void* convertedBuffer = nullptr; // kMemSubstance; only for 16-bit requests
};

using SubstanceOutputs = std::map<ProceduralTexture*, ProceduralKit::OutputResult>;

namespace Kavri
{
class ProceduralMaterial : public Material
{
    REGISTER_CLASS(ProceduralMaterial, Material)
    DECLARE_OBJECT_SERIALIZE(ProceduralMaterial)

public:
    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    // The one lock of every material's input values.
    static EngineMutex& InputLock();

    // --- Script operations ---
    bool HasProceduralProperty(const char* name);
    bool GetProceduralBoolean(const char* name);
    void SetProceduralBoolean(const char* name, bool value);
    float GetProceduralFloat(const char* name);
    void SetProceduralFloat(const char* name, float value);
    void GetProceduralVector(const char* name, float out[4]);
    void SetProceduralVector(const char* name, const float value[4]);
    int GetProceduralEnum(const char* name);
    void SetProceduralEnum(const char* name, int index);
    Texture2D* GetProceduralTexture(const char* name);
    void SetProceduralTexture(const char* name, Texture2D* texture);
    bool IsProceduralPropertyCached(const char* name);
    void CacheProceduralProperty(const char* name, bool cached);
    void ClearCache();
    int GetBudgetLevel() const { return m_BudgetLevel; }
    void SetBudgetLevel(int level) { m_BudgetLevel = level; }
    void SetCacheSize(int size);
    int GetCacheSize() const { return m_CacheSize; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    void RebuildTextures();
    bool RebuildTexturesImmediately();
    bool IsCachedDataAvailable();
    bool IsLoadTimeGenerated() const;
    void SetLoadTimeGenerated(bool generated)
    {
        m_LoadingBehavior = generated ? kSubstanceGenerate : kSubstanceDoNothing;
    }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    KavriStr GetPreset() const;
    bool SetPreset(const KavriStr& text);
    ProceduralTexture* GetGeneratedTexture(const char* name);
    bool IsReadable() const { return (m_Flags & kSubstanceReadable) != 0; }
    void SetReadable(bool readable);

    // --- Used by the system, linking, generation and the textures ---
    uint32_t& Flags() { return m_Flags; }
    uint32_t GetFlags() const { return m_Flags; }
    std::vector<SubstanceInput>& Inputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& Inputs() const { return m_Inputs; }
    const std::vector<ProceduralTexture*>& GeneratedTextures() const { return m_GeneratedTextures; }
    SubstanceArchive* GetArchive() const { return m_SubstanceArchive; }
    const KavriStr& GetPrototypeName() const { return m_PrototypeName; }
    int GetBatchNumber() const { return m_BatchNumber; }
    SubstanceLinkedData*& LinkedData() { return m_LinkedData; }
    ProceduralKit::Handle* GetKitHandle() const;
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }

    void SetInputValue(const char* name, const SubstanceValue& value);
    void ApplyInputValue(const KavriStr& name, const SubstanceValue& value);
    bool Generate(SubstanceOutputs& outputs);
    void ApplyTextureInput(uint32_t inputIndex, ProceduralKit::ImageDescriptor& request);
    void ReleaseTextureInputImages();
    void ReleaseLinkedData();
    void UpdateAnimation(float time);
    void ReplaceTextureBindings(TextureID source, Texture* replacement);

    // Generated-texture cache.
    KavriStr GetCacheFolder() const;
    bool LoadFromCache(std::set<uint32_t>& served);
    void SaveToCache(const SubstanceOutputs& outputs, const std::set<uint32_t>& served);

    static void ReloadAllProceduralMaterials(bool unload, bool reload);

    // What loading fills from the stored fields: the package, the textures and the loading
    // behaviour (the game builder's writer and the tests make materials in memory with it).
    void SetStoredReferences(PPtr<SubstanceArchive> package, const std::vector<PPtr<ProceduralTexture>>& textures,
                             int loadingBehavior);
    // The stored size of the outputs (log2 of width and height).
    void SetStoredSize(int widthLog2, int heightLog2)
    {
        m_Width = widthLog2;
        m_Height = heightLog2;
    }

protected:
    // A material instance (Material::GetInstantiatedMaterial, which then copies the base state):
    // a procedural material of the same package, prototype, size, inputs, loading behaviour and
    // textures, flagged as an instance that shares its source's textures until its first rebuild
    // gives it clones of its own.
    Material* CreateInstance() override;

private:
    void ResolveReferences();
    void FixAlphaSourceUIDs();
    void CloneTexturesForInstance();
    void ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& generation);
    void PushOutputs(bool& changed, bool hint, std::set<uint32_t>& generation, const std::set<uint32_t>& cached);
    void FreeTextureInputs();

    int m_Width = 9;
    int m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    uint32_t m_Flags = 0;
    int m_LoadingBehavior = kSubstanceGenerate;
    PPtr<SubstanceArchive> m_SubstancePackage;
    std::vector<SubstanceInput> m_Inputs;
    KavriStr m_PrototypeName;
    int m_AnimationUpdateRate = 42;
    Hash128 m_Hash;

    int32_t m_BudgetLevel = 0;
    int32_t m_CacheSize = 4;
    SubstanceArchive* m_SubstanceArchive = nullptr;
    SubstanceLinkedData* m_LinkedData = nullptr;
    std::vector<ProceduralTexture*> m_GeneratedTextures;
    std::vector<TextureInputSlot> m_TextureInputs;
    float m_LastAnimationTime = 0;
    int32_t m_BatchNumber = 0;
};
} // namespace Kavri
using Kavri::ProceduralMaterial;
