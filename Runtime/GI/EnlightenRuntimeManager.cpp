/*
 * Keeps the GI kit's systems, probe sets, lights and environment in step with the loaded scene and
 * brings its results back as atlas textures and light probe coefficients. LoadSceneData fills the
 * data store; Update then repairs the differences, renders queued materials, runs the kit and
 * uploads what it wrote. The current sets record what has been taken over, and the GUID maps tell
 * which data hash owns a kit object, so both must change together with the kit. The kit works on
 * the thread group and stored data held here, so it has to be finished with them before they go.
 */
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GI/GIEnvironment.h"
#include "Runtime/GI/GILightInputs.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/GITextures.h"
#include "Runtime/GI/GIWorkerThreadGroup.h"
#include "Runtime/GI/GIWorkers.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Rendering/Settings/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Owned by the create and destroy functions at the end of the file; null outside that span.
EnlightenRuntimeManager* s_RuntimeManager = nullptr;

// The synchronous mode's bound on kit updates a frame: the kit's update solves every bounce, so
// one update brings every counter of 1 to 0; the bound keeps a frame finite whatever the kit
// reports.
constexpr int kMaxSynchronousUpdates = 4;

// The largest system (texels a side) whose materials the meta pass renders: its target is twice
// as large. Larger systems take their materials' colours.
constexpr uint32_t kMaxMetaPassSystemSize = 2048;

// The range of the emission debug texture's RGBM, which the debug view decodes it with.
constexpr float kGIEmissionDebugRange = 97.0f;

GIKit::Guid ToKitGuid(const Hash128& hash) { return {hash.hashData.u64[0], hash.hashData.u64[1]}; }

Hash128 FromKitGuid(const GIKit::Guid& guid) { return Hash128(guid.a, guid.b); }

// Textures are remembered by instance ID and looked up at each use, so one destroyed elsewhere
// comes back as null instead of a dangling pointer.
Texture2D* TextureOfID(int instanceID)
{
    return instanceID != 0 ? dynamic_pptr_cast<Texture2D>(Object::IDToPointer(instanceID)) : nullptr;
}

// The pointer leads into the current LightmapSettings object, so it is fetched anew by each caller
// and not kept.
const GISettings* CurrentGISettings()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}
} // namespace

// Only registers the manager. The kit and its threads are made by CreateUpdateManager when
// something first needs them.
EnlightenRuntimeManager::EnlightenRuntimeManager() : m_EnvironmentGuid(0, uint64_t(kGIEnvironmentResolution))
{
    if (GIManagerList* list = GetGIManagerList())
        list->Add(this);
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (GIManagerList* list = GetGIManagerList())
        list->Remove(this);
    // The kit goes first because it solves on the thread group and writes into the pixels of the
    // atlas textures, both of which are released after it.
    m_Kit.reset();
    m_ThreadGroup.reset();
    DetachProbeOutput();
    DestroySystemTextures();
}

uint32_t EnlightenRuntimeManager::GetUpdateMask() const
{
    const GISettings* settings = CurrentGISettings();
    if (settings == nullptr || !settings->m_EnableRealtimeLightmaps)
        return 0;
    // The player always plays: the lights, environment and frame groups.
    return kGIUpdateLights | kGIUpdateEnvironment | kGIUpdateFirst | kGIUpdateFrame;
}

// The baked switch is tested before the realtime one: baked off gives 7 whatever the other says,
// both on gives 4, baked alone gives 0. Missing settings give 4.
int EnlightenRuntimeManager::GetLightmappingMask() const
{
    const GISettings* settings = CurrentGISettings();
    if (settings == nullptr)
        return 4;
    if (!settings->m_EnableBakedLightmaps)
        return 7;
    return settings->m_EnableRealtimeLightmaps ? 4 : 0;
}

// Yields the base class's hash when the environment is lit in realtime (mode 0 with realtime
// lightmaps on) or when baked lightmaps are off. In the other cases the result is a default hash
// that does not follow the sky.
Hash128 EnlightenRuntimeManager::ComputeEnvironmentHash() const
{
    const GISettings* settings = CurrentGISettings();
    if (settings == nullptr)
        return Hash128();
    if ((settings->m_EnvironmentLightingMode == 0 && settings->m_EnableRealtimeLightmaps) ||
        !settings->m_EnableBakedLightmaps)
        return GIRuntimeManagerBase::ComputeEnvironmentHash();
    return Hash128();
}

void EnlightenRuntimeManager::OnLightsChanged(const GILightChanges& changes, int lightCount)
{
    (void)lightCount;
    UpdateLights(changes);
}

void EnlightenRuntimeManager::OnEnvironmentChanged(const Hash128& hash)
{
    UpdateEnvironment(hash);
    GIRuntimeManagerBase::OnEnvironmentChanged(hash);
}

// Draws the sky into a cube of texels and gives it to the kit. An invalid hash, a failed drawing
// and a cube the kit refuses all fall through to the removal at the end, so an older environment
// does not linger.
void EnlightenRuntimeManager::UpdateEnvironment(const Hash128& hash)
{
    if (m_Kit == nullptr && !CreateUpdateManager())
        return;
    std::vector<GIKit::Rgb> texels;
    // A sky that cannot be drawn lights nothing: the kit's environment goes.
    if (hash.IsValid() && FillGIEnvironment(kGIEnvironmentResolution, texels) &&
        m_Kit->SetEnvironmentCube(kGIEnvironmentResolution, std::move(texels)))
        return;
    m_Kit->RemoveEnvironment();
}

// Replaces the kit with an empty one. The kit gets the thread group as a plain pointer and this
// manager as its factory for system outputs, so m_ThreadGroup must be set before the call and
// outlive the kit.
void EnlightenRuntimeManager::MakeKit()
{
    m_Kit = std::make_unique<GIKit::Runtime>(GIKit::RuntimeThreading::kWorkerThread);
    m_Kit->SetWorkerCount(m_WorkerThreadCount);
    m_Kit->SetThreadGroup(m_ThreadGroup.get());
    m_Kit->SetSystemFactory(this);
}

// Starts over with an empty kit and new threads, both on first use and when the worker count
// changes. The data store is left alone: with the current sets empty, the next repair finds the
// loaded systems and probe sets missing and adds them again.
bool EnlightenRuntimeManager::CreateUpdateManager()
{
    if (m_Kit != nullptr)
    {
        // Its worker runs what is queued and stops before the threads it solves on go.
        m_Kit->Flush();
        m_Kit.reset();
    }
    m_GuidToData.clear();
    m_CurrentSystems.Clear();
    m_CurrentProbeSets.Clear();
    m_ProbeSetGuidToData.clear();
    GIRuntimeManagerBase::ResetState();
    // Remembered so that Update can compare it with the wanted count and rebuild only on a change.
    m_WorkerThreadCount = GetGIWorkerThreadCount();
    m_ThreadGroup.reset();
    m_ThreadGroup = std::make_unique<GIWorkerThreadGroup>(m_WorkerThreadCount);
    MakeKit();
    return SetWorkerProperties(true);
}

// Queues a member function call on the kit's system with this GUID. The operation and its
// parameter are captured by value because the command may run after this function has returned.
void EnlightenRuntimeManager::RunOnSystem(const Hash128& guid, GISystemOperation operation, const Hash128& parameter)
{
    if (m_Kit == nullptr || operation == nullptr)
        return;
    const GIKit::Guid value = ToKitGuid(parameter);
    m_Kit->EnqueueSystemCommand(ToKitGuid(guid),
                                [operation, value](GIKit::BaseSystem& system) { (system.*operation)(value); });
}

