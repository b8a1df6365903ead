/*
 * Answers questions about the machine and the user from POSIX calls, /proc, /etc, the environment
 * and the registry store. Answers that are kept live in function-local statics, guarded by one
 * mutex that is not recursive. Code that runs with that lock held must therefore not call a
 * function that takes it; the functions here that compute a cached value call helpers that do not
 * lock. The device identifier takes the longest path: the machine's file, else a stored or new
 * per-user GUID, then a digest written as hex.
 */
#include "Platform/Windows/Services/SystemInfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include "Platform/Windows/Crash/Digest.h"
#include "Platform/Windows/Crash/ErrorText.h"
#include "Platform/Windows/Services/RegistryHelpers.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Strings/UTF8.h"
#include "Runtime/Foundation/Utility/GUID.h"
#include "Runtime/SerializationTransfer/FileSystem/LocalFileSystemHandler.h"

namespace
{
const char kDeviceIdKey[] = "Software\\Kavri Technologies";
const char kDeviceIdValue[] = "DeviceId";
const char kNullDeviceGUID[] = "{00000000-0000-0000-0000-000000000000}";

// Guards the cached values; each is filled once.
std::mutex& CacheLock()
{
    static std::mutex lock;
    return lock;
}

// The cached value, computed again for as long as it comes out empty.
KavriStr CachedWhileEmpty(KavriStr& cache, KavriStr (*compute)())
{
    // compute runs with the lock held, so it must not reach a function that takes CacheLock, or
    // the thread would wait for itself.
    std::lock_guard<std::mutex> guard(CacheLock());
    if (cache.empty())
        cache = compute();
    // The copy is made before the guard releases the lock, so no other thread can be filling the
    // cache meanwhile.
    return cache;
}

struct LanguageNumber
{
    const char* code; // ISO 639-1 (and the older codes some systems still use)
    int number;
};

// Codes may share a number, as "he" and "iw" do with 17, or "hr", "sr" and "bs" with 31. The
// search runs from the top and stops at the first match, so the order is free as long as no code
// appears twice.
const LanguageNumber kLanguages[] = {{"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},
                                     {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13},
                                     {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19},
                                     {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25},
                                     {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30},
                                     {"hr", 31}, {"sr", 31}, {"bs", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35},
                                     {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}};
const int kUnknownLanguage = 42;

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The value of the first "key : value" line of a /proc-style file whose key matches.
KavriStr ReadProcField(const char* path, const char* key)
{
    std::ifstream file(path);
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(file, line))
    {
        if (line.compare(0, keyLength, key) != 0)
            continue;
        const size_t colon = line.find(':', keyLength);
        // Only blanks may stand between the key and the colon, so the key "model" does not match a
        // "model name : ..." line.
        if (colon == std::string::npos || line.find_first_not_of(" \t", keyLength) != colon)
            continue;
        // The blank after the colon stays: "model name\t: X" gives " X".
        return KavriStr(line.c_str() + colon + 1);
    }
    return KavriStr();
}

// A "KEY=value" line of /etc/os-release, without its quotes.
KavriStr ReadOsReleaseField(const char* key)
{
    std::ifstream file("/etc/os-release");
    std::string line;
    const std::string prefix = std::string(key) + "=";
    while (std::getline(file, line))
    {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        // Only a matching pair of quotes goes. The size test keeps a value that is one lone quote
        // from counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return KavriStr(value.c_str());
    }
    return KavriStr();
}

// Reads just the first line and cuts the blanks from both ends. A missing file or a blank first
// line gives "", which sends ComputeDeviceUniqueIdentifier to its fallback.
KavriStr TrimmedFileText(const char* path)
{
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return KavriStr();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return KavriStr(text.c_str() + first, last - first + 1);
}

// Writes two lower-case digits per digest byte, so 10 becomes "0a". A failed digest gives "",
// which GetDeviceUniqueIdentifier does not keep, so its next call tries again.
KavriStr Sha1Hex(const KavriStr& text)
{
    uint8_t digest[kSHA1DigestSize];
    if (!ComputeDigest(text.data(), text.size(), false, digest))
        return KavriStr();
    KavriStr hex;
    for (uint8_t byte : digest)
        hex += Format("%02x", byte);
    return hex;
}

KavriStr FormatRegistryGUID()
{
    GUID guid;
    guid.Init();
    uint8_t bytes[16];
    for (int word = 0; word < 4; ++word)
    {
        // Takes each word's most significant byte first: 0x12345678 becomes 12, 34, 56, 78
        // whatever the processor's byte order.
        for (int i = 0; i < 4; ++i)
            bytes[word * 4 + i] = static_cast<uint8_t>(guid.data[word] >> (24 - 8 * i));
    }
    KavriStr text = "{";
    for (int i = 0; i < 16; ++i)
    {
        // Dashes before bytes 4, 6, 8 and 10 make groups of 4, 2, 2, 2 and 6 bytes, which is
        // 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += Format("%02X", bytes[i]);
    }
    return text + "}";
}
}

