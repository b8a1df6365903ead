// Loading asset bundles from content streams.
#include "Runtime/AssetBundles/AssetBundleLoading.h"

#include <cstdio>
#include <mutex>
#include <vector>
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleFileNames.h"
#include "Runtime/AssetBundles/AssetBundleUnloading.h"
#include "Runtime/AssetBundles/CachedBundleFolder.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/AssetBundles/LoadedBundleRegistry.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveRedirectFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"

namespace
{
// The persistent manager's options for a bundle's serialized file.
const int kBundleFileStreamOptions = 256;

// Fills the single %s of a message; the format must hold no other conversion. The buffer has room
// for the whole format, the name and the terminator, and the two characters of %s drop out, so the
// text is not cut: "Bundle '%s'" (11) with "abc" (3) gets 15 bytes and needs 13.
KavriStr Format(const char* format, const KavriStr& name)
{
    std::vector<char> text(std::char_traits<char>::length(format) + name.size() + 1);
    std::snprintf(text.data(), text.size(), format, name.c_str());
    return KavriStr(text.data());
}

// The marker may stand anywhere in the last path component of either of the first two entries, not
// just at its start. An empty directory gives false here and in IsCustomBundleStream, which
// ExtractAssetBundle relies on before it takes directory[0].
bool IsBuildPlayerStream(const std::vector<WebStreamFileEntry>& directory)
{
    if (directory.empty())
        return false;
    if (GetLastPathNameComponent(directory[0].name).find("BuildPlayer-") != KavriStr::npos)
        return true;
    return directory.size() > 1 && GetLastPathNameComponent(directory[1].name).find("BuildPlayer-") != KavriStr::npos;
}

bool IsCustomBundleStream(const std::vector<WebStreamFileEntry>& directory)
{
    if (directory.empty())
        return false;
    const KavriStr first = GetLastPathNameComponent(directory[0].name);
    return first.find("CustomAssetBundle") != KavriStr::npos || first.find("CAB") != KavriStr::npos;
}

void UnloadStreamFiles(const std::vector<KavriStr>& paths)
{
    PersistentManager& manager = GetPersistentManager();
    for (const KavriStr& path : paths)
        manager.UnloadStream(path, true);
}

// The types a file records without type trees must hash as this player's do.
bool CheckTypeCompatibility(const KavriStr& path, const KavriStr& bundleName, KavriStr& message)
{
    SerializedFile* file = GetPersistentManager().GetSerializedFile(path);
    // A file that is not loaded, or that carries type trees, passes without a look at its hashes.
    if (file == nullptr || file->HasTypeTrees())
        return true;
    const BuildSettings* settings = GetBuildSettingsPtr();
    for (const auto& [typeID, type] : file->GetTypeMap())
    {
        // A negative type ID marks a script type, looked up by its script ID; the others go by
        // class ID. Without build settings the expected hash is a default Hash128, so a recorded
        // hash passes only if it equals that default. The first mismatch decides.
        const Hash128 expected = settings == nullptr ? Hash128()
                                 : typeID < 0        ? settings->GetScriptHash(type.scriptID)
                                                     : settings->GetClassHash(typeID);
        if (expected == type.typeHash)
            continue;
        message = Format(typeID < 0 ? "The AssetBundle '%s' could not be loaded because it references scripts that "
                                      "are not compatible with the currently loaded ones. Rebuild the AssetBundle to "
                                      "fix this error."
                                    : "The AssetBundle '%s' could not be loaded because it contains run-time classes "
                                      "of incompatible version. Rebuild the AssetBundle to fix this error.",
                         bundleName);
        return false;
    }
    return true;
}

AssetBundle* FindAssetBundleObjectInFile(const KavriStr& path)
{
    PersistentManager& manager = GetPersistentManager();
    for (const int64_t localIdentifier : {int64_t(1), int64_t(2)})
    {
        // The first identifier whose class is AssetBundle ends the search, even if the cast below
        // gives null; identifier 2 is tried only when 1 is of another class.
        if (manager.GetSerializedClassID(path, localIdentifier) != ClassID(AssetBundle))
            continue;
        const int instanceID = manager.GetInstanceIDFromPathAndFileID(path, localIdentifier);
        return dynamic_pptr_cast<AssetBundle>(PPtrToObject(instanceID));
    }
    return nullptr;
}

// Every file of a bundle from a memory stream answers to its archive path, as the files of a
// mounted bundle file do (a bundle file's archive serves its paths itself).
void MapStreamFilesIntoArchivePaths(const AssetBundle& bundle)
{
    const WebStream* stream = bundle.GetWebStream();
    const WebStreamFileWriter* writer = stream != nullptr ? stream->GetWriter() : nullptr;
    // A bundle with no stream attached has a null writer and stops here as well, so
    // FinishLoadingAssetBundle can call this for archive-backed bundles too.
    if (writer == nullptr || (writer->GetKind() != kLzmaToMemory && writer->GetKind() != kRawToMemory))
        return;
    // The lock stays held while the redirects are added, because the loop walks the writer's own
    // directory and not a copy.
    std::lock_guard<std::mutex> lock(writer->GetDirectoryMutex());
    const std::vector<WebStreamFileEntry>& directory = writer->GetDirectory();
    if (directory.empty() || GetArchiveMountName(directory[0].name).empty())
        return;
    const KavriStr prefix = GetArchivePathPrefix(directory[0].name);
    // With a first file "CAB-1", the entry "CAB-1.resource" is redirected from
    // "archive:/CAB-1/CAB-1.resource" to the path the writer stored it under.
    for (const WebStreamFileEntry& entry : directory)
        GetArchiveFileSystemHandler().AddRedirect(prefix + entry.name, entry.path);
}

// The common end of ExtractAssetBundle, which passes a stream, and LoadAssetBundleFromFile, which
// passes an archive; the bundle's serialized files must already be open. Both sources are attached
// before the compatibility check, so a refused bundle reaches UnloadAssetBundle already holding
// them. Registration comes after the check, so a refused bundle is not entered in the registry.
AssetBundle* FinishLoadingAssetBundle(const KavriStr& name, const KavriStr& mainPath, ArchiveStorageReader* archive,
                                      WebStream* stream, bool check)
{
    AssetBundle* bundle = FindAssetBundleObjectInFile(mainPath);
    if (bundle == nullptr)
    {
        // No index in the main file: an empty bundle, which the runtime check refuses.
        bundle = static_cast<AssetBundle*>(Object::Produce(ClassID(AssetBundle)));
        bundle->Reset();
        bundle->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Zero is below the limit of 1 tested further down. The refusal depends on `check`:
        // without it this empty bundle is registered and returned like any other.
        bundle->m_RuntimeCompatibility = 0;
    }
    if (ArchiveStorageReader* previous = bundle->GetArchiveStorage(); previous != nullptr && previous != archive)
    {
        // The handler lets go of the old archive before it is deleted, so it does not keep a
        // dangling pointer. The comparison with `archive` above keeps the reader now being
        // attached from being deleted.
        GetArchiveFileSystemHandler().RemoveArchive(previous);
        delete previous;
    }
    bundle->SetArchiveStorage(archive);
    if (stream != nullptr)
        bundle->AttachWebStream(stream);
    if (check && bundle->m_RuntimeCompatibility < 1)
    {
        ErrorString(Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                           "version of the Kavri runtime. Rebuild the AssetBundle to fix this error.",
                           name)
                        .c_str());
        UnloadAssetBundle(*bundle, true);
        return nullptr;
    }
    LoadedBundleRegistry::Register(*bundle);
    MapStreamFilesIntoArchivePaths(*bundle);
    return bundle;
}
} // namespace

