#include "External/Win32/Registry.h"
#include "External/Win32/FileDescriptorIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <ftw.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <zlib.h>

namespace
{
// The file inside a key's folder that holds its values. No key component may have this name,
// so it never collides with a subkey's folder.
const char kValuesFileName[] = ".values";

// Layout of the values file (all numbers little-endian):
//   "KVRG", format version (u32),
//   then per value: type (u32), name length (u32), data length (u32), checksum (u32), name
//   bytes, data bytes. The checksum is the CRC-32 of the three numbers before it, the name and
//   the data, so a damaged value is recognised and skipped and the values after it are found
//   again. Version 1 files (no checksum) are still read.
const char kMagic[4] = {'K', 'V', 'R', 'G'};
const uint32_t kFormatVersion = 2;
const uint32_t kFormatVersionWithoutChecksums = 1;
const size_t kFileHeaderSize = 8;
const size_t kValueHeaderSize = 16;

typedef RegistryNamedValue NamedValue;

char FoldASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        if (FoldASCII(a[i]) != FoldASCII(b[i]))
            return false;
    }
    return true;
}

std::string FoldedName(const std::string& name)
{
    std::string folded(name);
    for (char& c : folded)
        c = FoldASCII(c);
    return folded;
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Key paths name keys, never places in the file system: any component is a key's name. Only
// the whole path must not be empty (the store's root is no key).
bool SplitKeyPath(const char* keyPath, std::vector<std::string>& components)
{
    if (keyPath == nullptr || *keyPath == '\0')
        return false;
    components.clear();
    const char* start = keyPath;
    for (;;)
    {
        const char* end = std::strchr(start, '\\');
        components.push_back(end != nullptr ? std::string(start, static_cast<size_t>(end - start))
                                            : std::string(start));
        if (end == nullptr)
            return true;
        start = end + 1;
    }
}

// The folder name of a key component. A component that is no usable folder name as it is (empty,
// "." or "..", holding "/", or named like the values file) or that begins with the escape mark
// "%" is written as "%" followed by the component with "%" as "%25" and "/" as "%2F"; every other
// component is its own folder name. Distinct components so get distinct folders, and a
// component never names a place outside its parent's folder.
std::string ComponentFolderName(const std::string& component)
{
    const bool plain = !component.empty() && component != "." && component != ".." && component[0] != '%' &&
                       component.find('/') == std::string::npos && !EqualsIgnoringCase(component, kValuesFileName);
    if (plain)
        return component;
    std::string escaped("%");
    for (char c : component)
    {
        if (c == '%')
            escaped += "%25";
        else if (c == '/')
            escaped += "%2F";
        else
            escaped += c;
    }
    return escaped;
}

bool MakeDirectories(const std::string& path)
{
    if (IsDirectory(path))
        return true;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path));
}

// The existing folder in parent whose name matches the component's folder name: the exact name
// first, else the alphabetically first name equal to it without regard to ASCII case. Empty when
// none.
std::string FindComponentFolder(const std::string& parent, const std::string& component)
{
    std::string exact = parent + "/" + component;
    if (IsDirectory(exact))
        return exact;
    DIR* directory = opendir(parent.c_str());
    if (directory == nullptr)
        return std::string();
    std::string best;
    while (dirent* entry = readdir(directory))
    {
        std::string name(entry->d_name);
        if (EqualsIgnoringCase(name, component.c_str()) && (best.empty() || name < best) &&
            IsDirectory(parent + "/" + name))
            best = name;
    }
    closedir(directory);
    return best.empty() ? std::string() : parent + "/" + best;
}

// The folder of a key; with create, missing folders (the store's root included) are made.
bool ResolveKeyFolder(const char* keyPath, bool create, std::string& folder)
{
    std::vector<std::string> components;
    if (!SplitKeyPath(keyPath, components))
        return false;
    folder = RegistryRootFolder();
    if (folder.empty())
        return false;
    if (create ? !MakeDirectories(folder) : !IsDirectory(folder))
        return false;
    for (const std::string& component : components)
    {
        const std::string name = ComponentFolderName(component);
        std::string next = FindComponentFolder(folder, name);
        if (next.empty())
        {
            if (!create)
                return false;
            next = folder + "/" + name;
            if (mkdir(next.c_str(), 0700) != 0 && !(errno == EEXIST && IsDirectory(next)))
                return false;
        }
        folder = next;
    }
    return true;
}

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (i * 8)) & 0xFF));
}

