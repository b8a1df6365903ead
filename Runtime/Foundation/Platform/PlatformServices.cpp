/*
 * Answers the platform queries for a process that has installed no platform, and holds the pointer
 * through which callers reach the current services. The pointer starts at a static object that
 * overrides nothing, so the base class's functions below are its answers, and a platform overrides
 * those it can serve better.
 */
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include <atomic>
#include <cstdlib>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"

namespace
{
// The base class's answers, for a process without a platform.
class AbsentPlatform final : public PlatformServices
{
};

// Constant-initialised like the pointer below, so static initialisers of other files can already
// ask for the services.
constinit AbsentPlatform s_AbsentPlatform;
// Read from any thread (plug-in names are resolved on the loading thread too).
constinit std::atomic<PlatformServices*> s_Installed{&s_AbsentPlatform};
} // namespace

int PlatformServices::GetProcessorCount() const { return 1; }

bool PlatformServices::IsInteractiveSession() const { return true; }

int PlatformServices::GetPhysicalMemoryMB() const { return 0; }

namespace
{
KavriStr EnvironmentFolder(const char* variable)
{
    // An unset, empty or relative value gives an empty string, which the callers take as "try the
    // next choice".
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? KavriStr(value) : KavriStr();
}
} // namespace

KavriStr PlatformServices::GetUserDataFolder() const
{
    const KavriStr folder = EnvironmentFolder("XDG_DATA_HOME");
    if (!folder.empty())
        return folder;
    // With XDG_DATA_HOME set to "data" and HOME to "/home/u", the first is refused and the result
    // is "/home/u/.local/share".
    const KavriStr home = EnvironmentFolder("HOME");
    return home.empty() ? KavriStr() : AppendPathName(home, ".local/share");
}

KavriStr PlatformServices::GetTemporaryFolder() const
{
    const KavriStr folder = EnvironmentFolder("TMPDIR");
    return folder.empty() ? KavriStr("/tmp") : folder;
}

void PlatformServices::AddErrorMessage(const char* text) { ErrorString(text); }

void PlatformServices::ShowAttachDebuggerPrompt() {}

const char* PlatformServices::FindNativePlugin(const char* name) { return nullptr; }

ScreenManager* PlatformServices::CreateScreenManager() { return nullptr; }

void PlatformServices::DestroyCursors() {}

// The three outputs stay unwritten, so callers must test the result before reading them.
bool PlatformServices::GetSoftwareCursor(int&, float&, float&) { return false; }

void PlatformServices::CaptureScreenshotIfRequested() {}

int PlatformServices::GetVideoMemorySizeMB(const char** sourceName) const
{
    if (sourceName != nullptr)
        *sourceName = "";
    return 0;
}

bool PlatformServices::GetDisplayDriverVersion(KavriStr*, uint32_t[2]) const { return false; }

bool PlatformServices::GetDisplayWindowPlacement(int, int&, int&, int&, int&) const { return false; }

void PlatformServices::SetDisplayWindow(int, HWND__*) {}

PlatformServices& GetPlatformServices() { return *s_Installed.load(std::memory_order_acquire); }

void InstallPlatformServices(PlatformServices* services)
{
    // Null becomes the absent platform, so GetPlatformServices can dereference without a test. The
    // release store pairs with its acquire load: a thread that sees the new pointer also sees the
    // object fully built.
    s_Installed.store(services != nullptr ? services : &s_AbsentPlatform, std::memory_order_release);
}
