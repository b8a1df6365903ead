// The Ogg Theora and Vorbis decoder of movie textures: header parsing, the movie clock and the
// per-frame decoding step.
#include "Runtime/Audio/movie/MoviePlayback.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include "Runtime/AssetBundles/WWW.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Textures/Video/BaseVideoTexture.h"

namespace
{
double RealTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtime() : 0.0;
}

// The clock pictures follow without sound: the game's time while frames are captured at a fixed
// rate, else real time. A (re)start takes its start time from the same clock.
double VideoClockNow()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return 0.0;
    return time->GetCaptureFramerate() > 0 ? time->GetCurTime() : time->GetRealtime();
}

// 16-bit value of a float sample, rounded as the decoder always has.
inline int16_t SampleToInt16(float sample)
{
    // Adding 0.5 and then flooring rounds halves upward: 0.5 gives 16383.5, then 16384.0, stored
    // as 16384, while -0.5 gives -16383.5, then -16383.0, stored as -16383.
    float x = float(sample * 32767.0f);
    x = float(x + 0.5f);
    // A cast to int truncates toward zero, so negative values are first moved down by just under
    // one to get a floor. Decoded sound may overshoot full scale: 1.5 becomes 49151 and the clamp
    // below brings it to 32767 instead of letting it wrap to a negative sample.
    int value = x >= 0 ? int(x) : int(x - 0.9999999403953552);
    return int16_t(std::clamp(value, -32768, 32767));
}
} // namespace

MoviePlayback::MoviePlayback()
{
    m_AudioBuffer = new int16_t[kAudioBlockBytes / 2];
    // The sync state lives as long as the object: Cleanup leaves it alone and LoadMovieData merely
    // resets it, while the codec structures are set up anew for each load.
    ogg_sync_init(&m_SyncState);
}

MoviePlayback::~MoviePlayback()
{
    // The decoders go first, while the bytes and the sync state still exist; the download that may
    // own those bytes is released further down.
    Cleanup();
    AudioClip* clip = GetMovieAudioClip();
    // The clip may have been handed to another movie in the meantime, so its link is cut just when
    // it still points here.
    if (clip != nullptr && clip->GetMoviePlayback() == this)
        clip->SetMoviePlayback(nullptr);
    delete[] m_AudioBuffer;
    ogg_sync_clear(&m_SyncState);
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_AudioChannel = SoundChannel();
}

void MoviePlayback::SetMovieAudioClip(AudioClip* clip) { m_AudioClipID = clip != nullptr ? clip->GetInstanceID() : 0; }

AudioClip* MoviePlayback::GetMovieAudioClip() const
{
    return dynamic_pptr_cast<AudioClip>(Object::IDToPointer(m_AudioClipID));
}

// Undoes as much of a load as was reached. The found flags cover the Ogg streams and the has flags
// cover the decoders, because ParseHeaders can fail after a stream was found but before its
// decoder was created. The data pointer, the play state and the sync state are kept, which lets
// Rewind load the same bytes again.
void MoviePlayback::Cleanup()
{
    // Before the first LoadMovieData the codec structures hold indeterminate values, and clearing
    // them would free garbage pointers. The flag also makes a repeated call harmless.
    if (!m_Initialized)
        return;
    if (m_HasAudio)
    {
        // The block refers to the decoder state and the state refers to the info, so they are torn
        // down in that order, with the info structures last.
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisState);
    }
    if (m_VorbisFound)
        ogg_stream_clear(&m_VorbisStreamState);
    if (m_HasVideo)
        theora_clear(&m_TheoraState);
    if (m_TheoraFound)
        ogg_stream_clear(&m_TheoraStreamState);
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
    theora_comment_clear(&m_TheoraComment);
    theora_info_clear(&m_TheoraInfo);
    m_Initialized = m_HasAudio = m_VorbisFound = m_HasVideo = m_TheoraFound = false;
}

