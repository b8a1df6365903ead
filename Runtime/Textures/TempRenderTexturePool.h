#pragma once
// The pool of temporary render textures: short-lived targets (one draw, one frame) are borrowed
// with GetTempBuffer, which hands out a free texture matching the request exactly or makes a new
// one, and given back with ReleaseTempBuffer. Free textures keep their surfaces, so reuse costs
// no device work; the frame's collection destroys those that stayed free too long. Textures are
// held by instance ID, so one destroyed elsewhere simply no longer resolves and is skipped.
#include <cstddef>
#include <cstdint>
#include <list>
#include <set>

class RenderTexture;

// Bits of GetTempBuffer's flags.
enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 1,
    kTempBufferFromScript = 2,
    kTempBufferSampleOnlyDepth = 4
};

// Read/write modes of GetTempBuffer: sRGB when the player renders in linear space, linear, sRGB.
enum TempBufferReadWrite : int
{
    kTempBufferReadWriteDefault = 0,
    kTempBufferReadWriteLinear = 1,
    kTempBufferReadWriteSRGB = 2
};

class TempRenderTexturePool
{
public:
    TempRenderTexturePool() = default;
    TempRenderTexturePool(const TempRenderTexturePool&) = delete;
    TempRenderTexturePool& operator=(const TempRenderTexturePool&) = delete;

    // A texture of the request (not yet created: activation creates it), or null when the request
    // cannot be met (a size taken from a missing camera, a cube that is not square and a power of
    // two, anti-aliasing other than 1, 2, 4 or 8). Width or height below 1 take the current
    // camera's viewport: -n divides it by n.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite,
                                 int antiAliasing);
    void ReleaseTempBuffer(RenderTexture* texture);
    // Advances the frame counter and destroys free textures older than maxAge frames.
    void GarbageCollect(int maxAge);
    // Destroys every texture of the pool, free or in use.
    void DestroyAll();

    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetInUseCount() const { return m_InUse.size(); }

private:
    struct FreeEntry
    {
        int releaseFrame;
        int instanceID;
    };
    std::list<FreeEntry> m_Free; // in release order
    std::multiset<int> m_InUse;
    int m_CreatedCount = 0;
    int m_FrameCounter = 0;
};

// The global pool: null before CreateTempRenderTexturePool and after DeleteTempRenderTexturePool.
TempRenderTexturePool* GetTempRenderTexturePool();
// Gives a temporary texture back to the pool (null, or no pool: nothing).
void ReleaseTempRenderTexture(RenderTexture* texture);
void CreateTempRenderTexturePool();
void DeleteTempRenderTexturePool();
