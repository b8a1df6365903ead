// Movies made with libtheora's and libvorbis's encoders, framed with libogg.
#include "Runtime/Audio/Tests/MovieTestFile.h"

#include <cmath>
#include <cstring>
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

namespace MovieTests
{
namespace
{
// Moves finished pages from the stream to `out`. With `flush` even a part-filled page is forced
// out; without it libogg holds packets back until a page is worth writing. The page points into
// the stream's own memory, so header and body are copied before the next call.
void WritePages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) > 0 : ogg_stream_pageout(&stream, &page) > 0)
    {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

// Rounds to the nearest byte and saturates: 127.6 gives 128, -3 gives 0, 300 gives 255.
uint8_t Clamp(double value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : std::lround(value)); }
} // namespace

// The colours repeat every eight frames, so frame 9 looks like frame 1. `frame` must not be
// negative, as it indexes the table through a remainder.
Rgb FrameColour(int frame)
{
    static const Rgb kColours[] = {{200, 40, 40},  {40, 200, 40},  {40, 40, 200},   {220, 220, 60},
                                   {60, 220, 220}, {220, 60, 220}, {128, 128, 128}, {240, 140, 30}};
    return kColours[frame % 8];
}

// Ogg wants the first page of every stream before any other page, and the remaining headers before
// the data. Hence the order: video identification, audio identification, the other headers of
// each, then sound and pictures frame by frame.
std::vector<uint8_t> MakeMovie(const MovieShape& shape)
{
    std::vector<uint8_t> out;
    // Theora codes whole 16-pixel blocks: a height of 90 is coded as 96, while 240 stays. The
    // picture size set below keeps the asked-for dimensions.
    const int codedWidth = (shape.width + 15) & ~15;
    const int codedHeight = (shape.height + 15) & ~15;
    ogg_stream_state videoStream, audioStream;
    ogg_packet packet;
    th_enc_ctx* encoder = nullptr;
    th_info info;
    th_comment videoComment;
    vorbis_info audioInfo;
    vorbis_comment audioComment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    // Without channels there is no sound stream; the audio state then stays uninitialised, and
    // each use of it is behind this flag.
    const bool audio = shape.audioChannels > 0;

    if (shape.video)
    {
        th_info_init(&info);
        info.frame_width = uint32_t(codedWidth);
        info.frame_height = uint32_t(codedHeight);
        info.pic_width = uint32_t(shape.width);
        info.pic_height = uint32_t(shape.height);
        info.fps_numerator = uint32_t(shape.framesPerSecond);
        info.fps_denominator = 1;
        info.aspect_numerator = info.aspect_denominator = 1;
        info.pixel_fmt = TH_PF_420;
        info.quality = 48;
        info.keyframe_granule_shift = 6;
        encoder = th_encode_alloc(&info);
        th_comment_init(&videoComment);
        if (shape.durationTag != nullptr)
            th_comment_add_tag(&videoComment, const_cast<char*>("DURATION"), const_cast<char*>(shape.durationTag));
        // The serial number tells a reader which stream a page belongs to, so it must differ from
        // the sound's.
        ogg_stream_init(&videoStream, 11);
        // The identification header alone on the first page.
        th_encode_flushheader(encoder, &videoComment, &packet);
        ogg_stream_packetin(&videoStream, &packet);
        WritePages(videoStream, out, true);
    }
    if (audio)
    {
        vorbis_info_init(&audioInfo);
        vorbis_encode_init_vbr(&audioInfo, shape.audioChannels, shape.audioRate, 0.3f);
        vorbis_comment_init(&audioComment);
        vorbis_analysis_init(&dsp, &audioInfo);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&audioStream, 22);
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&dsp, &audioComment, &identification, &comments, &codebooks);
        ogg_stream_packetin(&audioStream, &identification);
        WritePages(audioStream, out, true);
        ogg_stream_packetin(&audioStream, &comments);
        ogg_stream_packetin(&audioStream, &codebooks);
    }
    if (shape.video)
    {
        while (th_encode_flushheader(encoder, &videoComment, &packet) > 0)
            ogg_stream_packetin(&videoStream, &packet);
        // Flushing ends the header pages, so the first picture packet starts on a fresh page.
        WritePages(videoStream, out, true);
    }
    if (audio)
        WritePages(audioStream, out, true);

    // 4:2:0 halves the chroma in both directions, a quarter of the luma: 320x240 takes 76800 bytes
    // and 19200 for each chroma plane.
    std::vector<uint8_t> y(size_t(codedWidth) * codedHeight), u(y.size() / 4), v(y.size() / 4);
    int64_t samplesWritten = 0;
    for (int frame = 0; frame < shape.frames; ++frame)
    {
        if (audio)
        {
            // Counted from the movie's start, so rounding never builds up. At 44100 Hz and 16
            // frames per second the ends are 2756, 5512, 8268 and 11025: three frames of 2756
            // samples, then one of 2757.
            const int64_t end = int64_t(frame + 1) * shape.audioRate / shape.framesPerSecond;
            const int count = int(end - samplesWritten);
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            // The phase follows the absolute sample index, so the tone runs on without a click
            // between frames.
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < shape.audioChannels; ++c)
                    buffer[c][i] = 0.5f * std::sin(2.0f * float(M_PI) * shape.toneHz * float(samplesWritten + i) /
                                                   float(shape.audioRate));
            vorbis_analysis_wrote(&dsp, count);
            samplesWritten = end;
            // The encoder looks ahead, so one frame's samples may yield no block or several.
            while (vorbis_analysis_blockout(&dsp, &block) == 1)
            {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
                    ogg_stream_packetin(&audioStream, &packet);
            }
            WritePages(audioStream, out, false);
        }
        if (shape.video)
        {
            // Studio-range BT.601 of the frame's colour.
            const Rgb c = FrameColour(frame);
            // Grey 128 gives luma 125.9, stored as 126, and both chroma values 128, since their
            // weights sum to zero.
            const double luma = 16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255.0;
            const double cb = 128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255.0;
            const double cr = 128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255.0;
            std::memset(y.data(), Clamp(luma), y.size());
            std::memset(u.data(), Clamp(cb), u.size());
            std::memset(v.data(), Clamp(cr), v.size());
            th_ycbcr_buffer planes;
            planes[0] = {codedWidth, codedHeight, codedWidth, y.data()};
            planes[1] = {codedWidth / 2, codedHeight / 2, codedWidth / 2, u.data()};
            planes[2] = {codedWidth / 2, codedHeight / 2, codedWidth / 2, v.data()};
            th_encode_ycbcr_in(encoder, planes);
            // The flag on the last frame lets the encoder mark its packet as the end of the
            // stream.
            while (th_encode_packetout(encoder, frame == shape.frames - 1, &packet) > 0)
                ogg_stream_packetin(&videoStream, &packet);
            WritePages(videoStream, out, false);
        }
    }
    if (audio)
    {
        // Writing zero samples tells libvorbis the sound is over; the loop then drains the blocks
        // it still held.
        vorbis_analysis_wrote(&dsp, 0);
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
                ogg_stream_packetin(&audioStream, &packet);
        }
        WritePages(audioStream, out, true);
        ogg_stream_clear(&audioStream);
        // The block and the encoder state refer to `audioInfo`, so it is cleared last.
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&audioComment);
        vorbis_info_clear(&audioInfo);
    }
    if (shape.video)
    {
        WritePages(videoStream, out, true);
        ogg_stream_clear(&videoStream);
        th_encode_free(encoder);
        th_comment_clear(&videoComment);
        th_info_clear(&info);
    }
    return out;
}
} // namespace MovieTests
