// Sounds: made from a file (through the file hooks when set), from memory, or filled by a PCM
// read callback; decoded whole at creation, except a stream opened through the create-info's own
// file hooks, which is decoded as its file arrives (AudioKitArrivingSound.cpp). A non-blocking
// open finishes at once: its state is ready (or failed) the first time it is asked.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
SoundData& Data(Sound* sound) { return *static_cast<SoundData*>(sound); }

// Files larger than this are refused before reading: a sound is decoded whole in memory.
const size_t kMaxSoundFileBytes = size_t(1) << 30;

// Opens, seeks if there is an offset, reads the range in one call and closes. Once the open has
// succeeded, every outcome reaches the close; a failed open returns before it, since there is no
// handle to give back.
Result ReadThroughHooks(const FileHooks& hooks, const char* name, const CreateSoundExInfo* info, void* userData,
                        std::vector<uint8_t>& bytes)
{
    unsigned size = 0;
    void* handle = nullptr;
    // The open hook gets the address of this copy, so it may put its own pointer there; seek, read
    // and close then receive that one, while the sound's userData stays as it was.
    void* fileUserData = userData;
    Result result = hooks.open(name, 0, &size, &handle, &fileUserData);
    if (result != kOk)
        return result;
    unsigned offset = info != nullptr ? info->fileoffset : 0;
    // A length of 0 means the rest of the file: size 1000 with offset 200 gives 800. An offset of
    // 1200 gives 0 instead of wrapping below zero, and the next test refuses it.
    unsigned length = info != nullptr && info->length != 0 ? info->length : size - std::min(offset, size);
    // The offset is tested first, so size - offset cannot wrap in the second test.
    if (offset > size || length > size - offset || length > kMaxSoundFileBytes)
        result = kErrFileBad;
    if (result == kOk && offset != 0 && hooks.seek != nullptr)
        result = hooks.seek(handle, offset, fileUserData);
    if (result == kOk)
    {
        bytes.resize(length);
        unsigned got = 0;
        result = length == 0 ? kOk : hooks.read(handle, bytes.data(), length, &got, fileUserData);
        // A hook may report success and still deliver less; a short read counts as a failure, so
        // the decoder never gets a partly filled buffer.
        if (result == kOk && got != length)
            result = kErrFileEof;
    }
    hooks.close(handle, fileUserData);
    return result;
}

// Follows the same range rules as ReadThroughHooks, but has to find the size itself by seeking to
// the end.
Result ReadPlainFile(const char* name, const CreateSoundExInfo* info, std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return kErrFileNotFound;
    Result result = kOk;
    std::fseek(file, 0, SEEK_END);
    const long end = std::ftell(file);
    // ftell gives -1 on failure. The size then counts as 0 to keep the arithmetic below defined,
    // and the end < 0 test refuses the file.
    const size_t size = end < 0 ? 0 : size_t(end);
    const size_t offset = info != nullptr ? info->fileoffset : 0;
    const size_t length = info != nullptr && info->length != 0 ? info->length : size - std::min(offset, size);
    if (end < 0 || offset > size || length > size - offset || length > kMaxSoundFileBytes)
        result = kErrFileBad;
    else
    {
        bytes.resize(length);
        // Measuring the size left the position at the end, so this seek is needed even for offset
        // 0.
        std::fseek(file, long(offset), SEEK_SET);
        if (std::fread(bytes.data(), 1, length, file) != length)
            result = kErrFileEof;
    }
    std::fclose(file);
    return result;
}

