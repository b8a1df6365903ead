// The download part of AudioClip (declared in AudioClip.h): a clip that plays the encoded file a
// download brings. A clip that is not streamed makes its sound from the downloaded bytes once the
// download is complete; a streamed one as soon as the file's header has arrived: the kit then
// reads the file through the file hooks below while the rest arrives.
#include <algorithm>
#include <limits>
#include <cstring>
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

// The kit's file hooks over a download, whose "file name" is the download itself. They run on
// the kit's decoding thread and read the received bytes under the download's partial-data lock. A
// read past what has arrived is "not ready" (the kit waits and asks again) until the download is
// complete; only then is a short read the end of the file. The open file holds a reference of
// the download, given back when the kit closes it (as the sound is released).
struct DownloadFile
{
    WWW* download;
    uint32_t position;
};

AudioKit::Result DownloadFileOpen(const char* name, int, unsigned* size, void** handle, void** userData)
{
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr || size == nullptr || handle == nullptr || userData == nullptr)
        return AudioKit::kErrInvalidParam;
    uint32_t arrived;
    {
        WWWPartialDataLock lock(*download);
        arrived = download->GetPartialSize();
    }
    if (arrived == 0)
        return AudioKit::kErrNotReady;
    // The size is estimated from the progress: the kit reads to the end whatever it says.
    const float progress = download->GetProgress();
    const double estimate = progress > 0.0f ? double(arrived) / double(progress) : double(arrived);
    *size = unsigned(std::min(estimate, double(std::numeric_limits<unsigned>::max())));
    download->Retain();
    DownloadFile* file = new DownloadFile{download, 0};
    *handle = file;
    *userData = file;
    return AudioKit::kOk;
}

AudioKit::Result DownloadFileClose(void* handle, void*)
{
    DownloadFile* file = static_cast<DownloadFile*>(handle);
    if (file == nullptr)
        return AudioKit::kErrInvalidParam;
    file->download->Release();
    delete file;
    return AudioKit::kOk;
}

AudioKit::Result DownloadFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    DownloadFile* file = static_cast<DownloadFile*>(handle);
    if (file == nullptr || bytesRead == nullptr)
        return AudioKit::kErrInvalidParam;
    *bytesRead = 0;
    // Asked first: once the download is complete, what it holds is the whole file.
    const bool complete = file->download->IsDone();
    WWWPartialDataLock lock(*file->download);
    const uint32_t arrived = file->download->GetPartialSize();
    if (file->position > arrived || (file->position == arrived && !complete))
        return AudioKit::kErrNotReady;
    const uint32_t count = std::min<uint32_t>(size, arrived - file->position);
    if (count > 0)
        std::memcpy(buffer, file->download->GetPartialData() + file->position, count);
    file->position += count;
    *bytesRead = count;
    if (count == size)
        return AudioKit::kOk;
    if (!complete)
        return AudioKit::kOk; // the rest is on its way
    return file->download->GetError() != nullptr ? AudioKit::kErrFileBad : AudioKit::kErrFileEof;
}

AudioKit::Result DownloadFileSeek(void* handle, unsigned position, void*)
{
    DownloadFile* file = static_cast<DownloadFile*>(handle);
    if (file == nullptr)
        return AudioKit::kErrInvalidParam;
    WWWPartialDataLock lock(*file->download);
    if (position > file->download->GetPartialSize())
        return AudioKit::kErrFileCouldNotSeek;
    file->position = position;
    return AudioKit::kOk;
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
    const bool streamed = legacy.m_StreamWebStream;
    if (manager == nullptr || legacy.m_DownloadFailed || (!streamed && !download.IsDone()))
        return SoundHandle();
    if (download.IsDone())
    {
        if (const char* error = download.GetError())
        {
            legacy.m_DownloadFailed = true;
            ErrorStringObject(Format("The audio clip's download of %s failed: %s", download.GetUrl(), error),
                              GetInstanceID());
            return SoundHandle();
        }
        if (download.GetData() == nullptr || download.GetSize() == 0)
        {
            legacy.m_DownloadFailed = true;
            ErrorStringObject(Format("The audio clip's download of %s is empty", download.GetUrl()), GetInstanceID());
            return SoundHandle();
        }
    }
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.suggestedsoundtype = AudioKit::SoundType(legacy.m_SoundType);
    uint32_t mode =
        AudioKit::kModeSoftware | AudioKit::kModeLoopNormal | (m_Legacy3D ? AudioKit::kMode3D : AudioKit::kMode2D);
    const char* file;
    if (streamed)
    {
        // The kit reads the file through the hooks as it arrives.
        mode |= AudioKit::kModeCreateStream;
        info.useropen = &DownloadFileOpen;
        info.userclose = &DownloadFileClose;
        info.userread = &DownloadFileRead;
        info.userseek = &DownloadFileSeek;
        file = reinterpret_cast<const char*>(&download);
    }
    else
    {
        // The kit copies the bytes and decodes them whole.
        mode |= AudioKit::kModeOpenMemory |
                (legacy.m_WebStreamCompressed ? AudioKit::kModeCreateCompressedSample : AudioKit::kModeCreateSample);
        info.length = download.GetSize();
        file = reinterpret_cast<const char*>(download.GetData());
    }
    SoundHandle sound;
    const AudioKit::Result result = manager->createSound(file, mode, &info, sound, 0, GetInstanceID());
    if (result == AudioKit::kErrNotReady)
        return SoundHandle(); // the file's header has not arrived yet
    if (result != AudioKit::kOk)
    {
        CHECK_AUDIO_KIT_ERROR(result, kDownloadSource,
                              "GetSoundManager().createSound(download, mode, &exinfo, sound, 0, this)");
        legacy.m_DownloadFailed = true;
        ErrorStringObject(Format("The audio clip's download of %s is no sound the player can play", download.GetUrl()),
                          GetInstanceID());
    }
    return sound;
}

void AudioClip::ReportFailedStreamedDownload()
{
    AudioClipLegacyData& legacy = *m_LegacyData;
    WWW& download = *legacy.m_WebStream;
    if (!legacy.m_StreamWebStream || legacy.m_DownloadFailed || !m_Sound.IsValid() || !download.IsDone())
        return;
    const char* error = download.GetError();
    if (error == nullptr)
        return;
    legacy.m_DownloadFailed = true;
    ErrorStringObject(
        Format("The audio clip's download of %s failed: %s; the clip plays what arrived", download.GetUrl(), error),
        GetInstanceID());
}

void AudioClip::ReleaseDownload()
{
    if (m_LegacyData == nullptr || m_LegacyData->m_WebStream == nullptr)
        return;
    WWW* download = m_LegacyData->m_WebStream;
    m_LegacyData->m_WebStream = nullptr;
    download->Release();
}