// Works in stages: return the bundle already made, judge the names, open the serialized files
// under the manager's lock, then let FinishLoadingAssetBundle find the bundle object. A non-empty
// `failure` skips the remaining stages and is logged once the lock is released. The stream must
// have finished; LoadAssetBundleFromMemory and AssetBundleCreateRequest wait for it first.
AssetBundle* ExtractAssetBundle(WebStream* stream, const KavriStr& name, bool check)
{
    if (stream == nullptr || stream->GetWriter() == nullptr)
        return nullptr;
    std::vector<WebStreamFileEntry> directory;
    {
        WebStreamFileWriter& writer = *stream->GetWriter();
        std::lock_guard<std::mutex> lock(writer.GetDirectoryMutex());
        // The copy lets the mutex go at once. It must not be held to the end, since
        // MapStreamFilesIntoArchivePaths locks the same std::mutex, which one thread cannot lock
        // twice.
        directory = writer.GetDirectory();
    }
    if (!directory.empty() && stream->GetAssetBundleInstanceID() != 0)
    {
        // If the object behind the ID is gone the cast gives null, and the bundle is extracted
        // again from the same stream.
        if (AssetBundle* made = dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(stream->GetAssetBundleInstanceID())))
            return made;
    }
    // Passing this test also proves that the directory is not empty, which the use of directory[0]
    // below needs.
    if (!IsBuildPlayerStream(directory) && !IsCustomBundleStream(directory))
    {
        ErrorString("The kavri3d file is not a valid AssetBundle.");
        return nullptr;
    }
    // A stream that failed part-way has files that were never written: nothing to open.
    if (stream->HasError())
    {
        ErrorString(Format("The AssetBundle '%s' could not be loaded: ", name).append(stream->GetErrorText()).c_str());
        return nullptr;
    }

    PersistentManager& manager = GetPersistentManager();
    const KavriStr prefix = GetArchivePathPrefix(directory[0].name);
    KavriStr failure;
    std::vector<KavriStr> opened;
    {
        PersistentManagerAutoLock lock(manager);
        // Every name is tested before the first file is opened, so a clash is found while `opened`
        // is still empty and there is nothing to undo. Names that will not be opened as serialized
        // files are tested too.
        for (const WebStreamFileEntry& file : directory)
        {
            if (manager.IsFileLoaded(prefix + file.name))
            {
                failure = Format("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files "
                                 "are already loaded",
                                 name);
                break;
            }
        }
        for (size_t index = 0; failure.empty() && index < directory.size(); ++index)
        {
            const WebStreamFileEntry& file = directory[index];
            if (!IsSerializedFileName(file.name))
                continue;
            // The first path is the one the file is known by, the second the one its data is read
            // from. An entry without a data path counts as a failure.
            if (file.path.empty() || !manager.LoadFileStream(prefix + file.name, file.path, kBundleFileStreamOptions))
            {
                failure = Format("The AssetBundle '%s' can't be loaded because it was not built with the right version "
                                 "or build target.",
                                 name);
                break;
            }
            // Only files that did open are listed, so the rollback below closes this call's files
            // and not those of another bundle.
            opened.push_back(prefix + file.name);
        }
        if (failure.empty() && check)
        {
            for (const KavriStr& path : opened)
                if (!CheckTypeCompatibility(path, name, failure))
                    break;
        }
        // Rolled back under the same lock, so a thread waiting for it does not meet the files of a
        // bundle that failed.
        if (!failure.empty())
            UnloadStreamFiles(opened);
    }
    if (!failure.empty())
    {
        ErrorString(failure.c_str());
        return nullptr;
    }
    // The AssetBundle object is looked for in the first directory entry only, so the order of the
    // directory matters.
    return FinishLoadingAssetBundle(name, prefix + directory[0].name, nullptr, stream, check);
}

