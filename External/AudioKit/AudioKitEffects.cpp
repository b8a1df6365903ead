// The built-in DSP units: two-pole low-pass and high-pass filters, echo, distortion, chorus and
// the SFX reverb. Each keeps its state per output channel (at most 8) and recomputes its
// coefficients when a parameter or the rate changes; its delay lines are sized by Prepare (and
// the echo's by a new delay), so processing a block allocates nothing.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
const int kMaxEffectChannels = 8;
const double kPi = 3.14159265358979323846;

// Millibels to a linear gain.
float MillibelsToGain(float millibels) { return std::pow(10.0f, millibels / 2000.0f); }

// A parameter list with defaults and ranges; values are clamped into range as they are set.
template<int Count> struct ParameterSet
{
    std::array<float, Count> value;
    std::array<float, Count> minimum;
    std::array<float, Count> maximum;
    bool changed = true;
    void Set(int index, float v)
    {
        value[size_t(index)] = std::clamp(v, minimum[size_t(index)], maximum[size_t(index)]);
        changed = true;
    }
};

// Two-pole filter (bilinear transform of the analog resonant prototype, prewarped at the
// cutoff): the response is that prototype's at tan(pi f / rate) / tan(pi cutoff / rate).
class BiquadEffect final : public BuiltinEffect
{
public:
    explicit BiquadEffect(bool highPass) : m_HighPass(highPass)
    {
        m_Parameters.value = {5000.0f, 1.0f};
        m_Parameters.minimum = {10.0f, 1.0f};
        m_Parameters.maximum = {22000.0f, 10.0f};
    }
    int ParameterCount() const override { return 2; }
    void SetParameter(int index, float value) override { m_Parameters.Set(index, value); }
    float GetParameter(int index) const override { return m_Parameters.value[size_t(index)]; }

    void Process(const float* in, float* out, size_t frames, int channels, int rate) override
    {
        if (m_Parameters.changed || rate != m_Rate)
            Design(rate);
        if (channels == 2)
            return ProcessStereo(in, out, frames);
        const int n = std::min(channels, kMaxEffectChannels);
        for (int ch = 0; ch < channels; ++ch)
        {
            if (ch >= n)
            {
                for (size_t i = 0; i < frames; ++i)
                    out[i * size_t(channels) + size_t(ch)] = in[i * size_t(channels) + size_t(ch)];
                continue;
            }
            float x1 = m_State[ch][0], x2 = m_State[ch][1], y1 = m_State[ch][2], y2 = m_State[ch][3];
            for (size_t i = 0; i < frames; ++i)
            {
                const size_t at = i * size_t(channels) + size_t(ch);
                const float x = in[at];
                const float y = m_B0 * x + m_B1 * x1 + m_B2 * x2 - m_A1 * y1 - m_A2 * y2;
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                out[at] = y;
            }
            m_State[ch] = {x1, x2, y1, y2};
        }
    }

private:
    // Both channels in one pass (the common case: everything after panning is stereo).
    void ProcessStereo(const float* in, float* out, size_t frames)
    {
        std::array<float, 4>& l = m_State[0];
        std::array<float, 4>& r = m_State[1];
        float lx1 = l[0], lx2 = l[1], ly1 = l[2], ly2 = l[3];
        float rx1 = r[0], rx2 = r[1], ry1 = r[2], ry2 = r[3];
        const float b0 = m_B0, b1 = m_B1, b2 = m_B2, a1 = m_A1, a2 = m_A2;
        for (size_t i = 0; i < frames; ++i)
        {
            const float lx = in[2 * i], rx = in[2 * i + 1];
            const float ly = b0 * lx + b1 * lx1 + b2 * lx2 - a1 * ly1 - a2 * ly2;
            const float ry = b0 * rx + b1 * rx1 + b2 * rx2 - a1 * ry1 - a2 * ry2;
            lx2 = lx1;
            lx1 = lx;
            ly2 = ly1;
            ly1 = ly;
            rx2 = rx1;
            rx1 = rx;
            ry2 = ry1;
            ry1 = ry;
            out[2 * i] = ly;
            out[2 * i + 1] = ry;
        }
        l = {lx1, lx2, ly1, ly2};
        r = {rx1, rx2, ry1, ry2};
    }

