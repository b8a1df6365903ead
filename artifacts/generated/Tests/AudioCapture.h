#pragma once
// The audio binding tests' ways of hearing what scripts played: the frame's audio work rendered
// block by block into the WAV capture, and SDL2's disk driver as a real-time device.
#include <string>
#include <vector>
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

class AudioManager;

// The frame's audio work (the manager's update, then the sound manager's), once per block.
void RenderAudioBlocks(AudioManager& manager, int blocks);

// For its lifetime the command line asks for the WAV capture, so an audio manager started
// meanwhile records its mix; afterwards the command line is plain again and Read gives the mix.
class ScopedWavCapture
{
public:
    ScopedWavCapture();
    ~ScopedWavCapture();
    ScopedWavCapture(const ScopedWavCapture&) = delete;
    ScopedWavCapture& operator=(const ScopedWavCapture&) = delete;

    // The recorded samples (interleaved) and the channel count; false when there is no file.
    bool Read(std::vector<float>& samples, int& channels) const;

private:
    TemporaryFolder m_Folder;
    std::string m_Path;
};

// SDL2's disk driver as the audio device for the lifetime: it writes what it plays, float frames,
// to a file, at its own pace.
class ScopedSdlDiskDevice
{
public:
    ScopedSdlDiskDevice();
    // Every sample the device played.
    std::vector<float> Played() const;

private:
    TemporaryFolder m_Folder;
    std::string m_Path;
    ScopedEnvironmentVariable m_Driver;
    ScopedEnvironmentVariable m_File;
    ScopedEnvironmentVariable m_Delay;
};
