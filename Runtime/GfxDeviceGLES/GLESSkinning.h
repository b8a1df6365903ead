#pragma once
// Skinning on the GPU at ES 3.0 through transform feedback: bone pose storage (uniform array,
// uniform buffer, float texture), the generated skinning programs and the job queue.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/GfxDeviceGLES/GLESDefines.h"

class DataBufferGLES;
class Matrix4x4f;
class VertexBuffer;

enum BoneStorageKindGLES
{
    kBoneStorageUniformArrayGLES = 0,
    kBoneStorageUniformBufferGLES = 1,
    kBoneStorageTextureGLES = 2
};

class BonePoseStorageGLES
{
public:
    explicit BonePoseStorageGLES(int kind) : m_Kind(kind) {}
    virtual ~BonePoseStorageGLES() = default;
    // Where the caller writes `floats` floats.
    virtual float* Begin(int floats) = 0;
    virtual void End() = 0;
    virtual void Bind(GLint locationOrBlock) = 0;
    virtual void AfterDraw() = 0;
    virtual bool Fits(int boneCount) const = 0;
    int GetKind() const { return m_Kind; }

private:
    int m_Kind;
};

// The device's skinning object: the pose (the influences are the mesh's own buffer).
struct GpuSkinningGLES
{
    int boneCount = 0; // a multiple of 8
    BonePoseStorageGLES* storage = nullptr;
};

struct SkinningProgramGLES
{
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLint bones = -1; // location of "bones" or index of "MtxBlock"
};

void UpdateSkinBonePosesGLES(GpuSkinningGLES& skin, const Matrix4x4f* matrices, int count);
void DestroySkinningGLES(GpuSkinningGLES& skin);
std::string GenerateSkinningVertexShaderGLES(uint32_t channelMask, int bonesPerVertex, int boneCount, int kind);
const SkinningProgramGLES* GetSkinningProgramGLES(uint32_t channelMask, int bonesPerVertex, int boneCount, int kind);
// Queues one job; runs every queued one when flush is set. False when no program could be made.
bool SkinOnGpuGLES(VertexBuffer* source, uint32_t sourceStride, VertexBuffer* influences, GpuSkinningGLES& skin,
                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool flush);
// Drops the queued jobs that read or write the buffer (it is being deleted).
void ForgetSkinningJobsOfBufferGLES(const VertexBuffer* buffer);
size_t GetQueuedSkinningJobCountGLES();
void ReleaseSkinningProgramsGLES();