// The counterpart of RunOnSystem for probe sets, with the same capture by value.
void EnlightenRuntimeManager::RunOnProbeSet(const Hash128& guid, GIProbeSetOperation operation,
                                            const Hash128& parameter)
{
    if (m_Kit == nullptr || operation == nullptr)
        return;
    const GIKit::Guid value = ToKitGuid(parameter);
    m_Kit->EnqueueProbeSetCommand(ToKitGuid(guid),
                                  [operation, value](GIKit::BaseProbeSet& set) { (set.*operation)(value); });
}

// Applies the bounce scale and asks for a full solve, but only when forced or when one of the
// three values differs from those applied last; otherwise each frame would become a full solve.
// Without settings all three values are 1. A refusal by the kit leaves the remembered values as
// they were, so the next Update tries again.
bool EnlightenRuntimeManager::SetWorkerProperties(bool force)
{
    if (m_Kit == nullptr)
        return false;
    const GISettings* settings = CurrentGISettings();
    const GIWorkerProperties wanted{settings != nullptr ? settings->m_BounceScale : 1.0f,
                                    settings != nullptr ? settings->m_IndirectOutputScale : 1.0f,
                                    settings != nullptr ? settings->m_TemporalCoherenceThreshold : 1.0f};
    if (!force && m_WorkerPropertiesApplied && wanted.bounceScale == m_WorkerProperties.bounceScale &&
        wanted.indirectOutputScale == m_WorkerProperties.indirectOutputScale &&
        wanted.temporalCoherenceThreshold == m_WorkerProperties.temporalCoherenceThreshold)
        return true;
    // The indirect output scale reaches the kit with each update's output encoding; the kit's
    // solve is final in one update, so the coherence threshold has nothing to skip.
    if (!m_Kit->SetBounceScale(wanted.bounceScale))
        return false;
    m_Kit->SetUpdateCounters(-1);
    m_WorkerProperties = wanted;
    m_WorkerPropertiesApplied = true;
    ++m_WorkerPropertiesVersion;
    return true;
}

// Runs one frame in a fixed order: worker settings, systems, probe sets, materials, output
// encoding, the kit's update, then publishing, uploading and probe output. Materials come after
// the repairs because they are set on systems the kit must already hold.
void EnlightenRuntimeManager::Update()
{
    if (m_Kit == nullptr && !CreateUpdateManager())
        return;
    // CreateUpdateManager stores the new count, so this rebuild happens once for each change.
    if (GetGIWorkerThreadCount() != m_WorkerThreadCount && !CreateUpdateManager())
        return;
    if (!SetWorkerProperties(false))
        ErrorString("EnlightenRuntimeManager: Failed to set worker properties.\n");
    RepairSystems();
    RepairProbeSets();
    // The queue is swapped into a local list, so a request added while these render waits for the
    // next frame and cannot disturb the loop. A GUID queued twice is rendered twice.
    std::vector<Hash128> requests;
    requests.swap(m_MaterialRequests);
    for (const Hash128& guid : requests)
        RenderSystemMaterials(guid);
    // The kit writes its output into the atlas textures itself (AtlasedSystem.h), scaled by the
    // indirect output scale and encoded as the render loops decode it.
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    m_Kit->SetOutputEncoding(kGIRGBMRange, LightmapSettings::GetDynamicLightmapDecodeValues().y,
                             lightmapSettings != nullptr ? lightmapSettings->GetGISettings().m_IndirectOutputScale
                                                         : 1.0f);
    // The render loops bind the directional irradiance in the directional lightmap modes only.
    m_Kit->SetDirectionalOutput(lightmapSettings != nullptr && lightmapSettings->GetLightmapsMode() != 0);
    if (m_SynchronousMode)
    {
        // Makes the systems due, after which the loop runs until none is left or four updates have
        // been made.
        m_Kit->SetUpdateCounters(1);
        for (int i = 0; i < kMaxSynchronousUpdates && m_Kit->CountSystemsDue() > 0; ++i)
            m_Kit->Update();
    }
    else
        m_Kit->Update();
    // Set by GetSystemOutputPointer and CopySystemDirectionality when they make a texture. The
    // settings hold a list of texture IDs, so the list is sent again only when a texture was
    // created.
    if (m_TexturesCreated)
    {
        m_TexturesCreated = false;
        PublishSystemTextures();
    }
    // Comes after the kit's update, so that the outputs committed during it reach the graphics
    // device in the same frame.
    UploadChangedTextures();
    WriteProbeOutputs();
}

// Brings the kit's probe sets in line with those of the scene's light probes. Equal content hashes
// end the function early; otherwise removed sets go first, then added ones are checked and handed
// over. With realtime lightmaps off, or no light probes, the wanted set is empty and every current
// set is removed.
void EnlightenRuntimeManager::RepairProbeSets()
{
    if (m_Kit == nullptr && !CreateUpdateManager())
        return;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const LightProbes* probes = settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps
                                    ? settings->GetLightProbes()
                                    : nullptr;
    SortedHashEntrySet<ProbeSetState> wanted;
    // Key and kit GUID both start as the set's hash; the GUID is replaced below by the one from
    // the precomputed core.
    if (probes != nullptr)
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
            wanted.Add({set.m_Hash, set.m_Hash, set.m_Offset, set.m_Size});
    if (m_CurrentProbeSets.ContentHash() == wanted.ContentHash())
        return;
    const auto difference = ComputeSetDifference<ProbeSetState>(
        m_CurrentProbeSets, wanted, [](const ProbeSetState& state) -> const Hash128& { return state.key; });
    const Hash128 before = m_CurrentProbeSets.ContentHash();
    bool applied = true;
    for (const ProbeSetState& removed : difference.removed)
    {
        // The kit object is removed only while this entry's hash still owns the GUID. If another
        // set has taken the GUID over, only the old entry is dropped.
        const auto owner = m_ProbeSetGuidToData.find(removed.guid);
        if (owner != m_ProbeSetGuidToData.end() && owner->second == removed.key)
        {
            m_Kit->RemoveProbeSet(ToKitGuid(removed.guid));
            m_Kit->Flush();
            m_ProbeSetGuidToData.erase(owner);
        }
        m_CurrentProbeSets.Erase(removed.key);
    }
    for (const ProbeSetState& added : difference.added)
    {
        // probes cannot be null here: an added set comes from the wanted set, which is filled only
        // when there are light probes.
        const auto& positions = probes->GetData().m_Positions;
        // The sum is made in 64 bits so that two large 32-bit values cannot overflow. With 15
        // positions, offset 10 and size 6 reach 16 and are refused, while size 5 just fits.
        if (added.offset < 0 || added.size < 0 || int64_t(added.offset) + added.size > int64_t(positions.size()))
        {
            ErrorString(Format("Error adding probe set: probes %d to %d lie outside the %d light probes.", added.offset,
                               added.offset + added.size - 1, int(positions.size())));
            // A refused set is not entered in m_CurrentProbeSets, so the hashes keep differing and
            // it is tried again on the next repair.
            applied = false;
            continue;
        }
        // The set's precomputed core gives its kit GUID, and its probes where it holds the set's
        // count; the light probes' positions otherwise. A set without a core is not added.
        std::vector<GIKit::Vec3> points;
        ProbeSetState entry = added;
        const GIKit::ProbeSetCore* core = m_DataStore.FindProbeSet(added.key);
        if (core == nullptr)
        {
            ErrorString("Error adding probeSet: No precomputed data present.");
            applied = false;
            continue;
        }
        entry.guid = FromKitGuid(core->guid);
        if (core->positions.size() == size_t(added.size))
            points = core->positions;
        else
            for (int32_t i = 0; i < added.size; ++i)
            {
                const Vector3f& p = positions[size_t(added.offset + i)];
                points.push_back({p.x, p.y, p.z});
            }
        // A set of another hash under the same GUID (its data replaced) goes first.
        if (m_Kit->HoldsProbeSet(ToKitGuid(entry.guid)))
        {
            m_Kit->RemoveProbeSet(ToKitGuid(entry.guid));
            m_Kit->Flush();
            m_ProbeSetGuidToData.erase(entry.guid);
        }
        if (!m_Kit->AddProbeSet(ToKitGuid(entry.guid), std::move(points)))
        {
            ErrorString("Error adding probe set: Failed to add probe set to manager.");
            applied = false;
            continue;
        }
        // Queued only after AddProbeSet has succeeded, since the command is addressed to the set
        // by its GUID.
        RunOnProbeSet(entry.guid, &GIKit::BaseProbeSet::SetEnvironmentGuid, m_EnvironmentGuid);
        // Owner map and current set are filled together. WriteProbeOutputs reads a set's result
        // only when both agree on the hash.
        m_ProbeSetGuidToData[entry.guid] = entry.key;
        m_CurrentProbeSets.Add(entry);
    }
    if (!applied)
        ErrorString("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes.");
    // Compares the hash from before the repair with the one after it, so both removals and
    // additions count.
    SolveAllWhenChanged(before, m_CurrentProbeSets.ContentHash());
}

