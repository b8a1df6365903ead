/*
 * Brings up what the audio tests run on. Class registration comes first and takes effect once per
 * process; the started manager relies on it, then sets the command line, produces and configures
 * an AudioManager, enters it in the manager context and awakens it. Shutdown undoes this in
 * reverse and can run early or from the destructor. The WAV helpers stand apart and pass float
 * samples to and from disk through AudioKit's test code.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include <fstream>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Textures/Texture.h"

namespace AudioTests
{
void EnsureAudioClassesRegistered()
{
    RunStaticInitializers();
    if (!IsFileSystemCreated())
        CreateFileSystem();
    // A filled GameObject row means an earlier call, or another suite, has registered the classes,
    // so the rest is skipped.
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterAudioClasses();
    // The real time manager and textures (the movie tests use them), whichever suite of the
    // process registers the classes first: once stand-ins fill their rows they stay for good.
    RegisterPlayerManagerClasses();
    RegisterTextureClasses();
    FillEmptyClassRowsWithStandIns();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

StartedAudioManager::StartedAudioManager(const AudioSettingsRow& settings, std::vector<std::string> arguments)
{
    EnsureAudioClassesRegistered();
    arguments.insert(arguments.begin(), "AudioTests");
    // These pointers borrow the strings' storage, so `arguments` must be complete, program name
    // included, before they are collected.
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
    // A null manager marks a finished shutdown, which makes a second call harmless.
    if (m_Manager == nullptr)
        return;
    m_Manager->MainThreadCleanup();
    // The slot is emptied before the object dies, so the context never holds a dangling pointer.
    SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    // Back to the bare program name, so this manager's options don't reach the next test.
    const char* program = "AudioTests";
    SetupArgv(1, &program);
}

StartedAudioManager::~StartedAudioManager() { Shutdown(); }

void WriteFloatWav(const std::string& path, const std::vector<float>& samples, int channels, int rate)
{
    const std::vector<uint8_t> bytes = AudioKitTest::MakeWavFloat(samples, channels, rate);
    // Binary mode keeps Windows from expanding newline bytes within the samples.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<float> ReadWrittenWav(const std::string& path)
{
    std::vector<float> samples;
    // Channels and rate are dropped; the caller must know how the samples interleave.
    int channels = 0, rate = 0;
    AudioKitTest::ReadWavFloatFile(path, samples, channels, rate);
    return samples;
}
} // namespace AudioTests
