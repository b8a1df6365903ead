// Movie textures: the stored movie, its loading, playback control and the per-frame upload of
// each presented picture.
#include "Runtime/Audio/movie/MovieTexture.h"

#include <cmath>
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // LoadMovie, Transfer and the playback controls all go through this one playback, so it learns
    // its texture before any of them can run.
    m_MoviePlayback.SetMovieTexture(this);
    // Transfer skips the texture settings, so stored data does not overwrite this clamp.
    GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
}

MovieTexture::~MovieTexture()
{
    // Drops the reference SetMovieStream took on the download.
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

template<class TransferFunction> void MovieTexture::Transfer(TransferFunction& transfer)
{
    // The texture settings are not stored for movies: straight to the named object's part.
    NamedObject::Transfer(transfer);
    // The loop flag lives in the playback, so it passes through a local that is written out as it
    // is, or filled and put back below when reading.
    bool loop = m_MoviePlayback.GetLoop();
    transfer.Transfer(loop, "m_Loop");
    // Pads after the one-byte flag. The Align calls and the order of the fields are part of the
    // stored layout, so changing them makes existing data unreadable.
    transfer.Align();
    transfer.Transfer(m_AudioClip, "m_AudioClip");
    transfer.Transfer(m_MovieData, "m_MovieData");
    transfer.Align();
    int colorSpace = GetStoredColorSpace();
    transfer.Transfer(colorSpace, "m_ColorSpace");
    if (transfer.IsReading())
    {
        m_MoviePlayback.SetLoop(loop);
        SetStoredColorSpaceNoDirtyNoApply(colorSpace);
    }
}

void MovieTexture::SetMovieData(const uint8_t* data, size_t size)
{
    // LoadMovie hands the playback a pointer into m_MovieData, and assign may overwrite or move
    // that buffer, so a loaded movie is stopped first. The source range must not lie inside
    // m_MovieData itself. The new bytes are not parsed here.
    if (IsLoaded())
        m_MoviePlayback.Stop();
    m_MovieData.assign(data, data + size);
}

void MovieTexture::SetAudioClip(AudioClip* clip) { m_AudioClip = clip; }

AudioClip* MovieTexture::GetAudioClip() const { return m_AudioClip; }

void MovieTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    LoadMovie();
    // Clip and playback are linked in both directions, even when LoadMovie has failed.
    if (AudioClip* clip = m_AudioClip)
    {
        clip->SetMoviePlayback(&m_MoviePlayback);
        m_MoviePlayback.SetMovieAudioClip(clip);
    }
}

bool MovieTexture::LoadMovie()
{
    // A download takes precedence over stored bytes. With neither, the load fails without a
    // message, since there is no data to call damaged.
    if (m_WebStream != nullptr)
        m_MoviePlayback.LoadMovieFromStream(m_WebStream);
    else if (!m_MovieData.empty())
        m_MoviePlayback.LoadMovieData(m_MovieData.data(), int32_t(m_MovieData.size()));
    else
        return false;
    if (!IsLoaded())
    {
        // A download that does not parse yet may merely be too short, so only stored bytes are
        // reported. The flag keeps it to one message although Play and IsReadyToPlay try again on
        // each call.
        if (m_WebStream == nullptr && !m_MovieDataDamaged)
        {
            m_MovieDataDamaged = true;
            ErrorStringObject(Format("Movie texture '%s' could not be loaded: its %zu bytes are no Ogg movie with "
                                     "Theora pictures or Vorbis sound, or are damaged",
                                     GetName(), m_MovieData.size()),
                              GetInstanceID());
        }
        return false;
    }
    // The clip of a download's sound learns the sound's channels and rate once they are known.
    if (m_WebStream != nullptr)
        if (AudioClip* clip = m_AudioClip)
            clip->SetMoviePlayback(&m_MoviePlayback);
    // A movie with sound alone gets no video memory and still counts as loaded.
    if (m_MoviePlayback.MovieHasVideo())
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
    return true;
}

