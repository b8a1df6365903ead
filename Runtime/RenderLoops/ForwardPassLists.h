#pragma once
// The (object, pass) entries of a forward loop run and the passes each object draws. A pass word
// holds the pass index (bits 0-7), the light mode (bits 8-15), bit 24 for the object's first pass
// and bit 25 for an object of two or more passes; the vertex-lit loop uses bits 16 and 17 instead
// of 24 and 25 and no light mode. The accepted passes are the same for every object of one
// shader, sub-shader and light situation, so each run finds them once (PassListCache).
#include <cstddef>
#include <cstdint>
#include <vector>

struct GraphicsCaps;
class RuntimeShader;
class RuntimeSubShader;

namespace ForwardLoopImpl
{
// One pass of one object: the object index and the pass word.
struct ForwardPassEntry
{
    int32_t objectIndex;
    uint32_t passWord;
};

enum
{
    kForwardFirstPass = 1u << 24,
    kForwardMultiPass = 1u << 25,
    kVertexFirstPass = 1u << 16,
    kVertexMultiPass = 1u << 17
};

inline int PassIndexOf(uint32_t word) { return int(word & 0xFF); }
inline int LightModeOf(uint32_t word) { return int((word >> 8) & 0xFF); }

// Whether a pass of the light mode is drawn: forward sub-shaders take "ALWAYS", "FORWARDBASE"
// and, with pixel lights, "FORWARDADD"; vertex-lit ones "ALWAYS", "VERTEX" unlightmapped and the
// lightmapped vertex modes lightmapped.
bool AcceptPass(int lightMode, bool vertexLitSubShader, bool lightmapped, bool rgbmLightmaps, bool hasPixelLights);

// An object's passes in pass order: a range of the cache's words.
struct PassList
{
    uint32_t first = 0;
    int count = 0;
};

class PassListCache
{
public:
    // options: what the run's quality level offers (PassRequiredOption bits); a pass requiring
    // anything else is never drawn. rgbmLightmaps: lightmapped objects of the vertex-lit path draw
    // their "VERTEXLMRGBM" passes instead of their "VERTEXLM" ones (RgbmLightmapPassesUsable).
    void Reset(uint32_t options, bool rgbmLightmaps);

    PassList Find(const RuntimeShader* shader, int subShader, const RuntimeSubShader& sub, bool vertexLitSubShader,
                  bool lightmapped, bool hasPixelLights, bool vertexLoop, uint32_t firstBit, uint32_t multiBit)
    {
        const Key key{shader, subShader,
                      uint32_t(vertexLitSubShader) | uint32_t(lightmapped) << 1 | uint32_t(hasPixelLights) << 2};
        const size_t slot =
            ((reinterpret_cast<uintptr_t>(shader) >> 4) * 31u + size_t(subShader) * 7u + key.flags) % kSlotCount;
        const int index = m_Slots[slot];
        if (index >= 0 && m_Keys[size_t(index)] == key)
            return m_Lists[size_t(index)];
        return Build(key, slot, sub, vertexLitSubShader, lightmapped, hasPixelLights, vertexLoop, firstBit, multiBit);
    }

    const uint32_t* Words(const PassList& list) const { return m_Words.data() + list.first; }

private:
    struct Key
    {
        const RuntimeShader* shader;
        int subShader;
        uint32_t flags;
        bool operator==(const Key& o) const
        {
            return shader == o.shader && subShader == o.subShader && flags == o.flags;
        }
    };

    // Out of line: the look-up above is the hot path, a miss is rare.
    __attribute__((noinline)) PassList Build(const Key& key, size_t slot, const RuntimeSubShader& sub,
                                             bool vertexLitSubShader, bool lightmapped, bool hasPixelLights,
                                             bool vertexLoop, uint32_t firstBit, uint32_t multiBit);

    enum
    {
        kSlotCount = 64
    };
    uint32_t m_Options = 0;
    bool m_RGBMLightmaps = false;
    std::vector<uint32_t> m_Words;
    std::vector<Key> m_Keys;
    std::vector<PassList> m_Lists;
    int m_Slots[kSlotCount] = {};
};
// Whether the device decodes RGBM lightmaps in the vertex-lit passes: it reports the capability and
// has at least three fixed-function texture units.
bool RgbmLightmapPassesUsable(const GraphicsCaps& caps);
} // namespace ForwardLoopImpl
