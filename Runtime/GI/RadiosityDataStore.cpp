/*
 * Loads precomputed GI files into entries keyed by hash, one map for systems and one for probe
 * sets, and keeps lists of the hashes loaded. Each file is read whole, parsed into a fresh object
 * and stored only when the parse succeeds. A system entry is built up file by file and can be
 * partial, so users of FindSystem must allow for missing parts. Albedo and emission buffers are
 * made on demand from the core's atlas size. Probe set hashes wait in a list of new ones until
 * they are merged into the loaded ones.
 */
#include "Runtime/GI/RadiosityDataStore.h"
#include <string>
#include "External/GIKit/GIKitDataFiles.h"
#include "External/GIKit/GIKitSystemFile.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
// Reads and parses one file of the hash; logs "Failed reading from: '<file>'." (and what is
// wrong with it) when it does not parse.
template<class Parse>
bool ReadStoreFile(const KavriStr& directory, const Hash128& hash, const KavriStr& extension, Parse parse)
{
    const KavriStr path = GetGIDataFilePath(hash, extension);
    std::vector<uint8_t> bytes;
    // A file that cannot be read returns here, without the parse messages below.
    if (!ReadGIDataFile(directory, path, bytes))
        return false;
    std::string error;
    if (parse(bytes, error))
        return true;
    ErrorString(Format("Failed reading from: '%s'.\n", path.c_str()));
    ErrorString(KavriStr(error.c_str()));
    return false;
}
} // namespace

bool RadiosityData::GetAlbedoSize(int& width, int& height) const
{
    // The size comes from the core, so without one there are no material buffers either, and both
    // getters return null.
    if (!hasCore)
        return false;
    width = int(core.atlasWidth);
    height = int(core.atlasHeight);
    return true;
}

bool RadiosityData::EnsureMaterialBuffers()
{
    int width = 0, height = 0;
    if (!GetAlbedoSize(width, height))
        return false;
    const size_t texels = size_t(width) * size_t(height);
    // Both buffers are kept at one value a texel, 2048 for a 64 x 32 atlas. If either size
    // differs, both are zeroed, so they always match each other; at the right size their contents
    // are left alone.
    if (albedoBuffer.size() != texels || emissionBuffer.size() != texels)
    {
        albedoBuffer.assign(texels, 0u);
        emissionBuffer.assign(texels, 0u);
    }
    return true;
}

std::vector<uint32_t>* RadiosityData::GetAlbedoBuffer() { return EnsureMaterialBuffers() ? &albedoBuffer : nullptr; }

std::vector<uint32_t>* RadiosityData::GetEmissionBuffer()
{
    return EnsureMaterialBuffers() ? &emissionBuffer : nullptr;
}

namespace
{
// A kit file read into a new object of the data kind, or null (with the reader's messages).
template<class T, class Reader>
std::unique_ptr<T> ReadKitFile(const KavriStr& directory, const Hash128& hash, const KavriStr& extension, Reader reader)
{
    auto read = std::make_unique<T>();
    const bool ok =
        ReadStoreFile(directory, hash, extension, [&](const std::vector<uint8_t>& bytes, std::string& error) {
            return reader(bytes.data(), bytes.size(), *read, error);
        });
    // On failure the partly filled object is dropped here and the caller sees null.
    return ok ? std::move(read) : nullptr;
}
} // namespace