void EnlightenRuntimeManager::SolveAllWhenChanged(const Hash128& before, const Hash128& after)
{
    // Only a change the kit took solves everything again: an object refused (and retried) every
    // frame does not make every frame a full solve.
    if (before != after)
        m_Kit->SetUpdateCounters(-1);
}

// Takes every probe set out of the kit and forgets it here. The closing flush also covers commands
// queued earlier, which Reset relies on for the systems it has just removed.
void EnlightenRuntimeManager::RemoveAllProbeSets()
{
    if (m_Kit == nullptr)
        return;
    for (const auto& held : m_ProbeSetGuidToData)
        m_Kit->RemoveProbeSet(ToKitGuid(held.first));
    m_ProbeSetGuidToData.clear();
    // Forgotten as well: a set still listed as current would never be added again.
    m_CurrentProbeSets.Clear();
    m_Kit->Flush();
}

// Gathers the results of all probe sets into one array laid out like the scene's light probes and
// hands it to them. Without probes, a kit or a current set, the realtime coefficients are
// withdrawn instead.
void EnlightenRuntimeManager::WriteProbeOutputs()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (probes == nullptr || m_Kit == nullptr || m_CurrentProbeSets.Size() == 0)
    {
        DetachProbeOutput();
        return;
    }
    const size_t count = size_t(probes->GetProbeCount());
    // Starts from zeros, so probes that no set covers, or whose set has no output yet, carry no
    // realtime light and nothing from the frame before.
    m_ProbeOutput.assign(count * GIKit::ProbeSH::kFloatCount, 0.0f);
    for (const ProbeSetState& set : m_CurrentProbeSets.Entries())
    {
        const auto owner = m_ProbeSetGuidToData.find(set.guid);
        const std::vector<GIKit::ProbeSH>* output = owner != m_ProbeSetGuidToData.end() && owner->second == set.key
                                                        ? m_Kit->GetProbeOutput(ToKitGuid(set.guid))
                                                        : nullptr;
        if (output == nullptr)
            continue;
        // The kit's records are the light probes' own: per channel the constant, then x, y, z.
        for (size_t i = 0; i < output->size() && size_t(set.offset) + i < count; ++i)
            std::copy(std::begin((*output)[i].values), std::end((*output)[i].values),
                      m_ProbeOutput.data() + (size_t(set.offset) + i) * GIKit::ProbeSH::kFloatCount);
    }
    probes->SetRealtimeCoefficients(m_ProbeOutput.data(), count);
    // Remembered by ID so that DetachProbeOutput can find the object later, or learn that it is
    // gone.
    m_AttachedProbesID = probes->GetInstanceID();
}

// Takes the coefficients back from the object they were last given to. ID 0 means that nothing is
// attached, so repeated calls do no harm.
void EnlightenRuntimeManager::DetachProbeOutput()
{
    if (m_AttachedProbesID != 0)
        if (LightProbes* attached = dynamic_pptr_cast<LightProbes>(Object::IDToPointer(m_AttachedProbesID)))
            attached->SetRealtimeCoefficients(nullptr, 0);
    m_AttachedProbesID = 0;
    m_ProbeOutput.clear();
}

// Called by the kit through the factory set in MakeKit. The result keeps a reference to this
// manager, so it must not be used after the manager is gone.
std::unique_ptr<GIKit::SystemOutputs> EnlightenRuntimeManager::CreateSystemOutputs(const GIKit::Guid& guid)
{
    return std::make_unique<AtlasedSystem>(*this, FromKitGuid(guid));
}

// Finds a system's place in its atlas and checks it. The two out parameters may be set even when
// the result is false, so callers use them only after true.
bool EnlightenRuntimeManager::FindSystemRectangle(const Hash128& systemGuid, const GISystemInformation*& system,
                                                  const GISystemAtlasInformation*& atlas) const
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const GIKit::SystemData* data = m_Kit != nullptr ? m_Kit->GetSystemData(ToKitGuid(systemGuid)) : nullptr;
    if (settings == nullptr || data == nullptr)
        return false;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    system = mapping.FindSystem(systemGuid);
    atlas = mapping.GetAtlas(system);
    // The kit writes the system's whole output from its offset: it must lie inside the atlas.
    return system != nullptr && atlas != nullptr && atlas->atlasSize > 0 && system->atlasOffsetX >= 0 &&
           system->atlasOffsetY >= 0 && int64_t(system->atlasOffsetX) + data->atlasWidth <= atlas->atlasSize &&
           int64_t(system->atlasOffsetY) + data->atlasHeight <= atlas->atlasSize;
}

// The pitch is that of the whole atlas, not of the system: 128 texels of 4 bytes give 512. A
// system without a valid rectangle gives 0.
int EnlightenRuntimeManager::GetSystemOutputRowPitch(const Hash128& systemGuid) const
{
    const GISystemInformation* system = nullptr;
    const GISystemAtlasInformation* atlas = nullptr;
    return FindSystemRectangle(systemGuid, system, atlas) ? atlas->atlasSize * 4 : 0;
}

// Returns the address of the system's first texel inside the atlas, creating the atlas texture on
// first use. Systems that share an atlas hash share one record and its textures. Null means that
// there is no valid rectangle or no writable pixels.
uint8_t* EnlightenRuntimeManager::GetSystemOutputPointer(const Hash128& systemGuid, int kind)
{
    // Kind 1, the directional irradiance, goes to slot 1; every other kind to slot 0.
    const int slot = kind == GIKit::kOutputDirectionalIrradiance ? 1 : 0;
    const GISystemInformation* system = nullptr;
    const GISystemAtlasInformation* atlas = nullptr;
    if (!FindSystemRectangle(systemGuid, system, atlas))
        return nullptr;
    SystemTextureRecord& record = m_SystemTextures[atlas->atlasHash];
    Texture2D* texture = TextureOfID(record.textureIDs[slot]);
    if (texture == nullptr)
    {
        texture = CreateGITexture2D(atlas->atlasSize, atlas->atlasSize, 4, 2, "Kavri GI SystemTex RGBM");
        // Each texel is one patch's irradiance in RGBM (or its direction); blending texels of
        // other multipliers would give colours neither has, so the atlas is read texel by texel.
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        // Only the ID is kept. Flagging the texture as changed has the new one uploaded even if
        // the kit commits nothing to it this frame.
        record.textureIDs[slot] = texture->GetInstanceID();
        record.changed[slot] = true;
        m_TexturesCreated = true;
    }
    if (slot == 1)
        CopySystemDirectionality(systemGuid, *system, *atlas, record);
    texture->UnshareTextureData();
    uint8_t* pixels = texture->GetWriteTextureData();
    if (pixels == nullptr)
        return nullptr;
    // For offset (16, 2) in an atlas of 128 texels this is 16 * 4 + 128 * 4 * 2 = 1088 bytes from
    // the start.
    return pixels + size_t(system->atlasOffsetX) * 4 + size_t(atlas->atlasSize) * 4 * size_t(system->atlasOffsetY);
}

