// Building and posting the hardware statistics form.
#include "Platform/Windows/Crash/HardwareStats.h"
#include <curl/curl.h>
#include <dlfcn.h>
#include <cstdio>
#include <cstring>
#include <mutex>
#include "Platform/Windows/Crash/Digest.h"
#include "Platform/Windows/Services/RegistryHelpers.h"
#include "Platform/Windows/Services/SystemInfo.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/ProcessorFeatures.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Foundation/Utility/StandaloneFlags.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

const char* const kDefaultHardwareStatsSalt = "k4vR1-hw5t4ts-s4lt-2015-0f4x";

namespace
{
const char* const kSettingsKey = "Software\\Kavri\\KavriStandalone";
const char* const kEngineVersion = "5.0.0f4";
const int kWindowsStandalonePlatform = 2;

// The range test comes first because strchr would also find a zero byte, as the list's terminator.
// A space is not caught here; the caller handles it beforehand.
bool NeedsEscape(unsigned char c) { return c < 32 || c > 126 || strchr("&;:<>=?\"'/\\!#%+@", c) != nullptr; }

// Claiming the full size tells libcurl that the data was consumed; a smaller count would abort the
// transfer, and without a callback the response would go to standard output.
size_t CollectNothing(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl is opened when a report is first sent, not linked: a linked libcurl and the libraries
// it needs (TLS, Kerberos, LDAP, ...) would be loaded and relocated at the start of every run.
#define KAVRI_CURL_FUNCTIONS(X) \
    X(curl_global_init) \
    X(curl_easy_init) \
    X(curl_easy_setopt) \
    X(curl_easy_perform) \
    X(curl_easy_getinfo) \
    X(curl_easy_cleanup) \
    X(curl_slist_append) \
    X(curl_slist_free_all)

// One pointer for each listed function, typed from curl.h's own declarations so that calls through
// it are still checked by the compiler.
struct CurlFunctions
{
#define KAVRI_CURL_DECLARE(name) decltype(&::name) name = nullptr;
    KAVRI_CURL_FUNCTIONS(KAVRI_CURL_DECLARE)
#undef KAVRI_CURL_DECLARE
};

// Filled once (LoadCurl) before any transfer thread starts; all null when the library is missing.
CurlFunctions s_Curl;

void LoadCurl()
{
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        printf_console("The hardware statistics are not sent: libcurl could not be loaded (%s)\n", dlerror());
        return;
    }
    // Filled locally and copied to s_Curl only when complete. The table is therefore all set or
    // all null, which is why Run needs to test curl_easy_init alone.
    CurlFunctions functions;
    const char* missing = nullptr;
#define KAVRI_CURL_FIND(name) \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
    if (functions.name == nullptr && missing == nullptr) \
        missing = #name;
    // Looks up each name in the list and remembers the first one missing for the message.
    KAVRI_CURL_FUNCTIONS(KAVRI_CURL_FIND)
#undef KAVRI_CURL_FIND
    if (missing != nullptr)
    {
        printf_console("The hardware statistics are not sent: libcurl lacks %s\n", missing);
        dlclose(library);
        return;
    }
    // The library's global set-up is not thread-safe: done once, here, before any transfer thread.
    functions.curl_global_init(CURL_GLOBAL_DEFAULT);
    s_Curl = functions;
}
} // namespace

// Everything the transfer thread touches. It must outlive the thread, so the destructor waits
// before deleting it. The thread writes status, and Wait reads it only after the join, so no lock
// is needed.
struct HardwareStatsUpload::State
{
    KavriStr url;
    KavriStr body;
    long status = 0;
    Thread thread;
    bool joined = false;

    static void* Run(void* data)
    {
        State& state = *static_cast<State*>(data);
        // Null when the library could not be loaded; the thread then ends at once and status stays
        // 0.
        CURL* curl = s_Curl.curl_easy_init != nullptr ? s_Curl.curl_easy_init() : nullptr;
        if (curl == nullptr)
            return nullptr;
        curl_slist* headers = s_Curl.curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        headers = s_Curl.curl_slist_append(headers, (KavriStr("X-Kavri-Version: ") + kEngineVersion).c_str());
        s_Curl.curl_easy_setopt(curl, CURLOPT_URL, state.url.c_str());
        // libcurl keeps this pointer without copying the bytes, so body must not change until the
        // transfer has ended.
        s_Curl.curl_easy_setopt(curl, CURLOPT_POSTFIELDS, state.body.c_str());
        s_Curl.curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(state.body.size()));
        s_Curl.curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Only the endpoint's own schemes, no redirects elsewhere; certificates are verified.
        s_Curl.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
        s_Curl.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which is unsuitable outside the main
        // thread of a threaded process.
        s_Curl.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Limits the whole transfer to 30 seconds, and with it how long Wait and the destructor
        // can block.
        s_Curl.curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        s_Curl.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectNothing);
        // An HTTP error such as 404 still counts as CURLE_OK here and is stored as the status; a
        // transport failure leaves 0.
        if (s_Curl.curl_easy_perform(curl) == CURLE_OK)
            s_Curl.curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &state.status);
        // The handle refers to the header list during the transfer, so the list is freed only
        // after it.
        s_Curl.curl_slist_free_all(headers);
        s_Curl.curl_easy_cleanup(curl);
        return nullptr;
    }
};

