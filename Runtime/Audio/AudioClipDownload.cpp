// The download part of AudioClip (declared in AudioClip.h): a clip that plays the encoded file a
// download brings. Its sound is made from the downloaded bytes once the download is complete.
#include <string>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"

namespace
{
const char* const kDownloadSource = "Runtime/Audio/AudioClipDownload";

bool IsTrackerType(int type) { return type == 10 || type == 12 || type == 17 || type == 21; }
const int kMpegType = 13;

// The lower-cased extension of the URL's path (its query and fragment left out).
std::string UrlExtension(const char* url)
{
    std::string path(url);
    const size_t end = path.find_first_of("?#");
    if (end != std::string::npos)
        path.resize(end);
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return StringToLower(path.c_str() + dot + 1).c_str();
}
} // namespace

bool AudioClip::InitStream(WWW* download, bool stream, bool compressed, int soundType)
{
    AudioClipLegacyData& legacy = EnsureLegacyData();
    if (download == nullptr)
        return true;
    const std::string extension = UrlExtension(download->GetUrl());
    const int type = soundType != 0 ? soundType : AudioTypeFromExtension(extension.c_str());
    if (type == 0)
    {
        ErrorString(Format("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                           download->GetUrl()));
        return false;
    }
    if (stream && IsTrackerType(type))
    {
        ErrorString("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                    "before they can play.");
        return false;
    }
    if (type == kMpegType)
    {
        ErrorString(Format("Streaming of '%s' on this platform is not supported", extension.c_str()));
        return false;
    }
    ReleaseDownload();
    download->Retain();
    legacy.m_WebStream = download;
    legacy.m_SoundType = type;
    legacy.m_StreamWebStream = stream;
    legacy.m_WebStreamCompressed = compressed;
    legacy.m_SoundPending = 3;
    m_IsTrackerFormat = IsTrackerType(type);
    Reload();
    return true;
}

SoundHandle AudioClip::CreateDownloadSound()
{
    AudioClipLegacyData& legacy = *m_LegacyData;
    WWW& download = *legacy.m_WebStream;
    SoundManager* manager = GetSoundManagerPtr();
    if (manager == nullptr || legacy.m_DownloadFailed || !download.IsDone())
        return SoundHandle();
    if (const char* error = download.GetError())
    {
        legacy.m_DownloadFailed = true;
        ErrorStringObject(Format("The audio clip's download of %s failed: %s", download.GetUrl(), error),
                          GetInstanceID());
        return SoundHandle();
    }
    const uint32_t size = download.GetSize();
    const uint8_t* data = download.GetData();
    if (data == nullptr || size == 0)
    {
        legacy.m_DownloadFailed = true;
        ErrorStringObject(Format("The audio clip's download of %s is empty", download.GetUrl()), GetInstanceID());
        return SoundHandle();
    }
    // The kit copies the bytes and decodes them whole.
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.length = size;
    info.suggestedsoundtype = AudioKit::SoundType(legacy.m_SoundType);
    uint32_t mode = AudioKit::kModeOpenMemory | AudioKit::kModeSoftware | AudioKit::kModeLoopNormal |
                    (m_Legacy3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    if (legacy.m_StreamWebStream)
        mode |= AudioKit::kModeCreateStream;
    else
        mode |= legacy.m_WebStreamCompressed ? AudioKit::kModeCreateCompressedSample : AudioKit::kModeCreateSample;
    SoundHandle sound;
    const AudioKit::Result result = CHECK_AUDIO_KIT_ERROR(
        manager->createSound(reinterpret_cast<const char*>(data), mode, &info, sound, 0, GetInstanceID()),
        kDownloadSource, "GetSoundManager().createSound(download data, mode, &exinfo, sound, 0, this)");
    if (result != AudioKit::kOk)
    {
        legacy.m_DownloadFailed = true;
        ErrorStringObject(Format("The audio clip's download of %s is no sound the player can play", download.GetUrl()),
                          GetInstanceID());
    }
    return sound;
}

void AudioClip::ReleaseDownload()
{
    if (m_LegacyData == nullptr || m_LegacyData->m_WebStream == nullptr)
        return;
    WWW* download = m_LegacyData->m_WebStream;
    m_LegacyData->m_WebStream = nullptr;
    download->Release();
}