namespace systeminfo
{
int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, so the result is kept at 1 or more for callers that divide by
    // it.
    return count > 0 ? static_cast<int>(count) : 1;
}

// Adding one byte less than a megabyte before the division rounds up: 1048576 bytes give 1,
// 1048577 give 2 and 0 gives 0.
int PhysicalMemoryBytesToMB(uint64_t bytes) { return static_cast<int>((bytes + 1048575) / 1048576); }

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Both factors are widened before the product, which could overflow where long has 32 bits.
    return PhysicalMemoryBytesToMB(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize));
}
}

int SystemLanguageFromLocale(const char* localeName)
{
    if (localeName == nullptr)
        return kUnknownLanguage;
    // The language is the letters before "_", "." or "@".
    char code[4] = {};
    size_t length = 0;
    // Reads up to three letters although the codes have two, so that "deu" ends with length 3 and
    // is refused instead of passing for "de". The fourth element of code stays zero and ends the
    // string. The unsigned casts matter because isalpha and tolower do not accept a negative char.
    while (length < 3 && std::isalpha(static_cast<unsigned char>(localeName[length])))
    {
        code[length] = static_cast<char>(std::tolower(static_cast<unsigned char>(localeName[length])));
        ++length;
    }
    const char next = localeName[length];
    // "de_DE.UTF-8" arrives here with "de" and '_' and goes on to 15. "C" has one letter and
    // "POSIX" fills all three, so both are unknown.
    if (length != 2 || (next != '\0' && next != '_' && next != '.' && next != '@' && next != '-'))
        return kUnknownLanguage;
    for (const LanguageNumber& language : kLanguages)
    {
        if (std::strcmp(language.code, code) == 0)
            return language.number;
    }
    return kUnknownLanguage;
}

int GetSystemLanguage()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides, even when its language is unknown:
        // LC_ALL=C gives 42 whatever LANG says.
        if (value != nullptr && value[0] != '\0')
            return SystemLanguageFromLocale(value);
    }
    return kUnknownLanguage;
}

KavriStr GetDeviceName()
{
    static KavriStr s_Name;
    std::lock_guard<std::mutex> guard(CacheLock());
    if (s_Name.empty())
    {
        // gethostname is offered one byte less than the buffer, so the zeroed last byte ends the
        // name even if it was cut. The fallback "." is not empty and is therefore kept like a real
        // name.
        char name[1025] = {};
        s_Name = gethostname(name, sizeof(name) - 1) == 0 && name[0] != '\0' ? KavriStr(name) : KavriStr(".");
    }
    return s_Name;
}

KavriStr CollapseProcessorNameWhiteSpace(const char* text)
{
    KavriStr result;
    for (const char* at = text; *at != '\0'; ++at)
    {
        // White space is copied only as the last character of its run, and not before the first
        // visible character: "  A \tB  " becomes "A\tB ".
        if (!IsWhiteSpace(*at))
            result += *at;
        else if (!result.empty() && (at[1] == '\0' || !IsWhiteSpace(at[1])))
            result += *at;
    }
    return result;
}

KavriStr GetProcessorType()
{
    KavriStr name = ReadProcField("/proc/cpuinfo", "model name");
    if (name.empty())
        name = ReadProcField("/proc/cpuinfo", "Hardware");
    // The field still begins with the blank that followed the colon; collapsing removes it.
    const KavriStr collapsed = CollapseProcessorNameWhiteSpace(name.c_str());
    return collapsed.empty() ? KavriStr("Unknown") : collapsed;
}

