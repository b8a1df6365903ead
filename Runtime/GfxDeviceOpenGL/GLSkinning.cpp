// Skinning on the GPU for the OpenGL device: a generated vertex program blends the bone matrices
// by each vertex's influences, and transform feedback writes the result into the destination
// buffer while rasterisation is discarded. The bones sit in a uniform array while they fit the
// vertex uniforms, else in a buffer texture (any skeleton a mesh's 16-bit indices can use). The program reads its
// inputs through the fixed-function arrays the device already mirrors (position and normal; the weights, bone indices
// and tangent as texture coordinates 0, 1 and 2, whose integer form GL passes on as plain numbers), so the draw state
// stays known to the device afterwards.
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceOpenGL/GLCaps.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"

namespace
{
// The device's skinning object: one bone a slot of three rows (the matrix's top three rows),
// slots rounded up to a multiple of 8 so that growing skeletons share programs.
struct GLSkinningPose
{
    int slots = 0;
    std::vector<float> rows; // slots x 12
    // The buffer texture of a skeleton beyond the uniforms, made on first use; the rows are
    // copied into it when they changed since.
    GLuint texture = 0;
    GLuint buffer = 0;
    bool textureStale = true;
};

// Where a program reads its bones.
enum GLBoneStorage
{
    kGLBonesInUniforms = 0,
    kGLBonesInTexture = 1
};

const uint32_t kSkinNormalBit = 1u << kShaderChannelNormal;
const uint32_t kSkinTangentBit = 1u << kShaderChannelTangent;

// The bytes of one influence record: {4 weights, 4 indices}, {2 weights, 2 indices}, an index.
GLsizei InfluenceRecordBytes(int bonesPerVertex) { return bonesPerVertex == 4 ? 32 : bonesPerVertex == 2 ? 16 : 4; }

std::string GLSkinningVertexShader(uint32_t mask, int bonesPerVertex, int slots, int storage)
{
    static const char* const kComponents[4] = {"x", "y", "z", "w"};
    std::string s =
        storage == kGLBonesInTexture
            ? "#version 130\n#extension GL_EXT_gpu_shader4 : require\nuniform samplerBuffer bones;\n"
              "#define ROW(r) texelFetchBuffer(bones, r)\n"
            : "#version 130\nuniform vec4 bones[" + std::to_string(slots * 3) + "];\n#define ROW(r) bones[r]\n";
    s += "out vec3 out_pos;\n";
    if (mask & kSkinNormalBit)
        s += "out vec3 out_normal;\n";
    if (mask & kSkinTangentBit)
        s += "out vec4 out_tangent;\n";
    s += "mat4 Bone(float index)\n{\n    int i = int(index) * 3;\n"
         "    return mat4(ROW(i), ROW(i + 1), ROW(i + 2), vec4(0.0, 0.0, 0.0, 1.0));\n}\n"
         "void main()\n{\n";
    if (bonesPerVertex == 1)
        s += "    mat4 m = Bone(gl_MultiTexCoord1.x);\n";
    else
    {
        s += "    mat4 m = Bone(gl_MultiTexCoord1.x) * gl_MultiTexCoord0.x;\n";
        // A bone without weight adds nothing, whatever its index.
        for (int k = 1; k < bonesPerVertex; ++k)
            s += std::string("    if (gl_MultiTexCoord0.") + kComponents[k] +
                 " > 0.0)\n        m += Bone(gl_MultiTexCoord1." + kComponents[k] + ") * gl_MultiTexCoord0." +
                 kComponents[k] + ";\n";
    }
    s += "    out_pos = (vec4(gl_Vertex.xyz, 1.0) * m).xyz;\n    gl_Position = vec4(out_pos, 1.0);\n";
    if (mask & kSkinNormalBit)
        s += "    out_normal = normalize((vec4(gl_Normal, 0.0) * m).xyz);\n";
    if (mask & kSkinTangentBit)
        s += "    out_tangent = vec4(normalize((vec4(gl_MultiTexCoord2.xyz, 0.0) * m).xyz), gl_MultiTexCoord2.w);\n";
    s += "}\n";
    return s;
}

void PrintSkinningLogGL(const char* what, GLuint object, bool program)
{
    const GLFunctions& gl = GetGLFunctions();
    char log[512] = {};
    GLsizei length = 0;
    if (program)
        gl.GetProgramInfoLog(object, sizeof(log), &length, log);
    else
        gl.GetShaderInfoLog(object, sizeof(log), &length, log);
    log[std::clamp<GLsizei>(length, 0, GLsizei(sizeof(log)) - 1)] = '\0';
    printf_console("GL: the skinning program does not %s:\n%s\n", what, log);
}

// A compiled and linked program whose outputs transform feedback captures, interleaved; 0 on
// failure (logged).
GLuint BuildSkinningProgram(uint32_t mask, int bonesPerVertex, int slots, int storage)
{
    const GLFunctions& gl = GetGLFunctions();
    const std::string source = GLSkinningVertexShader(mask, bonesPerVertex, slots, storage);
    const char* text = source.c_str();
    const GLuint shader = gl.CreateShader(GL_VERTEX_SHADER);
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint status = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        PrintSkinningLogGL("compile", shader, false);
        gl.DeleteShader(shader);
        return 0;
    }
    const GLuint program = gl.CreateProgram();
    gl.AttachShader(program, shader);
    const char* varyings[3];
    GLsizei count = 0;
    varyings[count++] = "out_pos";
    if (mask & kSkinNormalBit)
        varyings[count++] = "out_normal";
    if (mask & kSkinTangentBit)
        varyings[count++] = "out_tangent";
    gl.TransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    gl.LinkProgram(program);
    gl.DeleteShader(shader); // stays alive while attached
    gl.GetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        PrintSkinningLogGL("link", program, true);
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}
// Buffer textures and the shader functions that read them (GL 3.1, or the extensions).
bool HasBoneTextures()
{
    return QueryGLExtension("GL_EXT_gpu_shader4") &&
           (GetGraphicsCaps().gl.glVersion >= 31 || QueryGLExtension("GL_ARB_texture_buffer_object"));
}