// Moves the next chunk of at most 4096 bytes into the Ogg sync buffer. A movie of 10000 bytes is
// fed as 4096, 4096 and 1808, then 0. For a growing download 0 means no more for now, and a later
// call goes on from the same offset.
int MoviePlayback::ReadData()
{
    char* buffer = ogg_sync_buffer(&m_SyncState, kFeedBytes);
    const int bytes = std::min(m_DataSize - m_ReadPosition, int32_t(kFeedBytes));
    if (buffer == nullptr || bytes <= 0)
        return 0;
    std::memcpy(buffer, m_Data + m_ReadPosition, size_t(bytes));
    ogg_sync_wrote(&m_SyncState, bytes);
    m_ReadPosition += bytes;
    return bytes;
}

// Each page is offered to both streams without looking at its owner: libogg refuses a page whose
// serial number is not the stream's own, so it ends up in the right one.
void MoviePlayback::QueuePage(ogg_page& page)
{
    if (m_TheoraFound)
        ogg_stream_pagein(&m_TheoraStreamState, &page);
    if (m_VorbisFound)
        ogg_stream_pagein(&m_VorbisStreamState, &page);
}

bool MoviePlayback::LoadMovieData(const uint8_t* data, int32_t size)
{
    Cleanup();
    // The headers are read from the data's start: bytes an earlier parse left in the sync buffer
    // (a movie awoken again, a rewind) would stand before them.
    ogg_sync_reset(&m_SyncState);
    if (data == nullptr)
    {
        ErrorString("LoadMoveData got NULL!");
        return false;
    }
    theora_info_init(&m_TheoraInfo);
    theora_comment_init(&m_TheoraComment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
    m_Data = data;
    m_DataSize = std::max<int32_t>(size, 0);
    // Set before parsing, so that the Cleanup after a failed parse really frees the structures
    // initialised above.
    m_Initialized = true;
    m_ReadPosition = 0;
    if (!ParseHeaders())
    {
        Cleanup();
        return false;
    }

    if (m_TheoraFound)
    {
        theora_decode_init(&m_TheoraState, &m_TheoraInfo);
        char* duration = theora_comment_query(&m_TheoraComment, const_cast<char*>("DURATION"), 0);
        // The tag is optional. Without it m_Duration keeps its earlier value, so a length given
        // through SetMovieDuration survives a rewind.
        if (duration != nullptr)
            std::sscanf(duration, "%f", &m_Duration);
        m_HasVideo = true;
    }
    else
    {
        // Cleanup later clears these structures whether or not a video stream was found, so they
        // are put back into their freshly initialised state.
        theora_info_clear(&m_TheoraInfo);
        theora_comment_clear(&m_TheoraComment);
        theora_info_init(&m_TheoraInfo);
        theora_comment_init(&m_TheoraComment);
    }
    if (m_VorbisFound)
    {
        vorbis_synthesis_init(&m_VorbisState, &m_VorbisInfo);
        vorbis_block_init(&m_VorbisState, &m_VorbisBlock);
        for (int i = 0; i < m_VorbisComment.comments; ++i)
        {
            const char* comment = m_VorbisComment.user_comments[i];
            // The prefix is 9 characters long and the number starts right behind it. This runs
            // after the Theora query, so when both streams carry the tag the sound's value wins.
            if (comment != nullptr && std::strncmp(comment, "DURATION=", 9) == 0)
            {
                std::sscanf(comment + 9, "%f", &m_Duration);
                break;
            }
        }
        m_HasAudio = true;
    }
    else
    {
        vorbis_comment_clear(&m_VorbisComment);
        vorbis_info_clear(&m_VorbisInfo);
        vorbis_info_init(&m_VorbisInfo);
        vorbis_comment_init(&m_VorbisComment);
    }

    m_StateReady = m_VideoFrameReady = m_AudioBufferReady = m_ReachedEnd = false;
    m_AwaitsFirstPicture = true;
    m_AudioBufferFill = 0;
    // -1 marks that no sound was decoded since the (re)start; GetMovieTime stays on the video
    // clock until DecodeAudio raises it.
    m_AudioGranulePos = -1;
    // m_StartTime is not touched here. Rewind sets it after loading, and on a first load the 0.1 s
    // limit in GetMovieTime pulls it into place.
    m_VideoFrameTime = m_LastTime = m_AudioTimeBase = 0;

    AudioClip* clip = GetMovieAudioClip();
    if (clip != nullptr && m_AudioChannel.IsValid())
    {
        clip->SetMoviePlayback(this);
        // With a clip and a live channel the result is the clip's readiness, asked after the link
        // is made, and not merely the success of the parse.
        return clip->IsReadyToPlay();
    }
    return true;
}

void MoviePlayback::TakeStreamData()
{
    // Called under the download's lock: the buffer may have moved and grown since the last look.
    m_Data = m_WebStream->GetPartialData();
    // Offsets into the data are int32_t, so the size is capped to that range. m_ReadPosition is an
    // offset and not a pointer, which keeps it valid when the buffer moves.
    m_DataSize = int32_t(std::min<uint32_t>(m_WebStream->GetPartialSize(), INT32_MAX));
}

bool MoviePlayback::LoadMovieFromStream(WWW* download)
{
    // The new reference is taken before the old one is given back, so passing the download already
    // held cannot drop its last reference in between.
    if (download != nullptr)
        download->Retain();
    if (m_WebStream != nullptr)
        m_WebStream->Release();
    m_WebStream = download;
    if (download == nullptr)
        return false;
    WWWPartialDataLock lock(*download);
    // A complete download shorter than the minimum is parsed too: it will never grow.
    if (download->GetPartialSize() < uint32_t(kMinStreamBytes) && !download->IsDone())
        return false;
    TakeStreamData();
    return LoadMovieData(m_Data, m_DataSize);
}

// Works in three steps: find at most one Theora and one Vorbis stream from their first pages, feed
// both until each has its three header packets, then check the picture and sound formats. Pages
// left in the sync buffer stay there for DecodeFrame. On failure the caller runs Cleanup, which
// frees streams already found.
bool MoviePlayback::ParseHeaders()
{
    int theoraHeaders = 0, vorbisHeaders = 0;
    ogg_packet packet;
    ogg_page page;
    // The beginning-of-stream pages name the streams; the first other page ends the list.
    for (bool identifying = true; identifying;)
    {
        if (ReadData() == 0)
            return false;
        while (ogg_sync_pageout(&m_SyncState, &page) > 0)
        {
            if (!ogg_page_bos(&page))
            {
                QueuePage(page);
                identifying = false;
                break;
            }
            ogg_stream_state test;
            if (ogg_stream_init(&test, ogg_page_serialno(&page)) != 0)
                return false;
            // A first page must yield exactly the stream's identification packet, which is then
            // offered to Theora and, if refused, to Vorbis.
            if (ogg_stream_pagein(&test, &page) != 0 || ogg_stream_packetout(&test, &packet) != 1)
            {
                ogg_stream_clear(&test);
                return false;
            }
            if (!m_TheoraFound && theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) >= 0)
            {
                // The copy takes over the buffers that test points to, so test must not be cleared
                // on this path. Streams of other kinds, or a second one of the same kind, are
                // cleared below.
                std::memcpy(&m_TheoraStreamState, &test, sizeof(test));
                m_TheoraFound = true;
                theoraHeaders = 1;
            }
            else if (!m_VorbisFound && vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) >= 0)
            {
                std::memcpy(&m_VorbisStreamState, &test, sizeof(test));
                m_VorbisFound = true;
                vorbisHeaders = 1;
            }
            else
                ogg_stream_clear(&test);
        }
    }

    // Both codecs open with three header packets, and the first was counted during identification.
    // A packet result of 0 asks for more pages, and a negative one means a gap, which is fatal
    // among headers.
    while ((m_TheoraFound && theoraHeaders < 3) || (m_VorbisFound && vorbisHeaders < 3))
    {
        int result = 0;
        while (m_TheoraFound && theoraHeaders < 3 &&
               (result = ogg_stream_packetout(&m_TheoraStreamState, &packet)) != 0)
        {
            if (result < 0 || theora_decode_header(&m_TheoraInfo, &m_TheoraComment, &packet) != 0)
            {
                printf_console("Error parsing Theora stream headers; corrupt stream?\n");
                return false;
            }
            ++theoraHeaders;
        }
        while (m_VorbisFound && vorbisHeaders < 3 &&
               (result = ogg_stream_packetout(&m_VorbisStreamState, &packet)) != 0)
        {
            if (result < 0 || vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) != 0)
            {
                printf_console("Error parsing Vorbis stream headers; corrupt stream?\n");
                return false;
            }
            ++vorbisHeaders;
        }
        // Checked again before more input is taken, so that completed headers do not pull in a
        // further page.
        if (!((m_TheoraFound && theoraHeaders < 3) || (m_VorbisFound && vorbisHeaders < 3)))
            break;
        // Pages already in the sync buffer are used up before another chunk is read; one chunk may
        // hold several pages or just part of one.
        if (ogg_sync_pageout(&m_SyncState, &page) > 0)
            QueuePage(page);
        else if (ReadData() == 0)
        {
            std::fprintf(stderr, "End of file while searching for codec headers.\n");
            return false;
        }
    }
    if (!m_TheoraFound && !m_VorbisFound)
        return false;

    // Pictures that no texture could hold, and sound the queue cannot carry, are refused before
    // the decoders allocate for them.
    if (m_TheoraFound)
    {
        const theora_info& info = m_TheoraInfo;
        // The visible picture has to lie inside the coded one, whose sides are multiples of 16. A
        // 1920 x 1080 movie is coded as 1920 x 1088; with a vertical offset of 8, 1080 + 8 = 1088
        // still fits.
        if (info.width > uint32_t(kMaxPictureSide) || info.height > uint32_t(kMaxPictureSide) ||
            info.frame_width == 0 || info.frame_height == 0 || info.frame_width + info.offset_x > info.width ||
            info.frame_height + info.offset_y > info.height)
        {
            char message[160];
            std::snprintf(message, sizeof(message),
                          "Movie picture of %u x %u pixels (coded %u x %u) is not supported: at most %d x %d.",
                          info.frame_width, info.frame_height, info.width, info.height, kMaxPictureSide,
                          kMaxPictureSide);
            ErrorString(message);
            return false;
        }
    }
    if (m_VorbisFound && (m_VorbisInfo.channels < 1 || m_VorbisInfo.channels > 8 || m_VorbisInfo.rate < 1000 ||
                          m_VorbisInfo.rate > 192000))
    {
        char message[120];
        std::snprintf(message, sizeof(message), "Movie sound of %d channels at %ld Hz is not supported.",
                      m_VorbisInfo.channels, m_VorbisInfo.rate);
        ErrorString(message);
        return false;
    }
    return true;
}

