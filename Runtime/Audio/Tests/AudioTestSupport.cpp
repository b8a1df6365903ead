#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

namespace AudioTests
{
void EnsureAudioClassesRegistered()
{
    RunStaticInitializers();
    if (!IsFileSystemCreated())
        CreateFileSystem();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterAudioClasses();
    FillEmptyClassRowsWithStandIns();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
}

StartedAudioManager::StartedAudioManager(const AudioSettingsRow& settings, std::vector<std::string> arguments)
{
    EnsureAudioClassesRegistered();
    arguments.insert(arguments.begin(), "AudioTests");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    SetupArgv(int(argv.size()), argv.data());
    m_Manager = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
    m_Manager->SetSettings(1.0f, 1.0f, 1.0f, settings.speakerMode, settings.sampleRate, settings.dspBufferSize,
                           settings.virtualVoices, settings.realVoices, false);
    SetManagerPtrInContext(ManagerContext::kAudioManager, m_Manager);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void StartedAudioManager::Shutdown()
{
    if (m_Manager == nullptr)
        return;
    m_Manager->MainThreadCleanup();
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    const char* program = "AudioTests";
    SetupArgv(1, &program);
}

StartedAudioManager::~StartedAudioManager() { Shutdown(); }

std::vector<char> MakeFloatWav(const std::vector<float>& samples, int channels, int rate)
{
    std::vector<char> out;
    auto put = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char(value >> (8 * i)));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 4);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(c);
    put(16, 4);
    put(3, 2);
    put(uint32_t(channels), 2);
    put(uint32_t(rate), 4);
    put(uint32_t(rate * channels * 4), 4);
    put(uint32_t(channels * 4), 2);
    put(32, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    const char* bytes = reinterpret_cast<const char*>(samples.data());
    out.insert(out.end(), bytes, bytes + dataBytes);
    return out;
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<float> ReadWrittenWav(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 58)
        return {};
    uint32_t dataBytes;
    std::memcpy(&dataBytes, bytes.data() + 54, 4);
    std::vector<float> samples(std::min<size_t>(dataBytes, bytes.size() - 58) / 4);
    std::memcpy(samples.data(), bytes.data() + 58, samples.size() * 4);
    return samples;
}
} // namespace AudioTests
