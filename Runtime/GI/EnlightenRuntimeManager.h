#pragma once
// The GI runtime manager: the engine's one owner of realtime GI while the player runs. It loads
// the scene's precomputed GI systems (the GI data directory "Lightmaps" beside the scene's data),
// keeps the GI kit's runtime (its update manager, made on first need and again whenever the
// worker thread count changes) holding exactly the wanted systems and the scene's GI lights,
// runs one kit update a frame, in which the kit writes its output into each atlas's irradiance texture
// (RGBM, GITextures.h), which it hands the lightmap settings for the render loops to bind.
//
// It is one of the GI manager list's managers (GIManagerList.h): the list calls it from the
// frame's GI step (lights, environment, then Update), before scene loads (Reset) and after them
// (LoadSceneData). Nothing runs while the GI settings' realtime lightmaps are off. Main thread
// only: everything handed to the kit is a command on its queue, which its worker thread runs in
// order; Update waits for it and for the solve on the manager's worker threads, and only objects
// whose inputs changed are solved again (the kit's update counters).
#include <map>
#include <memory>
#include <vector>
#include "External/GIKit/GIKit.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Modules/IEnlighten.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/GIManagerList.h"
#include "Runtime/GI/RadiosityDataStore.h"

class GIWorkerThreadGroup;
class Texture2D;
struct GIMetaRendererEntry;
struct GISystemInformation;
struct GISystemAtlasInformation;

// A system the kit holds: the data hash it was made from and its kit GUID.
struct GISystemStateEntry
{
    Hash128 key; // the data hash
    Hash128 guid;
};