bool GetU32(const std::string& in, size_t& position, uint32_t& value)
{
    if (in.size() - position < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(in[position + i])) << (i * 8);
    position += 4;
    return true;
}

uint32_t PeekU32(const std::string& in, size_t position)
{
    size_t at = position;
    uint32_t value = 0;
    GetU32(in, at, value);
    return value;
}

uint32_t ValueChecksum(const char* header, const char* name, size_t nameLength, const uint8_t* data, size_t dataLength)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(header), 12);
    // A null buffer would make zlib answer its initial value instead of continuing.
    if (nameLength > 0)
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(name), nameLength);
    if (dataLength > 0)
        crc = crc32_z(crc, data, dataLength);
    return static_cast<uint32_t>(crc);
}

std::string Serialize(const std::vector<NamedValue>& values)
{
    std::string out(kMagic, sizeof(kMagic));
    PutU32(out, kFormatVersion);
    for (const NamedValue& entry : values)
    {
        const size_t start = out.size();
        PutU32(out, entry.value.type);
        PutU32(out, static_cast<uint32_t>(entry.name.size()));
        PutU32(out, static_cast<uint32_t>(entry.value.data.size()));
        const uint32_t checksum = ValueChecksum(out.data() + start, entry.name.data(), entry.name.size(),
                                                entry.value.data.data(), entry.value.data.size());
        PutU32(out, checksum);
        out.append(entry.name);
        out.append(reinterpret_cast<const char*>(entry.value.data.data()), entry.value.data.size());
    }
    return out;
}

// CRC-32 over any range of a file's bytes in work that does not grow with the range: the CRCs of
// the file's prefixes are kept every kStride bytes, a prefix ending between two is finished from
// the one before, and a range's CRC is taken out of the CRCs of the prefixes around it (CRC-32 of
// a concatenation is the first part's CRC shifted by the second's length, xor the second's).
class RangeChecksums
{
public:
    RangeChecksums(const std::string& in, RegistryParseStats& stats) : m_In(in), m_Stats(stats)
    {
        m_Prefixes.reserve(in.size() / kStride + 1);
        uLong crc = crc32(0L, Z_NULL, 0);
        m_Prefixes.push_back(static_cast<uint32_t>(crc));
        for (size_t at = 0; at + kStride <= in.size(); at += kStride)
        {
            crc = crc32_z(crc, Bytes(at), kStride);
            m_Prefixes.push_back(static_cast<uint32_t>(crc));
        }
        m_Stats.bytesChecksummed += in.size();
    }

    // The CRC-32 of `first` (the CRC of some bytes) followed by the bytes [begin, end): with M
    // the shift by the range's length, it is M(first) ^ crc(range), and crc(range) is
    // P(end) ^ M(P(begin)) for the prefix CRCs P; M is linear, so one shift does.
    uint32_t Continue(uint32_t first, size_t begin, size_t end) const
    {
        if (begin == end)
            return first;
        const uLong shift = crc32_combine_gen(static_cast<z_off_t>(end - begin));
        return static_cast<uint32_t>(crc32_combine_op(first ^ Prefix(begin), 0, shift)) ^ Prefix(end);
    }

private:
    static const size_t kStride = 16;

    const Bytef* Bytes(size_t at) const { return reinterpret_cast<const Bytef*>(m_In.data()) + at; }

    uint32_t Prefix(size_t end) const
    {
        const size_t checkpoint = end / kStride;
        const size_t rest = end - checkpoint * kStride;
        if (rest == 0)
            return m_Prefixes[checkpoint];
        m_Stats.bytesChecksummed += rest;
        return static_cast<uint32_t>(crc32_z(m_Prefixes[checkpoint], Bytes(checkpoint * kStride), rest));
    }