int MoviePlayback::GetMovieWidth() const { return m_HasVideo ? int(m_TheoraInfo.frame_width) : 0; }
int MoviePlayback::GetMovieHeight() const { return m_HasVideo ? int(m_TheoraInfo.frame_height) : 0; }
int MoviePlayback::GetMovieAudioRate() const { return m_HasAudio ? int(m_VorbisInfo.rate) : 0; }
int MoviePlayback::GetMovieAudioChannels() const { return m_HasAudio ? m_VorbisInfo.channels : 0; }

int MoviePlayback::GetMovieBitrate() const
{
    int bitrate = 0;
    // A video header without a target rate counts as 500000. With a Vorbis nominal rate of 128000
    // such a movie reports 628000.
    if (m_HasVideo)
        bitrate += m_TheoraInfo.target_bitrate != 0 ? m_TheoraInfo.target_bitrate : 500000;
    if (m_HasAudio)
    {
        if (m_VorbisInfo.bitrate_nominal > 0)
            bitrate += int(m_VorbisInfo.bitrate_nominal);
        else if (m_VorbisInfo.bitrate_upper > 0)
            bitrate += int(m_VorbisInfo.bitrate_upper);
    }
    return bitrate;
}

// Each query stores its result in m_LastTime, which the video clock starts from next time. When
// the sound stops, the pictures therefore carry on from the last sound time instead of jumping to
// another clock.
double MoviePlayback::GetMovieTime(bool audioPlaying)
{
    double result;
    // The sound's clock counts from the sound decoded since the (re)start: until some is, its time
    // base is stale (0 after a rewind, so the clock would stand at the whole run's real time and
    // every picture would be dropped as late), and the pictures follow the video clock.
    if (m_HasAudio && audioPlaying && m_AudioGranulePos >= 0)
    {
        const double rate = double(m_VorbisInfo.rate);
        // 64 KiB of 16-bit sound sit between the decoder and the speaker.
        result = (RealTime() - m_AudioTimeBase) + std::max(0.0, double(m_AudioGranulePos) / rate) -
                 65536.0 / (double(m_VorbisInfo.channels) * rate * 2.0);
    }
    else
    {
        double t = VideoClockNow() - m_StartTime;
        if (t > m_LastTime + 0.1 || t < m_LastTime)
        {
            // Shifts the start so that later queries agree with the limited time. With a start of
            // 0, a last time of 0 and the clock at 50, the start becomes 49.9 and the result 0.1;
            // at 50.016 the next query gives 0.116. A long pause or a clock that went back is
            // absorbed the same way.
            m_StartTime += t - m_LastTime - 0.1;
            t = m_LastTime + 0.1;
        }
        result = t;
    }
    m_LastTime = result;
    return result;
}