// `error` doubles as the failure flag, so it must be empty on entry: leftover text would unload
// the files just opened and give null. `fatal` is reset here and needs no preparation.
AssetBundle* LoadAssetBundleFromCacheFolder(const KavriStr& folder, const std::vector<KavriStr>& fileNames,
                                            const Hash128& hash, const KavriStr& name, KavriStr& error, bool& fatal)
{
    fatal = false;
    if (fileNames.empty() || !IsBundleFileName(fileNames[0]))
    {
        error = "Cannot load cached AssetBundle. Cached file does not contain AssetBundle data.";
        return nullptr;
    }
    PersistentManager& manager = GetPersistentManager();
    const KavriStr prefix = GetArchivePathPrefix(fileNames[0]);
    std::vector<KavriStr> opened;
    {
        PersistentManagerAutoLock lock(manager);
        for (const KavriStr& fileName : fileNames)
        {
            const KavriStr path = prefix + fileName;
            // The extension is taken from the last path component, so the archive prefix does not
            // change the answer.
            if (!IsSerializedFileName(path))
                continue;
            // Tested file by file, so earlier files of this bundle may already be open when a
            // clash turns up; the rollback after the loop closes them.
            if (manager.IsFileLoaded(path))
            {
                error = "Cannot load cached AssetBundle. A file of the same name is already loaded from another "
                        "AssetBundle.";
                fatal = true;
                break;
            }
            if (!manager.LoadFileStream(path, AppendPathName(folder, fileName), kBundleFileStreamOptions))
            {
                // `fatal` stays false here: the stored file may be at fault, and a fresh download
                // may bring a usable one.
                error = "Cannot load cached AssetBundle.";
                break;
            }
            // Listed before the type check, so that a file the check refuses is unloaded with the
            // others.
            opened.push_back(path);
            if (!CheckTypeCompatibility(path, name, error))
            {
                fatal = true;
                break;
            }
        }
        if (!error.empty())
            UnloadStreamFiles(opened);
    }
    if (!error.empty())
        return nullptr;
    AssetBundle* bundle = FindAssetBundleObjectInFile(prefix + fileNames[0]);
    // Unlike in FinishLoadingAssetBundle, a missing AssetBundle object is an error and no empty
    // bundle takes its place. The rollback above has already been passed, so the files are
    // unloaded here.
    if (bundle == nullptr)
    {
        error = "Cannot load cached AssetBundle. Cached file does not contain AssetBundle data.";
        UnloadStreamFiles(opened);
        return nullptr;
    }
    // The bundle's files answer to their archive paths, as a stream's do.
    for (const KavriStr& fileName : fileNames)
        GetArchiveFileSystemHandler().AddRedirect(prefix + fileName, AppendPathName(folder, fileName));
    // From here on a failure is undone through UnloadAssetBundle and no longer through
    // UnloadStreamFiles, so the bundle is given its folder before the compatibility test.
    bundle->SetCachedFolder(new CachedBundleFolder(hash, fileNames, folder));
    GetCachingManager().GetCurrentCache().AddFolderInUse(folder);
    if (bundle->m_RuntimeCompatibility < 1)
    {
        error = Format("The AssetBundle '%s' could not be loaded because it is not compatible with this newer version "
                       "of the Kavri runtime. Rebuild the AssetBundle to fix this error.",
                       name);
        fatal = true;
        UnloadAssetBundle(*bundle, true);
        return nullptr;
    }
    LoadedBundleRegistry::Register(*bundle);
    return bundle;
}

