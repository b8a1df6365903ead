/*
 * Sets up, steps and tears down the audio world that the component tests measure. A test makes its
 * listener, clips and sources, moves the mix on block by block with Render, and ends with Finish,
 * which reads mix.wav back. The object list keeps clips at the front and game objects behind them,
 * and teardown walks it from the back, so sources go before the clips they play and both go before
 * the manager.
 */
#include "Runtime/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace AudioTests
{
namespace
{
AudioSettingsRow ComponentSettings(int speakerMode)
{
    AudioSettingsRow settings;
    settings.speakerMode = speakerMode;
    settings.sampleRate = kComponentRate;
    settings.dspBufferSize = kComponentBlock;
    return settings;
}
} // namespace

AudioComponentScene::AudioComponentScene(int speakerMode, float rolloffScale)
{
    m_Manager = new StartedAudioManager(ComponentSettings(speakerMode), {"-audio-output-wav", m_Folder / "mix.wav"});
    // SetSettings takes the whole row, so the speaker mode, rate and block size are passed again
    // unchanged beside the new scale.
    if (rolloffScale != 1.0f)
    {
        AudioManager& audio = **m_Manager;
        audio.SetSettings(1.0f, rolloffScale, 1.0f, speakerMode, kComponentRate, kComponentBlock, 512, 32, false);
        audio.AwakeFromLoad(kDefaultAwakeFromLoad);
    }
}

AudioComponentScene::~AudioComponentScene()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObjectHighLevel(*it);
    delete m_Manager;
}

AudioClip& AudioComponentScene::MakeClip(const std::vector<float>& samples, int compressionFormat, int loadType)
{
    // The counter gives each clip its own file, so a second clip does not overwrite the first.
    const std::string path = m_Folder / ("clip" + std::to_string(m_Inputs++) + ".wav");
    WriteFloatWav(path, samples, 1, kComponentRate);
    AudioClip& clip = *static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip.m_Frequency = kComponentRate;
    clip.m_Channels = 1;
    clip.m_BitsPerSample = 32;
    // In seconds: 24000 samples give 0.5.
    clip.m_Length = float(samples.size()) / float(kComponentRate);
    clip.m_Resource.m_Source = path.c_str();
    clip.m_SubsoundIndex = -1;
    clip.m_CompressionFormat = compressionFormat;
    clip.m_LoadType = loadType;
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Inserted at the front, so that the reverse walk at teardown reaches a clip after the game
    // objects that may play it.
    m_Objects.insert(m_Objects.begin(), &clip);
    return clip;
}

Kavri::GameObject& AudioComponentScene::Make(const char* name, const Vector3f& position,
                                             std::initializer_list<const char*> components)
{
    Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    gameObject.QueryComponent<Transform>()->SetPosition(position);
    for (const char* component : components)
        AddComponentsByNames(gameObject, component, nullptr);
    m_Objects.push_back(&gameObject);
    return gameObject;
}

AudioListener& AudioComponentScene::MakeListener()
{
    AudioListener& listener = Get<AudioListener>(Make("Ears", Vector3f(0, 0, 0), {"AudioListener"}));
    listener.Update();
    return listener;
}

void AudioComponentScene::Render(int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        (*m_Manager)->Update();
        (*m_Manager)->GetSoundManager()->Update();
    }
}

std::vector<float> AudioComponentScene::Finish()
{
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        DestroyObjectHighLevel(*it);
    // Emptied so that the destructor, which walks the same list, destroys nothing twice.
    m_Objects.clear();
    m_Manager->Shutdown();
    return ReadWrittenWav(m_Folder / "mix.wav");
}
} // namespace AudioTests
