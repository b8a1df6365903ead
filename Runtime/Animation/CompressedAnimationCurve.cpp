/*
 * Converts rotation curves to and from packed bit vectors. Compression flattens the keys into
 * arrays of time steps, values and slopes and packs each; expansion checks the stored counts
 * against one another, unpacks the arrays and rebuilds the keys. Both directions rely on the same
 * slope layout: all in slopes first, then all out slopes if they were stored.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include <cmath>
#include <vector>

namespace
{
constexpr int kSlopeBits = 6;
constexpr double kFramesPerSecond = 100.0;

bool SlopesAgree(const AnimationCurveQuat& curve)
{
    for (const KeyframeTpl<Quaternionf>& key : curve)
        for (int i = 0; i < 4; ++i)
            if (CurveComponents(key.inSlope)[i] != CurveComponents(key.outSlope)[i])
                return false;
    return true;
}
} // namespace

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat& curve = source.curve;
    const size_t n = size_t(curve.GetKeyCount());
    // Starting from 0 means that only negative times shift the curve: keys at -0.5 and 0.25 become
    // frames 0 and 75.
    double base = 0.0;
    for (const KeyframeTpl<Quaternionf>& key : curve)
        base = std::min(base, double(key.time));
    std::vector<uint32_t> steps(n);
    int64_t previous = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const int64_t frame = int64_t((double(curve.GetKey(int(i)).time) - base) * kFramesPerSecond);
        // Steps are taken between truncated frames, so rounding does not add up: 0.25, 0.375 and
        // 0.5 give frames 25, 37 and 50, stored as 25, 12 and 13.
        steps[i] = uint32_t(frame - previous);
        previous = frame;
    }
    m_Times.bits.PackInts(steps.data(), n);

    std::vector<float> values(n * 4);
    std::vector<float> slopes(n * 8);
    for (size_t i = 0; i < n; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(int(i));
        for (int c = 0; c < 4; ++c)
        {
            values[i * 4 + size_t(c)] = CurveComponents(key.value)[c];
            slopes[i * 4 + size_t(c)] = CurveComponents(key.inSlope)[c];
            slopes[n * 4 + i * 4 + size_t(c)] = CurveComponents(key.outSlope)[c];
        }
    }
    m_Values.bits.PackQuats(values.data(), n);
    // The in slopes fill the first n * 4 floats, so when the two sides agree, packing just that
    // half loses nothing.
    const size_t slopeCount = SlopesAgree(curve) ? n * 4 : n * 8;
    m_Slopes.bits.PackFloats(slopes.data(), 1, sizeof(float), slopeCount, kSlopeBits, false);
    m_PreInfinity = curve.GetPreInfinityInternal();
    m_PostInfinity = curve.GetPostInfinityInternal();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& destination) const
{
    AnimationCurveQuat& curve = destination.curve;
    // Emptied before the checks, so that a failed return leaves no keys behind.
    curve.ResizeUninitialized(0);
    curve.InvalidateCache();
    destination.path = m_Path;
    curve.SetPreInfinityInternal(m_PreInfinity);
    curve.SetPostInfinityInternal(m_PostInfinity);
    const uint32_t n = m_Times.bits.numItems;
    const uint32_t slopeItems = m_Slopes.bits.numItems;
    // Each packed rotation takes 4 stored bytes, so the stored bytes bound every count below (a
    // damaged count would otherwise size the buffers).
    if (uint64_t(m_Values.bits.numItems) * 4 > m_Values.bits.data.size())
        return false;
    if (m_Values.bits.numItems < n || (slopeItems != uint64_t(n) * 4 && slopeItems != uint64_t(n) * 8))
        return false;
    std::vector<uint32_t> steps(n);
    // UnpackQuats is given no count, so the buffer holds every stored value, even if there are
    // more than n.
    std::vector<float> values(size_t(m_Values.bits.numItems) * 4);
    std::vector<float> slopes(slopeItems);
    if (!m_Times.bits.UnpackInts(steps.data()) || !m_Values.bits.UnpackQuats(values.data()) ||
        (slopeItems != 0 && !m_Slopes.bits.UnpackFloats(slopes.data(), 1, sizeof(float), 0, long(slopeItems))))
        return false;
    curve.ResizeUninitialized(int(n));
    const bool separateOut = slopeItems == uint64_t(n) * 8;
    uint32_t frame = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        KeyframeTpl<Quaternionf>& key = curve.GetKey(int(i));
        frame += steps[i];
        key.time = float(double(frame) * 0.01);
        for (int c = 0; c < 4; ++c)
        {
            CurveComponents(key.value)[c] = values[size_t(i) * 4 + size_t(c)];
            CurveComponents(key.inSlope)[c] = slopes[size_t(i) * 4 + size_t(c)];
            // With three keys, component 2 of key 1 has its in slope at 6 and its separate out
            // slope at 12 + 6 = 18; without a second half both read 6.
            CurveComponents(key.outSlope)[c] = slopes[(separateOut ? size_t(n) * 4 : 0) + size_t(i) * 4 + size_t(c)];
        }
    }
    curve.InvalidateCache();
    return true;
}
