// SDL2 as the kit's device. Its disk driver stands in for a microphone (it captures the raw float
// samples of a file) and for a speaker (it writes what it plays to a file, and gives the device up
// when a write fails); a driver that does not exist gives no device; a PulseAudio server of the
// test's own, with two null sinks, is a sound server whose default device changes.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"

using namespace AudioKit;
using AudioKitTest::NrtSystem;

namespace
{
// Sets an environment variable for the scope.
struct ScopedVariable
{
    std::string name;
    ScopedVariable(const char* n, const std::string& value) : name(n) { setenv(n, value.c_str(), 1); }
    ~ScopedVariable() { unsetenv(name.c_str()); }
};

Sound* MakeRecordingSound(System* system, int frames, int rate)
{
    CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.defaultfrequency = rate;
    info.format = kFormatPcm16;
    info.length = unsigned(frames) * 2;
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(nullptr, kModeOpenUser | kModeSoftware | kMode3D, &info, &sound), kOk);
    return sound;
}
} // namespace

TEST(AudioKitCapture, ACaptureDeviceRecordsIntoTheSoundUntilItIsFull)
{
    const std::string input = std::string(::testing::TempDir()) + "kavri-capture-" + std::to_string(getpid()) + ".raw";
    std::vector<float> samples(16000, 0.25f);
    FILE* file = std::fopen(input.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(samples.data(), sizeof(float), samples.size(), file);
    std::fclose(file);
    ScopedVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedVariable in("SDL_DISKAUDIOFILEIN", input);
    ScopedVariable out("SDL_DISKAUDIOFILE", "/dev/null");
    ScopedVariable delay("SDL_DISKAUDIODELAY", "1");
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, 48000, kSpeakerModeStereo, 1024), kOk);
    int count = 0;
    ASSERT_EQ(kit.system->getRecordNumDrivers(&count), kOk);
    ASSERT_EQ(count, 1);
    char name[256] = {};
    ASSERT_EQ(kit.system->getRecordDriverInfo(0, name, sizeof(name)), kOk);
    EXPECT_GT(std::strlen(name), 0u);
    unsigned caps = 0;
    ASSERT_EQ(kit.system->getRecordDriverCaps(0, &caps, nullptr, nullptr), kOk);
    EXPECT_EQ(caps, 0x80u);
    Sound* sound = MakeRecordingSound(kit.system, 4000, 8000);
    ASSERT_EQ(kit.system->recordStart(0, sound, false), kOk);
    bool recording = true;
    for (int i = 0; i < 500 && recording; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->isRecording(0, &recording);
    }
    EXPECT_FALSE(recording); // the sound filled up
    unsigned position = 0;
    kit.system->getRecordPosition(0, &position);
    EXPECT_EQ(position, 4000u);
    void* data = nullptr;
    void* unused = nullptr;
    unsigned length = 0, unusedLength = 0;
    ASSERT_EQ(sound->lock(0, 8000, &data, &unused, &length, &unusedLength), kOk);
    const int16_t* pcm = static_cast<const int16_t*>(data);
    EXPECT_EQ(pcm[0], int16_t(0.25f * 32767.0f));
    EXPECT_EQ(pcm[3999], int16_t(0.25f * 32767.0f));
    sound->unlock(data, unused, length, unusedLength);
    EXPECT_EQ(kit.system->recordStop(0), kOk);
    // A looping recording ends when its sound is released.
    Sound* looping = MakeRecordingSound(kit.system, 800, 8000);
    ASSERT_EQ(kit.system->recordStart(0, looping, true), kOk);
    ASSERT_EQ(looping->release(), kOk);
    kit.system->isRecording(0, &recording);
    EXPECT_FALSE(recording);
    // Closing the kit while recording closes the device.
    Sound* open = MakeRecordingSound(kit.system, 800, 8000);
    ASSERT_EQ(kit.system->recordStart(0, open, true), kOk);
    kit.system->close();
    std::remove(input.c_str());
}

