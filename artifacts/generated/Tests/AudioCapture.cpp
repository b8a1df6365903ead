/*
 * Sends the audio output to a file in a temporary folder, by command line or by SDL's environment
 * variables, so the scoped object must exist before the audio manager starts; the file is then
 * read back as floats.
 */
#include "artifacts/generated/Tests/AudioCapture.h"
#include <fstream>
#include "External/AudioKit/Tests/AudioKitTestSupport.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Utility/CommandLine.h"

void RenderAudioBlocks(AudioManager& manager, int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        manager.Update();
        manager.GetSoundManager()->Update();
    }
}

ScopedWavCapture::ScopedWavCapture() : m_Path(m_Folder / "mix.wav")
{
    const char* argv[] = {"BindingTests", "-audio-output-wav", m_Path.c_str()};
    SetupArgv(3, argv);
}

ScopedWavCapture::~ScopedWavCapture()
{
    const char* program = "BindingTests";
    SetupArgv(1, &program);
}

bool ScopedWavCapture::Read(std::vector<float>& samples, int& channels) const
{
    int rate = 0;
    return AudioKitTest::ReadWavFloatFile(m_Path, samples, channels, rate);
}

// Members initialise in declaration order, so m_Path is already built when m_File takes its
// c_str().
ScopedSdlDiskDevice::ScopedSdlDiskDevice()
    : m_Path(m_Folder / "played.raw"), m_Driver("SDL_AUDIODRIVER", "disk"), m_File("SDL_DISKAUDIOFILE", m_Path.c_str()),
      m_Delay("SDL_DISKAUDIODELAY", "1")
{
}

std::vector<float> ScopedSdlDiskDevice::Played() const
{
    std::ifstream in(m_Path, std::ios::binary);
    std::vector<float> samples;
    float sample = 0.0f;
    // A missing file gives an empty vector, and a trailing partial float is dropped: 10 bytes
    // yield 2 samples.
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);
    return samples;
}
