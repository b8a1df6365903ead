#include "Runtime/Foundation/Math/Gradient.h"

namespace
{
// Counts are bytes in the file format and may exceed the key arrays when read; every loop over
// the keys goes through this.
inline int UsableKeyCount(uint8_t count) { return count < GradientNEW::kMaxKeys ? count : GradientNEW::kMaxKeys; }

inline int ClampSetterCount(int count)
{
    if (count < 0)
        return 0;
    return count < GradientNEW::kMaxKeys ? count : GradientNEW::kMaxKeys;
}

// Finds the key interval that holds u (clamped to the first and last key times) and its
// blend factor f in 0..256 (8.8 fixed point of the position in the interval). False when no
// key time is at or after u, which only happens with unsorted times from a file.
bool FindInterval(const uint16_t* times, int count, uint32_t u, int& index, uint32_t& factor)
{
    uint32_t v = u;
    if (v < times[0])
        v = times[0];
    if (v > times[count - 1])
        v = times[count - 1];

    for (int i = 1; i < count; ++i)
    {
        if (v <= times[i])
        {
            const uint32_t lo = times[i - 1];
            const int length = static_cast<int>(times[i]) - static_cast<int>(lo);
            const uint32_t divisor = length > 1 ? static_cast<uint32_t>(length) : 1u;
            // Unsigned and wrapping on purpose: for sorted keys v >= lo and f <= 256.
            factor = (((v - lo) << 16) / divisor) >> 8;
            index = i;
            return true;
        }
    }
    return false;
}

// Stable sort of the first count times by neighbour exchange; swapKeys moves the key bytes
// that belong to the time along with it.
template<class SwapKeys> void SortKeysByTime(uint16_t* times, int count, SwapKeys swapKeys)
{
    for (int i = 1; i < count; ++i)
    {
        for (int j = i; j > 0 && times[j - 1] > times[j]; --j)
        {
            const uint16_t time = times[j];
            times[j] = times[j - 1];
            times[j - 1] = time;
            swapKeys(j, j - 1);
        }
    }
}
}

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32();
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