// Decides which clock the movie follows and whether sound is decoded at all; without a live clip
// or channel the pictures run alone.
bool MoviePlayback::AudioPlaying() const
{
    if (GetMovieAudioClip() == nullptr || !m_AudioChannel.IsValid())
        return false;
    bool playing = false;
    m_AudioChannel->isPlaying(playing);
    return playing;
}

// Fills the block until it is full or the stream has no packet left. Samples the decoder already
// holds are drained before the next packet is fed. A partly filled block is kept for the next
// call.
void MoviePlayback::DecodeAudio(bool audioPlaying)
{
    const int channels = m_VorbisInfo.channels;
    while (m_HasAudio && audioPlaying && !m_AudioBufferReady)
    {
        float** pcm = nullptr;
        const int available = vorbis_synthesis_pcmout(&m_VorbisState, &pcm);
        if (available > 0)
        {
            // Counted in samples per channel: an empty block takes 4096 for stereo and 2730 for
            // three channels, which is 16380 bytes. The division is reached just with m_HasAudio
            // set, and ParseHeaders has refused channel counts below 1.
            const int room = (kAudioBlockBytes - m_AudioBufferFill) / 2 / channels;
            const int taken = std::min(available, room);
            int16_t* out = m_AudioBuffer + m_AudioBufferFill / 2;
            for (int i = 0; i < taken; ++i)
                for (int c = 0; c < channels; ++c)
                    *out++ = SampleToInt16(pcm[c][i]);
            // Reports just what was copied; the rest stays in the decoder for the next block.
            vorbis_synthesis_read(&m_VorbisState, taken);
            m_AudioBufferFill += taken * channels * 2;
            if (m_AudioBufferFill == kAudioBlockBytes)
                m_AudioBufferReady = true;
            if (m_VorbisState.granulepos >= 0)
                m_AudioGranulePos = m_VorbisState.granulepos - available + taken;
            else
                m_AudioGranulePos += taken;
            // Must be read from the same clock as in GetMovieTime, which adds the time passed
            // since this moment.
            m_AudioTimeBase = RealTime();
            // A block that cannot take one more sample of every channel counts as full (with 3, 5,
            // 6 or 7 channels it never fills to the byte).
            if (room - taken <= 0)
                m_AudioBufferReady = true;
            continue;
        }
        ogg_packet packet;
        if (ogg_stream_packetout(&m_VorbisStreamState, &packet) <= 0)
            break;
        if (vorbis_synthesis(&m_VorbisBlock, &packet) == 0)
            vorbis_synthesis_blockin(&m_VorbisState, &m_VorbisBlock);
    }
}

