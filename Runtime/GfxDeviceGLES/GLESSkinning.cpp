// Transform-feedback skinning of the OpenGL ES device.
#include "Runtime/GfxDeviceGLES/GLESSkinning.h"
#include <algorithm>
#include <cstring>
#include <map>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESBuffers.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
// Keeps the pose in main memory and uploads it as plain uniforms at each Bind. It owns no GL
// object, so there is nothing to finish in End and nothing to track after a draw.
class BoneUniformArrayGLES final : public BonePoseStorageGLES
{
public:
    BoneUniformArrayGLES() : BonePoseStorageGLES(kBoneStorageUniformArrayGLES) {}
    float* Begin(int floats) override
    {
        m_Data.resize(size_t(floats));
        return m_Data.data();
    }
    void End() override {}
    void Bind(GLint location) override
    {
        // Uniforms go to the program in use, so the skinning program must be made current before
        // Bind. The count is in vectors of four: 8 bones are 96 floats, hence 24 vectors.
        GetGLESFunctions().Uniform4fv(location, GLsizei(m_Data.size() / 4), m_Data.data());
    }
    void AfterDraw() override {}
    bool Fits(int count) const override
    {
        // A bone takes three vec4 uniforms, and ten vectors are set aside. With 1024 components
        // there are 256 vectors, (256 - 10) / 3 is 82, and counts up to 81 fit.
        // UpdateSkinBonePosesGLES repeats this formula when it picks a storage, so both must
        // change together.
        return count < (GetGraphicsCapsGLES().maxVertexUniformComponents / 4 - 10) / 3;
    }

private:
    std::vector<float> m_Data;
};

// Keeps the pose in a uniform buffer taken from the buffer manager. Begin maps it, End unmaps it,
// and AfterDraw records its use so that a later Begin can tell whether the GPU may still be
// reading it.
class BoneUniformBufferGLES final : public BonePoseStorageGLES
{
public:
    BoneUniformBufferGLES() : BonePoseStorageGLES(kBoneStorageUniformBufferGLES) {}
    ~BoneUniformBufferGLES() override
    {
        if (m_Buffer != nullptr)
            BufferManagerGLES::Get().ReleaseBuffer(m_Buffer);
    }
    float* Begin(int floats) override
    {
        const size_t bytes = size_t(floats) * 4;
        // A buffer still in use by the GPU is handed back and another is acquired. This is what
        // permits the unsynchronized mapping below, where the driver does not wait for earlier
        // draws; without it a new pose could overwrite one being read.
        if (m_Buffer != nullptr && (m_Buffer->IsInFlight() || m_Buffer->GetSize() < bytes))
        {
            BufferManagerGLES::Get().ReleaseBuffer(m_Buffer);
            m_Buffer = nullptr;
        }
        if (m_Buffer == nullptr)
            m_Buffer = BufferManagerGLES::Get().AcquireBuffer(bytes, kGLESBindingDynamicUniform);
        m_Buffer->EnsureStorage(bytes);
        // The old contents are given up as a whole, so the caller has to write all it needs again.
        // The mapped pointer can be null, which UpdateSkinBonePosesGLES checks before writing.
        return static_cast<float*>(m_Buffer->Map(
            0, bytes, kGLES_MAP_WRITE_BIT | kGLES_MAP_INVALIDATE_BUFFER_BIT | kGLES_MAP_UNSYNCHRONIZED_BIT));
    }
    void End() override { m_Buffer->Unmap(); }
    void Bind(GLint) override
    {
        // The location is not needed: GetSkinningProgramGLES ties the program's block to binding
        // point 0, the same point used here.
        if (m_Buffer != nullptr)
            GetGLESFunctions().BindBufferBase(kGLES_UNIFORM_BUFFER, 0, m_Buffer->GetName());
    }
    void AfterDraw() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->RecordRender();
    }
    bool Fits(int count) const override
    {
        const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
        // A bone is three vec4 of 16 bytes, so 48 bytes. A block limit of 16384 bytes holds 341
        // bones.
        return caps.useUniformBuffersForBuiltins && count <= caps.maxUniformBlockSize / 48;
    }

private:
    DataBufferGLES* m_Buffer = nullptr;
};

