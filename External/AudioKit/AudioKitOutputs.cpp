// Outputs. "No sound" in real time runs a mixer thread paced by the block length; the
// non-real-time outputs mix one block per System::update on the caller's thread (the WAV writer
// appends it to its file); the SDL2 output opens the default device through SDL2 loaded at run
// time, whose callback thread mixes each block.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <SDL2/SDL.h>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
class NoSoundOutput final : public KitOutput
{
public:
    explicit NoSoundOutput(bool realTime) : m_RealTime(realTime) {}

    Result Start(SystemData& system, void*) override
    {
        {
            std::lock_guard guard(system.lock);
            m_Block.resize(size_t(system.bufferLength) * size_t(system.outputChannels));
        }
        if (!m_RealTime)
            return kOk;
        m_System = &system;
        m_Thread = std::thread([this] { Run(); });
        return kOk;
    }

    void Stop() override
    {
        if (!m_Thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> guard(m_WakeLock);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

    void Update(SystemData& system) override
    {
        if (m_RealTime)
            return;
        std::lock_guard guard(system.lock);
        for (uint64_t blocks = system.TakeNonRealTimeBlocksLocked(); blocks > 0; --blocks)
            system.MixBlockLocked(m_Block.data());
    }

private:
    void Run()
    {
        const auto period =
            std::chrono::duration<double>(double(m_System->bufferLength) / double(m_System->sampleRate));
        auto next = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> wake(m_WakeLock);
        while (!m_Stopping)
        {
            wake.unlock();
            {
                std::lock_guard guard(m_System->lock);
                m_System->MixBlockLocked(m_Block.data());
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            wake.lock();
            m_Wake.wait_until(wake, next, [this] { return m_Stopping; });
        }
    }

    bool m_RealTime;
    SystemData* m_System = nullptr;
    std::vector<float> m_Block;
    std::thread m_Thread;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
};

class WavWriterOutput final : public KitOutput
{
public:
    Result Start(SystemData& system, void* extraDriverData) override
    {
        const char* path = static_cast<const char*>(extraDriverData);
        if (path == nullptr || path[0] == '\0')
            return kErrInvalidParam;
        m_File = std::fopen(path, "wb");
        if (m_File == nullptr)
            return kErrOutputInit;
        std::lock_guard guard(system.lock);
        m_Channels = system.outputChannels;
        m_Rate = system.sampleRate;
        m_MaxFrames = system.outputFileLimit / (sizeof(float) * size_t(m_Channels));
        m_Block.resize(size_t(system.bufferLength) * size_t(m_Channels));
        uint8_t header[58];
        WriteWavHeader(header, m_Channels, m_Rate, 0);
        return std::fwrite(header, 1, sizeof(header), m_File) == sizeof(header) ? kOk : kErrOutputInit;
    }

    void Stop() override
    {
        if (m_File == nullptr)
            return;
        uint8_t header[58];
        WriteWavHeader(header, m_Channels, m_Rate, m_Frames);
        std::fseek(m_File, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof(header), m_File);
        std::fclose(m_File);
        m_File = nullptr;
    }

    void Update(SystemData& system) override
    {
        uint64_t blocks;
        {
            std::lock_guard guard(system.lock);
            blocks = system.TakeNonRealTimeBlocksLocked();
        }
        for (; blocks > 0; --blocks)
        {
            {
                std::lock_guard guard(system.lock);
                system.MixBlockLocked(m_Block.data());
            }
            const size_t frames =
                size_t(std::min<uint64_t>(m_Block.size() / size_t(m_Channels), m_MaxFrames - m_Frames));
            const size_t samples = frames * size_t(m_Channels);
            if (m_File != nullptr && samples > 0 &&
                std::fwrite(m_Block.data(), sizeof(float), samples, m_File) == samples)
                m_Frames += frames;
        }
    }

    ~WavWriterOutput() override { Stop(); }

private:
    std::FILE* m_File = nullptr;
    int m_Channels = 2;
    int m_Rate = 48000;
    uint64_t m_Frames = 0;
    uint64_t m_MaxFrames = 0; // the output file limit in frames
    std::vector<float> m_Block;
};

// SDL2 is loaded by name when first needed, never linked, so programs that do not play sound do
// not load it and its dependencies.
#define KAVRI_AUDIO_SDL_FUNCTIONS(X) \
    X(SDL_InitSubSystem) \
    X(SDL_QuitSubSystem) \
    X(SDL_GetNumAudioDevices) \
    X(SDL_OpenAudioDevice) \
    X(SDL_CloseAudioDevice) \
    X(SDL_PauseAudioDevice) \
    X(SDL_GetAudioDeviceStatus) \
    X(SDL_GetAudioDeviceName) \
    X(SDL_free)

struct SdlAudioFunctions
{
    bool loaded = false;
#define KAVRI_AUDIO_SDL_MEMBER(name) decltype(&::name) name = nullptr;
    KAVRI_AUDIO_SDL_FUNCTIONS(KAVRI_AUDIO_SDL_MEMBER)
#undef KAVRI_AUDIO_SDL_MEMBER
    // SDL2 2.24 and later: which device is the default (null before; the default is then not
    // watched).
    int (*SDL_GetDefaultAudioInfo)(char** name, SDL_AudioSpec* spec, int isCapture) = nullptr;
};

const SdlAudioFunctions& SdlAudio()
{
    static const SdlAudioFunctions functions = [] {
        SdlAudioFunctions f;
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return f;
        bool all = true;
#define KAVRI_AUDIO_SDL_LOAD(name) \
    f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    all = all && f.name != nullptr;
        KAVRI_AUDIO_SDL_FUNCTIONS(KAVRI_AUDIO_SDL_LOAD)
#undef KAVRI_AUDIO_SDL_LOAD
        f.SDL_GetDefaultAudioInfo =
            reinterpret_cast<decltype(f.SDL_GetDefaultAudioInfo)>(dlsym(library, "SDL_GetDefaultAudioInfo"));
        f.loaded = all;
        return f;
    }();
    return functions;
}

// The name of the device SDL2 says is the default output, or "" where its driver cannot tell.
std::string DefaultSdlDeviceName()
{
    const SdlAudioFunctions& sdl = SdlAudio();
    char* name = nullptr;
    SDL_AudioSpec spec = {};
    if (sdl.SDL_GetDefaultAudioInfo == nullptr || sdl.SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 || name == nullptr)
        return std::string();
    std::string result(name);
    sdl.SDL_free(name);
    return result;
}

// The default device through SDL2, whose callback thread mixes each block. A keeper thread
// watches the device: once SDL2 has stopped it (the device went away) the keeper mixes the blocks
// itself at the block's pace, so the DSP clock and everything scheduled on it go on, and it tells
// the system that the device list changed, as it does when SDL2's count of devices changes or
// another device becomes the default (SDL2's drivers that know a default: the sound servers). A
// new setDriver opens the default device again.
class SdlOutput final : public KitOutput
{
public:
    Result Start(SystemData& system, void*) override
    {
        const SdlAudioFunctions& sdl = SdlAudio();
        if (!sdl.loaded || sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return kErrOutputInit;
        m_Initialized = true;
        m_System = &system;
        {
            std::lock_guard guard(system.lock);
            m_Wanted.freq = system.sampleRate;
            m_Wanted.channels = Uint8(system.outputChannels);
            m_Wanted.samples = Uint16(system.bufferLength);
            m_Block.resize(size_t(system.bufferLength) * size_t(system.outputChannels));
            m_KeeperBlock.resize(m_Block.size());
            m_Period = std::chrono::duration<double>(double(system.bufferLength) / double(system.sampleRate));
        }
        m_Wanted.format = AUDIO_F32SYS;
        m_Wanted.callback = &SdlOutput::Fill;
        m_Wanted.userdata = this;
        if (OpenDevice() != kOk)
            return kErrOutputInit;
        m_DeviceCount = sdl.SDL_GetNumAudioDevices(0);
        m_DefaultDevice = DefaultSdlDeviceName();
        m_Stopping = false;
        m_Keeper = std::thread([this] { Keep(); });
        return kOk;
    }

    void Stop() override
    {
        if (m_Keeper.joinable())
        {
            {
                std::lock_guard<std::mutex> guard(m_WakeLock);
                m_Stopping = true;
            }
            m_Wake.notify_all();
            m_Keeper.join();
        }
        CloseDevice();
        if (m_Initialized)
            SdlAudio().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_Initialized = false;
    }

    Result Reopen() override
    {
        std::lock_guard<std::mutex> guard(m_DeviceLock);
        CloseDevice();
        return OpenDevice();
    }

    ~SdlOutput() override { Stop(); }

private:
    Result OpenDevice()
    {
        const SdlAudioFunctions& sdl = SdlAudio();
        SDL_AudioSpec obtained = {};
        const SDL_AudioDeviceID device = sdl.SDL_OpenAudioDevice(nullptr, 0, &m_Wanted, &obtained, 0);
        ++m_Generation; // a device that cannot be opened is a device lost as well
        if (device == 0)
            return kErrOutputInit;
        sdl.SDL_PauseAudioDevice(device, 0);
        m_Device = device;
        return kOk;
    }

    void CloseDevice()
    {
        const SDL_AudioDeviceID device = m_Device.exchange(0);
        if (device != 0)
            SdlAudio().SDL_CloseAudioDevice(device); // waits for the callback thread
    }

    // Whether SDL2 has stopped `device` (or none is open): the keeper mixes then.
    static bool DeviceLost(SDL_AudioDeviceID device)
    {
        return device == 0 || SdlAudio().SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
    }

    void Keep()
    {
        const SdlAudioFunctions& sdl = SdlAudio();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(m_Period);
        auto next = std::chrono::steady_clock::now();
        // Each opened device that goes away is told once; while a reopen runs the last answer
        // stands.
        bool lost = false;
        unsigned toldOf = 0;
        unsigned rounds = 0;
        std::unique_lock<std::mutex> wake(m_WakeLock);
        while (!m_Stopping)
        {
            wake.unlock();
            std::unique_lock<std::mutex> device(m_DeviceLock, std::try_to_lock);
            if (device.owns_lock())
            {
                lost = DeviceLost(m_Device);
                if (lost && m_Generation != toldOf)
                {
                    m_System->deviceListChanged = true;
                    toldOf = m_Generation;
                }
                device.unlock();
            }
            if (lost)
            {
                std::lock_guard guard(m_System->lock);
                m_System->MixBlockLocked(m_KeeperBlock.data());
            }
            // The device list and the default device, about twice a second.
            if (++rounds % kListRounds == 0)
            {
                const int count = sdl.SDL_GetNumAudioDevices(0);
                std::string defaultDevice = DefaultSdlDeviceName();
                if (count != m_DeviceCount || defaultDevice != m_DefaultDevice)
                    m_System->deviceListChanged = true;
                m_DeviceCount = count;
                m_DefaultDevice = std::move(defaultDevice);
            }
            next += period;
            wake.lock();
            m_Wake.wait_until(wake, next, [this] { return m_Stopping; });
        }
    }

    static void Fill(void* userData, Uint8* stream, int length)
    {
        SdlOutput& self = *static_cast<SdlOutput*>(userData);
        const size_t blockBytes = self.m_Block.size() * sizeof(float);
        for (int at = 0; at < length; at += int(blockBytes))
        {
            {
                std::lock_guard guard(self.m_System->lock);
                self.m_System->MixBlockLocked(self.m_Block.data());
            }
            const size_t n = std::min(blockBytes, size_t(length - at));
            std::memcpy(stream + at, self.m_Block.data(), n);
        }
    }

    static const unsigned kListRounds = 24;
    SystemData* m_System = nullptr;
    SDL_AudioSpec m_Wanted = {};
    // The open device and the count of opens; the keeper reads them under m_DeviceLock, which
    // a reopen holds.
    std::mutex m_DeviceLock;
    std::atomic<SDL_AudioDeviceID> m_Device{0};
    unsigned m_Generation = 0;
    bool m_Initialized = false;
    std::vector<float> m_Block;       // what the device's callback mixes into
    std::vector<float> m_KeeperBlock; // what the keeper mixes into while the device is lost
    std::chrono::duration<double> m_Period{0.0};
    int m_DeviceCount = 0;
    std::string m_DefaultDevice; // the keeper's
    std::thread m_Keeper;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
};
void CaptureCallback(void* userData, Uint8* stream, int length);

// What a capture callback writes into: the recording and the system's lock.
struct CaptureTarget
{
    CaptureRecording* recording;
    SystemMutex* lock;
    int channels;
};

std::mutex g_CaptureTargetsLock;
std::vector<std::pair<SDL_AudioDeviceID, std::unique_ptr<CaptureTarget>>> g_CaptureTargets;

void CaptureCallback(void* userData, Uint8* stream, int length)
{
    CaptureTarget& target = *static_cast<CaptureTarget*>(userData);
    const size_t frames = size_t(length) / sizeof(float) / size_t(target.channels);
    std::lock_guard guard(*target.lock);
    target.recording->Write(reinterpret_cast<const float*>(stream), frames);
}
} // namespace

std::vector<std::string> ListSdlCaptureDevices()
{
    std::vector<std::string> names;
    const SdlAudioFunctions& sdl = SdlAudio();
    if (!sdl.loaded || sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return names;
    const int count = sdl.SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i)
    {
        const char* name = sdl.SDL_GetAudioDeviceName(i, 1);
        names.push_back(name != nullptr ? name : "");
    }
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

uint32_t OpenSdlCapture(const std::string& name, CaptureRecording& recording, SystemMutex& lock)
{
    const SdlAudioFunctions& sdl = SdlAudio();
    if (!sdl.loaded || recording.sound == nullptr || sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    auto target = std::make_unique<CaptureTarget>();
    target->recording = &recording;
    target->lock = &lock;
    target->channels = recording.sound->pcm.channels;
    SDL_AudioSpec wanted = {};
    wanted.freq = recording.sound->pcm.rate;
    wanted.channels = Uint8(target->channels);
    wanted.format = AUDIO_F32SYS;
    wanted.samples = 1024;
    wanted.callback = &CaptureCallback;
    wanted.userdata = target.get();
    SDL_AudioSpec obtained = {};
    // Without allowed changes SDL2 converts the device's own format, rate and channels to ours.
    const SDL_AudioDeviceID device = sdl.SDL_OpenAudioDevice(name.c_str(), 1, &wanted, &obtained, 0);
    if (device == 0)
    {
        sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    {
        std::lock_guard<std::mutex> guard(g_CaptureTargetsLock);
        g_CaptureTargets.emplace_back(device, std::move(target));
    }
    sdl.SDL_PauseAudioDevice(device, 0);
    return device;
}

void CloseSdlCapture(uint32_t device)
{
    if (device == 0)
        return;
    const SdlAudioFunctions& sdl = SdlAudio();
    sdl.SDL_CloseAudioDevice(device); // waits for the callback
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::lock_guard<std::mutex> guard(g_CaptureTargetsLock);
    for (auto it = g_CaptureTargets.begin(); it != g_CaptureTargets.end(); ++it)
        if (it->first == device)
        {
            g_CaptureTargets.erase(it);
            break;
        }
}

std::unique_ptr<KitOutput> CreateNoSoundOutput(bool realTime) { return std::make_unique<NoSoundOutput>(realTime); }
std::unique_ptr<KitOutput> CreateWavWriterOutput() { return std::make_unique<WavWriterOutput>(); }
std::unique_ptr<KitOutput> CreateSdlOutput() { return std::make_unique<SdlOutput>(); }

int CountSdlDevices()
{
    // Device counting starts SDL2's audio only for the question: it is stopped again at once.
    const SdlAudioFunctions& sdl = SdlAudio();
    if (!sdl.loaded || sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    const int count = sdl.SDL_GetNumAudioDevices(0);
    sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return count < 0 ? 0 : count;
}
} // namespace AudioKit