// It is also the GI module's IEnlighten (IEnlighten.h), published while the manager exists.
class EnlightenRuntimeManager : public GIRuntimeManagerBase,
                                public GIKit::SystemFactory,
                                public GISystemOutputTextures,
                                public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;

    int GetOrder() const override { return 3; }
    uint32_t GetUpdateMask() const override;
    void OnSceneDataLoaded(const KavriStr& scenePath) override { LoadSceneData(scenePath); }
    void OnLightsChanged(const GILightChanges& changes, int lightCount) override;
    void OnEnvironmentChanged(const Hash128& hash) override;
    int GetLightmappingMask() const override;
    void OnUpdateGroup64() override { Update(); }
    void ResetState() override { Reset(); }
    void ReleaseMaterialBuffers() override { m_DataStore.ReleaseMaterialBuffers(); }
    Hash128 ComputeEnvironmentHash() const override;

    // The frame's update: the update manager made (again when the thread count changed), the
    // systems repaired, the kit updated, changed textures uploaded.
    void Update();
    // Loads the precomputed data of the scene at this path when its systems differ from the
    // loaded ones (and the cores of its light probes' sets not loaded yet: their positions are
    // the kit's probes), resends the environment and publishes the atlas textures. A system's
    // visibility scales its form factors; its albedo material data places each patch's texel in
    // the material images.
    void LoadSceneData(const KavriStr& scenePath);
    // Forgets every system, probe set, light, texture and the loaded data (the kit's queue
    // flushed, so it holds nothing of them); keeps the worker threads.
    void Reset();
    // Makes (or remakes) the update manager with the current worker thread count (its persistent
    // "EnlightenWorker" threads, GIWorkerThreadGroup.h; the old one's queue flushed and its worker
    // stopped first); the lights and the environment are sent again.
    bool CreateUpdateManager();
    // Hands the kit the GI settings' bounce scale (and keeps their indirect output scale and
    // temporal coherence threshold with it; 1 each without settings) when they differ from the
    // values last applied, or always when forced (after the kit is made), and then sets the kit's
    // update counters to -1. False when the kit refuses them (a negative or non-finite bounce
    // scale): the frame's update then logs "EnlightenRuntimeManager: Failed to set worker
    // properties." and solves with the old ones.
    bool SetWorkerProperties(bool force);
    // Runs operation(parameter) on the kit's worker, in queue order with the kit's own commands,
    // on the system (or probe set) of that GUID as the worker then holds it; nothing when it holds
    // none. Used to give each object the manager's environment GUID (GetEnvironmentGuid).
    using GISystemOperation = void (GIKit::BaseSystem::*)(const GIKit::Guid&);
    using GIProbeSetOperation = void (GIKit::BaseProbeSet::*)(const GIKit::Guid&);
    void RunOnSystem(const Hash128& guid, GISystemOperation operation, const Hash128& parameter);
    void RunOnProbeSet(const Hash128& guid, GIProbeSetOperation operation, const Hash128& parameter);
    // The environment's GUID the objects are given: (0, the environment resolution) when made, all
    // bits set after a reset.
    const Hash128& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    // How many times worker properties were applied.
    int GetWorkerPropertiesVersion() const { return m_WorkerPropertiesVersion; }
    // Adds and removes kit systems until the kit holds the loaded systems of the scene mapping
    // (each removal flushed before the next step); when the kit's systems changed, sets its
    // update counters to -1 (a system refused again changes nothing).
    void RepairSystems();
    // Adds and removes kit probe sets until the kit holds the probe sets of the scene's light
    // probes (each its hash as GUID, its probes' positions); a set whose probes lie outside the
    // probes' positions is refused with a message, and then "EnlightenRuntimeManager::
    // RepairProbeSetState - Failed to update light probes.". Without light probes every set
    // goes. When the kit's probe sets changed, sets its update counters to -1.
    void RepairProbeSets();
    // Removes every probe set from the kit and forgets it (so a repair adds it again), then
    // flushes the kit's queue.
    void RemoveAllProbeSets();
    // The realtime probe records the light probes read (12 floats a probe: per channel the
    // constant, then the linear terms along x, y and z: the kit's order-1 spherical harmonics of
    // each probe, GIKit.h).
    const std::vector<float>& GetProbeOutput() const { return m_ProbeOutput; }
    // Removes and sets the changed lights in the kit. The kit itself asks every system a light
    // reaches, before or after, to be solved again, so a moved light costs only what it lights.
    void UpdateLights(const GILightChanges& changes);
    // Hands the kit the environment (GIEnvironment.h): the sky drawn into a cube of 8 x 8 texels
    // a face in sky mode with a sky material, else the ambient sky colour times its intensity on
    // every texel, in linear space. A zero hash, or a sky that cannot be drawn, removes it.
    void UpdateEnvironment(const Hash128& hash);
    // The atlas textures' IDs, in the scene mapping's atlas order (black without a texture), to
    // the lightmap settings.
    void PublishSystemTextures();
    void InvalidateEnvironment() { ZeroEnvironmentHash(); }
    // Gives the system's patches the albedo and emission of the renderers over them. With a
    // graphics device that renders (not the null device) the renderers are drawn with their
    // materials' meta pass (GIMetaPass.h) at twice the system's size: each patch takes the albedo
    // of its texel (a texel no renderer covers keeps its albedo) and, when emission is enabled,
    // its emission (the realtime emissive materials, and the baked ones too when baked lightmaps
    // are disabled; black otherwise). Without one each patch inside a renderer's rectangle of the
    // system takes the "_Color" of the renderer's first material, clamped to 0..1 (white without
    // one), and keeps its emission. False when the kit holds no such system or rendering fails
    // (the patches then keep what they had).
    bool RenderSystemMaterials(const Hash128& systemGuid, bool emissionEnabled, bool bakedLightmapsDisabled);
    // With emission, and baked lightmaps disabled as the GI settings say.
    bool RenderSystemMaterials(const Hash128& systemGuid);
    // Asks for the renderer's system's materials again in the next update; false when the
    // renderer has no realtime GI system.
    bool UpdateMaterialsForRenderer(int rendererInstanceID) override;
    // A terrain split into chunk systems asks again for the chunks the rectangle (fractions of the
    // terrain, x, y, width, height) touches, row by row; another terrain as a renderer.
    bool UpdateMaterialsForTerrain(int terrainInstanceID, float x, float y, float width, float height);
    const std::vector<Hash128>& GetMaterialRequests() const { return m_MaterialRequests; }
    // The renderer's patches (its instance's in the system's input workspace, or without one those
    // inside its rectangle of its system) emit the colour (in linear space, negative channels as
    // 0) from the next update on; false for a renderer of no system the kit holds.
    bool SetEmissive(int rendererInstanceID, const ColorRGBAf& color);
    bool SetEmissive(const Renderer& renderer, const ColorRGBAf& color) override;

    // Each frame sets every kit object's update counter to 1 and runs the kit update until no
    // system has one above 0 rather than once; bounded.
    bool GetSynchronousMode() const { return m_SynchronousMode; }
    void SetSynchronousMode(bool synchronous) { m_SynchronousMode = synchronous; }

    // The kit's system outputs: an AtlasedSystem of the system's GUID.
    std::unique_ptr<GIKit::SystemOutputs> CreateSystemOutputs(const GIKit::Guid& guid) override;
    // Where the kit writes the system's output of the kind: the address of the system's rectangle
    // in its atlas's irradiance texture (slot 0), or for kind 1 in its directional irradiance
    // texture (slot 1; the kit writes it only in the lightmap settings' directional modes, when
    // it also copies the system's directionality data ("rnt") into its rectangle of the atlas's
    // directionality texture, slot 2); each texture made, and published after the update, when
    // missing. Null for a system without a scene mapping entry or atlas, or whose output does not
    // fit inside its atlas at its offset.
    uint8_t* GetSystemOutputPointer(const Hash128& systemGuid, int kind) override;
    // The row pitch of that address (atlas size x 4 bytes), or 0.
    int GetSystemOutputRowPitch(const Hash128& systemGuid) const override;
    // Marks the system's atlas texture of the kind (slot 1 for kind 1, else slot 0) for upload
    // after the update.
    void FlagSystemTextureChanged(const Hash128& systemGuid, int kind) override;

    // The texture of a system's atlas in the slot (0 irradiance, 1 directional irradiance, 2
    // directionality), or null.
    Texture2D* GetSystemTexture(const Hash128& systemGuid, int slot = 0) const;
    int GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    int GetOutputTextureVersion() const { return m_OutputTextureVersion; }
    int GetMaterialVersion() const { return m_MaterialVersion; }
    // A hash that changes whenever the system's debug texture of the type would: the GUID, the
    // type, and the material version (types 1 and 2) or the output version (3, 4 and 7).
    Hash128 GetDebugTextureHash(const Hash128& systemGuid, int type) const;
    // A new texture (the caller's) of the system's albedo (type 1: each patch's at its texel),
    // emission (type 2: likewise, as RGBM of range 97, as the debug view decodes it), irradiance
    // (type 3) or directional irradiance (type 4: its rectangle of the atlas's texture of that
    // slot), or input lighting (type 7: each patch's direct and environment light of the last
    // update, one texel a patch, row by row, in floor(sqrt n) x (n / floor(sqrt n) + 1) texels,
    // the rest black). The first chunk system of a terrain shows the whole terrain: its chunks'
    // textures side by side in their grid (types 3 and 4: the atlas's rectangle under all of
    // them, which lie side by side). Null for other types, an unknown system, no atlas texture
    // yet or no input lighting yet.
    Texture2D* CreateDebugTexture(const Hash128& systemGuid, int type);
    const GIKit::Runtime* GetKit() const { return m_Kit.get(); }
    RadiosityDataStore& GetDataStore() { return m_DataStore; }