void RadiosityDataStore::LoadSystemData(const KavriStr& directory, const std::vector<Hash128>& hashes)
{
    for (const Hash128& hash : hashes)
    {
        // Every file is read even when an earlier one failed, so each names its own fault.
        bool allRead = true;
        // The map's operator[] runs only after a successful read, so a failed file adds no entry
        // and leaves what an earlier load stored.
        if (auto workspace = ReadKitFile<GIKit::InputWorkspace>(directory, hash, GetGIPlatformExtension("iws"),
                                                                GIKit::ReadInputWorkspaceFile))
            m_Systems[hash].inputWorkspace = std::move(workspace);
        else
            allRead = false;
        if (auto visibility = ReadKitFile<GIKit::Visibility>(directory, hash, "vis", GIKit::ReadVisibilityFile))
            m_Systems[hash].visibility = std::move(visibility);
        else
            allRead = false;

        // Parsed into locals first, so a bad core file does not touch the entry.
        GIKit::Guid guid;
        GIKit::SystemData core;
        bool ok = ReadStoreFile(directory, hash, GetGIPlatformExtension("rsc"),
                                [&](const std::vector<uint8_t>& bytes, std::string& error) {
                                    return GIKit::ReadSystemCoreFile(bytes.data(), bytes.size(), guid, core, error);
                                });
        if (ok)
        {
            RadiosityData& data = m_Systems[hash];
            data.hasCore = true;
            data.guid = guid;
            data.core = std::move(core);
            auto directionality = std::make_unique<GIDirectionalityTexture>();
            auto ecm = std::make_unique<GIEcmData>();
            const bool rnt =
                ReadStoreFile(directory, hash, "rnt", [&](const std::vector<uint8_t>& bytes, std::string& error) {
                    return ParseDirectionalityTexture(bytes.data(), bytes.size(), *directionality, error);
                });
            // The ecm file is tried only once the rnt file has parsed; the two are stored together
            // or not at all.
            const bool ecmRead = rnt && ReadStoreFile(directory, hash, "ecm",
                                                      [&](const std::vector<uint8_t>& bytes, std::string& error) {
                                                          return ParseEcmData(bytes.data(), bytes.size(), *ecm, error);
                                                      });
            if (rnt && ecmRead)
            {
                data.directionality = std::move(directionality);
                data.ecm = std::move(ecm);
                // A system counts as loaded once its rsc, rnt and ecm files have parsed; a failed
                // iws, vis or taw file is logged but does not keep it off this list.
                m_LoadedSystems.Add(hash);
            }
            else
            {
                // A core without both companion files is not kept: the whole entry goes, with any
                // workspace and visibility stored above. The reference `data` is dead from here
                // on.
                m_Systems.erase(hash);
                ok = false;
            }
        }
        allRead = allRead && ok;

        if (auto material =
                ReadKitFile<GIKit::AlbedoMaterialData>(directory, hash, "taw", GIKit::ReadAlbedoMaterialFile))
            m_Systems[hash].albedoMaterial = std::move(material);
        else
            allRead = false;
        if (!allRead)
            ErrorString(Format("Failed loading system data for hash: 0x%s", Hash128ToString(hash).c_str()));
    }
}

bool RadiosityDataStore::LoadProbeSetData(const KavriStr& directory, const Hash128& hash)
{
    auto core =
        ReadKitFile<GIKit::ProbeSetCore>(directory, hash, GetGIPlatformExtension("rpc"), GIKit::ReadProbeSetCoreFile);
    // A failed read leaves a probe set already stored under this hash in place.
    if (core == nullptr)
        return false;
    m_ProbeSets[hash] = std::move(*core);
    // Listed as new until MergeNewlyLoadedProbeSets runs, though FindProbeSet returns it at once.
    m_NewlyLoadedProbeSets.Add(hash);
    return true;
}

const GIKit::ProbeSetCore* RadiosityDataStore::FindProbeSet(const Hash128& hash) const
{
    const auto found = m_ProbeSets.find(hash);
    // The pointer leads into the map, so it must not be used after Clear.
    return found != m_ProbeSets.end() ? &found->second : nullptr;
}

void RadiosityDataStore::MergeNewlyLoadedProbeSets()
{
    for (const Hash128& hash : m_NewlyLoadedProbeSets.Entries())
        m_LoadedProbeSets.Add(hash);
    m_NewlyLoadedProbeSets.Clear();
}

RadiosityData* RadiosityDataStore::FindSystem(const Hash128& hash)
{
    const auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? &found->second : nullptr;
}

void RadiosityDataStore::ReleaseMaterialBuffers()
{
    for (auto& entry : m_Systems)
    {
        // Emptying the buffers makes their size differ from the atlas, so the next getter call
        // builds them again, filled with zeros. Pointers got earlier still lead to these vectors,
        // which are now empty.
        entry.second.albedoBuffer = {};
        entry.second.emissionBuffer = {};
    }
}

void RadiosityDataStore::Clear()
{
    // The hash lists are emptied together with the maps, so none is left naming an entry that is
    // gone.
    m_Systems.clear();
    m_LoadedSystems.Clear();
    m_ProbeSets.clear();
    m_LoadedProbeSets.Clear();
    m_NewlyLoadedProbeSets.Clear();
}
