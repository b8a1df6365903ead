// Video memory and driver version from the current GL context and the DRM devices.
#include "Platform/Windows/Screen/VideoMemory.h"
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The EGL and GL entry points are looked up in the process: a process that never loaded them
// has no context either, so the player does not link them for this.
typedef void* (*GetCurrentContextFunction)();
typedef const unsigned char* (*GetStringFunction)(unsigned int name);
typedef void (*GetIntegervFunction)(unsigned int name, int* values);

const unsigned int kGLVersion = 0x1F02;
const unsigned int kGLExtensions = 0x1F03;
const unsigned int kGpuMemoryTotalAvailableNVX = 0x9048; // kilobytes
const unsigned int kVboFreeMemoryATI = 0x87FB;           // four values, the first in kilobytes

// Looks only for an EGL context. False also when EGL is not loaded in this process.
bool HasCurrentContext()
{
    auto getCurrent = reinterpret_cast<GetCurrentContextFunction>(dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
    return getCurrent != nullptr && getCurrent() != nullptr;
}

// Needs a current context, so callers check HasCurrentContext first. Null when GL is not loaded.
const char* GetGLString(unsigned int name)
{
    auto getString = reinterpret_cast<GetStringFunction>(dlsym(RTLD_DEFAULT, "glGetString"));
    return getString != nullptr ? reinterpret_cast<const char*>(getString(name)) : nullptr;
}

// Returns 0 when the size is unknown, which lets the caller try the next source. The NVX query
// gives total memory, while the ATI one reports free memory, so its result can vary with use.
int QueryContextMemoryMB()
{
    const char* extensions = GetGLString(kGLExtensions);
    auto getIntegerv = reinterpret_cast<GetIntegervFunction>(dlsym(RTLD_DEFAULT, "glGetIntegerv"));
    if (extensions == nullptr || getIntegerv == nullptr)
        return 0;
    // Four entries because the ATI query writes four values. The zeros remain if neither extension
    // is present, and the result is then 0.
    int values[4] = {0, 0, 0, 0};
    if (strstr(extensions, "GL_NVX_gpu_memory_info") != nullptr)
        getIntegerv(kGpuMemoryTotalAvailableNVX, values);
    else if (strstr(extensions, "GL_ATI_meminfo") != nullptr)
        getIntegerv(kVboFreeMemoryATI, values);
    return values[0] > 0 ? values[0] / 1024 : 0;
}
} // namespace

// Returns 0 when the file is missing or does not start with a number. The shift turns bytes into
// whole megabytes: 8589934592 gives 8192, and anything under 1 MB gives 0.
int ReadDrmVideoMemoryMB(const char* cardFolder)
{
    char path[512];
    snprintf(path, sizeof(path), "%s/device/mem_info_vram_total", cardFolder);
    FILE* file = fopen(path, "r");
    if (file == nullptr)
        return 0;
    unsigned long long bytes = 0;
    if (fscanf(file, "%llu", &bytes) != 1)
        bytes = 0;
    fclose(file);
    return static_cast<int>(bytes >> 20);
}

// Tries the GL context first, then cards 0 to 7, and takes the first non-zero answer; with several
// cards that need not be the largest. It never returns 0, since 64 is used when nothing answers.
// sourceName may be null, otherwise it receives a string literal that must not be freed.
int GetVideoMemorySizeMB(void*, const char** sourceName)
{
    if (HasCurrentContext())
    {
        if (const int megabytes = QueryContextMemoryMB())
        {
            if (sourceName != nullptr)
                *sourceName = "GL";
            return megabytes;
        }
    }
    for (int card = 0; card < 8; ++card)
    {
        char folder[64];
        snprintf(folder, sizeof(folder), "/sys/class/drm/card%d", card);
        if (const int megabytes = ReadDrmVideoMemoryMB(folder))
        {
            if (sourceName != nullptr)
                *sourceName = "sysfs";
            return megabytes;
        }
    }
    if (sourceName != nullptr)
        *sourceName = "fallback";
    return 64;
}

// The outputs are written only on success, so a failed call leaves the caller's values alone. The
// version array must not be null, but driverName may be.
bool ParseDisplayDriverVersion(const char* glVersion, KavriStr* driverName, uint32_t version[2])
{
    if (glVersion == nullptr)
        return false;
    // The driver's own version follows its name after the GL version: "... Mesa 22.3.6",
    // "... NVIDIA 535.104.05".
    static const char* const kDrivers[] = {"Mesa", "NVIDIA"};
    for (const char* driver : kDrivers)
    {
        const char* at = strstr(glVersion, driver);
        if (at == nullptr)
            continue;
        unsigned parts[4] = {0, 0, 0, 0};
        // Parts missing from the text keep their 0, so "22.3.6" reads as 22, 3, 6, 0. At least two
        // must be found.
        const int found = sscanf(at + strlen(driver), " %u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
        // Each part has to fit 16 bits, because two are packed into one 32-bit word below.
        if (found < 2 || parts[0] == 0 || parts[1] == 0 || parts[0] > 0xFFFF || parts[1] > 0xFFFF ||
            parts[2] > 0xFFFF || parts[3] > 0xFFFF)
            return false;
        if (driverName != nullptr)
            *driverName = driver;
        // For "Mesa 22.3.6" the first word is 22 * 65536 + 3 = 1441795 and the second is 6 * 65536
        // = 393216.
        version[0] = parts[0] << 16 | parts[1];
        version[1] = parts[2] << 16 | parts[3];
        return true;
    }
    return false;
}

// The context check comes first, so GL is not asked for its version string without one. keyPath is
// set only after the version was parsed, and it is a fixed path whichever card is in use.
bool GetDisplayDriverVersion(KavriStr* keyPath, KavriStr* driverName, uint32_t version[2])
{
    if (!HasCurrentContext() || !ParseDisplayDriverVersion(GetGLString(kGLVersion), driverName, version))
        return false;
    if (keyPath != nullptr)
        *keyPath = "/sys/class/drm/card0";
    return true;
}