// Fills the system's rectangle in the third atlas texture from its stored directionality data. The
// texture is made even when there is no such data, so the atlas still has one in slot 2. Data
// whose texel count does not match its size is ignored.
void EnlightenRuntimeManager::CopySystemDirectionality(const Hash128& systemGuid, const GISystemInformation& system,
                                                       const GISystemAtlasInformation& atlas,
                                                       SystemTextureRecord& record)
{
    Texture2D* texture = TextureOfID(record.textureIDs[2]);
    if (texture == nullptr)
    {
        texture = CreateGITexture2D(atlas.atlasSize, atlas.atlasSize, 4, 0, "Kavri GI SystemTex Directionality");
        texture->SetFilterMode(0);
        texture->SetWrapMode(1);
        record.textureIDs[2] = texture->GetInstanceID();
        m_TexturesCreated = true;
    }
    const auto found = m_GuidToData.find(systemGuid);
    const RadiosityData* stored = found != m_GuidToData.end() ? m_DataStore.FindSystem(found->second) : nullptr;
    const GIDirectionalityTexture* directionality = stored != nullptr ? stored->directionality.get() : nullptr;
    if (directionality == nullptr || directionality->width <= 0 || directionality->height <= 0 ||
        directionality->texels.size() != size_t(directionality->width) * size_t(directionality->height))
        return;
    // Only what fits inside the atlas at the system's offset is copied.
    const int width = std::min(directionality->width, atlas.atlasSize - system.atlasOffsetX);
    const int height = std::min(directionality->height, atlas.atlasSize - system.atlasOffsetY);
    texture->UnshareTextureData();
    uint8_t* pixels = texture->GetWriteTextureData();
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Copied row by row because the source rows are as wide as the system's data while the target
    // rows are as wide as the atlas.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels +
                        (size_t(system.atlasOffsetY + y) * size_t(atlas.atlasSize) + size_t(system.atlasOffsetX)) * 4,
                    directionality->texels.data() + size_t(y) * size_t(directionality->width), size_t(width) * 4);
    record.changed[2] = true;
}

// Marks the system's atlas texture for UploadChangedTextures. The flag belongs to the atlas, so
// several systems writing to one atlas in a frame cause one upload for each slot.
void EnlightenRuntimeManager::FlagSystemTextureChanged(const Hash128& systemGuid, int kind)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const GISystemAtlasInformation* atlas =
        settings != nullptr ? settings->GetSceneMapping().FindAtlas(systemGuid) : nullptr;
    if (atlas == nullptr)
        return;
    const auto found = m_SystemTextures.find(atlas->atlasHash);
    if (found != m_SystemTextures.end())
        found->second.changed[kind == 1 ? 1 : 0] = true;
}

// Uploads each flagged texture and clears its flag, even when the texture no longer exists. The
// version rises once per call however many textures changed; GetDebugTextureHash uses it to tell
// that output views are out of date.
void EnlightenRuntimeManager::UploadChangedTextures()
{
    bool any = false;
    for (auto& entry : m_SystemTextures)
        for (int slot = 0; slot < 3; ++slot)
        {
            if (!entry.second.changed[slot])
                continue;
            entry.second.changed[slot] = false;
            any = true;
            if (Texture2D* texture = TextureOfID(entry.second.textureIDs[slot]))
                texture->Apply(false, false);
        }
    if (any)
        ++m_OutputTextureVersion;
}

// Gives the settings three texture IDs for each atlas, in the order of the scene mapping's atlas
// list. An atlas without textures still gets an entry, filled with the black texture, so that
// later atlases keep their positions.
void EnlightenRuntimeManager::PublishSystemTextures()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    std::vector<RealtimeLightmapTextures> published;
    for (const GISystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        const auto found = m_SystemTextures.find(atlas.atlasHash);
        TextureID ids[3];
        for (int slot = 0; slot < 3; ++slot)
        {
            const Texture2D* texture =
                found != m_SystemTextures.end() ? TextureOfID(found->second.textureIDs[slot]) : nullptr;
            ids[slot] = texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
        }
        published.push_back({ids[0], ids[1], ids[2]});
    }
    settings->SetRealtimeLightmapTextures(published.data(), published.size());
}

// Looks up without creating anything, unlike GetSystemOutputPointer. An unknown system or atlas, a
// slot outside 0 to 2 and a destroyed texture all give null.
Texture2D* EnlightenRuntimeManager::GetSystemTexture(const Hash128& systemGuid, int slot) const
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    const GISystemAtlasInformation* atlas = mapping.FindAtlas(systemGuid);
    if (atlas == nullptr)
        return nullptr;
    const auto found = m_SystemTextures.find(atlas->atlasHash);
    return found != m_SystemTextures.end() && slot >= 0 && slot < 3 ? TextureOfID(found->second.textureIDs[slot])
                                                                    : nullptr;
}

// Must run when the kit no longer writes, since it writes straight into these textures' pixels.
void EnlightenRuntimeManager::DestroySystemTextures()
{
    for (auto& entry : m_SystemTextures)
        for (int slot = 0; slot < 3; ++slot)
            if (Texture2D* texture = TextureOfID(entry.second.textureIDs[slot]))
                DestroySingleObject(texture);
    m_SystemTextures.clear();
}

// Compares the systems in the data store with those taken over and applies the difference. With
// realtime lightmaps off the wanted set is empty, so all current systems are removed.
void EnlightenRuntimeManager::RepairSystems()
{
    if (m_Kit == nullptr && !CreateUpdateManager())
        return;
    const GISettings* settings = CurrentGISettings();
    SortedHashSet none;
    SortedHashSet& wanted =
        settings != nullptr && settings->m_EnableRealtimeLightmaps ? m_DataStore.GetLoadedSystems() : none;
    if (m_CurrentSystems.ContentHash() == wanted.ContentHash())
        return;
    const auto difference = ComputeSetDifference<GISystemStateEntry>(
        m_CurrentSystems, wanted, [](const Hash128& h) -> const Hash128& { return h; });
    const Hash128 before = m_CurrentSystems.ContentHash();
    if (difference.Count() > 0 && !ApplySystemDifference(difference.removed, difference.added))
        ErrorString("EnlightenRuntimeManager::RepairSystemState - Failed to update GI systems.");
    SolveAllWhenChanged(before, m_CurrentSystems.ContentHash());
}

// Takes a system out of the kit and drops its owner entry. The entry is erased even without a kit.
void EnlightenRuntimeManager::RemoveKitSystem(const Hash128& guid)
{
    if (m_Kit != nullptr)
    {
        m_Kit->RemoveSystem(ToKitGuid(guid));
        // The worker is done with the system before its data may go.
        m_Kit->Flush();
    }
    m_GuidToData.erase(guid);
}