    void Design(int rate)
    {
        m_Rate = rate;
        m_Parameters.changed = false;
        const double cutoff = std::min<double>(m_Parameters.value[0], 0.49 * double(rate));
        const double q = m_Parameters.value[1];
        const double w0 = 2.0 * kPi * cutoff / double(rate);
        const double cosw = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double side = m_HighPass ? (1.0 + cosw) : (1.0 - cosw);
        m_B0 = float(side / 2.0 / a0);
        m_B1 = float((m_HighPass ? -side : side) / a0);
        m_B2 = m_B0;
        m_A1 = float(-2.0 * cosw / a0);
        m_A2 = float((1.0 - alpha) / a0);
    }

    bool m_HighPass;
    ParameterSet<2> m_Parameters;
    int m_Rate = 0;
    float m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    std::array<std::array<float, 4>, kMaxEffectChannels> m_State = {};
};

// Echo: a delay line per channel whose output is fed back, scaled by the decay ratio.
// An impulse gives dry at 0, wet at the delay, wet x decay at twice the delay, and so on.
class EchoEffect final : public BuiltinEffect
{
public:
    EchoEffect()
    {
        m_Parameters.value = {500.0f, 0.5f, 0.0f, 1.0f, 1.0f};
        m_Parameters.minimum = {10.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        m_Parameters.maximum = {5000.0f, 1.0f, 16.0f, 1.0f, 1.0f};
    }
    int ParameterCount() const override { return 5; }
    void SetParameter(int index, float value) override
    {
        m_Parameters.Set(index, value);
        // A new delay length takes effect here, on the caller's thread, once the format is known.
        if (m_Channels > 0)
            FitLine(m_Channels, m_Rate);
    }
    float GetParameter(int index) const override { return m_Parameters.value[size_t(index)]; }
    void Prepare(int channels, int rate) override
    {
        m_Channels = channels;
        FitLine(channels, rate);
    }

    void Process(const float* in, float* out, size_t frames, int channels, int rate) override
    {
        const size_t width = size_t(channels);
        const size_t delay = FitLine(channels, rate);
        const float decay = m_Parameters.value[1], dry = m_Parameters.value[3], wet = m_Parameters.value[4];
        for (size_t i = 0; i < frames; ++i)
        {
            float* slot = &m_Line[m_At * width];
            for (size_t ch = 0; ch < width; ++ch)
            {
                const float x = in[i * width + ch];
                const float delayed = slot[ch];
                out[i * width + ch] = x * dry + delayed * wet;
                slot[ch] = x + delayed * decay;
            }
            m_At = (m_At + 1) % delay;
        }
    }

private:
    // Sizes the delay line for the delay parameter (emptied when its length changes); gives the
    // delay in frames.
    size_t FitLine(int channels, int rate)
    {
        const size_t delay = std::max<size_t>(1, size_t(double(m_Parameters.value[0]) * double(rate) / 1000.0 + 0.5));
        const size_t width = size_t(channels);
        m_Parameters.changed = false;
        m_Rate = rate;
        if (m_Line.size() != delay * width)
        {
            m_Line.assign(delay * width, 0.0f);
            m_At = 0;
        }
        return delay;
    }

    ParameterSet<5> m_Parameters;
    int m_Channels = 0; // the prepared format's
    int m_Rate = 0;
    std::vector<float> m_Line;
    size_t m_At = 0;
};

// Distortion: a soft clipper whose drive grows with the level (level 0 passes the signal).
class DistortionEffect final : public BuiltinEffect
{
public:
    DistortionEffect()
    {
        m_Parameters.value = {0.5f};
        m_Parameters.minimum = {0.0f};
        m_Parameters.maximum = {1.0f};
    }
    int ParameterCount() const override { return 1; }
    void SetParameter(int index, float value) override { m_Parameters.Set(index, value); }
    float GetParameter(int index) const override { return m_Parameters.value[size_t(index)]; }

    void Process(const float* in, float* out, size_t frames, int channels, int) override
    {
        const float level = std::min(m_Parameters.value[0], 0.999f);
        const float k = 2.0f * level / (1.0f - level);
        for (size_t i = 0; i < frames * size_t(channels); ++i)
            out[i] = (1.0f + k) * in[i] / (1.0f + k * std::fabs(in[i]));
    }

private:
    ParameterSet<1> m_Parameters;
};

// Chorus: three taps of a delay line, their delays swept by a sine (phases 0, 90 and 180
// degrees) by depth x delay around the delay.
class ChorusEffect final : public BuiltinEffect
{
public:
    ChorusEffect()
    {
        m_Parameters.value = {0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f};
        m_Parameters.minimum = {0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f};
        m_Parameters.maximum = {1.0f, 1.0f, 1.0f, 1.0f, 100.0f, 20.0f, 1.0f};
    }
    int ParameterCount() const override { return 7; }
    void SetParameter(int index, float value) override { m_Parameters.Set(index, value); }
    float GetParameter(int index) const override { return m_Parameters.value[size_t(index)]; }

