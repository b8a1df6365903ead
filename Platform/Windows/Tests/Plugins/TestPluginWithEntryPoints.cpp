// A plug-in with all three entry points. Each call is appended to a log the tests read back
// through TestPluginCallLog, so they can see which calls arrived, with what, in what order.
#include <cstdio>
#include <cstring>

namespace
{
char g_Log[4096];

void Append(const char* text) { std::strncat(g_Log, text, sizeof(g_Log) - std::strlen(g_Log) - 1); }
}

extern "C" __attribute__((visibility("default"))) void KavriSetGraphicsDevice(void* device, int deviceType, int event)
{
    char line[96];
    std::snprintf(line, sizeof(line), "device(%p,%d,%d);", device, deviceType, event);
    Append(line);
}

extern "C" __attribute__((visibility("default"))) void KavriRenderEvent(int eventId)
{
    char line[48];
    std::snprintf(line, sizeof(line), "render(%d);", eventId);
    Append(line);
}

extern "C" __attribute__((visibility("default"))) int KavriGetAudioEffectDefinitions(void* definitions)
{
    if (definitions != nullptr)
        *static_cast<int*>(definitions) = 7;
    return 3;
}

extern "C" __attribute__((visibility("default"))) const char* TestPluginCallLog() { return g_Log; }

extern "C" __attribute__((visibility("default"))) void TestPluginClearLog() { g_Log[0] = '\0'; }