// A sound filled by the caller's PCM read callback: the create-info gives its shape. A stream
// keeps only one piece, which its reader fills as channels play it.
Result MakeUserSound(SoundData& sound, CreateSoundExInfo& info)
{
    const int sampleBytes = BytesPerSample(info.format);
    // These tests come before any division: at least one channel and a known sample size keep
    // frameBytes above 0.
    if (info.numchannels < 1 || info.numchannels > kMaxSoundChannels || info.defaultfrequency <= 0 ||
        sampleBytes == 0 || info.length == 0 || info.length > kMaxSoundFileBytes)
        return kErrInvalidParam;
    PcmData& pcm = sound.pcm;
    // One sample for each channel. With 6-byte frames the piece below becomes 2730 frames, or
    // 16380 bytes.
    const size_t frameBytes = size_t(sampleBytes) * info.numchannels;
    // The callback is asked for pieces of at most 16384 bytes (whole frames) at a time.
    const size_t piece = std::max<size_t>(frameBytes, 16384 / frameBytes * frameBytes);
    // A trailing part of a frame is dropped: 1002 bytes of 4-byte frames become 1000. Less than
    // one frame leaves 0, which is refused as a bad parameter.
    const size_t bytes = info.length / frameBytes * frameBytes;
    const bool stream = (sound.mode & kModeCreateStream) != 0;
    if (bytes == 0 || !pcm.buffer.Allocate(stream ? std::min(piece, bytes) : bytes))
        return bytes == 0 ? kErrInvalidParam : kErrMemory;
    // Bytes the callback leaves unwritten stay zero, as does the whole buffer when there is no
    // callback.
    std::memset(pcm.buffer.bytes, 0, pcm.buffer.size);
    pcm.format = info.format;
    pcm.type = kSoundTypeRaw;
    pcm.channels = info.numchannels;
    pcm.rate = info.defaultfrequency;
    // For a stream this is the full length although the buffer holds one piece, so the buffer size
    // must not be used to work out the length.
    pcm.frames = bytes / frameBytes;
    if (stream)
    {
        // A stream's callback is not called here; ReadStreamFrames calls it later. Having a reader
        // is also what makes Sound::lock refuse the sound.
        sound.stream = std::make_unique<StreamReader>();
        sound.stream->read = info.pcmreadcallback;
        sound.stream->setPosition = info.pcmsetposcallback;
        return kOk;
    }
    // The last piece may be shorter: 40000 bytes of 4-byte frames are asked for as 16384, 16384
    // and 7232.
    for (size_t at = 0; info.pcmreadcallback != nullptr && at < pcm.buffer.size; at += piece)
    {
        // Runs without the system lock and before the sound is listed. A result other than kOk
        // gives up the creation, and createSound frees the buffer.
        const Result result =
            info.pcmreadcallback(&sound, pcm.buffer.bytes + at, unsigned(std::min(piece, pcm.buffer.size - at)));
        if (result != kOk)
            return result;
    }
    return kOk;
}
} // namespace

Result System::createStream(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound)
{
    return createSound(nameOrData, mode | kModeCreateStream, info, sound);
}

// Takes the lock twice, briefly: once to copy the hooks and once to list the finished sound.
// Reading and decoding happen between the two, so slow files don't hold up others who need the
// lock. After the first checks *sound is null until everything has succeeded; the caller then ends
// the sound with release.
Result System::createSound(const char* nameOrData, unsigned mode, CreateSoundExInfo* info, Sound** sound)
{
    SystemData& s = *static_cast<SystemData*>(this);
    if (sound == nullptr || (info != nullptr && info->cbsize != int(sizeof(CreateSoundExInfo))))
        return kErrInvalidParam;
    *sound = nullptr;
    // A copy, so the hooks can be used after the guard has ended even if the system's are changed
    // meanwhile.
    FileHooks hooks;
    {
        std::lock_guard guard(s.lock);
        if (!s.initialized)
            return kErrUninitialized;
        hooks = s.files;
    }
    // The create-info's hooks replace the system's as a set; one left null is not filled in from
    // the system's.
    if (info != nullptr && info->useropen != nullptr)
        hooks = {info->useropen, info->userclose, info->userread, info->userseek};
    SoundData* made = new SoundData();
    // Set before the branches below, because a PCM callback is handed this sound and the sound's
    // methods reach the lock through it.
    made->system = &s;
    made->mode = mode;
    made->userData = info != nullptr ? info->userdata : nullptr;
    Result result;
    const bool ownHooks = info != nullptr && info->useropen != nullptr;
    // The order decides: a user-filled sound wins over the other flags, then a stream with its own
    // hooks that is not from memory. Whatever remains is loaded and decoded whole, including a
    // stream without its own hooks.
    if (mode & kModeOpenUser)
        result = info != nullptr ? MakeUserSound(*made, *info) : kErrInvalidParam;
    else if ((mode & (kModeCreateStream | kModeOpenMemory)) == kModeCreateStream && ownHooks)
        result = nameOrData != nullptr ? StartArrivingSound(*made, hooks, nameOrData) : kErrInvalidParam;
    else
    {
        std::vector<uint8_t> bytes;
        if (mode & kModeOpenMemory)
        {
            // In memory mode the pointer is data, not a name, and only the create-info can tell
            // where it ends.
            if (nameOrData == nullptr || info == nullptr || info->length == 0)
                result = kErrInvalidParam;
            else
            {
                bytes.assign(nameOrData, nameOrData + info->length);
                result = kOk;
            }
        }
        else if (nameOrData == nullptr)
            result = kErrInvalidParam;
        else if (hooks.open != nullptr && hooks.read != nullptr && hooks.close != nullptr)
            result = ReadThroughHooks(hooks, nameOrData, info, made->userData, bytes);
        else
            result = ReadPlainFile(nameOrData, info, bytes);
        if (result == kOk)
            result = DecodeSound(bytes.data(), bytes.size(),
                                 info != nullptr ? info->suggestedsoundtype : kSoundTypeUnknown, made->pcm);
    }
    // The sound is not yet in the system's list here, so it can be deleted without the lock.
    if (result != kOk)
    {
        made->pcm.buffer.Free();
        delete made;
        return result;
    }
    std::lock_guard guard(s.lock);
    s.sounds.push_back(made);
    s.SizeScratchLocked(made->pcm.channels);
    *sound = made;
    return kOk;
}