TEST(AudioKitCapture, WithoutACaptureDeviceThereIsNoDriver)
{
    ScopedVariable driver("SDL_AUDIODRIVER", "no-such-driver");
    NrtSystem kit;
    ASSERT_EQ(kit.Start(kOutputNoSoundNrt, 48000, kSpeakerModeStereo, 1024), kOk);
    int count = -1;
    ASSERT_EQ(kit.system->getRecordNumDrivers(&count), kOk);
    EXPECT_EQ(count, 0);
    Sound* sound = MakeRecordingSound(kit.system, 800, 8000);
    EXPECT_EQ(kit.system->recordStart(0, sound, false), kErrInvalidParam);
    char name[32];
    EXPECT_EQ(kit.system->getRecordDriverInfo(0, name, sizeof(name)), kErrInvalidParam);
}

TEST(AudioKitSdlOutput, PlaysThroughSdlsDiskDriverSampleForSample)
{
    const std::string output = std::string(::testing::TempDir()) + "kavri-sdl-out-" + std::to_string(getpid()) + ".raw";
    ScopedVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedVariable out("SDL_DISKAUDIOFILE", output);
    ScopedVariable delay("SDL_DISKAUDIODELAY", "1");
    std::vector<float> ramp(3000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / float(ramp.size());
    {
        NrtSystem kit;
        ASSERT_EQ(kit.Start(kOutputSdl, 48000, kSpeakerModeStereo, 1024), kOk);
        Sound* sound = nullptr;
        ASSERT_EQ(AudioKitTest::LoadSound(kit.system, AudioKitTest::MakeWavFloat(ramp, 1, 48000), &sound), kOk);
        // The disk device writes as fast as it is fed, silence included, so on a busy machine the
        // sound may start many blocks in: wait until the clock has passed the whole ramp after
        // the play call, and read however much the file holds.
        unsigned clock = 0;
        kit.system->getDSPClock(nullptr, &clock);
        ASSERT_EQ(kit.system->playSound(kChannelFree, sound, false, nullptr), kOk);
        const unsigned until = clock + unsigned(ramp.size()) + 4 * 1024;
        for (int i = 0; i < 1000 && clock < until; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kit.system->getDSPClock(nullptr, &clock);
        }
        ASSERT_GE(clock, until);
    }
    // The device's file: SDL2 wrote the mix as it was given, float stereo frames.
    FILE* file = std::fopen(output.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::fseek(file, 0, SEEK_END);
    std::vector<float> written(size_t(std::ftell(file)) / sizeof(float));
    std::fseek(file, 0, SEEK_SET);
    written.resize(std::fread(written.data(), sizeof(float), written.size(), file));
    std::fclose(file);
    std::remove(output.c_str());
    size_t start = 0;
    while (start < written.size() && written[start] == 0.0f)
        start += 2;
    ASSERT_LE((start / 2 + ramp.size()) * 2, written.size());
    for (size_t k = 0; k < ramp.size(); ++k)
    {
        ASSERT_EQ(written[start + 2 * k], ramp[k]) << "frame " << k;
        ASSERT_EQ(written[start + 2 * k + 1], ramp[k]) << "frame " << k;
    }
}

namespace
{
int s_DeviceListChanges = 0;
Result CountDeviceListChanges(System*, SystemCallbackType type, void*, void*)
{
    if (type == kSystemCallbackDeviceListChanged)
        ++s_DeviceListChanges;
    return kOk;
}

// Starts the kit on SDL2's default device, counting the device list changes it tells from 0.
Result StartCountingDeviceChanges(NrtSystem& kit)
{
    s_DeviceListChanges = 0;
    Result result = System_Create(&kit.system);
    if (result == kOk)
        result = kit.system->setOutput(kOutputSdl);
    if (result == kOk)
        result = kit.system->setCallback(&CountDeviceListChanges);
    return result == kOk ? kit.system->init(8, kInitNormal, nullptr) : result;
}
} // namespace

TEST(AudioKitSdlOutput, ALostDeviceKeepsTheClockRunningAndTellsTheDeviceListChanged)
{
    // SDL2's disk driver gives up its device when a write fails: /dev/full fails every write.
    ScopedVariable driver("SDL_AUDIODRIVER", "disk");
    ScopedVariable out("SDL_DISKAUDIOFILE", "/dev/full");
    ScopedVariable delay("SDL_DISKAUDIODELAY", "1");
    NrtSystem kit;
    ASSERT_EQ(StartCountingDeviceChanges(kit), kOk);
    // The change is told from an update, on the caller's thread.
    for (int i = 0; i < 1000 && s_DeviceListChanges == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->update();
    }
    EXPECT_EQ(s_DeviceListChanges, 1);
    unsigned lost = 0, now = 0;
    kit.system->getDSPClock(nullptr, &lost);
    for (int i = 0; i < 1000 && now < lost + 8 * 1024; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->getDSPClock(nullptr, &now);
    }
    EXPECT_GE(now, lost + 8u * 1024u);
    kit.system->update();
    EXPECT_EQ(s_DeviceListChanges, 1);
    // Opening the default device again works while it lasts; the loss is told once more.
    EXPECT_EQ(kit.system->setDriver(0), kOk);
    for (int i = 0; i < 1000 && s_DeviceListChanges == 1; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit.system->update();
    }
    EXPECT_EQ(s_DeviceListChanges, 2);
}

namespace
{
// Whether a program is on the PATH.
bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (size_t start = 0; start <= folders.size();)
    {
        const size_t end = std::min(folders.find(':', start), folders.size());
        if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A PulseAudio server of the test's own on a socket in a folder of its own, with two null sinks,
// "first" (the default) and "second"; SDL2's PulseAudio driver and pactl reach it through the
// PULSE_SERVER variable. Stopped (its process ended and waited for) with the object.
class TestSoundServer
{
public:
    TestSoundServer()
        : m_Folder(std::string(::testing::TempDir()) + "kavri-sound-server-" + std::to_string(getpid())),
          m_Socket(m_Folder + "/native")
    {
        mkdir(m_Folder.c_str(), 0700);
        const std::string socket = "module-native-protocol-unix auth-anonymous=1 socket=" + m_Socket;
        m_Process = fork();
        if (m_Process == 0)
        {
            setenv("HOME", m_Folder.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", m_Folder.c_str(), 1);
            std::freopen("/dev/null", "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disable-shm=yes", ("--load=" + socket).c_str(),
                   "--load=module-null-sink sink_name=first sink_properties=device.description=First",
                   "--load=module-null-sink sink_name=second sink_properties=device.description=Second",
                   static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        struct stat info;
        for (int i = 0; i < 1000 && stat(m_Socket.c_str(), &info) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~TestSoundServer()
    {
        if (m_Process > 0)
        {
            kill(m_Process, SIGTERM);
            waitpid(m_Process, nullptr, 0);
        }
        std::remove(m_Socket.c_str());
        rmdir(m_Folder.c_str());
    }
    bool Running() const
    {
        struct stat info;
        return m_Process > 0 && stat(m_Socket.c_str(), &info) == 0;
    }
    std::string Address() const { return "unix:" + m_Socket; }
    // Makes the named sink the server's default device.
    bool SetDefault(const char* sink) const
    {
        return std::system(("pactl set-default-sink " + std::string(sink) + " >/dev/null 2>&1").c_str()) == 0;
    }

private:
    std::string m_Folder, m_Socket;
    pid_t m_Process = -1;
};
} // namespace

TEST(AudioKitSdlOutput, AnotherDefaultDeviceTellsTheDeviceListChanged)
{
    if (!OnPath("pulseaudio") || !OnPath("pactl"))
        GTEST_SKIP() << "needs PulseAudio's server and pactl (scripts/setup.sh installs them)";
    TestSoundServer server;
    ASSERT_TRUE(server.Running());
    ScopedVariable driver("SDL_AUDIODRIVER", "pulseaudio");
    ScopedVariable address("PULSE_SERVER", server.Address());
    NrtSystem kit;
    ASSERT_EQ(StartCountingDeviceChanges(kit), kOk);
    int drivers = 0;
    ASSERT_EQ(kit.system->getNumDrivers(&drivers), kOk);
    ASSERT_EQ(drivers, 2) << "the two sinks";
    // Each change of the default device is told once; the device count stays the same and the
    // open device plays on.
    const char* const defaults[] = {"second", "first"};
    for (int change = 1; change <= 2; ++change)
    {
        ASSERT_TRUE(server.SetDefault(defaults[change - 1]));
        // Up to 30 s: the server and the watcher may be starved by other suites on a busy machine.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (s_DeviceListChanges < change && std::chrono::steady_clock::now() < giveUp)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kit.system->update();
        }
        EXPECT_EQ(s_DeviceListChanges, change);
    }
    // Nothing more is told while the default stays (two polls of the list).
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < settle)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kit.system->update();
    }
    EXPECT_EQ(s_DeviceListChanges, 2);
}
