#pragma once
// A started audio manager that records its mix into a WAV file, with clips made from sample
// arrays and game objects carrying sources, listeners and filters, for the component tests.
#include <string>
#include <vector>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Tests/Support/TemporaryFolder.h"

namespace AudioTests
{
const int kComponentRate = 48000;
const int kComponentBlock = 1024;

class AudioComponentScene
{
public:
    // Speaker mode 1 (mono) or 2 (stereo) at 48 kHz in blocks of 1024 frames.
    explicit AudioComponentScene(int speakerMode = 1, float rolloffScale = 1.0f);
    ~AudioComponentScene();
    AudioComponentScene(const AudioComponentScene&) = delete;
    AudioComponentScene& operator=(const AudioComponentScene&) = delete;

    AudioManager& manager() { return **m_Manager; }
    // A decompressed clip of mono samples at 48 kHz (destroyed with the scene).
    AudioClip& MakeClip(const std::vector<float>& samples, int compressionFormat = 0, int loadType = 0);
    // An active game object at the position with the named components, in order.
    Kavri::GameObject& Make(const char* name, const Vector3f& position, std::initializer_list<const char*> components);
    // A listener at the origin facing +z, updated once so that sources measure from it.
    AudioListener& MakeListener();
    // The frame's audio work `blocks` times (one block each).
    void Render(int blocks);
    // Stops the kit and gives the recorded mix (interleaved).
    std::vector<float> Finish();

private:
    TemporaryFolder m_Folder;
    StartedAudioManager* m_Manager;
    std::vector<Object*> m_Objects;
    int m_Inputs = 0;
};

template<class T> T& Get(Kavri::GameObject& gameObject) { return *gameObject.QueryComponent<T>(); }
} // namespace AudioTests