// Works in three steps: collect what uses the sound under the lock, stop it with the lock free,
// then unlist and delete the sound under the lock again. The pointer must not be used afterwards.
Result Sound::release()
{
    SoundData& sound = Data(this);
    SystemData& s = *sound.system;
    std::vector<ChannelData*> stopping;
    std::vector<uint32_t> closing;
    {
        std::lock_guard guard(s.lock);
        for (std::unique_ptr<ChannelData>& channel : s.channels)
            if (channel->inUse && channel->sound == &sound)
                stopping.push_back(channel.get());
        StopCapturesOf(s, &sound, closing); // a released sound ends its recordings
    }
    for (ChannelData* channel : stopping)
        channel->stop();
    for (uint32_t device : closing)
        CloseSdlCapture(device);
    // Must come before the buffer and the sound are freed below, since it still works on both the
    // sound and its arriving file.
    EndArrivingSound(sound);
    // Held to the end, so unlisting and deleting are one step to anyone who walks the list under
    // the lock.
    std::lock_guard guard(s.lock);
    if (s.recordTest != nullptr && s.recordTest->sound == &sound)
        s.recordTest->sound = nullptr; // a released sound ends its recording
    s.sounds.erase(std::remove(s.sounds.begin(), s.sounds.end(), &sound), s.sounds.end());
    sound.pcm.buffer.Free();
    delete &sound;
    return kOk;
}

Result Sound::getLength(unsigned* length, TimeUnit unit)
{
    const PcmData& pcm = Data(this).pcm;
    if (length == nullptr)
        return kErrInvalidParam;
    std::lock_guard guard(Data(this).system->lock); // an arriving stream grows
    switch (unit)
    {
        case kTimeUnitPcm: *length = unsigned(pcm.frames); break;
        // 66150 frames at 44100 Hz give 1500 ms; fractions are dropped, and a rate of 0 gives 0
        // instead of a division by zero.
        case kTimeUnitMs: *length = pcm.rate > 0 ? unsigned(pcm.frames * 1000 / uint64_t(pcm.rate)) : 0; break;
        // Both units give the decoded size, not the size of the file: 1000 stereo frames of 2-byte
        // samples are 4000 bytes.
        case kTimeUnitPcmBytes:
        case kTimeUnitRawBytes:
            *length = unsigned(pcm.frames * uint64_t(pcm.channels) * uint64_t(BytesPerSample(pcm.format)));
            break;
        default: return kErrInvalidParam;
    }
    return kOk;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    const PcmData& pcm = Data(this).pcm;
    if (type != nullptr)
        *type = pcm.type;
    if (format != nullptr)
        *format = pcm.format;
    if (channels != nullptr)
        *channels = pcm.channels;
    if (bits != nullptr)
        *bits = BytesPerSample(pcm.format) * 8;
    return kOk;
}

// Only the frequency comes from the sound; the other values are the same for every sound. Null
// pointers are skipped.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    if (frequency != nullptr)
        *frequency = float(Data(this).pcm.rate);
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return kOk;
}

Result Sound::getOpenState(OpenState* state, unsigned* percentBuffered, bool* starving, bool* diskBusy)
{
    SoundData& sound = Data(this);
    std::lock_guard guard(sound.system->lock);
    if (state != nullptr)
        *state = sound.openState;
    // A stream whose file still arrives may run out of frames before the rest comes.
    if (percentBuffered != nullptr)
        *percentBuffered = StillArriving(sound) ? 0 : 100;
    // True for as long as the file arrives, not only when a channel has really run out of frames.
    if (starving != nullptr)
        *starving = StillArriving(sound);
    if (diskBusy != nullptr)
        *diskBusy = false;
    return kOk;
}