    const std::string& m_In;
    RegistryParseStats& m_Stats;
    std::vector<uint32_t> m_Prefixes; // [i]: CRC-32 of the first i * kStride bytes
};

// The value whose header starts at `position`, when its lengths fit the file and its checksum
// matches. Without `ranges` the checksum is computed over the value's bytes; with it, from the
// prefix checksums, so that a candidate costs the same whatever lengths it claims.
bool ParseCheckedValue(const std::string& in, size_t position, const RangeChecksums* ranges, NamedValue& entry,
                       size_t& end, RegistryParseStats& stats)
{
    if (in.size() - position < kValueHeaderSize)
        return false;
    const uint32_t nameLength = PeekU32(in, position + 4);
    const uint32_t dataLength = PeekU32(in, position + 8);
    const size_t body = position + kValueHeaderSize;
    const size_t bodyLength = static_cast<size_t>(nameLength) + dataLength;
    if (in.size() - body < bodyLength)
        return false;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(in.data()) + body + nameLength;
    uint32_t checksum;
    if (ranges == nullptr)
    {
        checksum = ValueChecksum(in.data() + position, in.data() + body, nameLength, data, dataLength);
        stats.bytesChecksummed += 12 + bodyLength;
    }
    else
    {
        const uint32_t header = ValueChecksum(in.data() + position, nullptr, 0, nullptr, 0);
        stats.bytesChecksummed += 12;
        checksum = ranges->Continue(header, body, body + bodyLength);
    }
    if (checksum != PeekU32(in, position + 12))
        return false;
    entry.value.type = PeekU32(in, position);
    entry.name.assign(in, body, nameLength);
    entry.value.data.assign(data, data + dataLength);
    end = body + bodyLength;
    return true;
}

// Reads every value it can. A damaged value (bad checksum, cut short) is skipped: the search
// for the next value resumes one byte further on, and from the first damage on each candidate
// is checked from prefix checksums, so a damaged file of any size costs linear work. `damaged`
// tells whether anything was skipped or the file was not in this format at all.
void Parse(const std::string& in, std::vector<NamedValue>& values, bool& damaged, RegistryParseStats& stats)
{
    values.clear();
    damaged = false;
    if (in.size() < kFileHeaderSize || std::memcmp(in.data(), kMagic, sizeof(kMagic)) != 0)
    {
        damaged = true;
        return;
    }
    const uint32_t version = PeekU32(in, sizeof(kMagic));
    size_t position = kFileHeaderSize;
    if (version == kFormatVersionWithoutChecksums)
    {
        // Without checksums a damaged length cannot be told apart: what precedes it is kept.
        while (position < in.size())
        {
            uint32_t type = 0, nameLength = 0, dataLength = 0;
            if (!GetU32(in, position, type) || !GetU32(in, position, nameLength) || !GetU32(in, position, dataLength) ||
                in.size() - position < static_cast<size_t>(nameLength) + dataLength)
            {
                damaged = true;
                return;
            }
            NamedValue entry;
            entry.name.assign(in, position, nameLength);
            position += nameLength;
            entry.value.type = type;
            entry.value.data.assign(in.begin() + static_cast<std::ptrdiff_t>(position),
                                    in.begin() + static_cast<std::ptrdiff_t>(position + dataLength));
            position += dataLength;
            values.push_back(std::move(entry));
        }
        return;
    }
    if (version != kFormatVersion)
    {
        damaged = true;
        return;
    }
    std::unique_ptr<RangeChecksums> ranges;
    while (position < in.size())
    {
        NamedValue entry;
        size_t end = 0;
        ++stats.candidates;
        if (ParseCheckedValue(in, position, ranges.get(), entry, end, stats))
        {
            values.push_back(std::move(entry));
            position = end;
            continue;
        }
        damaged = true;
        if (ranges == nullptr)
            ranges = std::make_unique<RangeChecksums>(in, stats);
        ++position;
    }
}