// Each pass fills the sound block, decodes up to a picture that is not late, takes in pages if
// either is lacking, then hands over what is due. It returns true once a picture was converted,
// and false when the next one has to wait, the input ran out or nothing can move.
bool MoviePlayback::DecodeFrame()
{
    if (m_Data == nullptr || (!m_HasAudio && !m_HasVideo))
        return false;
    // Asked once, so that the whole call keeps to one clock.
    const bool audioPlaying = AudioPlaying();
    bool frameDrawn = false;
    for (;;)
    {
        DecodeAudio(audioPlaying);

        while (m_HasVideo && !m_VideoFrameReady)
        {
            ogg_packet packet;
            if (ogg_stream_packetout(&m_TheoraStreamState, &packet) <= 0)
                break;
            // Late pictures are decoded too, since following ones are coded as differences from
            // them. At a clock of 2.00 s, pictures timed 1.92 and 1.96 are decoded and dropped,
            // and one timed 2.00 is kept.
            const int result = theora_decode_packetin(&m_TheoraState, &packet);
            m_VideoFrameTime = theora_granule_time(&m_TheoraState, m_TheoraState.granulepos);
            // A late picture is dropped to catch up, except the first of a run: a movie whose
            // pictures are all late (one picture shorter than a frame) would otherwise show none.
            if (result == 0 && (m_AwaitsFirstPicture || m_VideoFrameTime >= GetMovieTime(audioPlaying)))
                m_VideoFrameReady = true;
        }

        // A full block counts as pending work just while the sound plays; otherwise nobody would
        // take it and the end would not be reached.
        const bool audioWaits = m_AudioBufferReady && audioPlaying;
        const bool wantsInput =
            (m_HasVideo && !m_VideoFrameReady) || (m_HasAudio && audioPlaying && !m_AudioBufferReady);
        // Pages already read but not yet taken come first: all of a small file is read while the
        // headers are parsed, and the end is only reached once they are used up too.
        bool pagesTaken = false;
        if (wantsInput)
        {
            ogg_page page;
            while (ogg_sync_pageout(&m_SyncState, &page) > 0)
            {
                QueuePage(page);
                pagesTaken = true;
                m_ReachedEnd = false;
            }
        }
        if (!pagesTaken && !m_VideoFrameReady && !audioWaits && m_ReadPosition >= m_DataSize)
        {
            m_ReachedEnd = true;
            return false;
        }
        bool fed = pagesTaken;
        if (wantsInput && !pagesTaken)
        {
            fed = ReadData() > 0;
            ogg_page page;
            while (ogg_sync_pageout(&m_SyncState, &page) > 0)
            {
                QueuePage(page);
                m_ReachedEnd = false;
            }
        }

        // Nothing is handed over until a picture and a sound block are both ready, as far as the
        // movie has them, or all input was read. Once set, the flag holds until the next load.
        if (m_StateReady)
        {
            if (m_HasAudio && audioPlaying && m_AudioBufferReady)
            {
                AudioClip* clip = GetMovieAudioClip();
                // A refused block stays full and is offered again on a later pass or frame, so no
                // sound is lost when the queue has no room.
                if (clip != nullptr && clip->QueueAudioData(m_AudioBuffer, m_AudioBufferFill))
                {
                    m_AudioBufferFill = 0;
                    m_AudioBufferReady = false;
                    fed = true;
                }
            }
            if (m_VideoFrameReady && GetMovieTime(audioPlaying) >= m_VideoFrameTime)
            {
                yuv_buffer yuv;
                // The planes belong to the decoder and change with the next packet, so they are
                // converted at once.
                if (m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr &&
                    theora_decode_YUVout(&m_TheoraState, &yuv) == 0)
                {
                    YUVPicture picture;
                    picture.y = yuv.y;
                    picture.u = yuv.u;
                    picture.v = yuv.v;
                    picture.width = int(m_TheoraInfo.frame_width);
                    picture.height = int(m_TheoraInfo.frame_height);
                    picture.yStride = yuv.y_stride;
                    picture.uvStride = yuv.uv_stride;
                    picture.offsetX = int(m_TheoraInfo.offset_x);
                    picture.offsetY = int(m_TheoraInfo.offset_y);
                    picture.chromaStep = 1;
                    m_Texture->ConvertYUVToBuffer(picture);
                    frameDrawn = true;
                }
                // The picture is used up even when there was no buffer to convert it into, so
                // decoding keeps pace with the clock.
                m_VideoFrameReady = false;
                m_AwaitsFirstPicture = false;
            }
            const bool audioSatisfied = m_AudioBufferReady || !m_HasAudio || !audioPlaying;
            // The next picture is decoded but not yet due, or there is no video, and the sound
            // needs nothing more: the rest is left to a later frame.
            if (audioSatisfied && (m_VideoFrameReady || !m_HasVideo))
                return frameDrawn;
        }

        if ((!m_HasVideo || m_VideoFrameReady) && (!m_HasAudio || !audioPlaying || m_AudioBufferReady))
            m_StateReady = true;
        // A movie too short to fill a whole sound block could not meet the condition above, so the
        // end of the input starts it as well.
        if (m_ReadPosition >= m_DataSize)
            m_StateReady = true;
        if (frameDrawn)
            return true;
        // Nothing moved (all input read, the clip's queue full and no picture due): the sound
        // has to drain first, which the next frame sees. Looping on would never end when the
        // mixer runs on this thread, and would spin otherwise.
        if (!fed && m_StateReady && m_ReadPosition >= m_DataSize)
            return false;
    }
}