    void Prepare(int channels, int rate) override { FitLine(channels, rate); }

    void Process(const float* in, float* out, size_t frames, int channels, int rate) override
    {
        const size_t width = size_t(channels);
        const size_t length = FitLine(channels, rate);
        const float* p = m_Parameters.value.data();
        const double delayFrames = double(p[4]) * double(rate) / 1000.0;
        const double step = 2.0 * kPi * double(p[5]) / double(rate);
        const double phases[3] = {0.0, kPi / 2.0, kPi};
        for (size_t i = 0; i < frames; ++i)
        {
            for (size_t ch = 0; ch < width; ++ch)
                m_Line[m_At * width + ch] = in[i * width + ch];
            for (size_t ch = 0; ch < width; ++ch)
            {
                float sum = in[i * width + ch] * p[0];
                for (int tap = 0; tap < 3; ++tap)
                {
                    const double d = std::clamp(delayFrames * (1.0 + double(p[6]) * std::sin(m_Phase + phases[tap])),
                                                1.0, double(length - 2));
                    const double back = double(m_At) + double(length) - d;
                    const size_t whole = size_t(back);
                    const float frac = float(back - double(whole));
                    const float a = m_Line[(whole % length) * width + ch];
                    const float b = m_Line[((whole + 1) % length) * width + ch];
                    sum += (a + (b - a) * frac) * p[1 + tap];
                }
                out[i * width + ch] = sum;
            }
            m_At = (m_At + 1) % length;
            m_Phase = std::fmod(m_Phase + step, 2.0 * kPi);
        }
    }

private:
    // Room for the longest swept delay (twice 100 ms) and the interpolation; gives its frames.
    size_t FitLine(int channels, int rate)
    {
        const size_t length = size_t(0.2 * double(rate)) + 4;
        if (m_Line.size() != length * size_t(channels))
        {
            m_Line.assign(length * size_t(channels), 0.0f);
            m_At = 0;
        }
        return length;
    }

    ParameterSet<7> m_Parameters;
    std::vector<float> m_Line;
    size_t m_At = 0;
    double m_Phase = 0.0;
};

// SFX reverb: early reflections as one tap at the reflections delay, late reverberation from
// four parallel feedback combs (each loop's gain set so that it falls by 60 dB in the decay time,
// with a one-pole damping that shortens the high frequencies' decay by the HF ratio) and two
// all-pass diffusers, fed from the channels' mean after the reverb delay. Levels in millibels:
// the dry level scales the input, the room level both the reflections and the late part, which
// have their own levels besides.
class SfxReverbEffect final : public BuiltinEffect
{
public:
    SfxReverbEffect()
    {
        m_Parameters.value = {0, -10000, 0, 1, 0.5f, -10000, 0.02f, 0, 0.04f, 100, 100, 5000, 0, 250};
        m_Parameters.minimum = {-10000, -10000, -10000, 0.1f, 0.1f, -10000, 0, -10000, 0, 0, 0, 20, -10000, 20};
        m_Parameters.maximum = {0, 0, 0, 20, 2, 1000, 0.3f, 2000, 0.1f, 100, 100, 20000, 0, 1000};
    }
    int ParameterCount() const override { return 14; }
    void SetParameter(int index, float value) override { m_Parameters.Set(index, value); }
    float GetParameter(int index) const override { return m_Parameters.value[size_t(index)]; }

    // The lines' lengths depend on the rate alone: designed once for it here.
    void Prepare(int, int rate) override { Design(rate); }