bool ReadWholeFile(const std::string& path, std::string& contents, bool& missing)
{
    contents.clear();
    missing = false;
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
    {
        missing = errno == ENOENT;
        return false;
    }
    char buffer[4096];
    bool ok = true;
    for (;;)
    {
        ssize_t got = read(file, buffer, sizeof(buffer));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        contents.append(buffer, static_cast<size_t>(got));
    }
    close(file);
    return ok;
}

// The key's values; a missing file gives none, a damaged one what could be recovered (and
// sets `damaged`). False only when the file exists but cannot be read.
bool ReadValues(const std::string& folder, std::vector<NamedValue>& values, bool* damaged = nullptr)
{
    std::string contents;
    bool missing = false;
    values.clear();
    if (damaged != nullptr)
        *damaged = false;
    if (!ReadWholeFile(folder + "/" + kValuesFileName, contents, missing))
        return missing;
    bool wasDamaged = false;
    RegistryParseStats stats;
    Parse(contents, values, wasDamaged, stats);
    if (damaged != nullptr)
        *damaged = wasDamaged;
    return true;
}

// Replaces the values file whole: a temporary file beside it is written, flushed to disk and
// renamed over it, and the folder is flushed so that the rename itself survives a crash.
bool WriteValues(const std::string& folder, const std::vector<NamedValue>& values)
{
    std::string temporary = folder + "/" + kValuesFileName + ".tmp.XXXXXX";
    int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return false;
    const std::string serialized = Serialize(values);
    bool ok = WriteAllToDescriptor(file, serialized.data(), serialized.size());
    ok = fsync(file) == 0 && ok;
    ok = close(file) == 0 && ok;
    ok = ok && rename(temporary.c_str(), (folder + "/" + kValuesFileName).c_str()) == 0;
    if (!ok)
    {
        unlink(temporary.c_str());
        return false;
    }
    int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0)
    {
        fsync(directory);
        close(directory);
    }
    return true;
}

// Serialises read-modify-write cycles on one key, between threads and between processes.
class KeyLock
{
public:
    explicit KeyLock(const std::string& folder) : m_Directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_Directory >= 0)
        {
            while (flock(m_Directory, LOCK_EX) != 0 && errno == EINTR)
            {
            }
        }
    }
    ~KeyLock()
    {
        if (m_Directory >= 0)
            close(m_Directory); // releases the lock
    }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;
    bool IsLocked() const { return m_Directory >= 0; }

private:
    int m_Directory;
};

std::vector<NamedValue>::iterator FindValue(std::vector<NamedValue>& values, const char* name)
{
    return std::find_if(values.begin(), values.end(),
                        [name](const NamedValue& entry) { return EqualsIgnoringCase(entry.name, name); });
}

int RemoveTreeEntry(const char* path, const struct stat*, int type, FTW*)
{
    return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : -1;
}
}

std::string RegistryRootFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/')
        return std::string(configHome) + "/kavri";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.config/kavri";
    // No usable environment: the account's home folder from the user database.
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.config/kavri";
    return std::string();
}

bool IsValidRegistryKeyPath(const char* keyPath)
{
    std::vector<std::string> components;
    return SplitKeyPath(keyPath, components);
}

bool RegistryCreateKey(const char* keyPath)
{
    std::string folder;
    return ResolveKeyFolder(keyPath, true, folder);
}

bool RegistryKeyExists(const char* keyPath)
{
    std::string folder;
    return ResolveKeyFolder(keyPath, false, folder);
}