bool MoviePlayback::UpdateMovie()
{
    if ((!m_HasAudio && !m_HasVideo) || !m_IsPlaying)
        return false;
    bool drawn = false;
    if (m_WebStream != nullptr)
    {
        // The lock covers the whole decoding step because m_Data points into the download's
        // buffer. It ends with this scope, before Rewind below takes it again.
        WWWPartialDataLock lock(*m_WebStream);
        TakeStreamData();
        drawn = DecodeFrame() && m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr;
        // Running out of bytes is the end only when no more will come.
        if (m_ReachedEnd && !m_WebStream->IsDone())
            m_ReachedEnd = false;
    }
    else
        drawn = DecodeFrame() && m_Texture != nullptr && m_Texture->GetImageBuffer() != nullptr;
    if (m_ReachedEnd)
    {
        if (m_Loop)
            Rewind();
        else
        {
            m_IsPlaying = false;
            if (m_AudioChannel.IsValid())
            {
                // The channel is paused and kept, not stopped, and the sound still queued is
                // dropped.
                m_AudioChannel->m_Paused = true;
                m_AudioChannel->UpdatePauseState();
                if (AudioClip* clip = GetMovieAudioClip())
                    clip->ClearQueue();
            }
        }
    }
    return drawn;
}

void MoviePlayback::Play()
{
    m_IsPlaying = true;
    if (GetMovieAudioClip() != nullptr && m_AudioChannel.IsValid())
    {
        m_AudioChannel->m_Paused = false;
        m_AudioChannel->UpdatePauseState();
    }
}

