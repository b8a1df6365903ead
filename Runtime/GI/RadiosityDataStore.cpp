#include "Runtime/GI/RadiosityDataStore.h"
#include <string>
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

void RadiosityDataStore::LoadSystemData(const KavriStr& directory, const std::vector<Hash128>& hashes)
{
    for (const Hash128& hash : hashes)
    {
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
            const bool ecmRead = rnt && ReadStoreFile(directory, hash, "ecm",
                                                      [&](const std::vector<uint8_t>& bytes, std::string& error) {
                                                          return ParseEcmData(bytes.data(), bytes.size(), *ecm, error);
                                                      });
            if (rnt && ecmRead)
            {
                data.directionality = std::move(directionality);
                data.ecm = std::move(ecm);
                m_LoadedSystems.Add(hash);
            }
            else
            {
                m_Systems.erase(hash);
                ok = false;
            }
        }
        if (!ok)
            ErrorString(Format("Failed loading system data for hash: 0x%s", Hash128ToString(hash).c_str()));
    }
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
        entry.second.albedoBuffer = {};
        entry.second.emissionBuffer = {};
    }
}

void RadiosityDataStore::Clear()
{
    m_Systems.clear();
    m_LoadedSystems.Clear();
}
