// Movie textures: the stored movie, its loading, playback control and the per-frame upload of
// each presented picture.
#include "Runtime/Audio/movie/MovieTexture.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

MovieTexture::MovieTexture(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_MoviePlayback.SetMovieTexture(this);
    GetSettings().m_WrapMode = TextureSettings::kWrapClamp;
}

MovieTexture::~MovieTexture() = default;

template<class TransferFunction> void MovieTexture::Transfer(TransferFunction& transfer)
{
    // The texture settings are not stored for movies: straight to the named object's part.
    NamedObject::Transfer(transfer);
    bool loop = m_MoviePlayback.GetLoop();
    transfer.Transfer(loop, "m_Loop");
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
    if (AudioClip* clip = m_AudioClip)
    {
        clip->SetMoviePlayback(&m_MoviePlayback);
        m_MoviePlayback.SetMovieAudioClip(clip);
    }
}

bool MovieTexture::LoadMovie()
{
    if (m_MovieData.empty())
        return false;
    m_MoviePlayback.LoadMovieData(m_MovieData.data(), int32_t(m_MovieData.size()));
    if (!IsLoaded())
        return false;
    if (m_MoviePlayback.MovieHasVideo())
        InitVideoMemory(m_MoviePlayback.GetMovieWidth(), m_MoviePlayback.GetMovieHeight());
    return true;
}

void MovieTexture::Play()
{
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

bool MovieTexture::IsPlaying() const { return IsLoaded() && m_MoviePlayback.IsPlaying(); }

void MovieTexture::UpdateVideoTexture()
{
    if (IsLoaded() && m_MoviePlayback.UpdateMovie())
        UploadTextureData();
}

bool MovieTexture::IsReadyToPlay()
{
    if (!IsLoaded())
        LoadMovie();
    return IsLoaded();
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