// The clip's queue and the decoder are left as they are, so Play goes on from the same place.
void MoviePlayback::Pause()
{
    m_IsPlaying = false;
    if (m_AudioChannel.IsValid())
    {
        m_AudioChannel->m_Paused = true;
        m_AudioChannel->UpdatePauseState();
    }
}

void MoviePlayback::Stop()
{
    m_IsPlaying = false;
    if (m_AudioChannel.IsValid())
    {
        m_AudioChannel->Stop();
        SoundChannel channel = m_AudioChannel;
        // The member is emptied before the channel is detached, so the movie no longer holds it
        // during that call or in the Rewind below. Sound needs a new channel through
        // SetAudioChannel afterwards.
        m_AudioChannel = SoundChannel();
        channel.Detach();
    }
    if (AudioClip* clip = GetMovieAudioClip())
        clip->ClearQueue();
    Rewind();
}

// Starts over by parsing the headers again from the first byte. It does not empty the clip's queue
// itself, so Stop does that beforehand.
void MoviePlayback::Rewind()
{
    Cleanup();
    if (m_WebStream != nullptr)
    {
        WWWPartialDataLock lock(*m_WebStream);
        TakeStreamData();
        if (m_Data != nullptr)
            LoadMovieData(m_Data, m_DataSize);
    }
    else if (m_Data != nullptr)
        LoadMovieData(m_Data, m_DataSize);
    // Goes with the m_LastTime of 0 set by the load: the video clock then restarts near zero.
    m_StartTime = VideoClockNow();
}

void MoviePlayback::SetLoop(bool loop)
{
    m_Loop = loop;
    if (m_AudioChannel.IsValid())
        m_AudioChannel->SetLoop(loop);
}

void MoviePlayback::SetAudioChannel(const SoundChannel& channel)
{
    m_AudioChannel = channel;
    // A channel made after SetLoop would otherwise miss the setting.
    if (m_AudioChannel.IsValid())
        m_AudioChannel->SetLoop(m_Loop);
}
