#pragma once
// LightmapSettings (class 157, a level game manager: one per loaded scene, manager-context slot
// 21): what a scene knows of its baked lighting. Its stored fields are the realtime-GI scene
// mapping, the scene's light-probe asset, the baked lightmaps (a colour and an indirect texture
// each), the lightmaps mode (how many realtime lightmap textures a renderer binds: 0 one, 1 two,
// 2 three; also the directional-lightmap keywords), the GI settings and the GI workers' share of
// the processor.
//
// In memory only it keeps the device textures the render loops bind for lightmapped renderers:
// one (colour, indirect) pair per baked lightmap, rebuilt on awake and whenever the lightmaps
// change (a reference that does not resolve binds the black texture), and one (colour,
// directionality, normal) triple per realtime atlas, published by the GI runtime. A renderer
// whose index is at or past the count binds the fallback entry, whose handles are all 0 (no
// texture).
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

class LightProbes;
class Texture2D;

// One baked lightmap: its colour texture and the second (indirect or directional) texture.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The realtime-GI parameters of a scene.
struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f; // also scales the realtime records of light probes
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0; // 0: the sky feeds realtime GI
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Where each renderer (or terrain) sits in the realtime-GI systems and their atlases.
struct GIRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem = Vector4f(0, 0, 0, 0);
    int32_t systemId = 0;
    Hash128 instanceHash;

    static const char* GetTypeString() { return "GIRendererInformation"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct GISystemInformation
{
    uint32_t rendererIndex = 0; // the system's renderers: rendererSize records from here
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;

    static const char* GetTypeString() { return "GISystemInformation"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct GISystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;

    static const char* GetTypeString() { return "GISystemAtlasInformation"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct GITerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;

    static const char* GetTypeString() { return "GITerrainChunksInformation"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The lookups are read-only; hashes compare by all 128 bits. The renderer lookup (renderer instance
// ID to its first record) is rebuilt whenever the mapping is read, and by RebuildRendererLookup
// after the records change in memory.
struct GISceneMapping
{
    std::vector<GIRendererInformation> m_Renderers;
    std::vector<GISystemInformation> m_Systems;
    std::vector<GISystemAtlasInformation> m_SystemAtlases;
    std::vector<GITerrainChunksInformation> m_TerrainChunks;

    static const char* GetTypeString() { return "GISceneMapping"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // (instance ID, record index) in increasing instance ID (signed), the lowest record of an ID.
    void RebuildRendererLookup();

    // The first system of this input hash (or its index, -1), null without one.
    const GISystemInformation* FindSystem(const Hash128& inputSystemHash) const;
    int FindSystemIndex(const Hash128& inputSystemHash) const;
    bool HasRadiositySystem(const Hash128& radiositySystemHash) const;
    // The system's atlas (null for null or an index outside the atlases); FindAtlas: of FindSystem.
    const GISystemAtlasInformation* GetAtlas(const GISystemInformation* system) const;
    const GISystemAtlasInformation* FindAtlas(const Hash128& inputSystemHash) const;
    // The system's first renderer record and its renderer count; null and 0 outside the systems.
    const GIRendererInformation* GetSystemRenderer(int systemIndex) const;
    int GetSystemRendererCount(int systemIndex) const;
    void GetAllInputSystemHashes(std::vector<Hash128>& out) const;
    // The renderer's record through the lookup; null without one.
    const GIRendererInformation* FindRenderer(int instanceID) const;
    // Zero without a record (or, for the input hash, a system).
    Hash128 GetInstanceHash(int instanceID) const;
    Hash128 GetInputSystemHash(int instanceID) const;
    // A terrain's: the first renderer record of its first chunk system, else GetInstanceHash.
    Hash128 GetInstanceHashIncludingTerrain(int instanceID) const;
    // The first chunk list whose first system's first renderer is the terrain / whose first system
    // has the hash.
    bool FindTerrainChunks(int terrainInstanceID, int& firstSystem, int& chunksX, int& chunksY) const;
    bool GetTerrainChunkCounts(const Hash128& inputSystemHash, int& chunksX, int& chunksY) const;
    // The chunk of this input hash within the terrain: (1 / x, 1 / y, column / x, row / y).
    bool GetTerrainChunkST(int terrainInstanceID, const Hash128& inputSystemHash, Vector4f& out) const;

private:
    bool IsTerrainListOf(const GITerrainChunksInformation& chunks, int instanceID) const;
    std::vector<std::pair<int32_t, int32_t>> m_RendererLookup;
};

class BaseRenderer;
// A renderer's realtime lightmap scale/offset within its system: the record's, with the
// renderer's own realtime scale/offset divided out when it is part of a static batch (the batch's
// mesh has it applied already).
Vector4f GetRealtimeLightmapST(const BaseRenderer* renderer, const GIRendererInformation& record);

// The device textures of one baked lightmap and of one realtime atlas.
struct LightmapTextures
{
    TextureID color = 0;
    TextureID indirect = 0;
};
struct RealtimeLightmapTextures
{
    TextureID color = 0;
    TextureID directionality = 0;
    TextureID normal = 0;
};

class LightmapSettings : public LevelGameManager
{
    REGISTER_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE(LightmapSettings)

public:
    enum
    {
        kMaxLightmaps = 254
    };

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);

    // Rebuilds the baked texture pairs.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Mode 1, 25% of the processor and the default GI settings; the lightmaps, the mapping and
    // the probes stay.
    void Reset() override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the lightmaps and rebuilds the baked texture pairs.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Appends up to the limit of 254 lightmaps (an error names what is dropped).
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    // The second, older mode field: always 0 in this engine.
    int GetLightmapsModeLegacy() const { return 0; }

    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    GISceneMapping& GetSceneMapping() { return m_SceneMapping; }
    const GISceneMapping& GetSceneMapping() const { return m_SceneMapping; }
    int GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int percent) { m_RuntimeCPUUsage = percent; }

    // The scene's probe asset, loaded when needed; null when unset or missing.
    LightProbes* GetLightProbes() const;
    void SetLightProbes(LightProbes* probes);
    // The probes resolve and hold at least one probe / at least one cell.
    bool HasLightProbes() const;
    bool HasTetrahedralizedLightProbes() const;
    // The probes at a position (the cell is the walk's start in and its end out) and one probe,
    // each with the GI settings' indirect scale for realtime records. Require HasLightProbes.
    void GetInterpolatedLightProbe(const Vector3f& position, int& cell, SphericalHarmonicsL2& out) const;
    bool GetLightProbe(int probe, SphericalHarmonicsL2& out) const;

    // The entry for a renderer's index; the fallback (all 0) at or past the count.
    const LightmapTextures& GetLightmapTextures(int index) const;
    const RealtimeLightmapTextures& GetRealtimeLightmapTextures(int index) const;
    int GetLightmapTextureCount() const { return int(m_LightmapTextures.size()); }
    void SetRealtimeLightmapTextures(const RealtimeLightmapTextures* textures, size_t count);

    // The decode vectors of "kavri_Lightmap_HDR" and "kavri_DynamicLightmap_HDR".
    Vector4f GetLightmapDecodeValues() const;
    static Vector4f GetDynamicLightmapDecodeValues();

private:
    void RebuildLightmapTextures();

    GISceneMapping m_SceneMapping;
    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode;
    GISettings m_GISettings;
    int32_t m_RuntimeCPUUsage;

    dynamic_array<LightmapTextures> m_LightmapTextures;
    dynamic_array<RealtimeLightmapTextures> m_RealtimeLightmapTextures;
};

// The scene's lightmap settings, or null.
LightmapSettings* GetLightmapSettingsPtr();
// The texture's device handle, or the black texture's for null.
TextureID GetTextureIDOrBlack(const Texture2D* texture);
