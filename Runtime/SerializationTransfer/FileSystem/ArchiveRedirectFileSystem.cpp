#include "Runtime/SerializationTransfer/FileSystem/ArchiveRedirectFileSystem.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"
#include "Runtime/SerializationTransfer/FileSystem/PathPrefix.h"

namespace
{
ArchiveRedirectFileSystem* s_Front = nullptr;

// Redirects may point under "archive:/" again; a chain longer than this (a cycle) binds to
// the archive handler instead of recursing without end.
const int kMaxRedirectDepth = 8;
thread_local int t_RedirectDepth = 0;

bool IsInMountedList(FileSystemHandler* handler)
{
    if (!IsFileSystemCreated())
        return false;
    const dynamic_array<FileSystemHandler*>& mounted = GetFileSystem().GetMounted();
    return std::find(mounted.begin(), mounted.end(), handler) != mounted.end();
}

RegisterRuntimeInitializeAndCleanup s_FrontCleanup(nullptr, &DestroyArchiveFileSystemHandler);
}

ArchiveRedirectFileSystem::ArchiveRedirectFileSystem(const char* prefix)
    : m_Archives(nullptr), m_Prefix(prefix), m_Registered(false)
{
}

ArchiveRedirectFileSystem::~ArchiveRedirectFileSystem()
{
    if (IsInMountedList(this))
        GetFileSystem().RemoveHandler(this);
    m_Registered = false;
    if (m_Archives != nullptr)
        KAVRI_DELETE(m_Archives, kMemFile);
    m_Archives = nullptr;
}

void ArchiveRedirectFileSystem::Register()
{
    // The flag alone could be stale when the file system was recreated meanwhile.
    if (!m_Registered || !IsInMountedList(this))
    {
        if (IsFileSystemCreated())
            GetFileSystem().AddHandler(this);
        m_Registered = true;
    }
}

bool ArchiveRedirectFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    Register();
    if (m_Archives == nullptr)
        m_Archives = KAVRI_NEW(ArchiveFileSystem, kMemFile)(m_Prefix.c_str());
    if (!m_Archives->AddArchive(reader))
    {
        Cleanup();
        return false;
    }
    return true;
}

bool ArchiveRedirectFileSystem::HasMountedArchives() const
{
    return m_Archives != nullptr && m_Archives->HasArchives();
}

void ArchiveRedirectFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    if (m_Archives != nullptr)
        m_Archives->RemoveArchive(reader);
    Cleanup();
}

bool ArchiveRedirectFileSystem::AddRedirect(std::string_view path, std::string_view target)
{
    if (target.size() > kFileSystemMaxPathLength)
        return false; // cutting it would silently name another file
    Register();
    const KavriStr name = NameOf(KavriStr(path).c_str());
    m_Redirects[name] = KavriStr(target);
    return true;
}

void ArchiveRedirectFileSystem::RemoveRedirect(std::string_view path)
{
    m_Redirects.erase(NameOf(KavriStr(path).c_str()));
    Cleanup();
}

void ArchiveRedirectFileSystem::Cleanup()
{
    // An archive handler without archives counts as gone, but the object stays until the front
    // goes: entries bound to it while an archive was mounted may still be closed or dropped
    // later, and must not reach a destroyed handler.
    if (m_Registered && !HasMountedArchives() && m_Redirects.empty())
    {
        if (IsInMountedList(this))
            GetFileSystem().RemoveHandler(this);
        m_Registered = false;
    }
}

// --- As a handler --------------------------------------------------------------------------

KavriStr ArchiveRedirectFileSystem::NameOf(const char* path) const
{
    const char* text = path != nullptr ? path : "";
    if (BeginsWith(text, m_Prefix.c_str()))
        text += m_Prefix.size();
    while (*text == '/' || *text == '\\')
        ++text;
    // Bound paths use "/" only, so a name given with "\" is stored the same way.
    KavriStr name(text);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool ArchiveRedirectFileSystem::ClaimsPath(const char* path) const { return PathBeginsWith(path, m_Prefix); }

bool ArchiveRedirectFileSystem::IsAbsolute(const char* path) const { return PathBeginsWith(path, m_Prefix); }

KavriStr ArchiveRedirectFileSystem::ToAbsolute(const char* path) const
{
    if (IsAbsolute(path))
        return KavriStr(path);
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

void ArchiveRedirectFileSystem::Bind(FileSystemEntry& entry)
{
    RedirectMap::const_iterator redirect = m_Redirects.find(NameOf(entry.path));
    if (redirect != m_Redirects.end() && t_RedirectDepth < kMaxRedirectDepth && IsFileSystemCreated())
    {
        // The entry now names the target and belongs to the target's handler.
        const KavriStr& target = redirect->second;
        std::memcpy(entry.path, target.c_str(), target.size() + 1);
        FileSystemHandler* handler = GetFileSystem().FindHandler(entry.path);
        ConvertBackslashesToSlashes(entry.path);
        ++t_RedirectDepth;
        handler->Bind(entry);
        --t_RedirectDepth;
        return;
    }
    if (HasMountedArchives())
        m_Archives->Bind(entry);
    else if (IsFileSystemCreated())
        GetFileSystem().GetLocal().Bind(entry);
}

// --- The one front -------------------------------------------------------------------------

ArchiveRedirectFileSystem& GetArchiveFileSystemHandler()
{
    if (s_Front == nullptr)
        s_Front = KAVRI_NEW(ArchiveRedirectFileSystem, kMemFile)("archive:/");
    return *s_Front;
}

void DestroyArchiveFileSystemHandler()
{
    if (s_Front == nullptr)
        return;
    KAVRI_DELETE(s_Front, kMemFile);
    s_Front = nullptr;
}