private:
    // The instance of that hash in the system's input workspace, when it has one for its
    // patchCount patches.
    const GIKit::InputInstance* FindInputInstance(const Hash128& systemGuid, const Hash128& instanceHash,
                                                  size_t patchCount);
    static bool CanRenderGIMetaPass(const GIKit::SystemData& data);
    // The texels of one system's debug texture of type 1, 2 or 7 and their size; false without
    // the system (or, type 7, its input lighting).
    bool GetDebugTexels(const Hash128& systemGuid, int type, int& width, int& height,
                        std::vector<ColorRGBA32>& texels) const;
    bool RenderMaterialsWithMetaPass(const Hash128& systemGuid, const GIKit::SystemData& data,
                                     const std::vector<GIMetaRendererEntry>& renderers, bool emissionEnabled,
                                     bool bakedLightmapsDisabled);
    bool SetMaterialColors(const Hash128& systemGuid, const GIKit::SystemData& data,
                           const std::vector<GIMetaRendererEntry>& renderers);

    struct SystemTextureRecord
    {
        int textureIDs[3] = {0, 0, 0};
        bool changed[3] = {false, false, false};
    };

    bool ApplySystemDifference(const std::vector<GISystemStateEntry>& removed, const std::vector<Hash128>& added);
    void RemoveKitSystem(const Hash128& guid);
    bool FindSystemRectangle(const Hash128& systemGuid, const GISystemInformation*& system,
                             const GISystemAtlasInformation*& atlas) const;
    void UploadChangedTextures();
    // Copies the system's directionality data into its rectangle of the atlas's directionality
    // texture (slot 2, made when missing) and flags it changed.
    void CopySystemDirectionality(const Hash128& systemGuid, const GISystemInformation& system,
                                  const GISystemAtlasInformation& atlas, SystemTextureRecord& record);
    // Copies the kit's probe output into the records and hands them to the light probes.
    void WriteProbeOutputs();
    void DetachProbeOutput();
    void DestroySystemTextures();
    // A kit of its own worker thread, solving on the manager's threads, writing into its textures.
    void MakeKit();
    // Sets the kit's update counters to -1 when a repair changed what it holds (the content
    // hashes of the current set before and after).
    void SolveAllWhenChanged(const Hash128& before, const Hash128& after);

    struct GIWorkerProperties
    {
        float bounceScale = 1.0f, indirectOutputScale = 1.0f, temporalCoherenceThreshold = 1.0f;
    };
    GIWorkerProperties m_WorkerProperties;
    bool m_WorkerPropertiesApplied = false;
    int m_WorkerPropertiesVersion = 0;
    bool m_SynchronousMode = false;
    bool m_TexturesCreated = false; // an atlas texture was made during the update
    int m_WorkerThreadCount = 1;
    int m_OutputTextureVersion = 0;
    int m_MaterialVersion = 0;
    RadiosityDataStore m_DataStore;
    // The kit's persistent worker threads, made with the kit and kept until it goes; declared
    // before it, so the kit that uses them goes first.
    std::unique_ptr<GIWorkerThreadGroup> m_ThreadGroup;
    std::unique_ptr<GIKit::Runtime> m_Kit;
    Hash128 m_EnvironmentGuid;
    std::map<Hash128, Hash128> m_GuidToData;
    std::vector<Hash128> m_MaterialRequests;
    std::map<Hash128, SystemTextureRecord> m_SystemTextures; // by atlas hash
    SortedHashEntrySet<GISystemStateEntry> m_CurrentSystems;
    // The probe sets the kit holds: data hash (the key), the kit GUID (its precomputed core's,
    // or the hash for a set without one), first probe and probe count.
    struct ProbeSetState
    {
        Hash128 key;
        Hash128 guid;
        int32_t offset = 0, size = 0;
    };
    SortedHashEntrySet<ProbeSetState> m_CurrentProbeSets;
    // The data hash each probe set the kit holds came from, by kit GUID: a set whose GUID a later
    // set took over is no longer the kit's, and removing it leaves the other in place.
    std::map<Hash128, Hash128> m_ProbeSetGuidToData;
    std::vector<float> m_ProbeOutput;
    int m_AttachedProbesID = 0;
};

// The GI module: makes the GI manager list and the runtime manager (and publishes it as the
// module interface, SetIEnlighten), and frees them (publishing null first).
void CreateEnlightenRuntimeManager();
void DestroyEnlightenRuntimeManager();
bool HasEnlightenRuntimeManager();
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
