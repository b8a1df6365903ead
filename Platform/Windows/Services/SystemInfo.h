#pragma once
// System information the scripting API, the job system and the hardware statistics ask for:
// processors, memory, the user's language, the computer's name, the operating system, a stable
// device identifier and two per-user folders. Read from /proc, /sys, uname, sysconf and the
// locale. Cached values are computed by the first call that finds them empty.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

namespace systeminfo
{
// Logical processors online; 1 when the system reports none.
int GetProcessorCount();
// Total physical memory in MB, rounded up.
int GetPhysicalMemoryMB();
// (bytes + 1048575) / 1048576.
int PhysicalMemoryBytesToMB(uint64_t bytes);
}

// The engine's system language number of the user's language (the LC_ALL, LC_MESSAGES or LANG
// locale, in that order); 42 (unknown) for any language without a number.
int GetSystemLanguage();
// The same for one locale name such as "de_DE.UTF-8" or "zh_TW".
int SystemLanguageFromLocale(const char* localeName);

// The host name; "." when there is none. Cached.
KavriStr GetDeviceName();
// The processor's model name with its white space reduced; "Unknown" when the system gives none.
KavriStr GetProcessorType();
// White space reduced as the processor name is: leading white space goes, a run inside becomes
// its last character, and one trailing white-space character after visible text stays.
KavriStr CollapseProcessorNameWhiteSpace(const char* text);
// "%s (%d MB)" of the processor type and the memory. Cached.
KavriStr GetDeviceModel();

struct OSVersionInfo
{
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;   // the kernel's patch level
    KavriStr name;        // the distribution's name ("Linux" when it gives none)
    KavriStr servicePack; // always empty here
};
// The kernel release as major.minor.build; false when it cannot be read.
bool GetOSVersion(OSVersionInfo& version);
// major * 100 + minor * 10, or -1. Cached.
int GetWindowsVersionNumber();
// "<name> <service pack> (<major>.<minor>.<build>)", or "unknown operating system version".
KavriStr GetOperatingSystem();

// The per-user local data folder ($XDG_DATA_HOME, else ~/.local/share). Cached while not empty.
KavriStr GetLocalLowAppDataFolder();
// $TMPDIR, else /tmp. Cached while not empty.
KavriStr GetTemporaryFolder();

// The 40-digit lower-case SHA-1 of the machine's identifier (/etc/machine-id), else of a
// per-user GUID kept as "DeviceId" under "Software\Kavri Technologies" in the registry store.
// Cached.
KavriStr GetDeviceUniqueIdentifier();
// The same, uncached, reading the machine identifier from the given file.
KavriStr ComputeDeviceUniqueIdentifier(const char* machineIdPath);
// The per-user GUID in the registry form "{8-4-4-4-12}" (upper case), created and stored when
// missing; "{00000000-0000-0000-0000-000000000000}" when it can be neither read nor stored.
KavriStr GetPerUserDeviceGUID();
