#pragma once
// The audio manager started as the player starts it, for the audio library's tests: produced,
// entered in its manager-context slot and awoken with the given settings and command line.
#include <string>
#include <vector>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"

namespace AudioTests
{
// The object model with the audio manager's class registered, and the file system.
void EnsureAudioClassesRegistered();

struct AudioSettingsRow
{
    int speakerMode = 2;
    int sampleRate = 0;
    int dspBufferSize = 0;
    int virtualVoices = 512;
    int realVoices = 32;
};

class StartedAudioManager
{
public:
    // `arguments` are command-line options after the program's name.
    explicit StartedAudioManager(const AudioSettingsRow& settings = AudioSettingsRow(),
                                 std::vector<std::string> arguments = {});
    ~StartedAudioManager();
    AudioManager& operator*() const { return *m_Manager; }
    AudioManager* operator->() const { return m_Manager; }
    // Shuts the manager down early (as the player does at quit); the destructor then does nothing.
    void Shutdown();

private:
    AudioManager* m_Manager;
};

// Writes a float WAV file of mono or interleaved samples.
void WriteFloatWav(const std::string& path, const std::vector<float>& samples, int channels, int rate);
// The float samples of a WAV file the kit's writer made.
std::vector<float> ReadWrittenWav(const std::string& path);
} // namespace AudioTests