KavriStr EscapeHardwareStatsText(const KavriStr& text)
{
    static const char kHex[] = "0123456789abcdef";
    KavriStr out;
    for (const char ch : text)
    {
        // Made unsigned so that bytes from 0x80 up give a table index of 0 to 15 below instead of
        // a negative one.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ')
            out += '+';
        else if (NeedsEscape(c))
        {
            out += '%';
            // High half first: ';' is 0x3b and gives "%3b".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        else
            out += ch;
    }
    return out;
}

KavriStr ComputeHardwareStatsHash(const KavriStr& salt, const HardwareStatsReport& report)
{
    // The raw texts are joined in this fixed order, so a receiver must unescape the form's fields
    // before recomputing the digest. The driver version is not part of it.
    const KavriStr input = salt + report.os + report.cpu + report.gfxName + report.gfxVendor + report.gfxVersion;
    uint8_t digest[kMD5DigestSize];
    ComputeMD5(input.c_str(), input.size(), digest);
    char hex[kMD5DigestSize * 2 + 1];
    // Each call writes two digits and a terminator that the next call overwrites; the last
    // terminator lands in hex[32].
    for (int i = 0; i < kMD5DigestSize; ++i)
        snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return KavriStr(hex);
}

KavriStr BuildHardwareStatsForm(const HardwareStatsReport& report, const KavriStr& salt)
{
    char screen[64];
    // A 1920 by 1080 display gives "1920 x 1080", which escaping turns into "1920+x+1080".
    snprintf(screen, sizeof(screen), "%i x %i", report.screenWidth, report.screenHeight);
    char numbers[256];
    snprintf(numbers, sizeof(numbers), "&cpucount=%d&ram=%d&vram=%d", report.cpuCount, report.ramMB, report.vramMB);
    char platform[64];
    snprintf(platform, sizeof(platform), "&platform=%d&flags=%u", kWindowsStandalonePlatform, report.flags);
    KavriStr body;
    body += "os=" + EscapeHardwareStatsText(report.os);
    body += "&cpu=" + EscapeHardwareStatsText(report.cpu);
    body += "&gfxname=" + EscapeHardwareStatsText(report.gfxName);
    body += "&gfxvendor=" + EscapeHardwareStatsText(report.gfxVendor);
    body += "&gfxversion=" + EscapeHardwareStatsText(report.gfxVersion);
    body += "&gfxdriver=" + EscapeHardwareStatsText(report.gfxDriver);
    body += numbers;
    body += "&screen=" + EscapeHardwareStatsText(KavriStr(screen));
    body += platform;
    body += "&hash=" + ComputeHardwareStatsHash(salt, report);
    // Joined before escaping; the '.' passes through unchanged, so "My Co" and "Game" give
    // "My+Co.Game".
    body += "&appId=" + EscapeHardwareStatsText(report.companyName + "." + report.productName);
    body += KavriStr("&kavri=") + kEngineVersion;
    body += "&build=" + report.buildVersion;
    return body;
}

uint32_t ComputeHardwareStatsFlags(const ProcessorFeatures& f, bool nativeDepthTextures, bool nativeShadowMaps)
{
    // Bit 0x40 is set on every report, whatever the processor. With SSE2 and AVX alone the result
    // is 0x40 + 0x80 + 0x400 = 0x4c0.
    uint32_t flags = 0x40;
    const struct
    {
        uint8_t has;
        uint32_t bit;
    } bits[] = {{f.hasSSE2, 0x80},
                {f.hasSSE3, 0x1000},
                {f.hasSSSE3, 0x2000},
                {f.hasSSE41, 0x100},
                {f.hasSSE42, 0x200},
                {f.hasAVX, 0x400},
                {f.hasAVX2, 0x4000},
                {f.hasAVX512F, 0x8000},
                {f.hasF16C, 0x10000},
                {f.hasFMA, 0x20000},
                {nativeDepthTextures, 0x1000000},
                {nativeShadowMaps, 0x2000000}};
    for (const auto& bit : bits)
    {
        if (bit.has)
            flags |= bit.bit;
    }
    return flags;
}

// Checks the text piece by piece: scheme, host characters, port, then the end. Because the host
// stops at the first ':' or '/', credentials fail: "user@host" on its '@', and "user:pw@host" for
// lack of port digits.
bool IsAcceptedHardwareStatsEndpoint(const KavriStr& endpoint)
{
    const char* url = endpoint.c_str();
    const char* host;
    if (strncmp(url, "https://", 8) == 0)
        host = url + 8;
    else if (strncmp(url, "http://127.0.0.1", 16) == 0 && (url[16] == '\0' || url[16] == ':' || url[16] == '/'))
        host = url + 7;
    else
        return false;
    // A host (no credentials, no query), an optional port, at most a trailing slash.
    const size_t hostLength = strcspn(host, ":/");
    if (hostLength == 0)
        return false;
    for (size_t i = 0; i < hostLength; ++i)
    {
        const char c = host[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
            return false;
    }
    const char* rest = host + hostLength;
    if (*rest == ':')
    {
        ++rest;
        const size_t digits = strspn(rest, "0123456789");
        if (digits == 0 || digits > 5)
            return false;
        rest += digits;
    }
    return rest[0] == '\0' || (rest[0] == '/' && rest[1] == '\0');
}

HardwareStatsUpload::HardwareStatsUpload(const KavriStr& url, const KavriStr& body) : m_State(new State)
{
    static std::once_flag s_CurlReady;
    // Runs before the thread starts, so the transfer thread sees a finished s_Curl. Later uploads
    // reuse it, and a failed load is not tried again.
    std::call_once(s_CurlReady, &LoadCurl);
    m_State->url = url;
    m_State->body = body;
    m_State->thread.SetName("KavriHWStats");
    // A thread that did not start must not be waited for; marking it joined makes Wait return
    // status 0 at once.
    if (!m_State->thread.Run(&State::Run, m_State))
        m_State->joined = true;
}

HardwareStatsUpload::~HardwareStatsUpload()
{
    // The thread may still be using the state, so it has to end before the delete.
    Wait();
    delete m_State;
}

// The joined flag lets this be called repeatedly, as the destructor does after a caller's own
// Wait: the thread is joined once and later calls just return the stored status.
long HardwareStatsUpload::Wait()
{
    if (!m_State->joined)
    {
        m_State->thread.WaitForExit();
        m_State->joined = true;
    }
    return m_State->status;
}

void SendHardwareStatistics(HardwareStatsUpload*& holder, const HardwareStatsGameInfo& game)
{
    if (!IsInteractiveSession() || !game.submitAnalytics)
        return;
    KavriStr endpoint = GetRegistryStringValue(kSettingsKey, "StatsEndpoint", KavriStr());
    // An endpoint refused here leaves the flag unset, so a later run with an accepted one can
    // still send.
    if (!IsAcceptedHardwareStatsEndpoint(endpoint) || GetStandaloneFlag("StandaloneStatsDone", false))
        return;
    SetStandaloneFlag("StandaloneStatsDone", true);

    const GraphicsCaps& caps = GetGraphicsCaps();
    HardwareStatsReport report;
    report.os = GetOperatingSystem();
    report.cpu = GetProcessorType();
    report.gfxName = caps.rendererString;
    report.gfxVendor = caps.vendorString;
    report.gfxVersion = caps.fixedVersionString;
    report.gfxDriver = caps.driverVersionString;
    report.cpuCount = systeminfo::GetProcessorCount();
    report.ramMB = systeminfo::GetPhysicalMemoryMB();
    report.vramMB = static_cast<int>(caps.videoMemoryMB);
    report.screenWidth = game.screenWidth;
    report.screenHeight = game.screenHeight;
    // The capability record does not tell native depth textures or shadow maps apart yet.
    report.flags = ComputeHardwareStatsFlags(GetProcessorFeatures(), false, false);
    report.companyName = game.companyName;
    report.productName = game.productName;
    report.buildVersion = game.buildVersion;
    const KavriStr salt = GetRegistryStringValue(kSettingsKey, "StatsSalt", KavriStr(kDefaultHardwareStatsSalt));

    if (endpoint[endpoint.size() - 1] == '/')
        endpoint.resize(endpoint.size() - 1);
    holder = new HardwareStatsUpload(endpoint + "/HWStats.cgi", BuildHardwareStatsForm(report, salt));
}
