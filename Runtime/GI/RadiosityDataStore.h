#pragma once
// The precomputed GI data of the loaded scene, by data hash: per system the kit's input workspace
// ("iws": which patches belong to which renderer's instance), visibility ("vis"), system core
// ("rsc": its GUID and its patches), albedo material data ("taw": each patch's texel in the
// material images), directionality texture ("rnt") and "ecm" data, and the material buffers the
// kit is handed (albedo and emission, one RGBA32 texel each per texel of the system's output);
// per probe set its core ("rpc": its probes' positions). The kit's files are read by the kit's
// readers (GIKitDataFiles.h, GIKitSystemFile.h), which check every count before they allocate.
// A system whose core, directionality and "ecm" data all read is in the loaded set; one whose
// "rnt" or "ecm" file fails is dropped whole (but for its albedo material data, read after);
// a missing "iws", "vis" or "taw" file leaves the system loaded without that data, with the
// system's error message.
//
// Main thread only. The kit holds its own copy of what it is given, so the store may be cleared
// once the kit's systems are removed.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitTypes.h"
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIHashSets.h"

struct RadiosityData
{
    std::unique_ptr<GIKit::InputWorkspace> inputWorkspace;
    std::unique_ptr<GIKit::Visibility> visibility;
    std::unique_ptr<GIKit::AlbedoMaterialData> albedoMaterial;
    bool hasCore = false;
    GIKit::Guid guid; // the core's first 16 bytes
    GIKit::SystemData core;
    std::unique_ptr<GIDirectionalityTexture> directionality;
    std::unique_ptr<GIEcmData> ecm;
    std::vector<uint32_t> albedoBuffer, emissionBuffer;

    // The system's output size; false without a core.
    bool GetAlbedoSize(int& width, int& height) const;
    // Both buffers, made (zeroed) when the asked one is missing; null without a core.
    std::vector<uint32_t>* GetAlbedoBuffer();
    std::vector<uint32_t>* GetEmissionBuffer();

private:
    bool EnsureMaterialBuffers();
};

class RadiosityDataStore
{
public:
    // Reads the files of each system hash from the GI data directory; logs "Failed loading system
    // data for hash: 0x<hash>" for each system some file of which failed.
    void LoadSystemData(const KavriStr& directory, const std::vector<Hash128>& hashes);
    RadiosityData* FindSystem(const Hash128& hash);
    SortedHashSet& GetLoadedSystems() { return m_LoadedSystems; }
    // Reads the probe set core ("rpc") of the hash; on success it replaces the hash's core and the
    // hash joins the newly loaded probe sets.
    bool LoadProbeSetData(const KavriStr& directory, const Hash128& hash);
    const GIKit::ProbeSetCore* FindProbeSet(const Hash128& hash) const;
    SortedHashSet& GetLoadedProbeSets() { return m_LoadedProbeSets; }
    SortedHashSet& GetNewlyLoadedProbeSets() { return m_NewlyLoadedProbeSets; }
    // The newly loaded probe sets join the loaded ones.
    void MergeNewlyLoadedProbeSets();
    void ReleaseMaterialBuffers();
    void Clear();

private:
    SortedHashSet m_LoadedSystems;
    std::map<Hash128, RadiosityData> m_Systems;
    SortedHashSet m_LoadedProbeSets;
    SortedHashSet m_NewlyLoadedProbeSets;
    std::map<Hash128, GIKit::ProbeSetCore> m_ProbeSets;
};