// Keeps the pose in a float texture three texels wide with one row per bone, each texel holding
// one matrix row. Three textures are used in turn, so a new pose goes into a different texture
// from the one the last draw read. Construction and destruction call GL and need the context to be
// current.
class BoneTextureGLES final : public BonePoseStorageGLES
{
public:
    BoneTextureGLES() : BonePoseStorageGLES(kBoneStorageTextureGLES) { GetGLESFunctions().GenTextures(3, m_Textures); }
    ~BoneTextureGLES() override { GetGLESFunctions().DeleteTextures(3, m_Textures); }
    float* Begin(int floats) override
    {
        // Twelve floats make one bone and so one row. The array grows but does not shrink, which
        // is why m_Rows is kept separately.
        m_Rows = floats / 12;
        if (m_Data.size() < size_t(floats))
            m_Data.resize(size_t(floats));
        return m_Data.data();
    }
    void End() override
    {
        KAVRI_GLES_CALLS;
        const GLuint texture = m_Textures[m_Ring];
        gles.ActiveTexture(GL_TEXTURE0);
        gles.BindTexture(GL_TEXTURE_2D, texture);
        // The bind above went straight to the driver, so the device's record of unit 0 is out of
        // date and has to be dropped. Otherwise a later bind could be skipped as redundant.
        if (GfxDeviceGLES* device = GetActiveGLESDevice())
            device->ForgetTextureUnit(0);
        // Each texture of the ring remembers its own size, because they are allocated at different
        // times. Storage is created again only for more rows than before; otherwise the existing
        // texture is updated in place.
        if (m_AllocatedRows[m_Ring] < m_Rows)
        {
            // 32-bit float textures cannot be filtered linearly in core OpenGL ES 3, and the base
            // and maximum level of 0 make the single level a complete texture.
            gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gles.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gles.TexParameteri(GL_TEXTURE_2D, kGLES_TEXTURE_BASE_LEVEL, 0);
            gles.TexParameteri(GL_TEXTURE_2D, kGLES_TEXTURE_MAX_LEVEL, 0);
            gles.TexImage2D(GL_TEXTURE_2D, 0, GLint(kGLES_RGBA32F), 3, m_Rows, 0, GL_RGBA, GL_FLOAT, m_Data.data());
            m_AllocatedRows[m_Ring] = m_Rows;
        }
        else
            gles.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_Rows, GL_RGBA, GL_FLOAT, m_Data.data());
    }
    void Bind(GLint) override
    {
        KAVRI_GLES_CALLS;
        gles.ActiveTexture(GL_TEXTURE0);
        // This is the texture End filled, provided no draw has moved the ring on since.
        gles.BindTexture(GL_TEXTURE_2D, m_Textures[m_Ring]);
        if (GfxDeviceGLES* device = GetActiveGLESDevice())
            device->ForgetTextureUnit(0);
    }
    void AfterDraw() override
    {
        // Relies on unit 0 still being the active one, as Bind left it. The ring moves on after
        // the draw, so the next End writes another texture.
        GetGLESFunctions().BindTexture(GL_TEXTURE_2D, 0);
        m_Ring = (m_Ring + 1) % 3;
    }
    bool Fits(int count) const override { return count <= GetGraphicsCaps().maxTextureSize; }

private:
    std::vector<float> m_Data;
    int m_Rows = 0;
    GLuint m_Textures[3] = {};
    int m_AllocatedRows[3] = {};
    int m_Ring = 0;
};

// One mesh waiting to be skinned. The pointers are borrowed, so the job has to be removed before
// anything it points to goes away: ForgetSkinningJobsOfBufferGLES does so for vertex buffers,
// DestroySkinningGLES for poses and ReleaseSkinningProgramsGLES for programs.
struct SkinningJobGLES
{
    VertexBuffer* source;
    uint32_t sourceStride;
    VertexBuffer* influences;
    const SkinningProgramGLES* program;
    VertexBuffer* destination;
    // The pose is reached through this pointer when the job runs, not when it is queued.
    GpuSkinningGLES* skin;
    int vertexCount;
    int bonesPerVertex;
    uint32_t channelMask;
};