ColorRGBA32 GradientNEW::Evaluate(float t) const
{
    uint32_t result = 0xFFFFFFFFu;
    const uint32_t u = NormalizedFloatToUInt16(t);

    const int colorCount = UsableKeyCount(m_NumColorKeys);
    int i;
    uint32_t f;
    if (colorCount > 1 && FindInterval(m_ColorTimes, colorCount, u, i, f))
    {
        // Two channels per multiplication: red and blue in the low bytes of each half word,
        // green and alpha shifted down into the same places. f <= 256 keeps every product
        // inside its 16-bit lane.
        const uint32_t c0 = m_Keys[i - 1].GetUInt32();
        const uint32_t c1 = m_Keys[i].GetUInt32();
        const uint32_t redBlue0 = c0 & 0x00FF00FFu;
        const uint32_t redBlue = (redBlue0 + ((((c1 & 0x00FF00FFu) - redBlue0) * f) >> 8)) & 0x00FF00FFu;
        const uint32_t greenAlpha =
            ((c0 & 0xFF00FF00u) + (((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * f) & 0xFF00FF00u;
        result = redBlue | greenAlpha;
    }

    const int alphaCount = UsableKeyCount(m_NumAlphaKeys);
    if (alphaCount > 1)
    {
        if (!FindInterval(m_AlphaTimes, alphaCount, u, i, f))
            return ColorRGBA32::FromUInt32(result);
        const uint32_t a0 = m_Keys[i - 1].a;
        const uint32_t a1 = m_Keys[i].a;
        // (a1 - a0)·f is a signed product; its unsigned wrap has the same low 16 bits, which
        // is all that survives the shift and the byte mask.
        const uint32_t alpha = (a0 + (((a1 - a0) * f) >> 8)) & 0xFFu;
        result = (result & 0x00FFFFFFu) | (alpha << 24);
    }
    return ColorRGBA32::FromUInt32(result);
}

void GradientNEW::SetColorKeys(const ColorKey* keys, int count)
{
    count = ClampSetterCount(count);
    m_NumColorKeys = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i)
    {
        m_Keys[i].r = NormalizedFloatToByte(keys[i].color.r);
        m_Keys[i].g = NormalizedFloatToByte(keys[i].color.g);
        m_Keys[i].b = NormalizedFloatToByte(keys[i].color.b);
        m_ColorTimes[i] = NormalizedFloatToUInt16(keys[i].time);
    }

    SortKeysByTime(m_ColorTimes, count, [this](int x, int y) {
        ColorRGBA32& kx = m_Keys[x];
        ColorRGBA32& ky = m_Keys[y];
        const ColorRGBA32 saved = kx;
        kx.r = ky.r;
        kx.g = ky.g;
        kx.b = ky.b;
        ky.r = saved.r;
        ky.g = saved.g;
        ky.b = saved.b;
    });

    if (count < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }
}

void GradientNEW::SetAlphaKeys(const AlphaKey* keys, int count)
{
    count = ClampSetterCount(count);
    m_NumAlphaKeys = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i)
    {
        m_Keys[i].a = NormalizedFloatToByte(keys[i].alpha);
        m_AlphaTimes[i] = NormalizedFloatToUInt16(keys[i].time);
    }

    SortKeysByTime(m_AlphaTimes, count, [this](int x, int y) {
        const uint8_t saved = m_Keys[x].a;
        m_Keys[x].a = m_Keys[y].a;
        m_Keys[y].a = saved;
    });

    if (count < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void GradientNEW::ValidateKeyCounts()
{
    if (m_NumColorKeys > kMaxKeys)
        m_NumColorKeys = kMaxKeys;
    if (m_NumColorKeys < 2)
    {
        m_NumColorKeys = 2;
        m_Keys[1].r = m_Keys[0].r;
        m_Keys[1].g = m_Keys[0].g;
        m_Keys[1].b = m_Keys[0].b;
        m_ColorTimes[0] = 0;
        m_ColorTimes[1] = 65535;
    }

    if (m_NumAlphaKeys > kMaxKeys)
        m_NumAlphaKeys = kMaxKeys;
    if (m_NumAlphaKeys < 2)
    {
        m_NumAlphaKeys = 2;
        m_Keys[1].a = m_Keys[0].a;
        m_AlphaTimes[0] = 0;
        m_AlphaTimes[1] = 65535;
    }
}

void GradientNEW::BuildSamples(GradientSamples& out) const
{
    const int colorCount = UsableKeyCount(m_NumColorKeys);
    const int alphaCount = UsableKeyCount(m_NumAlphaKeys);

    uint32_t* times = out.times;
    int count = 0;
    for (int i = 0; i < colorCount; ++i)
        times[count++] = m_ColorTimes[i];
    for (int i = 0; i < alphaCount; ++i)
        times[count++] = m_AlphaTimes[i];

    // Drop duplicates by moving the last time into their place (order is restored below).
    for (int p = 0; p < count - 1; ++p)
    {
        for (int q = p + 1; q < count;)
        {
            if (times[q] == times[p])
                times[q] = times[--count];
            else
                ++q;
        }
    }

    for (int i = 1; i < count; ++i)
    {
        for (int j = i; j > 0 && times[j - 1] > times[j]; --j)
        {
            const uint32_t time = times[j];
            times[j] = times[j - 1];
            times[j - 1] = time;
        }
    }

    for (int j = 0; j < count; ++j)
        out.colors[j] = Evaluate(static_cast<float>(times[j]) / 65535.0f).GetUInt32();
    for (int j = 1; j < count; ++j)
    {
        const uint32_t length = times[j] - times[j - 1];
        out.reciprocals[j] = (1u << 24) / (length > 1 ? length : 1u) + 1;
    }
    out.count = count;
}