KavriStr GetDeviceModel()
{
    static KavriStr s_Model;
    std::lock_guard<std::mutex> guard(CacheLock());
    // The guard is already held, so both helpers must stay free of CacheLock. If both fail the
    // text is "Unknown (0 MB)", which is not empty and is kept.
    if (s_Model.empty())
        s_Model = Format("%s (%d MB)", GetProcessorType().c_str(), systeminfo::GetPhysicalMemoryMB());
    return s_Model;
}

bool GetOSVersion(OSVersionInfo& version)
{
    struct utsname names;
    if (uname(&names) != 0)
        return false;
    unsigned major = 0, minor = 0, build = 0;
    // "6.8.0-45-generic" yields 6, 8 and 0. A release with only two numbers passes and leaves
    // build at 0. The caller's structure is written only after this test, so a false answer leaves
    // it unchanged.
    if (std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build) < 2)
        return false;
    version.major = major;
    version.minor = minor;
    version.build = build;
    version.name = ReadOsReleaseField("PRETTY_NAME");
    if (version.name.empty())
        version.name = names.sysname;
    version.servicePack.clear();
    return true;
}

int GetWindowsVersionNumber()
{
    static int s_Number = 0; // 0: not asked yet
    std::lock_guard<std::mutex> guard(CacheLock());
    if (s_Number == 0)
    {
        OSVersionInfo version;
        // Release 6.8 gives 680. A failure is stored as -1, which differs from the 0 of "not asked
        // yet", so it is not tried again.
        s_Number = GetOSVersion(version) ? static_cast<int>(version.major * 100 + version.minor * 10) : -1;
    }
    return s_Number;
}

KavriStr GetOperatingSystem()
{
    OSVersionInfo version;
    if (!GetOSVersion(version))
        return "unknown operating system version";
    KavriStr16 name, servicePack;
    ConvertUtf8ToWide(version.name.data(), version.name.size(), name);
    // The text arguments are pointers into name and servicePack, which must live until the call
    // returns. Only the low 16 bits of the build are shown.
    const KavriStr16 text =
        FormatMessageString(u"%1!s! %2!s! (%3!u!.%4!u!.%5!u!)%6!s!", {name.c_str(), servicePack.c_str(), version.major,
                                                                      version.minor, version.build & 0xFFFF, u""});
    KavriStr utf8;
    ConvertUTF16toUTF8(text.data(), text.size(), utf8);
    return utf8;
}

KavriStr GetLocalLowAppDataFolder()
{
    static KavriStr s_Folder;
    return CachedWhileEmpty(s_Folder, LocalFileSystemHandler::LocalDataFolder);
}

KavriStr GetTemporaryFolder()
{
    static KavriStr s_Folder;
    return CachedWhileEmpty(s_Folder, LocalFileSystemHandler::TempFolder);
}

KavriStr GetPerUserDeviceGUID()
{
    KavriStr text;
    // A stored value is taken as it stands, with no check of the GUID form, and is cut to 127
    // characters.
    if (ReadRegistryString(kRegistryRootCurrentUser, kDeviceIdKey, kDeviceIdValue, text) && !text.empty())
        return text.size() > 127 ? text.substr(0, 127) : text;
    text = FormatRegistryGUID();
    // A new GUID that could not be stored would differ on the next call, so the fixed null GUID is
    // returned instead.
    return SetRegistryStringValue(kDeviceIdKey, kDeviceIdValue, text) ? text : KavriStr(kNullDeviceGUID);
}

KavriStr ComputeDeviceUniqueIdentifier(const char* machineIdPath)
{
    KavriStr source = machineIdPath != nullptr ? TrimmedFileText(machineIdPath) : KavriStr();
    if (source.empty())
        source = GetPerUserDeviceGUID();
    return Sha1Hex(source);
}

KavriStr GetDeviceUniqueIdentifier()
{
    static KavriStr s_Identifier;
    // The lock covers the whole lookup, so two simultaneous first calls here cannot each create
    // and store a GUID.
    std::lock_guard<std::mutex> guard(CacheLock());
    if (s_Identifier.empty())
        s_Identifier = ComputeDeviceUniqueIdentifier("/etc/machine-id");
    return s_Identifier;
}
