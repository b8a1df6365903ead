#pragma once
// The hardware statistics report: once per user, a short description of the machine (system,
// processor, graphics device, memory, screen) posted as a form to "/HWStats.cgi" on the
// statistics endpoint, in the background.
//
// Nothing is sent unless the game's player settings allow analytics AND the player's
// configuration names an endpoint: the per-user registry string "StatsEndpoint" under
// "Software\\Kavri\\KavriStandalone". The endpoint must be an "https://" address; plain
// "http://" is accepted only for 127.0.0.1 (a local test server). Batch mode and automated
// runs never send. The digest's salt is the registry string "StatsSalt" of the same key, by
// default kDefaultHardwareStatsSalt. The flag "StandaloneStatsDone" is set before sending, so a
// report that fails is not tried again.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

struct ProcessorFeatures;

extern const char* const kDefaultHardwareStatsSalt; // 28 ASCII characters

struct HardwareStatsReport
{
    KavriStr os, cpu, gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0;
    int ramMB = 0;
    int vramMB = 0; // the device's memory, truncated toward zero
    int screenWidth = 0, screenHeight = 0;
    uint32_t flags = 0;
    KavriStr companyName, productName;
    KavriStr buildVersion = "0.0.0"; // the build settings' m_Version
};

// Every byte copied, except: a space becomes '+'; bytes below 32 or above 126 and each of
// & ; : < > = ? " ' / \ ! # % + @ become '%' and two lowercase hexadecimal digits.
KavriStr EscapeHardwareStatsText(const KavriStr& text);

// MD5 of salt + os + cpu + gfxname + gfxvendor + gfxversion (unescaped, no separators) as 32
// lowercase hexadecimal digits.
KavriStr ComputeHardwareStatsHash(const KavriStr& salt, const HardwareStatsReport& report);

// "os=...&cpu=...&gfxname=...&gfxvendor=...&gfxversion=...&gfxdriver=...&cpucount=...&ram=...
// &vram=...&screen=W+x+H&platform=2&flags=...&hash=...&appId=Company.Product&kavri=5.0.0f4
// &build=..." with the texts escaped.
KavriStr BuildHardwareStatsForm(const HardwareStatsReport& report, const KavriStr& salt);

// The flag bits of the processor's instruction sets and the device's depth-texture support.
uint32_t ComputeHardwareStatsFlags(const ProcessorFeatures& features, bool nativeDepthTextures, bool nativeShadowMaps);

// "https://host[:port][/]" or "http://127.0.0.1[:port][/]"; false for anything else.
bool IsAcceptedHardwareStatsEndpoint(const KavriStr& endpoint);

// One form post on its own thread. The destructor waits for the transfer to end.
class HardwareStatsUpload
{
public:
    HardwareStatsUpload(const KavriStr& url, const KavriStr& body);
    ~HardwareStatsUpload();
    HardwareStatsUpload(const HardwareStatsUpload&) = delete;
    HardwareStatsUpload& operator=(const HardwareStatsUpload&) = delete;

    // Blocks until the transfer has ended; the server's status code, 0 when none arrived.
    long Wait();

private:
    struct State;
    State* m_State;
};

// What the game's settings tell the report: the player settings' submitAnalytics, company and
// product names, the build settings' m_Version ("0.0.0" without build settings), and the
// primary display's current mode. The engine's initialisation fills it.
struct HardwareStatsGameInfo
{
    bool submitAnalytics = false;
    KavriStr companyName, productName;
    KavriStr buildVersion = "0.0.0";
    int screenWidth = 0, screenHeight = 0;
};

// When the conditions above hold, sets "StandaloneStatsDone", collects the report (system
// information, graphics caps, the game's values) and starts the post; the upload is stored in
// holder, which the caller keeps (and deletes) until shutdown. Otherwise leaves holder
// untouched and sends nothing.
void SendHardwareStatistics(HardwareStatsUpload*& holder, const HardwareStatsGameInfo& game);
