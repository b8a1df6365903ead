// What channels and groups mixed lately: the rings getWaveData reads, and the magnitude spectrum
// of their last frames (a radix-2 FFT over a window).
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Just enough for the largest spectrum, which takes 8192 x 2 samples.
const size_t kWaveRingFrames = 16384;

// Window value at sample n of `size` (the window types of FFTWindow).
double WindowValue(int window, size_t n, size_t size)
{
    const double pi = 3.14159265358979323846;
    // Runs from 0 to 1 with both ends included, so size must be above 1; the smallest spectrum
    // gives 128.
    const double x = double(n) / double(size - 1);
    switch (window)
    {
        case kFFTWindowTriangle: return 1.0 - std::fabs(2.0 * x - 1.0);
        case kFFTWindowHamming: return 0.54 - 0.46 * std::cos(2.0 * pi * x);
        case kFFTWindowHanning: return 0.5 - 0.5 * std::cos(2.0 * pi * x);
        case kFFTWindowBlackman: return 0.42 - 0.5 * std::cos(2.0 * pi * x) + 0.08 * std::cos(4.0 * pi * x);
        case kFFTWindowBlackmanHarris:
            return 0.35875 - 0.48829 * std::cos(2.0 * pi * x) + 0.14128 * std::cos(4.0 * pi * x) -
                   0.01168 * std::cos(6.0 * pi * x);
        // The rectangular window, and any value not listed, weighs all samples alike.
        default: return 1.0;
    }
}

// In-place iterative radix-2 FFT; the size is a power of two.
void Transform(std::vector<std::complex<double>>& data)
{
    const size_t size = data.size();
    // Puts the data in bit-reversed order, which the passes below rely on. j counts upwards with
    // its bits mirrored: for size 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps
    // a pair from being swapped back.
    for (size_t i = 1, j = 0; i < size; ++i)
    {
        size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    const double pi = 3.14159265358979323846;
    // Each pass joins neighbouring transforms of half the length into one, until a single
    // transform spans all the data.
    for (size_t length = 2; length <= size; length <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * pi / double(length));
        for (size_t start = 0; start < size; start += length)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> even = data[start + k];
                const std::complex<double> odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

GroupData& GroupOf(ChannelGroup* group) { return *static_cast<GroupData*>(group); }

// From the first question on, the group's ring keeps what it mixes (sized here, not by the mixer).
void WantWave(GroupData& group, int width)
{
    // Only the first question resets the ring; doing it again would wipe what was kept. That first
    // question therefore reads silence.
    if (group.waveWanted)
        return;
    group.wave.Reset(width);
    group.waveWanted = true;
}
} // namespace

void WaveRing::Reset(int width)
{
    frames.assign(kWaveRingFrames * size_t(width), 0.0f);
    at = 0;
}

void WaveRing::Record(const float* added, size_t count, int width)
{
    const size_t w = size_t(width);
    // A ring never sized, or sized for another width, records nothing, as the indexes below would
    // not fit it.
    if (frames.size() != kWaveRingFrames * w)
        return;
    // Of a block longer than the ring only the newest frames are kept.
    if (count > kWaveRingFrames)
    {
        added += (count - kWaveRingFrames) * w;
        count = kWaveRingFrames;
    }
    // Splits the copy where the ring ends: at 16000, 1000 frames go in as 384 at the end and 616
    // at the start.
    const size_t first = std::min(count, kWaveRingFrames - at);
    std::memcpy(&frames[at * w], added, first * w * sizeof(float));
    std::memcpy(&frames[0], added + first * w, (count - first) * w * sizeof(float));
    at = (at + count) % kWaveRingFrames;
}

// Lets the caller write into the ring directly instead of copying through Record. The piece stops
// at the ring's end, so it may be shorter than count and the rest needs another claim. The
// position moves on at once, so the room must be filled before the ring is next read.
float* WaveRing::Claim(size_t count, int width, size_t& piece)
{
    const size_t w = size_t(width);
    piece = 0;
    if (frames.size() != kWaveRingFrames * w)
        return nullptr;
    piece = std::min(count, kWaveRingFrames - at);
    float* room = &frames[at * w];
    at = (at + piece) % kWaveRingFrames;
    return room;
}

void WaveRing::Read(float* out, size_t count, int channel, int width) const
{
    const size_t w = size_t(width);
    const size_t ringFrames = frames.size() / w;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t back = count - i; // frame i of the last `count`, oldest first
        // Adding ringFrames keeps the unsigned subtraction from wrapping: with at = 0, one frame
        // back is 16383. An empty ring, or a frame older than the ring holds, gives 0 before the
        // remainder is taken.
        out[i] = back <= ringFrames ? frames[((at + ringFrames - back) % ringFrames) * w + size_t(channel)] : 0.0f;
    }
}

// A power of two shares no bit with the number below it: 128 & 127 is 0, while 96 & 95 is 64.
bool IsSpectrumSize(int count) { return count >= 64 && count <= 8192 && (count & (count - 1)) == 0; }

// Reads count x 2 samples but writes only count values, because the upper half of a real signal's
// transform mirrors the lower.
void MagnitudeSpectrum(const float* samples, int count, int window, float* out)
{
    const size_t size = size_t(count) * 2;
    std::vector<std::complex<double>> data(size);
    // Summed from the weights actually used, so the scale below evens out the loss of level each
    // window brings.
    double windowSum = 0.0;
    for (size_t n = 0; n < size; ++n)
    {
        const double weight = WindowValue(window, n, size);
        windowSum += weight;
        data[n] = double(samples[n]) * weight;
    }
    Transform(data);
    // A sine of amplitude A puts A x windowSum / 2 into its bin.
    const double scale = windowSum > 0.0 ? 2.0 / windowSum : 0.0;
    for (int k = 0; k < count; ++k)
        out[k] = float(std::abs(data[size_t(k)]) * scale);
}

Result ChannelGroup::getWaveData(float* data, int count, int channelOffset)
{
    if (data == nullptr || count < 0)
        return kErrInvalidParam;
    GroupData& group = GroupOf(this);
    std::lock_guard guard(group.system->lock);
    const int width = group.system->outputChannels;
    if (channelOffset < 0 || channelOffset >= width)
        return kErrInvalidParam;
    WantWave(group, width);
    group.wave.Read(data, size_t(count), channelOffset, width);
    return kOk;
}

Result ChannelGroup::getSpectrum(float* spectrum, int count, int channelOffset, int window)
{
    if (spectrum == nullptr || !IsSpectrumSize(count) || window < kFFTWindowRect || window > kFFTWindowBlackmanHarris)
        return kErrInvalidParam;
    GroupData& group = GroupOf(this);
    std::lock_guard guard(group.system->lock);
    const int width = group.system->outputChannels;
    if (channelOffset < 0 || channelOffset >= width)
        return kErrInvalidParam;
    // Must come before the read, which divides by the width the ring is sized with and finds only
    // silence until the mixer has recorded.
    WantWave(group, width);
    std::vector<float> samples(size_t(count) * 2);
    group.wave.Read(samples.data(), samples.size(), channelOffset, width);
    MagnitudeSpectrum(samples.data(), count, window, spectrum);
    return kOk;
}
} // namespace AudioKit