// The unit the bone texture takes while a skinning program runs: the last one the device mirrors,
// which draws reach last.
int BoneTextureUnit() { return std::clamp(GetGraphicsCaps().maxTexImageUnits, 1, int(kGLMaxTextureUnits)) - 1; }

void UploadBoneTexture(GLSkinningPose& pose)
{
    const GLFunctions& gl = GetGLFunctions();
    if (pose.buffer == 0)
        gl.GenBuffers(1, &pose.buffer);
    gl.BindBuffer(GL_TEXTURE_BUFFER, pose.buffer);
    gl.BufferData(GL_TEXTURE_BUFFER, GLsizeiptr(pose.rows.size() * 4), pose.rows.data(), GL_STREAM_DRAW);
    gl.BindBuffer(GL_TEXTURE_BUFFER, 0);
    pose.textureStale = false;
}
} // namespace

GpuSkinningBuffer* GfxDeviceGL::CreateGpuSkinningBuffer()
{
    if (!GetGraphicsCaps().hasGPUSkinning)
        return nullptr;
    return reinterpret_cast<GpuSkinningBuffer*>(KAVRI_NEW(GLSkinningPose, kMemGfxDevice)());
}

void GfxDeviceGL::DeleteGpuSkinningBuffer(GpuSkinningBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    GLSkinningPose* pose = reinterpret_cast<GLSkinningPose*>(buffer);
    const GLFunctions& gl = GetGLFunctions();
    if (pose->texture != 0)
    {
        ResetTextureUnitsBoundTo(pose->texture);
        gl.DeleteTextures(1, &pose->texture);
    }
    if (pose->buffer != 0)
        gl.DeleteBuffers(1, &pose->buffer);
    KAVRI_DELETE(pose, kMemGfxDevice);
}

void GfxDeviceGL::UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    if (buffer == nullptr || bones == nullptr || boneCount <= 0)
        return;
    GLSkinningPose& pose = *reinterpret_cast<GLSkinningPose*>(buffer);
    pose.slots = (boneCount + 7) / 8 * 8;
    pose.rows.assign(size_t(pose.slots) * 12, 0.0f);
    pose.textureStale = true;
    for (int bone = 0; bone < boneCount; ++bone)
    {
        const float* m = bones[bone].GetPtr(); // column-major
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                pose.rows[size_t(bone) * 12 + size_t(row) * 4 + size_t(column)] = m[row + column * 4];
    }
}

const GLSkinningProgram* GfxDeviceGL::GetSkinningProgram(uint32_t channelMask, int bonesPerVertex, int slots)
{
    const GLFunctions& gl = GetGLFunctions();
    if (m_VertexUniformComponents < 0)
        gl.GetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &m_VertexUniformComponents);
    const GLint uniformComponents = m_VertexUniformComponents;
    // The bones in uniforms while they fit with a little room for what the driver keeps for
    // itself; a texture program serves every larger skeleton.
    const bool inUniforms = slots * 12 <= uniformComponents - 16;
    const int storage = inUniforms ? kGLBonesInUniforms : kGLBonesInTexture;
    const uint64_t key = (uint64_t(channelMask) << 40) | (uint64_t(bonesPerVertex) << 32) | (uint64_t(storage) << 31) |
                         uint64_t(uint32_t(inUniforms ? slots : 0));
    auto found = m_SkinningPrograms.find(key);
    if (found != m_SkinningPrograms.end())
        return found->second.program != 0 ? &found->second : nullptr;
    GLSkinningProgram entry;
    entry.bonesInTexture = !inUniforms;
    if (!inUniforms && !HasBoneTextures())
        printf_console("GL: %d bones do not fit the %d vertex uniform components and the driver has no buffer "
                       "textures; the mesh is not skinned\n",
                       slots, uniformComponents);
    else if ((entry.program = BuildSkinningProgram(channelMask, bonesPerVertex, slots, storage)) != 0)
        entry.bones = gl.GetUniformLocation(entry.program, "bones");
    // A failure is kept too, so that it is reported once.
    GLSkinningProgram& stored = m_SkinningPrograms.emplace(key, entry).first->second;
    return stored.program != 0 ? &stored : nullptr;
}