// Applies removals before additions, so data that replaces another under the same GUID finds the
// place free. A system that fails is reported and skipped while the rest go on, and the result is
// false if any failed.
bool EnlightenRuntimeManager::ApplySystemDifference(const std::vector<GISystemStateEntry>& removed,
                                                    const std::vector<Hash128>& added)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    static const GISceneMapping kNoMapping;
    const GISceneMapping& mapping = settings != nullptr ? settings->GetSceneMapping() : kNoMapping;
    bool result = true;
    for (const GISystemStateEntry& entry : removed)
    {
        // Several data hashes can name one GUID; only the hash that owns it now may remove the
        // kit's system.
        const auto found = m_GuidToData.find(entry.guid);
        if (found != m_GuidToData.end() && found->second == entry.key)
            RemoveKitSystem(entry.guid);
        m_CurrentSystems.Erase(entry.key);
    }
    for (const Hash128& dataHash : added)
    {
        RadiosityData* data = m_DataStore.FindSystem(dataHash);
        if (data == nullptr || !data->hasCore)
        {
            ErrorString("Error adding system: No precomputed data present.");
            result = false;
            continue;
        }
        const Hash128 guid = FromKitGuid(data->guid);
        // Loaded data that the scene mapping does not use is entered as current without a kit
        // system. Left out, it would keep the hashes different and bring the repair back every
        // frame.
        if (!mapping.HasRadiositySystem(dataHash))
        {
            m_CurrentSystems.Add({dataHash, guid});
            continue;
        }
        if (m_Kit->HoldsSystem(data->guid))
            RemoveKitSystem(guid);
        if (!m_Kit->AddSystem(data->guid, data->core))
        {
            ErrorString("Error adding system: Failed to add system to manager.");
            result = false;
            continue;
        }
        // Mismatched visibility data is no failure: the system stays in the kit without it.
        if (data->visibility != nullptr && !m_Kit->SetSystemVisibility(data->guid, *data->visibility))
            WarningString(Format("GI system 0x%s: its visibility data holds %u patches, its core %u; it is not used.",
                                 Hash128ToString(dataHash).c_str(), data->visibility->patchCount,
                                 unsigned(data->core.patches.size())));
        RunOnSystem(guid, &GIKit::BaseSystem::SetEnvironmentGuid, m_EnvironmentGuid);
        m_CurrentSystems.Add({dataHash, guid});
        // The owner entry must exist before the materials are rendered, because the meta pass
        // finds the system's stored data through it.
        m_GuidToData[guid] = dataHash;
        RenderSystemMaterials(guid);
    }
    return result;
}

// Applies removals first: with one key in both lists, the reverse order would remove the light
// that was just set.
void EnlightenRuntimeManager::UpdateLights(const GILightChanges& changes)
{
    if (m_Kit == nullptr && !CreateUpdateManager())
        return;
    for (const GILightStateEntry& removed : changes.removed)
    {
        m_Kit->RemoveLight(ToKitGuid(removed.key));
        GetLightState().Erase(removed.key);
    }
    for (const GILightStateEntry& added : changes.added)
    {
        // The light state takes the entry even when the object is gone or cannot be turned into a
        // kit light; such a light is recorded but gives the kit nothing.
        GetLightState().Add(added);
        const Light* light = dynamic_pptr_cast<Light>(Object::IDToPointer(added.instanceID));
        GIKit::Light kitLight;
        if (light != nullptr && BuildGIKitLight(*light, kitLight))
            m_Kit->SetLight(ToKitGuid(added.key), kitLight);
    }
}

// Loads the GI data from the "Lightmaps" folder beside the scene file: "Assets/Town.scene" leads
// to "Assets/Lightmaps". Systems are reloaded as a whole when the wanted set differs from the
// loaded one, while probe sets are loaded one by one when missing.
void EnlightenRuntimeManager::LoadSceneData(const KavriStr& scenePath)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const KavriStr directory = AppendPathName(DeleteLastPathNameComponent(scenePath), "Lightmaps");
    SortedHashSet wanted;
    for (const GISystemInformation& system : settings->GetSceneMapping().m_Systems)
        wanted.Add(system.radiositySystemHash);
    if (wanted.ContentHash() != m_DataStore.GetLoadedSystems().ContentHash() &&
        settings->GetGISettings().m_EnableRealtimeLightmaps)
    {
        // The old data may be released only through Reset, which first takes it out of the kit.
        // RepairSystems after the load then gives the new systems to the kit at once, without
        // waiting for Update.
        Reset();
        m_DataStore.LoadSystemData(directory, wanted.Entries());
        RepairSystems();
    }
    if (settings->GetGISettings().m_EnableRealtimeLightmaps)
        if (const LightProbes* probes = settings->GetLightProbes())
        {
            for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
                if (m_DataStore.FindProbeSet(set.m_Hash) == nullptr)
                    m_DataStore.LoadProbeSetData(directory, set.m_Hash);
            // Runs after the loop, once all missing sets have been read.
            m_DataStore.MergeNewlyLoadedProbeSets();
        }
    ZeroEnvironmentHash();
    // RenderSystemMaterials only looks things up in m_GuidToData, so the iterators of this loop
    // stay valid.
    for (const auto& entry : m_GuidToData)
        RenderSystemMaterials(entry.first);
    PublishSystemTextures();
}

// Renders with emission on. When baked lightmaps are off, materials marked for baked emission are
// included too, as no lightmap would carry their light.
bool EnlightenRuntimeManager::RenderSystemMaterials(const Hash128& systemGuid)
{
    const GISettings* settings = CurrentGISettings();
    return RenderSystemMaterials(systemGuid, true, settings != nullptr && !settings->m_EnableBakedLightmaps);
}

// Lists the renderers of one system and sets the system's materials from them, by the meta pass
// where possible and by material colours otherwise. False means that the system or its mapping is
// missing, or that the chosen way failed.
bool EnlightenRuntimeManager::RenderSystemMaterials(const Hash128& systemGuid, bool emissionEnabled,
                                                    bool bakedLightmapsDisabled)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const GIKit::SystemData* data = m_Kit != nullptr ? m_Kit->GetSystemData(ToKitGuid(systemGuid)) : nullptr;
    if (settings == nullptr || data == nullptr || data->atlasWidth == 0 || data->atlasHeight == 0)
        return false;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    const int systemIndex = mapping.FindSystemIndex(systemGuid);
    if (systemIndex < 0)
        return false;
    std::vector<GIMetaRendererEntry> renderers;
    const GIRendererInformation* first = mapping.GetSystemRenderer(systemIndex);
    const int count = mapping.GetSystemRendererCount(systemIndex);
    // The count is checked against the end of the shared renderer array: if the first record is at
    // 5, the count is 4 and the array holds 7, only two are taken.
    for (int r = 0; first != nullptr && r < count &&
                    size_t(first - mapping.m_Renderers.data()) + size_t(r) < mapping.m_Renderers.size();
         ++r)
    {
        GIMetaRendererEntry entry;
        entry.instanceID = first[r].renderer.GetInstanceID();
        entry.lightmapST = first[r].dynamicLightmapSTInSystem;
        // A terrain split into chunk systems draws the chunk's part of its albedo.
        Vector4f chunk;
        if (mapping.GetTerrainChunkST(entry.instanceID, systemGuid, chunk))
            entry.terrainChunkST = chunk;
        renderers.push_back(entry);
    }
    const bool rendered =
        CanRenderGIMetaPass(*data)
            ? RenderMaterialsWithMetaPass(systemGuid, *data, renderers, emissionEnabled, bakedLightmapsDisabled)
            : SetMaterialColors(systemGuid, *data, renderers);
    // Changes the hash of the material debug views, types 1 and 2.
    if (rendered)
        ++m_MaterialVersion;
    return rendered;
}