struct SkinningStateGLES
{
    // Jobs and callers hold pointers to these entries. That works because inserting into a
    // std::map does not move the entries already there.
    std::map<uint64_t, SkinningProgramGLES> programs;
    GLuint fragmentShader = 0;
    // Keyed by GL program name, so a flush runs the jobs of one program next to each other and
    // changes program less often.
    std::multimap<GLuint, SkinningJobGLES> jobs;
};

SkinningStateGLES& Skinning()
{
    static SkinningStateGLES s_Skinning;
    return s_Skinning;
}

// Prints a shader's or a program's log through the given format, which must contain a single %s.
// The reported length is clamped before the terminator is written, so the index stays between 0
// and 511.
void PrintSkinningLogGLES(const char* format, GLuint object, bool program)
{
    KAVRI_GLES_CALLS;
    char log[512] = {};
    GLsizei length = 0;
    if (program)
        gles.GetProgramInfoLog(object, sizeof(log), &length, log);
    else
        gles.GetShaderInfoLog(object, sizeof(log), &length, log);
    log[std::clamp<GLsizei>(length, 0, GLsizei(sizeof(log)) - 1)] = '\0';
    printf_console(format, log);
}

// Skins one mesh: it readies the destination buffer, binds program and pose, points the attributes
// at the source and influence buffers, and captures the vertex shader's output. The caller has
// already turned rasterization off.
void RunSkinningJobGLES(const SkinningJobGLES& job)
{
    KAVRI_GLES_CALLS;
    VertexBufferGLES& destination = *static_cast<VertexBufferGLES*>(job.destination);
    BufferStateGLES& state = destination.State();
    // Position takes 12 bytes, a normal 12 and a tangent 16. With all three a vertex takes 40
    // bytes, so 1000 vertices need 40000. This must agree with the varyings captured by the
    // program.
    const uint32_t outStride = 12 + ((job.channelMask & 2u) ? 12 : 0) + ((job.channelMask & 0x80u) ? 16 : 0);
    const size_t bytes = size_t(outStride) * size_t(job.vertexCount);
    if (state.binding != kGLESBindingTransformFeedback)
    {
        // A buffer created for another use is dropped and made again for transform feedback. Its
        // old contents are not needed, since the skinned vertices replace them.
        state.ReleaseBufferObject();
        state.binding = kGLESBindingTransformFeedback;
        destination.Mode() = 3;
    }
    state.size = std::max(state.size, bytes);
    // The buffer object has to exist before its name is read on the next line. The size is the
    // larger of the old and the new one, so a smaller mesh does not shrink it.
    state.EnsureBufferObject(state.size);
    gles.BindBufferBase(kGLES_TRANSFORM_FEEDBACK_BUFFER, 0, state.buffer->GetName());
    // The program comes before the pose, because the uniform-array storage uploads into the
    // program in use.
    UseProgramGLES(job.program->program);
    job.skin->storage->Bind(job.program->bones);

    const int maxAttribs = GetGraphicsCapsGLES().maxVertexAttribs;
    // Arrays left enabled by earlier draws could make this draw read from unrelated buffers.
    // Attribute 0 is skipped because the position is set on it below.
    for (int i = 1; i < maxAttribs; ++i)
        gles.DisableVertexAttribArray(GLuint(i));
    DataBufferGLES* source = static_cast<VertexBufferGLES*>(job.source)->State().buffer;
    DataBufferGLES* influences = static_cast<VertexBufferGLES*>(job.influences)->State().buffer;
    if (source == nullptr || influences == nullptr)
        return;
    const GLsizei stride = GLsizei(job.sourceStride);
    gles.BindBuffer(GL_ARRAY_BUFFER, source->GetName());
    SetVertexAttributeGLES(0, 3, GL_FLOAT, stride, 0);
    const bool normals = (job.channelMask & 2u) != 0;
    if (normals)
        SetVertexAttributeGLES(2, 3, GL_FLOAT, stride, 12);
    // Source vertices are packed without gaps, so the tangent starts at byte 24 after a normal and
    // at byte 12 without one.
    if (job.channelMask & 0x80u)
        SetVertexAttributeGLES(4, 4, GL_FLOAT, stride, normals ? 24 : 12);
    gles.BindBuffer(GL_ARRAY_BUFFER, influences->GetName());
    // The influence layout depends on the bone count. One bone is a bare 4-byte index; two are two
    // weights and then two indices in 16 bytes; four are four weights and then four indices in 32
    // bytes.
    switch (job.bonesPerVertex)
    {
        case 1: SetVertexAttributeGLES(5, 1, GL_UNSIGNED_INT, 4, 0); break;
        case 2:
            SetVertexAttributeGLES(6, 2, GL_FLOAT, 16, 0);
            SetVertexAttributeGLES(5, 2, GL_UNSIGNED_INT, 16, 8);
            break;
        case 4:
            SetVertexAttributeGLES(6, 4, GL_FLOAT, 32, 0);
            SetVertexAttributeGLES(5, 4, GL_UNSIGNED_INT, 32, 16);
            break;
        default: break;
    }
    // Drawing points gives one output vertex for each input vertex, in the same order, so an index
    // buffer made for the source also fits the result.
    gles.BeginTransformFeedback(GL_POINTS);
    gles.DrawArrays(GL_POINTS, 0, job.vertexCount);
    gles.EndTransformFeedback();
    job.skin->storage->AfterDraw();
    // Marks the buffers as used by the GPU, so that later code can tell they may still be in
    // flight.
    state.buffer->RecordRender();
    influences->RecordRender();
}

