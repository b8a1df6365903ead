/*
 * Writes curves, packed colours and gradients field by field through an ObjectDataBuilder. Each
 * Begin is matched by an End, and the order of calls is the order of the stored fields.
 * WriteGradientNEW uses WriteColorRGBA32 for its keys.
 */
#include "Tools/GameBuilder/EngineValueWriters.h"
#include <string>
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"

void WriteAnimationCurve(const AnimationCurve& curve, const char* name, ObjectDataBuilder& out)
{
    out.Begin("AnimationCurve", name);
    out.Version(2);
    const size_t keyCount = size_t(curve.GetKeyCount());
    out.Array(
        "vector", "m_Curve", keyCount,
        [&](size_t i) {
            // The builder can call this with an index that is no key, to learn the element's
            // layout; a default keyframe then stands in, so that GetKey is not asked for a key
            // that does not exist.
            const AnimationCurve::Keyframe key = i < keyCount ? curve.GetKey(int(i)) : AnimationCurve::Keyframe();
            out.Begin("Keyframe", "data");
            out.Float("time", key.time);
            out.Float("value", key.value);
            out.Float("inSlope", key.inSlope);
            out.Float("outSlope", key.outSlope);
            out.End();
        },
        kMetaInnerField);
    out.Int("m_PreInfinity", curve.GetPreInfinityInternal(), kMetaInnerField);
    out.Int("m_PostInfinity", curve.GetPostInfinityInternal(), kMetaInnerField);
    out.End();
}

void WriteColorRGBA32(ColorRGBA32 color, const char* name, ObjectDataBuilder& out)
{
    out.Begin("ColorRGBA", name);
    out.Version(2);
    out.UInt("rgba", color.GetUInt32(), kMetaInnerField);
    out.End();
}

void WriteGradientNEW(const GradientNEW& gradient, const char* name, ObjectDataBuilder& out)
{
    out.Begin("GradientNEW", name);
    for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
        WriteColorRGBA32(gradient.m_Keys[i], ("key" + std::to_string(i)).c_str(), out);
    // Times follow as two separate runs after all the colours, not interleaved with them.
    for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
        out.UInt16(("ctime" + std::to_string(i)).c_str(), gradient.m_ColorTimes[i]);
    for (int i = 0; i < GradientNEW::kMaxKeys; ++i)
        out.UInt16(("atime" + std::to_string(i)).c_str(), gradient.m_AlphaTimes[i]);
    out.UInt8("m_NumColorKeys", gradient.m_NumColorKeys);
    out.UInt8("m_NumAlphaKeys", gradient.m_NumAlphaKeys);
    // With eight keys the colours take 32 bytes, the two runs of times 16 each and the counts 2,
    // which makes 66; aligning pads this to 68.
    out.Align();
    out.End();
}
