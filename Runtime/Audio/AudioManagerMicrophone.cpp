// The audio manager's microphone: the kit's record drivers by unique name, and recordings into
// clips named "Microphone".
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/PlayerManagers/UserAuthorization.h"

namespace
{
// "<message>. result=<code> (<kit error text>)"
void LogAudioKitError(const char* message, AudioKit::Result result)
{
    ErrorString(Format("%s. result=%d (%s)", message, int(result), AudioKit::ResultText(result)));
}

// The sample format of a driver's capability bits (the first matching bit wins) and its size.
AudioKit::SoundFormat FormatFromCaps(unsigned caps, int& bytesPerSample)
{
    struct Row
    {
        unsigned bit;
        AudioKit::SoundFormat format;
        int bytes;
    };
    // The order of the rows is the order of preference, not of the bits: caps of 0x30 give 16-bit
    // although the 24-bit flag is set too, and 0x28 gives 8-bit with 1 byte per sample.
    static const Row rows[] = {{0x10, AudioKit::kFormatPcm16, 2},
                               {0x08, AudioKit::kFormatPcm8, 1},
                               {0x20, AudioKit::kFormatPcm24, 3},
                               {0x40, AudioKit::kFormatPcm32, 4},
                               {0x80, AudioKit::kFormatPcmFloat, 4}};
    for (const Row& row : rows)
        if ((caps & row.bit) != 0)
        {
            bytesPerSample = row.bytes;
            return row.format;
        }
    // With no known bit set, recording still goes ahead as 16-bit samples of 2 bytes.
    bytesPerSample = 2;
    return AudioKit::kFormatPcm16;
}

// Recording needs the user's leave to use the microphone.
bool MicrophoneAuthorized() { return GetUserAuthorizationManager().HasUserAuthorization(kUserAuthorizationMicrophone); }
} // namespace

// Rebuilds the map from names to driver numbers along with the list it returns. The map is cleared
// first, so without a kit, the user's leave or a driver count, both are empty.
std::vector<KavriStr> AudioManager::GetRecordDevices()
{
    m_RecordDevices.clear();
    std::vector<KavriStr> names;
    int count = 0;
    if (m_KitSystem == nullptr || !MicrophoneAuthorized() || m_KitSystem->getRecordNumDrivers(&count) != AudioKit::kOk)
        return names;
    for (int id = 0; id < count; ++id)
    {
        char name[256] = {};
        // The length passed is one less than the zeroed array, so the name stays terminated even
        // when it fills the space.
        m_KitSystem->getRecordDriverInfo(id, name, 255);
        KavriStr unique = name;
        // Each try starts again from the driver's own name: three drivers called "USB Mic" become
        // "USB Mic", "USB Mic 1" and "USB Mic 2".
        for (int n = 1; m_RecordDevices.count(unique) != 0; ++n)
            unique = Format("%s %i", name, n);
        m_RecordDevices[unique] = id;
        names.push_back(unique);
    }
    return names;
}

int AudioManager::GetMicrophoneDeviceIDFromName(const KavriStr& name)
{
    // The drivers are listed here when no names are known yet. A filled map is used as it is, so a
    // device plugged in later is found after the next GetRecordDevices.
    if (m_RecordDevices.empty())
        GetRecordDevices();
    const auto found = m_RecordDevices.find(name);
    // An unknown name gives driver 0, the same as the first driver's own name, so callers cannot
    // tell the two apart.
    return found != m_RecordDevices.end() ? found->second : 0;
}

// Starts recording into a new sound and wraps it in a clip, returning the clip's instance ID. A
// return of 0 means that nothing was started; bad arguments and kit errors are logged, while a
// missing kit or leave is not.
int AudioManager::StartRecord(int deviceID, bool loop, int lengthSec, int frequency)
{
    if (m_KitSystem == nullptr || !MicrophoneAuthorized())
        return 0;
    if (lengthSec <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return 0;
    }
    unsigned caps = 0;
    AudioKit::Result result = m_KitSystem->getRecordDriverCaps(deviceID, &caps, nullptr, nullptr);
    if (result != AudioKit::kOk)
    {
        LogAudioKitError("Failed to get record driver caps", result);
        return 0;
    }
    int bytesPerSample = 2;
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.numchannels = 1;
    info.format = FormatFromCaps(caps, bytesPerSample);
    info.defaultfrequency = frequency;
    // The length is in bytes for one channel: 10 seconds of 16-bit samples at 44100 Hz take 2 * 10
    // * 44100 = 882000.
    info.length = unsigned(bytesPerSample) * unsigned(lengthSec) * unsigned(frequency);
    AudioKit::Sound* sound = nullptr;
    // There is no file to open: the kit makes an empty sound of the size and format given in info,
    // and the recording fills it.
    result = m_KitSystem->createSound(nullptr, AudioKit::kModeOpenUser | AudioKit::kModeSoftware | AudioKit::kMode3D,
                                      &info, &sound);
    if (result != AudioKit::kOk)
    {
        LogAudioKitError("Failed to create sound clip for recording", result);
        return 0;
    }
    result = m_KitSystem->recordStart(deviceID, sound, loop);
    if (result != AudioKit::kOk)
    {
        // The sound is nobody's yet: it goes with the failed start.
        sound->release();
        LogAudioKitError("Starting Microphone failed", result);
        return 0;
    }
    // The clip is made once the recording runs, so the failures above leave no clip behind. From
    // InitWithKitSound on, the sound is reached through the clip.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip->Reset();
    clip->InitWithKitSound(sound);
    clip->SetName("Microphone");
    return clip->GetInstanceID();
}

// Stops the driver and leaves the clip from StartRecord alone, so what was recorded can still be
// used.
void AudioManager::EndRecord(int deviceID)
{
    if (m_KitSystem != nullptr)
        m_KitSystem->recordStop(deviceID);
}

bool AudioManager::IsRecording(int deviceID)
{
    bool recording = false;
    // A failed query counts as not recording.
    return m_KitSystem != nullptr && m_KitSystem->isRecording(deviceID, &recording) == AudioKit::kOk && recording;
}

// A return of 0 can mean the very start of the recording as well as a failed query; IsRecording
// helps to tell them apart.
uint32_t AudioManager::GetRecordPosition(int deviceID)
{
    unsigned position = 0;
    if (m_KitSystem == nullptr || m_KitSystem->getRecordPosition(deviceID, &position) != AudioKit::kOk)
        return 0;
    return position;
}

void AudioManager::GetDeviceCaps(int deviceID, int* minFrequency, int* maxFrequency)
{
    // Without a kit there is no driver to ask: both frequencies read 0.
    *minFrequency = 0;
    *maxFrequency = 0;
    if (m_KitSystem == nullptr)
        return;
    const AudioKit::Result result = m_KitSystem->getRecordDriverCaps(deviceID, nullptr, minFrequency, maxFrequency);
    if (result != AudioKit::kOk)
        LogAudioKitError("Failed to get record driver caps", result);
}