// Runs all queued jobs and empties the queue. Rasterization is off meanwhile, so the draws write
// buffers and leave the current render target untouched.
void FlushSkinningJobsGLES()
{
    KAVRI_GLES_CALLS;
    gles.Enable(kGLES_RASTERIZER_DISCARD);
    for (const auto& entry : Skinning().jobs)
        RunSkinningJobGLES(entry.second);
    Skinning().jobs.clear();
    gles.Disable(kGLES_RASTERIZER_DISCARD);
    // The binding points used by the jobs are cleared, so that a later transform-feedback pass
    // cannot write into the last destination by accident.
    gles.BindBufferBase(kGLES_UNIFORM_BUFFER, 0, 0);
    if (gles.BindVertexArray != nullptr)
        gles.BindVertexArray(0);
    gles.BindBufferBase(kGLES_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    if (gles.BindTransformFeedback != nullptr)
        gles.BindTransformFeedback(kGLES_TRANSFORM_FEEDBACK, 0);
}
}

// Writes a new pose into the skin's storage, choosing or replacing the storage when the bone count
// calls for it. It has to run before the first SkinOnGpuGLES, which queues nothing for a skin
// without storage.
void UpdateSkinBonePosesGLES(GpuSkinningGLES& skin, const Matrix4x4f* matrices, int count)
{
    // Rounds up to a multiple of 8: 21 bones become 24, and 24 stay 24. The count is compiled into
    // the shader, so rounding lets skins of similar size share a program.
    const int n = (count + 7) / 8 * 8;
    if (n != skin.boneCount && skin.storage != nullptr && !skin.storage->Fits(n))
    {
        KAVRI_DELETE(skin.storage, kMemGfxDevice);
        skin.storage = nullptr;
    }
    skin.boneCount = n;
    if (skin.storage == nullptr)
    {
        const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
        // The storages are tried in order: plain uniforms, uniform buffer, texture. With 1024
        // uniform components, 80 bones still go into uniforms; 88 go into a uniform buffer if
        // those are in use and the block is large enough, and into a texture otherwise.
        if (n < (caps.maxVertexUniformComponents / 4 - 10) / 3)
            skin.storage = KAVRI_NEW(BoneUniformArrayGLES, kMemGfxDevice)();
        else if (caps.useUniformBuffersForBuiltins && n <= caps.maxUniformBlockSize / 48)
            skin.storage = KAVRI_NEW(BoneUniformBufferGLES, kMemGfxDevice)();
        else
            skin.storage = KAVRI_NEW(BoneTextureGLES, kMemGfxDevice)();
    }
    float* out = skin.storage->Begin(n * 12);
    if (out == nullptr)
        return;
    // Slots from count up to the rounded size are not written here, so the influences must refer
    // to bones below count.
    for (int bone = 0; bone < std::min(n, count); ++bone)
    {
        const float* m = matrices[bone].GetPtr();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                out[bone * 12 + row * 4 + column] = m[row + column * 4];
    }
    skin.storage->End();
}