bool RegistryDeleteKey(const char* keyPath)
{
    std::string folder;
    if (!ResolveKeyFolder(keyPath, false, folder))
        return false;
    return nftw(folder.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool RegistrySetValue(const char* keyPath, const char* valueName, uint32_t type, const void* data, size_t size)
{
    if (valueName == nullptr || (data == nullptr && size > 0) || size > UINT32_MAX)
        return false;
    RegistryChange change;
    change.name = valueName;
    change.value.type = type;
    if (size > 0)
        change.value.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return RegistryApplyChanges(keyPath, {change});
}

bool RegistryGetValue(const char* keyPath, const char* valueName, RegistryValue& value)
{
    if (valueName == nullptr)
        return false;
    std::string folder;
    if (!ResolveKeyFolder(keyPath, false, folder))
        return false;
    std::vector<NamedValue> values;
    if (!ReadValues(folder, values))
        return false;
    auto found = FindValue(values, valueName);
    if (found == values.end())
        return false;
    value = std::move(found->value);
    return true;
}

bool RegistryDeleteValue(const char* keyPath, const char* valueName)
{
    if (valueName == nullptr)
        return false;
    std::string folder;
    if (!ResolveKeyFolder(keyPath, false, folder))
        return false;
    KeyLock lock(folder);
    if (!lock.IsLocked())
        return false;
    std::vector<NamedValue> values;
    if (!ReadValues(folder, values))
        return false;
    auto found = FindValue(values, valueName);
    if (found == values.end())
        return false;
    values.erase(found);
    return WriteValues(folder, values);
}

std::vector<std::string> RegistryGetValueNames(const char* keyPath)
{
    std::vector<std::string> names;
    std::string folder;
    std::vector<NamedValue> values;
    if (!ResolveKeyFolder(keyPath, false, folder) || !ReadValues(folder, values))
        return names;
    for (const NamedValue& entry : values)
        names.push_back(entry.name);
    return names;
}

bool RegistrySetString(const char* keyPath, const char* valueName, const std::string& text)
{
    // With its terminating zero byte, as the registry stores text.
    return RegistrySetValue(keyPath, valueName, kRegistryString, text.c_str(), text.size() + 1);
}

bool RegistryGetString(const char* keyPath, const char* valueName, std::string& text)
{
    RegistryValue value;
    if (!RegistryGetValue(keyPath, valueName, value))
        return false;
    if (value.type != kRegistryString && value.type != kRegistryExpandString)
        return false;
    const char* bytes = reinterpret_cast<const char*>(value.data.data());
    text.assign(bytes, std::find(bytes, bytes + value.data.size(), '\0'));
    return true;
}

void RegistryParseValuesFile(const std::string& contents, std::vector<RegistryNamedValue>& values, bool& damaged,
                             RegistryParseStats* stats)
{
    RegistryParseStats ignored;
    Parse(contents, values, damaged, stats != nullptr ? *stats : ignored);
}

bool RegistryReadKey(const char* keyPath, std::vector<RegistryNamedValue>& values, bool* damaged)
{
    if (damaged != nullptr)
        *damaged = false;
    values.clear();
    std::string folder;
    if (!ResolveKeyFolder(keyPath, false, folder))
        return false;
    return ReadValues(folder, values, damaged);
}

bool RegistryApplyChanges(const char* keyPath, const std::vector<RegistryChange>& changes)
{
    std::string folder;
    if (!ResolveKeyFolder(keyPath, true, folder))
        return false;
    KeyLock lock(folder);
    if (!lock.IsLocked())
        return false;
    std::vector<NamedValue> values;
    if (!ReadValues(folder, values))
        return false;
    // Values by folded name, so that many changes cost one pass rather than a search each.
    std::unordered_map<std::string, size_t> index;
    for (size_t i = 0; i < values.size(); ++i)
        index.emplace(FoldedName(values[i].name), i);
    std::vector<bool> removed(values.size(), false);
    for (const RegistryChange& change : changes)
    {
        const std::string folded = FoldedName(change.name);
        auto existing = index.find(folded);
        if (change.remove)
        {
            if (existing != index.end())
            {
                removed[existing->second] = true;
                index.erase(existing);
            }
        }
        else if (existing != index.end())
        {
            values[existing->second].name = change.name;
            values[existing->second].value = change.value;
        }
        else
        {
            index.emplace(folded, values.size());
            values.push_back(NamedValue{change.name, change.value});
            removed.push_back(false);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (removed[i])
            continue;
        if (kept != i)
            values[kept] = std::move(values[i]);
        ++kept;
    }
    values.resize(kept);
    return WriteValues(folder, values);
}