// Without a device that really draws, or with a side above 2048 texels, the caller falls back to
// SetMaterialColors.
bool EnlightenRuntimeManager::CanRenderGIMetaPass(const GIKit::SystemData& data)
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() != kGfxRendererNull &&
           data.atlasWidth <= kMaxMetaPassSystemSize && data.atlasHeight <= kMaxMetaPassSystemSize;
}

// Draws the renderers' albedo, and if asked their emission, into an image of the system's size and
// reads one colour for each patch. The kit is given nothing until both drawings have succeeded, so
// a failure leaves its old materials in place. The emission set here replaces what SetEmissive
// gave the system before.
bool EnlightenRuntimeManager::RenderMaterialsWithMetaPass(const Hash128& systemGuid, const GIKit::SystemData& data,
                                                          const std::vector<GIMetaRendererEntry>& renderers,
                                                          bool emissionEnabled, bool bakedLightmapsDisabled)
{
    const int width = int(data.atlasWidth), height = int(data.atlasHeight);
    std::vector<uint8_t> image(size_t(width) * size_t(height) * 4, 0);
    // Twice the system's size, dilated once and halved: one value a texel, with the edges of
    // each renderer's layout filled from inside.
    if (!RenderGIAlbedo(width * 2, height * 2, renderers, image.data(), 1, 1, kGIMetaAlbedo, true, nullptr))
        return false;
    // Each patch reads the texel its albedo material data names (its own texel without that
    // data, or with data of another shape).
    const auto found = m_GuidToData.find(systemGuid);
    RadiosityData* stored = found != m_GuidToData.end() ? m_DataStore.FindSystem(found->second) : nullptr;
    const GIKit::AlbedoMaterialData* material = stored != nullptr ? stored->albedoMaterial.get() : nullptr;
    // Data of another size could name texels outside the image, so it is not used at all.
    if (material != nullptr && (material->width != data.atlasWidth || material->height != data.atlasHeight ||
                                material->texelX.size() != data.patches.size()))
        material = nullptr;
    const auto texelOf = [&](size_t patch) {
        const size_t x = material != nullptr ? material->texelX[patch] : data.patches[patch].texelX;
        const size_t y = material != nullptr ? material->texelY[patch] : data.patches[patch].texelY;
        // Four bytes a texel, row by row: texel (3, 2) of an image 64 wide starts at byte (2 * 64
        // + 3) * 4 = 524.
        return image.data() + (y * size_t(width) + x) * 4;
    };
    // The stored material buffers keep the images the kit's input came from.
    const auto keep = [&](std::vector<uint32_t>* buffer) {
        // The buffer holds one 32-bit word for each texel. If its size differs from the image it
        // is left unchanged, since the copy would not fit.
        if (buffer != nullptr && buffer->size() * 4 == image.size())
            std::memcpy(buffer->data(), image.data(), image.size());
    };
    keep(stored != nullptr ? stored->GetAlbedoBuffer() : nullptr);
    // A texel no renderer covers keeps the albedo it had.
    std::vector<GIKit::Rgb> albedo;
    for (size_t i = 0; i < data.patches.size(); ++i)
    {
        const uint8_t* texel = texelOf(i);
        albedo.push_back(texel[3] != 0 ? GIKit::Rgb{texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f}
                                       : data.patches[i].albedo);
    }
    std::vector<GIKit::Rgb> emission(data.patches.size());
    if (emissionEnabled)
    {
        // The image is reused, so the albedo has to be cleared first. A texel without a renderer
        // then reads as no emission; unlike the albedo, it does not keep its former value.
        std::fill(image.begin(), image.end(), uint8_t(0));
        const int flags =
            bakedLightmapsDisabled ? kGIMetaRealtimeEmissive | kGIMetaBakedEmissive : kGIMetaRealtimeEmissive;
        if (!RenderGIEmission(width * 2, height * 2, renderers, image.data(), 1, 1, flags, true, nullptr))
            return false;
        keep(stored != nullptr ? stored->GetEmissionBuffer() : nullptr);
        for (size_t i = 0; i < data.patches.size(); ++i)
        {
            const uint8_t* texel = texelOf(i);
            emission[i] = {texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f};
        }
    }
    // Both lists hold one entry for each patch, in patch order. If the albedo is refused, the
    // emission is not sent.
    return m_Kit->SetSystemAlbedo(ToKitGuid(systemGuid), albedo) &&
           m_Kit->SetSystemEmission(ToKitGuid(systemGuid), emission);
}

// Gives every patch inside a renderer's rectangle the "_Color" of that renderer's first material,
// clamped to 0 to 1. A renderer without a material or without that property counts as white.
// Patches outside all rectangles keep their precomputed albedo, and the system's emission is not
// touched.
bool EnlightenRuntimeManager::SetMaterialColors(const Hash128& systemGuid, const GIKit::SystemData& data,
                                                const std::vector<GIMetaRendererEntry>& renderers)
{
    std::vector<GIKit::Rgb> albedo;
    for (const GIKit::Patch& patch : data.patches)
        albedo.push_back(patch.albedo);
    for (const GIMetaRendererEntry& entry : renderers)
    {
        const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(Object::IDToPointer(entry.instanceID));
        if (renderer == nullptr)
            continue;
        GIKit::Rgb color{1, 1, 1};
        const Kavri::Material* material =
            renderer->GetMaterialCount() > 0 ? static_cast<const Kavri::Material*>(renderer->GetMaterial(0)) : nullptr;
        if (material != nullptr)
        {
            const auto& colors = material->GetSavedProperties().m_Colors;
            const auto found = colors.find(Tintral::FastPropertyName("_Color"));
            if (found != colors.end())
                color = {std::clamp(found->second.r, 0.0f, 1.0f), std::clamp(found->second.g, 0.0f, 1.0f),
                         std::clamp(found->second.b, 0.0f, 1.0f)};
        }
        const Vector4f& st = entry.lightmapST;
        for (size_t i = 0; i < data.patches.size(); ++i)
        {
            // Tests the centre of the texel: in a system 8 wide, texel 3 lies at 3.5 / 8 = 0.4375
            // and texel 4 at 0.5625, so a rectangle from 0 to 0.5 takes the first only. The upper
            // edge is excluded, so adjoining rectangles do not both claim a patch; where
            // rectangles overlap, the later renderer wins.
            const float u = (float(data.patches[i].texelX) + 0.5f) / float(data.atlasWidth);
            const float v = (float(data.patches[i].texelY) + 0.5f) / float(data.atlasHeight);
            if (u >= st.z && u < st.z + st.x && v >= st.w && v < st.w + st.y)
                albedo[i] = color;
        }
    }
    return m_Kit->SetSystemAlbedo(ToKitGuid(systemGuid), albedo);
}

// Lets a caller see whether a debug texture is out of date. The type and the system's GUID are
// hashed first, then the counter that rises when the view's source changes: the material version
// for types 1 and 2, the output version for 3, 4 and 7. Other types have no counter, so their hash
// stays constant.
Hash128 EnlightenRuntimeManager::GetDebugTextureHash(const Hash128& systemGuid, int type) const
{
    const int32_t typeValue = type;
    Hash128 hash = SpookyHash128(&typeValue, sizeof(typeValue), systemGuid);
    int32_t version = 0;
    if (type == 1 || type == 2)
        version = m_MaterialVersion;
    else if (type == 3 || type == 4 || type == 7)
        version = m_OutputTextureVersion;
    else
        return hash;
    return SpookyHash128(&version, sizeof(version), hash);
}

