#pragma once
// Video memory and display driver detection for the graphics devices' capability records. With
// a current OpenGL (EGL) context the answers come from the context: the memory from the
// GL_NVX_gpu_memory_info or GL_ATI_meminfo queries, the driver from the version string ("4.5
// (Core Profile) Mesa 22.3.6"). Without a context, or when the context tells no memory, the
// DRM device's "mem_info_vram_total" under /sys is tried, then 64 MB "fallback".
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

// The monitor handle is accepted for its callers' sake; one adapter serves every output here.
// sourceName (when not null) becomes "GL", "sysfs" or "fallback".
int GetVideoMemorySizeMB(void* monitor, const char** sourceName);

// From the current context's version string: the key path (the DRM device's folder), the
// driver's name and its version as (major << 16 | minor, build << 16 | revision). False without
// a context, without a recognisable driver version, or when its major or minor is 0.
bool GetDisplayDriverVersion(KavriStr* keyPath, KavriStr* driverName, uint32_t version[2]);

// The version part of GetDisplayDriverVersion for one GL version string.
bool ParseDisplayDriverVersion(const char* glVersion, KavriStr* driverName, uint32_t version[2]);

// The video memory of one DRM card folder such as "/sys/class/drm/card0": its
// "device/mem_info_vram_total" in MB, 0 when absent.
int ReadDrmVideoMemoryMB(const char* cardFolder);