    void Process(const float* in, float* out, size_t frames, int channels, int rate) override
    {
        if (m_Parameters.changed || rate != m_Rate)
            Design(rate);
        const size_t width = size_t(channels);
        for (size_t i = 0; i < frames; ++i)
        {
            float mono = 0.0f;
            for (size_t ch = 0; ch < width; ++ch)
                mono += in[i * width + ch];
            mono /= float(width);
            m_PreDelay[m_PreAt] = mono;
            const float early = m_PreDelay[(m_PreAt + m_PreDelay.size() - m_ReflectionsFrames) % m_PreDelay.size()];
            const float late = m_PreDelay[(m_PreAt + m_PreDelay.size() - m_ReverbFrames) % m_PreDelay.size()];
            m_PreAt = (m_PreAt + 1) % m_PreDelay.size();
            float sum = 0.0f;
            for (Comb& comb : m_Combs)
            {
                const float delayed = comb.line[comb.at];
                comb.filtered = delayed * (1.0f - m_Damping) + comb.filtered * m_Damping;
                comb.line[comb.at] = late + comb.filtered * comb.feedback;
                comb.at = (comb.at + 1) % comb.line.size();
                sum += delayed;
            }
            for (AllPass& pass : m_AllPasses)
            {
                const float delayed = pass.line[pass.at];
                const float v = sum + delayed * 0.5f;
                pass.line[pass.at] = v;
                pass.at = (pass.at + 1) % pass.line.size();
                sum = delayed - v * 0.5f;
            }
            const float wet = early * m_EarlyGain + sum * m_LateGain;
            for (size_t ch = 0; ch < width; ++ch)
                out[i * width + ch] = in[i * width + ch] * m_DryGain + wet;
        }
    }

private:
    struct Comb
    {
        std::vector<float> line;
        size_t at = 0;
        float feedback = 0.0f;
        float filtered = 0.0f;
    };
    struct AllPass
    {
        std::vector<float> line;
        size_t at = 0;
    };

    void Design(int rate)
    {
        const float* p = m_Parameters.value.data();
        const bool resize = rate != m_Rate;
        m_Rate = rate;
        m_Parameters.changed = false;
        const double scale = double(rate) / 44100.0;
        const int combLengths[4] = {1116, 1188, 1277, 1356};
        const int allPassLengths[2] = {556, 441};
        for (int i = 0; i < 4; ++i)
        {
            Comb& comb = m_Combs[size_t(i)];
            const size_t length = std::max<size_t>(1, size_t(combLengths[i] * scale));
            if (resize || comb.line.size() != length)
            {
                comb.line.assign(length, 0.0f);
                comb.at = 0;
                comb.filtered = 0.0f;
            }
            comb.feedback = float(std::pow(10.0, -3.0 * double(length) / (double(p[3]) * double(rate))));
        }
        for (int i = 0; i < 2; ++i)
        {
            AllPass& pass = m_AllPasses[size_t(i)];
            const size_t length = std::max<size_t>(1, size_t(allPassLengths[i] * scale));
            if (resize || pass.line.size() != length)
            {
                pass.line.assign(length, 0.0f);
                pass.at = 0;
            }
        }
        const size_t preLength = size_t(0.4 * double(rate)) + 2;
        if (m_PreDelay.size() != preLength)
        {
            m_PreDelay.assign(preLength, 0.0f);
            m_PreAt = 0;
        }
        m_ReflectionsFrames = std::min(preLength - 1, size_t(double(p[6]) * double(rate)));
        m_ReverbFrames = std::min(preLength - 1, size_t(double(p[6] + p[8]) * double(rate)));
        // Decay HF ratio below 1: damping up to 0.4 at ratio 0.1; 1 and above: none.
        m_Damping = std::clamp((1.0f - p[4]) * 0.45f, 0.0f, 0.4f) * (1.0f + std::min(0.0f, p[2]) / 10000.0f);
        m_DryGain = MillibelsToGain(p[0]);
        m_EarlyGain = MillibelsToGain(p[1] + p[5]);
        // The four combs add up; a quarter keeps the late part near the room level.
        m_LateGain = MillibelsToGain(p[1] + p[7]) * 0.25f;
    }

    ParameterSet<14> m_Parameters;
    int m_Rate = 0;
    std::array<Comb, 4> m_Combs;
    std::array<AllPass, 2> m_AllPasses;
    std::vector<float> m_PreDelay;
    size_t m_PreAt = 0;
    size_t m_ReflectionsFrames = 0;
    size_t m_ReverbFrames = 0;
    float m_Damping = 0.0f;
    float m_DryGain = 1.0f, m_EarlyGain = 0.0f, m_LateGain = 0.0f;
};
} // namespace

std::unique_ptr<BuiltinEffect> CreateBuiltinEffect(int type)
{
    switch (type)
    {
        case kDspTypeLowPass: return std::make_unique<BiquadEffect>(false);
        case kDspTypeHighPass: return std::make_unique<BiquadEffect>(true);
        case kDspTypeEcho: return std::make_unique<EchoEffect>();
        case kDspTypeDistortion: return std::make_unique<DistortionEffect>();
        case kDspTypeChorus: return std::make_unique<ChorusEffect>();
        case kDspTypeSfxReverb: return std::make_unique<SfxReverbEffect>();
        default: return nullptr;
    }
}
} // namespace AudioKit