void MovieTexture::Play()
{
    // For a download this is another attempt with the bytes received by now. If it fails too, Play
    // returns without a message and leaves m_IsPlaying as it was.
    if (!IsLoaded())
        LoadMovie();
    if (!IsLoaded())
        return;
    m_MoviePlayback.Play();
    m_IsPlaying = true;
}

void MovieTexture::Pause()
{
    if (IsLoaded())
        m_MoviePlayback.Pause();
    m_IsPlaying = false;
}

void MovieTexture::Stop()
{
    if (IsLoaded())
        m_MoviePlayback.Stop();
    m_IsPlaying = false;
}

// The answer comes from the playback, not from m_IsPlaying.
bool MovieTexture::IsPlaying() const { return IsLoaded() && m_MoviePlayback.IsPlaying(); }

void MovieTexture::UpdateVideoTexture()
{
    // UpdateMovie runs on each call for a loaded movie, but the upload is made only when it
    // returns true.
    if (IsLoaded() && m_MoviePlayback.UpdateMovie())
        UploadTextureData();
}

bool MovieTexture::IsReadyToPlay()
{
    if (!IsLoaded())
        LoadMovie();
    if (!IsLoaded())
        return false;
    if (m_WebStream == nullptr)
        return true;
    // Held until the function returns, so the size, progress and remaining time are read under one
    // lock.
    WWWPartialDataLock lock(*m_WebStream);
    // A complete download is ready whatever its duration.
    if (m_WebStream->IsDone())
        return true;
    if (m_MoviePlayback.GetMovieDuration() <= 0)
    {
        // Without a stated duration: the whole size the received part and the progress imply,
        // played at the movie's bit rate. No estimate yet before the first progress report or
        // without a bit rate (it would divide by zero); then the movie waits for the download.
        const float progress = m_WebStream->GetProgress();
        const int bitrate = m_MoviePlayback.GetMovieBitrate();
        if (progress <= 0 || bitrate <= 0)
            return false;
        // For example, 500000 bytes at progress 0.25 imply 2000000 in total. At 800000 bits per
        // second, which is 100000 bytes per second, that plays for 20 seconds. A positive estimate
        // is stored as the duration, so later calls skip this block.
        const double totalBytes = std::trunc(double(m_WebStream->GetPartialSize()) / double(progress));
        m_MoviePlayback.SetMovieDuration(float(totalBytes / (double(bitrate) * 0.125)));
    }
    // With a duration of 20 seconds, the movie is ready once less than 22 seconds of download
    // remain.
    return m_WebStream->GetETA() < double(m_MoviePlayback.GetMovieDuration()) * 1.1;
}

void MovieTexture::SetMovieStream(WWW* download)
{
    // The new download is retained before the old one is released, so passing the same download
    // again cannot drop its last reference.
    if (download != nullptr)
        download->Retain();
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = download;
    AudioClip* clip = nullptr;
    if (download != nullptr)
    {
        clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        clip->Reset();
        clip->SetMoviePlayback(&m_MoviePlayback);
    }
    m_AudioClip = clip;
    // Passing null here as well keeps the playback from holding on to the previous clip.
    m_MoviePlayback.SetMovieAudioClip(clip);
}

void MovieTexture::UnloadFromGfxDevice(bool forceUnloadAll)
{
    if (IsLoaded())
        Super::UnloadFromGfxDevice(forceUnloadAll);
}

void MovieTexture::UploadToGfxDevice()
{
    if (!IsLoaded())
        return;
    // An image buffer that already has the movie's size is kept and only the texture is created
    // again; otherwise both are rebuilt at the movie's current size. Either way the upload below
    // fills the texture.
    if (GetImageBuffer() != nullptr && m_MoviePlayback.GetMovieWidth() == m_VideoWidth &&
        m_MoviePlayback.GetMovieHeight() == m_VideoHeight)
        CreateGfxTexture(false);
    else
    {
        ReleaseVideoMemory();
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
    }
    UploadTextureData();
}

IMPLEMENT_REGISTER_CLASS(MovieTexture)
IMPLEMENT_OBJECT_SERIALIZE(MovieTexture)
