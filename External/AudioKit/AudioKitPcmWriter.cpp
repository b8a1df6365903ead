// The decoders' reader over a file in memory, and the writer that grows a sound's data as frames
// are decoded. A writer given the system's lock publishes each piece under it: the mixer reads
// the frames counted so far while the decoder writes past them.
#include <algorithm>
#include <cstring>
#include <mutex>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
const int kMaxDecodedRate = 768000;
}

size_t MemoryByteReader::Read(void* out, size_t size)
{
    const size_t n = std::min(size, m_Size - m_At);
    if (n > 0)
        std::memcpy(out, m_Bytes + m_At, n);
    m_At += n;
    return n;
}

bool MemoryByteReader::Seek(uint64_t position)
{
    if (position > m_Size)
        return false;
    m_At = size_t(position);
    return true;
}

Result PcmWriter::Begin(SoundFormat format, int channels, int rate, SoundType type)
{
    if (channels <= 0 || channels > kMaxSoundChannels || rate <= 0 || rate > kMaxDecodedRate ||
        BytesPerSample(format) == 0)
        return kErrFormat;
    auto set = [&] {
        m_Pcm.format = format;
        m_Pcm.type = type;
        m_Pcm.channels = channels;
        m_Pcm.rate = rate;
        m_Pcm.frames = 0;
    };
    if (m_Lock != nullptr)
    {
        std::lock_guard guard(*m_Lock);
        set();
    }
    else
        set();
    m_FrameBytes = size_t(BytesPerSample(format)) * size_t(channels);
    m_Frames = 0;
    return kOk;
}

Result PcmWriter::Resize(size_t bytes)
{
    SampleBuffer grown;
    if (!grown.Allocate(bytes))
        return kErrMemory;
    // Only this writer writes the frames, so they are copied without the lock; the mixer may go
    // on reading the old buffer until the swap.
    const size_t used = size_t(m_Frames) * m_FrameBytes;
    if (used > 0)
        std::memcpy(grown.bytes, m_Pcm.buffer.bytes, std::min(used, bytes));
    if (m_Lock != nullptr)
    {
        std::lock_guard guard(*m_Lock);
        std::swap(grown, m_Pcm.buffer);
    }
    else
        std::swap(grown, m_Pcm.buffer);
    grown.Free();
    return kOk;
}

void PcmWriter::Reserve(uint64_t frames)
{
    if (m_FrameBytes != 0 && frames <= m_Limit / m_FrameBytes && frames * m_FrameBytes > m_Pcm.buffer.size)
        Resize(size_t(frames * m_FrameBytes));
}

Result PcmWriter::Append(const void* frames, size_t count)
{
    if (m_FrameBytes == 0)
        return kErrFormat;
    const size_t used = size_t(m_Frames) * m_FrameBytes;
    if (count > (m_Limit - std::min(m_Limit, used)) / m_FrameBytes)
        return kErrMemory;
    const size_t needed = used + count * m_FrameBytes;
    if (needed > m_Pcm.buffer.size)
    {
        const size_t doubled = m_Pcm.buffer.size > m_Limit / 2 ? m_Limit : m_Pcm.buffer.size * 2;
        if (Result r = Resize(std::max(needed, std::max<size_t>(doubled, 65536))); r != kOk)
            return r;
    }
    std::memcpy(m_Pcm.buffer.bytes + used, frames, count * m_FrameBytes);
    m_Frames += count;
    if (m_Lock != nullptr)
    {
        std::lock_guard guard(*m_Lock);
        m_Pcm.frames = m_Frames;
    }
    else
        m_Pcm.frames = m_Frames;
    return kOk;
}

Result PcmWriter::Finish()
{
    const size_t used = size_t(m_Frames) * m_FrameBytes;
    if (m_FrameBytes == 0)
        return kErrFormat;
    return used == m_Pcm.buffer.size && m_Pcm.buffer.bytes != nullptr ? kOk : Resize(used);
}
} // namespace AudioKit