void GfxDeviceGL::ReleaseSkinningPrograms()
{
    const GLFunctions& gl = GetGLFunctions();
    for (auto& entry : m_SkinningPrograms)
        if (entry.second.program != 0)
        {
            if (int(entry.second.program) == m_BoundProgram)
                m_BoundProgram = -1;
            gl.DeleteProgram(entry.second.program);
        }
    m_SkinningPrograms.clear();
}

void GfxDeviceGL::SkinOnGpu(VertexBuffer* source, VertexBuffer* influences, int vertexCount, uint32_t channelMask,
                            int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t)
{
    if (pose == nullptr || source == nullptr || influences == nullptr || destination == nullptr || vertexCount <= 0)
        return;
    GLSkinningPose& skin = *reinterpret_cast<GLSkinningPose*>(pose);
    const VertexBufferGL& in = static_cast<const VertexBufferGL&>(*source);
    const VertexBufferGL& weights = static_cast<const VertexBufferGL&>(*influences);
    const VertexBufferGL& out = static_cast<const VertexBufferGL&>(*destination);
    const uint32_t mask = channelMask & (kSkinNormalBit | kSkinTangentBit);
    const bool normals = (mask & kSkinNormalBit) != 0;
    const bool tangents = (mask & kSkinTangentBit) != 0;
    const GLsizei stride = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0);
    const GLsizei record = InfluenceRecordBytes(bonesPerVertex);
    const size_t count = size_t(vertexCount);
    if (bonesPerVertex != 1 && bonesPerVertex != 2 && bonesPerVertex != 4)
    {
        printf_console("GL: no skinning program for %d bones per vertex; the mesh is not skinned\n", bonesPerVertex);
        return;
    }
    if (in.name == 0 || weights.name == 0 || out.name == 0 || in.GetCapacity() < count * size_t(stride) ||
        weights.GetCapacity() < count * size_t(record) || out.GetCapacity() < count * size_t(stride))
    {
        printf_console("GL: skinning on the GPU needs buffer objects holding %d vertices; the mesh is not skinned\n",
                       vertexCount);
        return;
    }
    if (skin.slots == 0)
        return; // no pose was given
    const GLSkinningProgram* program = GetSkinningProgram(mask, bonesPerVertex, skin.slots);
    if (program == nullptr)
        return;

    const GLFunctions& gl = GetGLFunctions();
    gl.UseProgram(program->program);
    const int boneUnit = BoneTextureUnit();
    if (program->bonesInTexture)
    {
        if (skin.textureStale)
            UploadBoneTexture(skin);
        ActivateTextureUnit(boneUnit);
        if (skin.texture == 0)
        {
            gl.GenTextures(1, &skin.texture);
            gl.BindTexture(GL_TEXTURE_BUFFER, skin.texture);
            gl.TexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, skin.buffer);
        }
        else
            gl.BindTexture(GL_TEXTURE_BUFFER, skin.texture);
        gl.Uniform1iv(program->bones, 1, &boneUnit);
    }
    else
        gl.Uniform4fv(program->bones, GLsizei(skin.slots * 3), skin.rows.data());
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    uint32_t used = 1u << kGLTargetVertex;
    SetVertexArray(kGLTargetVertex, in.name, 3, GL_FLOAT, stride, at(0));
    if (normals)
    {
        SetVertexArray(kGLTargetNormal, in.name, 3, GL_FLOAT, stride, at(12));
        used |= 1u << kGLTargetNormal;
    }
    if (tangents)
    {
        SetVertexArray(kGLTargetTexCoord0 + 2, in.name, 4, GL_FLOAT, stride, at(normals ? 24 : 12));
        used |= 1u << (kGLTargetTexCoord0 + 2);
    }
    if (bonesPerVertex > 1)
    {
        SetVertexArray(kGLTargetTexCoord0, weights.name, bonesPerVertex, GL_FLOAT, record, at(0));
        used |= 1u << kGLTargetTexCoord0;
    }
    SetVertexArray(kGLTargetTexCoord0 + 1, weights.name, bonesPerVertex, GL_INT, record,
                   at(bonesPerVertex > 1 ? size_t(bonesPerVertex) * 4 : 0));
    used |= 1u << (kGLTargetTexCoord0 + 1);
    DisableUnusedVertexArrays(used);

    gl.Enable(GL_RASTERIZER_DISCARD);
    gl.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, out.name);
    gl.BeginTransformFeedback(GL_POINTS);
    gl.DrawArrays(GL_POINTS, 0, GLsizei(vertexCount));
    gl.EndTransformFeedback();
    gl.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    gl.Disable(GL_RASTERIZER_DISCARD);
    if (program->bonesInTexture)
        gl.BindTexture(GL_TEXTURE_BUFFER, 0);

    // The draw state goes back to what the device believes: its program, and arrays pointed
    // again at the next draw.
    if (m_BoundProgram >= 0)
        gl.UseProgram(GLuint(m_BoundProgram));
    m_LastArrays.valid = false;
}