// Fills the texels of one system for the views that read the kit directly: types 1, 2 and 7. Width
// and height are written before everything is known to succeed, so they count only when the result
// is true.
bool EnlightenRuntimeManager::GetDebugTexels(const Hash128& systemGuid, int type, int& width, int& height,
                                             std::vector<ColorRGBA32>& texels) const
{
    const GIKit::Guid kitGuid = ToKitGuid(systemGuid);
    const GIKit::SystemData* data = m_Kit != nullptr ? m_Kit->GetSystemData(kitGuid) : nullptr;
    if (data == nullptr)
        return false;
    width = int(data->atlasWidth);
    height = int(data->atlasHeight);
    const auto byte = [](float c) { return NormalizedFloatToByte(std::clamp(c, 0.0f, 1.0f)); };
    if (type == 7)
    {
        // The input lighting of each patch (the kit's input samples), one texel a patch, row by
        // row, in a texture about square.
        const std::vector<GIKit::Rgb>* lighting = m_Kit->GetSystemInputLighting(kitGuid);
        const size_t n = lighting != nullptr ? lighting->size() : 0;
        if (n == 0)
            return false;
        // Ten samples give a width of 3 and a height of 10 / 3 + 1 = 4, so two texels stay empty.
        // The added row makes room for the remainder; with nine samples it is left blank.
        width = std::max(1, int(std::sqrt(double(n))));
        height = int(n) / width + 1;
        texels.assign(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
        for (size_t i = 0; i < n; ++i)
        {
            const GIKit::Rgb& c = (*lighting)[i];
            texels[i] = ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), 255);
        }
        return true;
    }
    // Each patch's albedo (1) or emission (2: as RGBM of range 97, which the debug view decodes,
    // so light above 1 shows) at its texel.
    const std::vector<GIKit::Rgb>* emission = type == 2 ? m_Kit->GetSystemEmission(kitGuid) : nullptr;
    texels.assign(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
    for (size_t i = 0; i < data->patches.size(); ++i)
    {
        const GIKit::Patch& patch = data->patches[i];
        ColorRGBA32& texel = texels[size_t(patch.texelY) * size_t(width) + patch.texelX];
        if (type == 1)
            texel = ColorRGBA32(byte(patch.albedo.r), byte(patch.albedo.g), byte(patch.albedo.b), 255);
        else if (emission != nullptr && i < emission->size())
        {
            // The encoded word carries red in its lowest byte, then green, blue and the
            // multiplier, and is taken apart in that order.
            const uint32_t rgbm = GIKit::EncodeRgbm8((*emission)[i], kGIEmissionDebugRange, 1.0f);
            texel = ColorRGBA32(uint8_t(rgbm), uint8_t(rgbm >> 8), uint8_t(rgbm >> 16), uint8_t(rgbm >> 24));
        }
    }
    return true;
}

// Builds a new texture for one debug view. Types 3 and 4 are cut out of the atlas output, types 1,
// 2 and 7 come from GetDebugTexels, and other types give null. The texture is not entered in
// m_SystemTextures, so DestroySystemTextures does not destroy it.
Texture2D* EnlightenRuntimeManager::CreateDebugTexture(const Hash128& systemGuid, int type)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const GIKit::SystemData* data = m_Kit != nullptr ? m_Kit->GetSystemData(ToKitGuid(systemGuid)) : nullptr;
    if ((type < 1 || type > 4) && type != 7)
        return nullptr;
    if (settings == nullptr || data == nullptr)
        return nullptr;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    const GISystemInformation* system = mapping.FindSystem(systemGuid);
    if (system == nullptr)
        return nullptr;
    // A terrain's first chunk system stands for the whole terrain: its chunks side by side.
    int chunksX = 1, chunksY = 1;
    if (!mapping.GetTerrainChunkCounts(systemGuid, chunksX, chunksY) || chunksX < 1 || chunksY < 1)
        chunksX = chunksY = 1;
    int width = int(data->atlasWidth), height = int(data->atlasHeight);
    std::vector<ColorRGBA32> texels;
    if (type == 3 || type == 4)
    {
        // The rectangle of the atlas's irradiance (3) or directional irradiance (4) under the
        // system, or under a terrain's chunks, which lie side by side from its first chunk's offset.
        width *= chunksX;
        height *= chunksY;
        const GISystemAtlasInformation* atlas = mapping.GetAtlas(system);
        Texture2D* output = GetSystemTexture(systemGuid, type == 4 ? 1 : 0);
        if (atlas == nullptr || output == nullptr || system->atlasOffsetX < 0 || system->atlasOffsetY < 0 ||
            system->atlasOffsetX + width > atlas->atlasSize || system->atlasOffsetY + height > atlas->atlasSize)
            return nullptr;
        texels.assign(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
        if (!output->GetPixels(system->atlasOffsetX, system->atlasOffsetY, width, height, 0, texels.data()))
            return nullptr;
    }
    else if (chunksX * chunksY == 1)
    {
        if (!GetDebugTexels(systemGuid, type, width, height, texels))
            return nullptr;
    }
    else
    {
        // Chunk (x, y) of the terrain, the system x + y chunksX after its first, at column x and
        // row y of the grid; every chunk must give texels of one size.
        const int first = mapping.FindSystemIndex(systemGuid);
        int chunkWidth = 0, chunkHeight = 0;
        for (int y = 0; y < chunksY; ++y)
            for (int x = 0; x < chunksX; ++x)
            {
                // With the first system at 5 and three chunks in a row, chunk (1, 2) is system 5 +
                // 2 * 3 + 1 = 12.
                const size_t index = size_t(first) + size_t(y) * size_t(chunksX) + size_t(x);
                if (first < 0 || index >= mapping.m_Systems.size())
                    return nullptr;
                int w = 0, h = 0;
                std::vector<ColorRGBA32> chunk;
                if (!GetDebugTexels(mapping.m_Systems[index].inputSystemHash, type, w, h, chunk) ||
                    (x + y > 0 && (w != chunkWidth || h != chunkHeight)))
                    return nullptr;
                // Only the first chunk has x + y equal to 0. It fixes the chunk size and makes
                // room for the whole grid before anything is copied.
                if (x + y == 0)
                {
                    chunkWidth = w;
                    chunkHeight = h;
                    width = w * chunksX;
                    height = h * chunksY;
                    texels.assign(size_t(width) * size_t(height), ColorRGBA32(0, 0, 0, 0));
                }
                // Each chunk row lands in its own part of the wide image. With chunks of 64 by 32
                // in a grid two wide, row 0 of chunk (1, 1) starts at 32 * 128 + 64 = 4160.
                for (int row = 0; row < h; ++row)
                    std::copy(chunk.begin() + std::ptrdiff_t(row) * w, chunk.begin() + std::ptrdiff_t(row + 1) * w,
                              texels.begin() + std::ptrdiff_t(y * h + row) * width + std::ptrdiff_t(x) * w);
            }
    }
    Texture2D* texture = CreateGITexture2D(width, height, 4, type == 2 || type == 3 ? 2 : 0,
                                           Format("Kavri GI textype:%d (%dx%d)", type, width, height).c_str());
    texture->SetPixels32(0, texels.data(), int(texels.size()));
    texture->Apply(false, false);
    if (type == 1 || type == 2 || type == 7)
        texture->SetFilterMode(0);
    return texture;
}

// Only queues the renderer's system; the drawing happens in the next Update. True therefore means
// that the request was accepted, not that the materials have changed.
bool EnlightenRuntimeManager::UpdateMaterialsForRenderer(int rendererInstanceID)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const Hash128 guid = settings->GetSceneMapping().GetInputSystemHash(rendererInstanceID);
    if (!guid.IsValid())
        return false;
    m_MaterialRequests.push_back(guid);
    return true;
}