// Frees the pose storage but not the skin object itself, which DeleteGpuSkinningBuffer deletes
// afterwards. The storage releases its GL objects, so the context must be current.
void DestroySkinningGLES(GpuSkinningGLES& skin)
{
    // Queued jobs of this object go with it.
    for (auto it = Skinning().jobs.begin(); it != Skinning().jobs.end();)
        it = it->second.skin == &skin ? Skinning().jobs.erase(it) : std::next(it);
    if (skin.storage != nullptr)
        KAVRI_DELETE(skin.storage, kMemGfxDevice);
    skin.storage = nullptr;
}

// Drops the queued jobs that read from or write to the buffer. It has to be called before the
// buffer is destroyed, since a flush follows the stored pointers.
void ForgetSkinningJobsOfBufferGLES(const VertexBuffer* buffer)
{
    for (auto it = Skinning().jobs.begin(); it != Skinning().jobs.end();)
    {
        const SkinningJobGLES& job = it->second;
        const bool uses = job.source == buffer || job.influences == buffer || job.destination == buffer;
        it = uses ? Skinning().jobs.erase(it) : std::next(it);
    }
}

// Builds the vertex shader for one combination of channels (mask), bones per vertex (b), bone
// count (n) and storage kind (k). The storage kinds differ only in how GET_MATRIX fetches a bone;
// the rest of the text is shared.
std::string GenerateSkinningVertexShaderGLES(uint32_t mask, int b, int n, int k)
{
    const bool normal = (mask & 2u) != 0, tangent = (mask & 0x80u) != 0;
    std::string s = "#version 300 es\n\nconst int max_bone_count = " + std::to_string(n) +
                    ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                    "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
                    "layout(location=0) in vec3 in_vertex;\n";
    if (normal)
        s += "layout(location=2) in vec3 in_normal;\n";
    if (tangent)
        s += "layout(location=3) in vec4 in_tangent;\n";
    if (b == 2)
        s += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (b == 4)
        s += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        s += "layout(location=4) in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normal)
        s += "out vec3 out_normal;\n";
    if (tangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (k == kBoneStorageUniformArrayGLES)
        s += "uniform vec4 bones[max_bone_count*3];\n#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], "
             "bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    else if (k == kBoneStorageUniformBufferGLES)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n#define GET_MATRIX(idx) mat4( "
             "Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else
        // Samplers of a vertex shader default to low precision: the bones are read at full float.
        s += "uniform highp sampler2D bones;\n#define GET_MATRIX(idx) mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    // Closes the macro that each branch above left open and adds the missing fourth row. The
    // stored rows become the columns of the mat4, which is why the shader multiplies with the
    // vector on the left.
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (b == 2 || b == 4)
    {
        // The weighted matrices are summed first and the vertex is transformed once. Bones after
        // the first are skipped at weight 0, which saves their fetch.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
             "\tif(in_boneWeights[1] > 0.0)\n"
             "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (b == 4)
            s += "\tif(in_boneWeights[2] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                 "\tif(in_boneWeights[3] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // Normals and tangents get a w of 0, so the bones' translation does not affect them. The
    // tangent's own w is passed through unchanged.
    if (normal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangent)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
             "in_tangent.w);\n";
    s += "}\n";
    return s;
}

// Returns the linked program of one shader variant, building it on first use, or null if it cannot
// be built. The pointer stays valid until ReleaseSkinningProgramsGLES.
const SkinningProgramGLES* GetSkinningProgramGLES(uint32_t mask, int b, int n, int k)
{
    SkinningStateGLES& state = Skinning();
    // Packs the variant into one number: channels in the top byte, then bones per vertex, then
    // storage kind, with the bone count in the low 32 bits. Mask 0x83 with 4 bones per vertex
    // starts with 0x8304, and a count of 24 ends it with 0x18.
    const uint64_t key = (uint64_t(mask & 0xFFu) << 56) | (uint64_t(b & 0xFF) << 48) | (uint64_t(k & 0xFF) << 40) |
                         uint64_t(uint32_t(n));
    auto found = state.programs.find(key);
    if (found != state.programs.end())
        return &found->second;
    KAVRI_GLES_CALLS;
    GLint status = 0;
    // One fragment shader serves all variants. Its output is not used, but an OpenGL ES program
    // needs both stages to link.
    if (state.fragmentShader == 0)
    {
        state.fragmentShader = gles.CreateShader(GL_FRAGMENT_SHADER);
        const char* text = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
                           "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
        gles.ShaderSource(state.fragmentShader, 1, &text, nullptr);
        gles.CompileShader(state.fragmentShader);
        gles.GetShaderiv(state.fragmentShader, GL_COMPILE_STATUS, &status);
        if (status != 1)
        {
            PrintSkinningLogGLES("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s",
                                 state.fragmentShader, false);
            return nullptr;
        }
    }
    SkinningProgramGLES entry;
    entry.program = gles.CreateProgram();
    entry.vertexShader = gles.CreateShader(GL_VERTEX_SHADER);
    const std::string source = GenerateSkinningVertexShaderGLES(mask, b, n, k);
    const char* text = source.c_str();
    gles.ShaderSource(entry.vertexShader, 1, &text, nullptr);
    gles.CompileShader(entry.vertexShader);
    gles.GetShaderiv(entry.vertexShader, GL_COMPILE_STATUS, &status);
    // A failed variant is not cached, so the next request for it compiles again.
    if (status != 1)
    {
        PrintSkinningLogGLES("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s",
                             entry.vertexShader, false);
        gles.DeleteShader(entry.vertexShader);
        gles.DeleteProgram(entry.program);
        return nullptr;
    }
    gles.AttachShader(entry.program, entry.vertexShader);
    gles.AttachShader(entry.program, state.fragmentShader);
    const char* varyings[3];
    GLsizei count = 0;
    // The order of the names is the order in the output vertex. RunSkinningJobGLES counts 12 bytes
    // of position whatever this bit says, so the sizes agree when the bit is set.
    if (mask & 1u)
        varyings[count++] = "out_pos";
    if (mask & 2u)
        varyings[count++] = "out_normal";
    if (mask & 0x80u)
        varyings[count++] = "out_tangent";
    // The list of captured outputs takes effect at linking, so it must be set before LinkProgram.
    gles.TransformFeedbackVaryings(entry.program, count, varyings, kGLES_INTERLEAVED_ATTRIBS);
    gles.LinkProgram(entry.program);
    gles.GetProgramiv(entry.program, GL_LINK_STATUS, &status);
    if (status != 1)
    {
        PrintSkinningLogGLES("ERROR: Unable to link Transform Feedback shader! Error: \n%s", entry.program, true);
        gles.DeleteShader(entry.vertexShader);
        gles.DeleteProgram(entry.program);
        return nullptr;
    }
    if (k == kBoneStorageUniformBufferGLES)
    {
        // For a uniform buffer, bones holds the block index; for the other kinds it holds a
        // uniform location, which is what Bind receives.
        entry.bones = GLint(gles.GetUniformBlockIndex(entry.program, "MtxBlock"));
        gles.UniformBlockBinding(entry.program, GLuint(entry.bones), 0);
    }
    else
    {
        entry.bones = gles.GetUniformLocation(entry.program, "bones");
        if (k == kBoneStorageTextureGLES)
        {
            // The sampler is set once, because a program keeps its uniform values. Setting it
            // needs the program to be current.
            UseProgramGLES(entry.program);
            gles.Uniform1i(entry.bones, 0);
        }
    }
    return &state.programs.emplace(key, entry).first->second;
}

// Queues one mesh and, if asked, runs the whole queue. The result tells whether this mesh was
// queued; a flush takes place either way, so jobs queued earlier are not held up by a mesh that
// could not be added.
bool SkinOnGpuGLES(VertexBuffer* source, uint32_t sourceStride, VertexBuffer* influences, GpuSkinningGLES& skin,
                   VertexBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool flush)
{
    bool queued = false;
    if (skin.storage != nullptr && source != nullptr && influences != nullptr && destination != nullptr &&
        vertexCount > 0)
    {
        const SkinningProgramGLES* program =
            GetSkinningProgramGLES(channelMask, bonesPerVertex, skin.boneCount, skin.storage->GetKind());
        if (program != nullptr)
        {
            Skinning().jobs.emplace(program->program,
                                    SkinningJobGLES{source, sourceStride, influences, program, destination, &skin,
                                                    vertexCount, bonesPerVertex, channelMask});
            queued = true;
        }
    }
    if (flush && !Skinning().jobs.empty())
        FlushSkinningJobsGLES();
    return queued;
}

size_t GetQueuedSkinningJobCountGLES() { return Skinning().jobs.size(); }

// Deletes the programs and shaders and empties the queue, whose jobs point into the program map.
// Resetting the fragment shader to 0 lets the next request build everything again.
void ReleaseSkinningProgramsGLES()
{
    SkinningStateGLES& state = Skinning();
    KAVRI_GLES_CALLS;
    for (auto& entry : state.programs)
    {
        if (entry.second.program != 0)
        {
            // The driver may give a deleted program's name to a new one, so the record of the
            // program in use has to let go of it first.
            ForgetProgramGLES(entry.second.program);
            gles.DeleteProgram(entry.second.program);
        }
        if (entry.second.vertexShader != 0)
            gles.DeleteShader(entry.second.vertexShader);
    }
    state.programs.clear();
    state.jobs.clear();
    if (state.fragmentShader != 0)
    {
        gles.DeleteShader(state.fragmentShader);
        state.fragmentShader = 0;
    }
}

// ---- The device's skinning operations ------------------------------------------------------------

GpuSkinningBuffer* GfxDeviceGLES::CreateGpuSkinningBuffer()
{
    KAVRI_GLES_CALLS;
    if (!GetGraphicsCaps().hasGPUSkinning || gles.BeginTransformFeedback == nullptr ||
        gles.TransformFeedbackVaryings == nullptr)
        return nullptr;
    return reinterpret_cast<GpuSkinningBuffer*>(KAVRI_NEW(GpuSkinningGLES, kMemGfxDevice)());
}

void GfxDeviceGLES::DeleteGpuSkinningBuffer(GpuSkinningBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    GpuSkinningGLES* skin = reinterpret_cast<GpuSkinningGLES*>(buffer);
    DestroySkinningGLES(*skin);
    KAVRI_DELETE(skin, kMemGfxDevice);
}

// A null argument or a count of 0 or less is ignored, and the previous pose stays in place.
void GfxDeviceGLES::UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    if (buffer != nullptr && bones != nullptr && boneCount > 0)
        UpdateSkinBonePosesGLES(*reinterpret_cast<GpuSkinningGLES*>(buffer), bones, boneCount);
}

void GfxDeviceGLES::SkinOnGpu(VertexBuffer* source, VertexBuffer* influences, int vertexCount, uint32_t channelMask,
                              int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t flags)
{
    if (pose == nullptr)
        return;
    GpuSkinningGLES& skin = *reinterpret_cast<GpuSkinningGLES*>(pose);
    // The source is expected to hold just the channels in the mask, packed in the order position,
    // normal, tangent. Position and normal alone give 24 bytes.
    const uint32_t stride = 12 + ((channelMask & 2u) ? 12 : 0) + ((channelMask & 0x80u) ? 16 : 0);
    if (!SkinOnGpuGLES(source, stride, influences, skin, destination, vertexCount, bonesPerVertex, channelMask,
                       (flags & kGpuSkinFlush) != 0))
        printf_console("GLES: no skinning program for %d bones per vertex; the mesh is not skinned\n", bonesPerVertex);
}

// For code that binds textures directly through GL. The unit's recorded texture becomes a value
// that stands for unknown, and the unit is recorded as active, so the caller must really have left
// it active. Units outside 0 to 31 are ignored.
void GfxDeviceGLES::ForgetTextureUnit(int unit)
{
    if (unit < 0 || unit >= 32)
        return;
    m_State.unitTexture[unit] = GLuint(-1);
    m_State.activeUnit = unit;
}