// Until FinishLoadingAssetBundle is called, the reader belongs to this function and every failing
// path deletes it; after that the bundle holds it.
AssetBundle* LoadAssetBundleFromFile(const KavriStr& path)
{
    ArchiveStorageReader* reader = new ArchiveStorageReader();
    // A file of another kind may fail to parse before its signature is judged: the signature
    // still says what it is.
    const bool parsed = reader->Open(path);
    // A failed parse with an empty or "KavriRaw" signature is a broken header. Any other
    // signature, parsed or not, goes on to the message that quotes it.
    if (!parsed && (reader->GetSignature().empty() || reader->GetSignature() == "KavriRaw"))
    {
        delete reader;
        ErrorString("Error while reading AssetBundle header!");
        return nullptr;
    }
    if (reader->GetSignature() != "KavriRaw")
    {
        ErrorString(
            Format("This AssetBundle was not created with UncompressedAssetBundle flag, expected id 'KavriRaw', "
                   "got '%s'",
                   reader->GetSignature())
                .c_str());
        delete reader;
        return nullptr;
    }
    std::vector<KavriStr> names;
    for (const ArchiveNode& node : reader->GetNodes())
        names.push_back(node.path);
    if (names.empty() || !IsBundleFileName(names[0]))
    {
        ErrorString("The kavri3d file is not a valid AssetBundle.");
        delete reader;
        return nullptr;
    }
    // The same mount name goes into `prefix` below, so the archive's name and the paths opened
    // from it agree: "CAB-1" gives "CAB-1/" and "archive:/CAB-1/".
    reader->SetName(GetArchiveMountName(names[0]));

    PersistentManager& manager = GetPersistentManager();
    const KavriStr prefix = GetArchivePathPrefix(names[0]);
    KavriStr failure;
    std::vector<KavriStr> opened;
    {
        PersistentManagerAutoLock lock(manager);
        for (const KavriStr& name : names)
        {
            if (manager.IsFileLoaded(prefix + name))
            {
                failure = Format("The AssetBundle '%s' can't be loaded because another AssetBundle with the same files "
                                 "are already loaded.",
                                 path);
                break;
            }
        }
        // Mounted after the clash test and before the first open, because LoadFileStream below
        // gets the archive path as its data path too and can reach the file only through the
        // mounted archive.
        if (failure.empty())
            GetArchiveFileSystemHandler().AddArchive(reader);
        for (size_t index = 0; failure.empty() && index < names.size(); ++index)
        {
            if (!IsSerializedFileName(names[index]))
                continue;
            const KavriStr filePath = prefix + names[index];
            if (!manager.LoadFileStream(filePath, filePath, kBundleFileStreamOptions))
            {
                failure = Format("The AssetBundle '%s' can't be loaded because it was not built with the right version "
                                 "or build target.",
                                 path);
                break;
            }
            opened.push_back(filePath);
        }
        // The returned flag is not needed: a mismatch fills `failure`, which ends the loop.
        for (size_t index = 0; failure.empty() && index < opened.size(); ++index)
            CheckTypeCompatibility(opened[index], path, failure);
        if (!failure.empty())
        {
            // The files are closed while their archive is still mounted, and the reader is deleted
            // only after it has left the handler; the other order would leave open files on a
            // freed reader.
            UnloadStreamFiles(opened);
            GetArchiveFileSystemHandler().RemoveArchive(reader);
        }
    }
    if (!failure.empty())
    {
        delete reader;
        ErrorString(failure.c_str());
        return nullptr;
    }
    return FinishLoadingAssetBundle(path, prefix + names[0], reader, nullptr, true);
}