Result Sound::getNumSubSounds(int* count)
{
    if (count != nullptr)
        *count = 0;
    return kOk;
}

// Refuses any index, in line with the count of 0 above, and leaves the output pointer unwritten.
Result Sound::getSubSound(int, Sound**) { return kErrInvalidParam; }

Result Sound::setMode(unsigned mode)
{
    SoundData& sound = Data(this);
    std::lock_guard guard(sound.system->lock);
    // Only the two loop bits can change; the rest keep their values from creation. Passing neither
    // bit clears both.
    sound.mode = (sound.mode & ~unsigned(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
    return kOk;
}

Result Sound::getMode(unsigned* mode)
{
    SoundData& sound = Data(this);
    std::lock_guard guard(sound.system->lock);
    if (mode != nullptr)
        *mode = sound.mode;
    return kOk;
}

Result Sound::setUserData(void* userData)
{
    Data(this).userData = userData;
    return kOk;
}

Result Sound::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = Data(this).userData;
    return kOk;
}

// On kOk the system lock stays held until unlock, so each success needs one unlock on the same
// thread, and soon, as mixing waits for it. A refusal leaves the lock free and must not be
// followed by unlock.
Result Sound::lock(unsigned offset, unsigned length, void** ptr1, void** ptr2, unsigned* len1, unsigned* len2)
{
    SoundData& sound = Data(this);
    if (ptr1 == nullptr || ptr2 == nullptr || len1 == nullptr || len2 == nullptr)
        return kErrInvalidParam;
    if (sound.stream != nullptr)
        return kErrUnsupported; // a stream's samples exist only while its reader makes them
    sound.system->lock.lock();  // the mixer must not read half-written samples
    const size_t size = sound.pcm.buffer.size;
    // The window may run past the end but not be longer than the sound. With size 1000, offset 900
    // and length 300, the first part is 100 bytes at 900 and the second 200 bytes at the start.
    if (StillArriving(sound) || offset > size || length > size)
    {
        // An arriving stream is whole only once its file has ended.
        const Result refused = StillArriving(sound) ? kErrNotReady : kErrInvalidParam;
        sound.system->lock.unlock();
        return refused;
    }
    // A window past the end wraps: its second part is the start of the sound.
    const unsigned first = unsigned(std::min<size_t>(length, size - offset));
    *ptr1 = sound.pcm.buffer.bytes + offset;
    *len1 = first;
    *ptr2 = first < length ? sound.pcm.buffer.bytes : nullptr;
    *len2 = length - first;
    return kOk;
}

// The arguments are not needed: the caller wrote straight into the sound's buffer, so only the
// lock is given back.
Result Sound::unlock(void*, void*, unsigned, unsigned)
{
    Data(this).system->lock.unlock();
    return kOk;
}

// Pulls frames through the sound's single piece: the callback fills it, ReadFrames converts it
// into out, and so on until all are made. With a piece of 4096 frames, 10000 frames take rounds of
// 4096, 4096 and 1808.
void ReadStreamFrames(SoundData& sound, uint64_t at, size_t frames, float* out)
{
    StreamReader& reader = *sound.stream;
    // Playing straight on needs no call, since the reader already stands at this frame; only a
    // jump, such as a loop or a new start, moves the callback.
    if (at != reader.at && reader.setPosition != nullptr)
        reader.setPosition(&sound, 0, unsigned(at), kTimeUnitPcm);
    reader.at = at;
    PcmData& piece = sound.pcm;
    const size_t frameBytes = size_t(piece.channels) * size_t(BytesPerSample(piece.format));
    // At least 1, because MakeUserSound never allocates less than a frame; with 0 the loop below
    // would not end.
    const size_t capacity = piece.buffer.size / frameBytes;
    for (size_t made = 0; made < frames;)
    {
        const size_t n = std::min(frames - made, capacity);
        // A missing or failing callback yields zeroed samples instead of an error, and the
        // position still moves on, so playback keeps its timing.
        if (reader.read == nullptr || reader.read(&sound, piece.buffer.bytes, unsigned(n * frameBytes)) != kOk)
            std::memset(piece.buffer.bytes, 0, n * frameBytes);
        ReadFrames(piece, 0, n, out + made * size_t(piece.channels));
        made += n;
        reader.at += n;
    }
}
} // namespace AudioKit