// Queues the chunk systems touched by a rectangle given in fractions of the terrain, from 0 to 1.
// A terrain without chunks is treated as an ordinary renderer. Once chunks are found the result is
// true, even if the rectangle touches none of them.
bool EnlightenRuntimeManager::UpdateMaterialsForTerrain(int terrainInstanceID, float x, float y, float width,
                                                        float height)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    int first = 0, chunksX = 0, chunksY = 0;
    if (!mapping.FindTerrainChunks(terrainInstanceID, first, chunksX, chunksY))
        return UpdateMaterialsForRenderer(terrainInstanceID);
    // Turns a range of fractions into a half-open range of chunks. With four chunks, 0.25 to 0.75
    // gives floor(1) = 1 and ceil(3) = 3, so chunks 1 and 2. Values outside the terrain are
    // clamped, and a bound that is not finite becomes 0, because converting it to int would be
    // undefined.
    const auto span = [](float from, float to, int chunks, int& begin, int& end) {
        const float step = 1.0f / float(chunks);
        const float low = std::floor(from / step), high = std::ceil(to / step);
        begin = std::isfinite(low) ? int(std::clamp(low, 0.0f, float(chunks))) : 0;
        end = std::isfinite(high) ? int(std::clamp(high, 0.0f, float(chunks))) : 0;
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    span(x, x + width, chunksX, x0, x1);
    span(y, y + height, chunksY, y0, y1);
    for (int row = y0; row < y1; ++row)
        for (int column = x0; column < x1; ++column)
        {
            const int64_t system = int64_t(first) + int64_t(row) * chunksX + column;
            if (system >= 0 && system < int64_t(mapping.m_Systems.size()))
                m_MaterialRequests.push_back(mapping.m_Systems[size_t(system)].inputSystemHash);
        }
    return true;
}

// Overrides the emission of one renderer's patches with a single colour, sent to the kit at once
// and not through the request queue. It lasts until the meta pass renders the system's materials
// again. False means that the renderer, its system or the kit is missing, or that the kit refused
// the values.
bool EnlightenRuntimeManager::SetEmissive(int rendererInstanceID, const ColorRGBAf& color)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || m_Kit == nullptr)
        return false;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    const GIRendererInformation* record = mapping.FindRenderer(rendererInstanceID);
    const Hash128 guid = mapping.GetInputSystemHash(rendererInstanceID);
    const GIKit::SystemData* data = guid.IsValid() ? m_Kit->GetSystemData(ToKitGuid(guid)) : nullptr;
    if (record == nullptr || data == nullptr || data->atlasWidth == 0 || data->atlasHeight == 0)
        return false;
    std::vector<GIKit::Rgb> emission = *m_Kit->GetSystemEmission(ToKitGuid(guid));
    // The list must have one entry for each patch, since the loop below writes by patch index.
    emission.resize(data->patches.size());
    const ColorRGBAf linear = GammaToLinearSpaceColor(color);
    // Negative, infinite and NaN channels become 0, so they cannot spread through the bounces.
    // Values above 1 are kept for bright emitters.
    const auto channel = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
    const GIKit::Rgb value{channel(linear.r), channel(linear.g), channel(linear.b)};
    // The renderer's patches: its instance's in the system's input workspace, else those inside
    // its rectangle of the system.
    const GIKit::InputInstance* instance = FindInputInstance(guid, record->instanceHash, data->patches.size());
    const Vector4f& st = record->dynamicLightmapSTInSystem;
    for (size_t i = 0; i < data->patches.size(); ++i)
    {
        const float u = (float(data->patches[i].texelX) + 0.5f) / float(data->atlasWidth);
        const float v = (float(data->patches[i].texelY) + 0.5f) / float(data->atlasHeight);
        // An instance with first patch 10 and count 5 owns patches 10 to 14. Subtracting after the
        // lower test avoids a sum that could overflow. Without an instance the same centre test as
        // in SetMaterialColors decides.
        const bool mine = instance != nullptr
                              ? i >= instance->firstPatch && i - instance->firstPatch < instance->patchCount
                              : u >= st.z && u < st.z + st.x && v >= st.w && v < st.w + st.y;
        if (mine)
            emission[i] = value;
    }
    if (!m_Kit->SetSystemEmission(ToKitGuid(guid), emission))
        return false;
    ++m_MaterialVersion;
    return true;
}

bool EnlightenRuntimeManager::SetEmissive(const Renderer& renderer, const ColorRGBAf& color)
{
    return SetEmissive(renderer.GetInstanceID(), color);
}

// Finds the patch range of one instance in the system's stored input workspace. A workspace made
// for another number of patches is rejected as a whole, because its ranges would point at the
// wrong patches. The pointer leads into the data store and ends with the system's data.
const GIKit::InputInstance* EnlightenRuntimeManager::FindInputInstance(const Hash128& systemGuid,
                                                                       const Hash128& instanceHash, size_t patchCount)
{
    const auto found = m_GuidToData.find(systemGuid);
    const RadiosityData* data = found != m_GuidToData.end() ? m_DataStore.FindSystem(found->second) : nullptr;
    if (data == nullptr || data->inputWorkspace == nullptr || data->inputWorkspace->systemPatchCount != patchCount)
        return nullptr;
    const GIKit::Guid hash = ToKitGuid(instanceHash);
    for (const GIKit::InputInstance& instance : data->inputWorkspace->instances)
        if (instance.hash == hash)
            return &instance;
    return nullptr;
}

// Returns to the state before any scene was loaded, but keeps the thread group and, if there was a
// kit, puts a fresh one in its place. The order matters: the kit gives up its systems and probe
// sets and is flushed before the data store and the textures are released.
void EnlightenRuntimeManager::Reset()
{
    GIRuntimeManagerBase::ResetState();
    if (m_Kit != nullptr)
    {
        for (const GISystemStateEntry& entry : m_CurrentSystems.Entries())
            m_Kit->RemoveSystem(ToKitGuid(entry.guid));
        RemoveAllProbeSets(); // and flushes: the kit holds nothing of the data released below
        // The lights go with the light state, which the next frame sends again.
        MakeKit();
        // The new kit has not been given the bounce scale yet, so the next SetWorkerProperties
        // must not take the old values as applied.
        m_WorkerPropertiesApplied = false;
        m_WorkerProperties = GIWorkerProperties();
    }
    m_EnvironmentGuid = Hash128(~uint64_t(0), ~uint64_t(0));
    m_DataStore.Clear();
    DestroySystemTextures();
    m_GuidToData.clear();
    // Pending requests name systems of the scene being dropped.
    m_MaterialRequests.clear();
    m_CurrentSystems.Clear();
    m_CurrentProbeSets.Clear();
    m_ProbeSetGuidToData.clear();
    DetachProbeOutput();
}

// The list must exist before the manager is made, because the constructor enters itself there. A
// second call keeps the existing manager.
void CreateEnlightenRuntimeManager()
{
    CreateGIManagerList();
    if (s_RuntimeManager == nullptr)
        s_RuntimeManager = new EnlightenRuntimeManager();
    SetIEnlighten(s_RuntimeManager);
}

void DestroyEnlightenRuntimeManager()
{
    // Withdrawn first, so nobody reaches the manager while it goes.
    SetIEnlighten(nullptr);
    delete s_RuntimeManager;
    s_RuntimeManager = nullptr;
    // The list goes last, since the manager's destructor still removes itself from it.
    DestroyGIManagerList();
}

bool HasEnlightenRuntimeManager() { return s_RuntimeManager != nullptr; }

EnlightenRuntimeManager* GetEnlightenRuntimeManager() { return s_RuntimeManager; }