namespace
{
// A stream fed with the whole bundle, or null (with the error logged) when the bytes hold no
// content stream header. The caller holds one reference.
WebStream* StartStreamFromMemory(const uint8_t* bytes, size_t length)
{
    WebStreamHeader header;
    // A header that is merely cut short is refused as well, since no more bytes will follow. The
    // stream is created only after this test, so there is nothing to release on failure.
    if (ParseWebStreamHeader(header, bytes, bytes + length) != kWebStreamHeaderComplete)
    {
        ErrorString("The AssetBundle is incomplete and error happens when parsing the AssetBundle header.");
        return nullptr;
    }
    WebStream* stream = new WebStream(0);
    // This is the reference the caller must give back: LoadAssetBundleFromMemory does so after
    // extraction, AssetBundleCreateRequest in its destructor.
    stream->Retain();
    stream->FeedData(bytes, length, true);
    return stream;
}
} // namespace

AssetBundle* LoadAssetBundleFromMemory(const uint8_t* bytes, size_t length, bool check)
{
    if (bytes == nullptr || length == 0)
        return nullptr;
    WebStream* stream = StartStreamFromMemory(bytes, length);
    if (stream == nullptr)
        return nullptr;
    // Extraction reads the stream's directory and opens its files, so the unpacking has to be over
    // first.
    stream->WaitUntilDone();
    AssetBundle* bundle = ExtractAssetBundle(stream, "<unknown>", check);
    stream->Release();
    return bundle;
}

AssetBundleCreateRequest* AssetBundleCreateRequest::Create(const uint8_t* bytes, size_t length)
{
    AssetBundleCreateRequest* request = new AssetBundleCreateRequest();
    request->m_Stream = bytes != nullptr && length > 0 ? StartStreamFromMemory(bytes, length) : nullptr;
    // A request without a stream must not reach the queue, because Perform uses m_Stream without a
    // null test. It is marked finished here instead, and m_BundleInstanceID stays 0.
    if (request->m_Stream == nullptr)
    {
        request->SetProgress(1.0f);
        request->SetState(kThreadedPartDone);
        request->SetState(kFinished);
        return request;
    }
    GetPreloadManager().AddToQueue(request);
    return request;
}

AssetBundleCreateRequest::~AssetBundleCreateRequest()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
}

float AssetBundleCreateRequest::GetProgress() const
{
    // A finished request reports 1 whatever its stream says, so a stream that stopped part-way
    // does not leave it below 1.
    if (m_Stream == nullptr || IsDone())
        return 1.0f;
    return m_Stream->GetProgress();
}

void AssetBundleCreateRequest::Perform() { m_Stream->WaitUntilDone(); }

void AssetBundleCreateRequest::IntegrationComplete()
{
    // The flag is read only now, so DisableCompatibilityChecks still counts after Create as long
    // as it is called before this step.
    AssetBundle* bundle = ExtractAssetBundle(m_Stream, "<unknown>", m_CheckCompatibility);
    m_BundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
}

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() const
{
    // The ID is looked up on each call and no pointer is kept, so a bundle destroyed in the
    // meantime gives null and not a dangling pointer.
    return dynamic_pptr_cast<AssetBundle>(Object::IDToPointer(m_BundleInstanceID));
}
