// Streams whose file arrives while they play (a download read through the create-info's own
// file hooks). A thread of the sound's own decodes the file in order through a reader that waits
// where the bytes have not arrived yet (the read hook answers kErrNotReady) and ends at the first
// short read the hook answers with the end of the file; the frames go into the sound's data as
// they come, under the system's lock, so channels play them while the rest arrives. A channel
// that catches up with the decoding holds its place (it neither plays nor ends) until more frames
// come or the file has ended.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
struct ArrivingStream
{
    FileHooks hooks;
    void* handle = nullptr;
    void* fileUserData = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;     // under mutex: the sound is being released
    bool caughtUp = false; // under mutex: the decoder waited for bytes, or ended
    Result result = kOk;   // under mutex: the decoder's result once it ended
    bool ended = false;    // under the system's lock: no more frames come
};

namespace
{
// How long the decoder waits before asking the hook again for bytes that had not arrived.
const auto kArrivalPoll = std::chrono::milliseconds(4);

class ArrivingReader : public ByteReader
{
public:
    explicit ArrivingReader(ArrivingStream& stream) : m_Stream(stream) {}

    size_t Read(void* out, size_t size) override { return ReadUpTo(out, size, true); }
    size_t ReadSome(void* out, size_t size) override { return ReadUpTo(out, size, false); }
    bool Seek(uint64_t position) override
    {
        if (m_Stream.hooks.seek == nullptr ||
            m_Stream.hooks.seek(m_Stream.handle, unsigned(position), m_Stream.fileUserData) != kOk)
            return false;
        m_Replay.clear();
        m_At = position;
        return true;
    }
    uint64_t Tell() const override { return m_At - m_Replay.size(); }
    bool KnownSize(uint64_t&) const override { return false; }

    // Reads the first bytes and keeps them to be read again.
    size_t Peek(uint8_t* out, size_t size)
    {
        const size_t got = Read(out, size);
        m_Replay.insert(m_Replay.begin(), out, out + got);
        return got;
    }

private:
    // Waits for bytes that have not arrived unless `whole` is false and some were read.
    size_t ReadUpTo(void* out, size_t size, bool whole)
    {
        uint8_t* to = static_cast<uint8_t*>(out);
        size_t done = 0;
        // Bytes read ahead to tell the format are given again first.
        if (!m_Replay.empty())
        {
            done = std::min(size, m_Replay.size());
            std::memcpy(to, m_Replay.data(), done);
            m_Replay.erase(m_Replay.begin(), m_Replay.begin() + long(done));
        }
        while (done < size)
        {
            unsigned got = 0;
            const Result r =
                m_Stream.hooks.read(m_Stream.handle, to + done, unsigned(size - done), &got, m_Stream.fileUserData);
            done += std::min<size_t>(got, size - done);
            m_At += got;
            if (r == kErrNotReady || (r == kOk && got == 0))
            {
                if (done > 0 && !whole)
                    break;
                if (!Wait())
                    break;
                continue;
            }
            if (r != kOk)
                break; // the end of the file (or a file that failed)
        }
        return done;
    }

    // False when the sound is being released.
    bool Wait()
    {
        std::unique_lock lock(m_Stream.mutex);
        m_Stream.caughtUp = true;
        m_Stream.changed.notify_all();
        m_Stream.changed.wait_for(lock, kArrivalPoll, [this] { return m_Stream.stop; });
        return !m_Stream.stop;
    }

    ArrivingStream& m_Stream;
    std::vector<uint8_t> m_Replay;
    uint64_t m_At = 0;
};

void Decode(SoundData& sound)
{
    ArrivingStream& stream = *sound.arriving;
    ArrivingReader in(stream);
    PcmWriter out(sound.pcm, &sound.system->lock);
    uint8_t signature[4] = {};
    Result result = in.Peek(signature, 4) == 4 ? kOk : kErrFormat;
    if (result == kOk && std::memcmp(signature, "RIFF", 4) == 0)
        result = DecodeWav(in, out);
    else if (result == kOk && std::memcmp(signature, "OggS", 4) == 0)
        result = DecodeOggVorbis(in, out);
    else if (result == kOk)
        result = kErrUnsupported; // only WAV and Ogg Vorbis are read in order as they arrive
    if (out.HasBegun())
        out.Finish(); // a file cut short keeps the frames decoded
    {
        std::lock_guard guard(sound.system->lock);
        stream.ended = true;
    }
    std::lock_guard guard(stream.mutex);
    stream.result = result;
    stream.caughtUp = true;
    stream.changed.notify_all();
}
} // namespace

bool StillArriving(const SoundData& sound) { return sound.arriving != nullptr && !sound.arriving->ended; }

Result StartArrivingSound(SoundData& sound, const FileHooks& hooks, const char* name)
{
    if (hooks.open == nullptr || hooks.read == nullptr || hooks.close == nullptr)
        return kErrInvalidParam;
    unsigned size = 0;
    void* handle = nullptr;
    void* fileUserData = sound.userData;
    if (Result r = hooks.open(name, 0, &size, &handle, &fileUserData); r != kOk)
        return r;
    ArrivingStream* stream = new ArrivingStream();
    stream->hooks = hooks;
    stream->handle = handle;
    stream->fileUserData = fileUserData;
    sound.arriving = stream;
    stream->thread = std::thread([&sound] { Decode(sound); });
    bool ended;
    Result result;
    {
        std::unique_lock lock(stream->mutex);
        stream->changed.wait(lock, [stream] { return stream->caughtUp; });
        result = stream->result;
    }
    {
        std::lock_guard guard(sound.system->lock);
        ended = stream->ended;
        if (sound.pcm.channels != 0)
            return kOk; // the header was read: the sound plays what arrived so far
    }
    EndArrivingSound(sound);
    // Without its header the sound waits for more bytes, unless its file ended without one.
    return !ended ? kErrNotReady : result != kOk ? result : kErrFormat;
}

void EndArrivingSound(SoundData& sound)
{
    ArrivingStream* stream = sound.arriving;
    if (stream == nullptr)
        return;
    {
        std::lock_guard guard(stream->mutex);
        stream->stop = true;
        stream->changed.notify_all();
    }
    stream->thread.join();
    stream->hooks.close(stream->handle, stream->fileUserData);
    std::lock_guard guard(sound.system->lock);
    sound.arriving = nullptr;
    delete stream;
}
} // namespace AudioKit
