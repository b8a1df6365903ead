// The OpenGL ES device's programs, constant buffers, fixed-function key and combiners, vertex
// attributes and the draw call.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESBuffers.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFixedFunction.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GLESPrograms.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GpuProgramParameters.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"

namespace
{
// Name last given to glUseProgram, kept so that binding the same program again costs no GL call.
// GLuint(-1) means unknown: it equals no real program, so the next UseProgramGLES binds for
// certain.
GLuint s_CurrentProgramGLES = 0;

// Indices of the built-in vectors the draw writes, looked up once.
struct DrawBuiltinsGLES
{
    // textureEnvColor0, textureST0 and lightColor0 are the first index of a run: the draw adds the
    // stage or light number to them, so the built-in vectors of one run must have consecutive
    // indices.
    int ffColor, textureEnvColor0, textureST0, materialEmission, materialAmbient, materialDiffuse, materialSpecular,
        materialShininess, alphaTestReference, fogColor, fogParams, lightColor0, lightModelAmbient;
    DrawBuiltinsGLES()
    {
        auto find = [](const char* name) {
            // Starts at -1, the value SetBuiltinVectorGLES skips, so a vector without an index is
            // not written.
            int index = -1;
            FindBuiltinVector(name, index);
            return index;
        };
        ffColor = find("_glesFFColor");
        textureEnvColor0 = find("_glesTextureEnvColor0");
        textureST0 = find("_glesTextureST0");
        materialEmission = find("_glesFrontMaterial.emission");
        materialAmbient = find("_glesFrontMaterial.ambient");
        materialDiffuse = find("_glesFrontMaterial.diffuse");
        materialSpecular = find("_glesFrontMaterial.specular");
        materialShininess = find("_glesFrontMaterial.shininess");
        alphaTestReference = find("_glesAlphaTestReference");
        fogColor = find("_glesFogColor");
        fogParams = find("_glesFogParams");
        lightColor0 = find("_glesLightColor0");
        lightModelAmbient = find("glstate_lightmodel_ambient");
    }
};

// The mip level bias a fixed-function stage samples with: its texture's bias (a filter reading a
// finer or coarser level than the size drawn picks, as the probes' cube filters do). The values
// that switch a shadow map's comparison, and a binding without a bias (not finite), give none.
float MipBiasOfStageGLES(float bias)
{
    // The finite test comes first and also turns away NaN and the INFINITY that
    // SetMaterialProperties passes for block textures.
    if (!std::isfinite(bias) || bias == -1337.0f || bias == 1337.0f)
        return 0.0f;
    return bias;
}

const DrawBuiltinsGLES& DrawBuiltins()
{
    // Built on the first call rather than at program start, so the names are looked up only once a
    // draw or SetAmbient needs them.
    static const DrawBuiltinsGLES s_Builtins;
    return s_Builtins;
}

void SetBuiltinVectorGLES(BuiltinShaderParamValues& values, int index, const Vector4f& value)
{
    // Both ends are checked because callers pass indices that may be -1 or have a stage or light
    // number added.
    if (index >= 0 && index < kBuiltinVectorCount)
        values.SetVector(index, value);
}

// Indexed by the topology number of a range; the order has to match the cases of
// PrimitiveCountGLES.
const GLenum kGLESTopologies[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};

// Counts primitives for the statistics only. Integer division drops an incomplete last primitive,
// and the strips clamp at zero: 10 elements give 3 triangles, 8 strip triangles, 5 lines or 9
// strip lines, while a strip of 1 gives 0 and not -1. Topology 2 counts two triangles for each
// full group of four.
int PrimitiveCountGLES(int topology, int count)
{
    switch (topology)
    {
        case 0: return count / 3;
        case 1: return std::max(count - 2, 0);
        case 2: return count / 4 * 2;
        case 3: return count / 2;
        case 4: return std::max(count - 1, 0);
        case 5: return count;
        default: return 0;
    }
}

DataBufferGLES* StreamBufferGLES(VertexBuffer* buffer)
{
    // The cast is unchecked, so the vertex buffers passed to the draw must be ones of this device.
    // A null buffer gives null, which callers take as a stream to skip.
    return buffer != nullptr ? static_cast<VertexBufferGLES*>(buffer)->State().buffer : nullptr;
}
}

// ---- Program binding -----------------------------------------------------------------------------

void UseProgramGLES(GLuint program)
{
    KAVRI_GLES_CALLS;
    if (program == s_CurrentProgramGLES)
    {
        // With this driver flag set, a program that is already current is still unbound and bound
        // again. The matrices are not marked dirty here, since the program keeps its uniform
        // values.
        if (GetGraphicsCapsGLES().needsRebindWorkaround)
        {
            gles.UseProgram(0);
            gles.UseProgram(program);
        }
        return;
    }
    gles.UseProgram(program);
    s_CurrentProgramGLES = program;
    // Uniform values belong to a program, so the new one may hold matrices from long ago. Setting
    // all three bits makes the next UploadBuiltinMatrices send each matrix the program uses.
    if (GfxDeviceGLES* device = GetActiveGLESDevice())
        const_cast<DeviceStateGLES&>(device->GetState()).transformDirty |= 7;
}

GLuint GetCurrentProgramGLES() { return s_CurrentProgramGLES; }

void ForgetProgramGLES(GLuint program)
{
    // GL may hand out a deleted program's name again; with the old name still recorded,
    // UseProgramGLES would skip binding the new program. Zero forgets whatever is current, while a
    // name that is not current changes nothing.
    if (program == 0 || program == s_CurrentProgramGLES)
        s_CurrentProgramGLES = GLuint(-1);
}

// Takes only the vertex stage's entries of the three arrays. It either makes that program the one
// later draws use or, by clearing userProgram, sends them to the generated fixed-function program
// in BeforeDrawCall.
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                         const GpuProgramParameters* const parameters[kShaderStageCount],
                                         const uint8_t* const buffers[kShaderStageCount])
{
    DeviceStateGLES& s = m_State;
    GlslGpuProgramGLES* program = dynamic_cast<GlslGpuProgramGLES*>(programs[kShaderStageVertex]);
    const GpuProgramParameters* params = parameters[kShaderStageVertex];
    // dynamic_cast gives null both for a missing program and for one of another class, so both end
    // in the fixed-function path, as do an unsupported program and missing parameters.
    if (program == nullptr || !program->IsSupported() || params == nullptr)
    {
        s.userProgram = nullptr;
        s.userParameters = nullptr;
        return;
    }
    s.userProgram = program;
    s.userParameters = params;
    const uint8_t* values = buffers[kShaderStageVertex];
    const size_t size = params->GetValuesSize();
    // The values are copied into the device state and the program is given that copy. Without a
    // buffer the range is null to null, which empties the vector, and the program gets a null
    // pointer.
    s.userValues.assign(values, values != nullptr ? values + size : values);
    program->ApplyGpuProgram(*this, *params, values != nullptr ? s.userValues.data() : nullptr);
    // From here UploadBuiltinMatrices looks up matrix locations in this program's parameters, so
    // the owner and the bound program have to change together.
    s.matrixOwner = params;
}

void GfxDeviceGLES::ApplyBlockTexturesToStages(const MaterialPropertyBlock& block)
{
    // Each fixed-function stage takes the block's texture of its property, else its own again
    // (a block bound before may have replaced it).
    DeviceStateGLES& s = m_State;
    // An empty block still has work to do when the block before it replaced textures: the loop
    // then puts the stages' own textures back.
    if (s.stageCount == 0 || (block.IsEmpty() && !s.blockTexturesBound))
        return;
    s.blockTexturesBound = false;
    for (int i = 0; i < s.stageCount; ++i)
    {
        // The stage's own binding is the default, so a stage whose property the block lacks gets
        // its own texture again. Only the low four bits of the stored dimension hold the texture
        // dimension.
        TextureID texture = s.stageBinding[i].texture;
        TextureDimension dimension = TextureDimension(s.stageBinding[i].dimension & 15);
        if (Tintral::FastPropertyName::FromIndex(s.stageTextureName[i]).IsValid())
            if (const MaterialPropertyBlock::Property* property = LastBlockTextureRecord(block, s.stageTextureName[i]))
            {
                texture = block.GetTextureValue(*property);
                dimension = TextureDimension(property->texDim);
                s.blockTexturesBound = true;
            }
        // The bias stays that of the stage's own texture even when the block supplies another one,
        // so it agrees with the bias BeforeDrawCall reads from stageBinding.
        SetTexture(kShaderStageFragment, i, i, texture, dimension, s.stageBinding[i].mipBias);
    }
    KAVRI_GLES_CALLS;
    // Leaves unit 0 active in GL and records it, so that activeUnit and the context agree after
    // the stage bindings.
    gles.ActiveTexture(GL_TEXTURE0);
    s.activeUnit = 0;
}

void GfxDeviceGLES::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // A bound program takes the block's values over the pass's, in the order they were added (a
    // name added again takes its last value); textures go to the units their samplers use.
    // Without one the block's textures go to the fixed-function stages of their properties.
    DeviceStateGLES& s = m_State;
    if (s.userProgram == nullptr)
    {
        ApplyBlockTexturesToStages(block);
        return;
    }
    if (s.userParameters == nullptr || block.IsEmpty())
        return;
    // glUniform calls write to the current program, so this one has to be bound before any value
    // below is set.
    UseProgramGLES(s.userProgram->GetProgram());
    UniformCacheGLES& cache = s.userProgram->GetUniformCache();
    const float* values = block.GetBufferBegin();
    for (const MaterialPropertyBlock::Property* property = block.GetPropertiesBegin();
         property != block.GetPropertiesEnd(); ++property)
    {
        if (property->texDim != 0)
        {
            // The search goes on after a match, because one texture property may be sampled
            // through several units.
            for (const GpuProgramParameters::TextureParameter& texture : s.userParameters->GetTextureParams())
                if (texture.name == property->nameIndex)
                    SetTexture(kShaderStageFragment, texture.unit, texture.unit, block.GetTextureValue(*property),
                               TextureDimension(property->texDim), INFINITY);
            continue;
        }
        // Stays negative for a plain uniform, whose registerIndex is a location. Otherwise it is
        // the index of the uniform block, and registerIndex is a byte offset into it.
        int constantBuffer = -1;
        const GpuProgramParameters::ValueParameter* value =
            s.userParameters->FindParam(property->nameIndex, &constantBuffer);
        if (value == nullptr)
            continue;
        const bool blockMatrix = property->rows == 4 && property->cols == 4;
        const bool programMatrix = value->isMatrix || value->rows >= 2;
        if (blockMatrix != programMatrix)
            continue; // a vector for a matrix or the other way round: the types differ
        if (blockMatrix)
        {
            SetMatrixValue(*s.userParameters, value->registerIndex, constantBuffer, values + property->offset,
                           value->rows == 3 ? 3 : 4);
            continue;
        }
        // Only a single float or a four-component vector can be handed on; other shapes are
        // skipped.
        if (property->rows != 1 || (property->cols != 1 && property->cols != 4))
            continue;
        // A float fills the first component and the rest stay zero, so 2.5 becomes (2.5, 0, 0, 0)
        // if the shader declares a vector.
        float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        memcpy(vector, values + property->offset, sizeof(float) * size_t(property->cols));
        // Writes only as many components as the shader declares. A three-component value writes 12
        // bytes, which leaves the following 4 alone; in a uniform block they may belong to another
        // variable.
        if (constantBuffer >= 0)
            WriteConstantBufferValue(*s.userParameters, constantBuffer, value->registerIndex, vector,
                                     sizeof(float) * size_t(std::clamp(value->cols, 1, 4)));
        else
            cache.SetVector(cache.GetKind(value->registerIndex), value->registerIndex, vector, value->cols);
    }
}

GpuProgram* GfxDeviceGLES::CreateGpuProgram(const char* source, GpuProgramCreation& output)
{
    return CreateGpuProgramForRenderer(source, m_Renderer, 0, output, &CreateGpuProgramGLES);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The device keeps bare pointers to the bound program and its parameters, so they are dropped
    // before the program goes away. The next draw then uses the fixed-function path unless another
    // program is set.
    if (program != nullptr && program == m_State.userProgram)
    {
        m_State.userProgram = nullptr;
        m_State.userParameters = nullptr;
        m_State.matrixOwner = nullptr;
    }
    GfxDevice::DestroyGpuProgram(program);
}

void GfxDeviceGLES::RegisterConstantBuffers(const GpuProgramParameters& parameters)
{
    // Has to run before values are written for these parameters: WriteConstantBufferValue finds a
    // buffer only by a name and size registered here and silently drops the write otherwise.
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        m_State.constantBuffers.SetInfo(buffer.name.index, buffer.size);
}

// ---- Constant buffers ----------------------------------------------------------------------------

void ConstantBuffersGLES::SetInfo(int id, int size)
{
    // The key packs the low 16 bits of the name index below the size, so name 5 with 64 bytes
    // gives 0x00400005. Programs that declare the same name and size share one buffer and its
    // values; the same name with another size gets its own entry.
    const uint32_t key = (uint32_t(id) & 0xFFFFu) | (uint32_t(size) << 16);
    for (const Entry& entry : m_Entries)
        if (entry.key == key)
            return;
    KAVRI_GLES_CALLS;
    // The CPU copy starts as zeros and dirty, with no binding point. The GL buffer below is only
    // allocated, so it is the first Flush that gives it defined contents.
    Entry entry{key, std::vector<uint8_t>(size_t(std::max(size, 0)), 0), 0, -1, true};
    gles.GenBuffers(1, &entry.buffer);
    gles.BindBuffer(kGLES_UNIFORM_BUFFER, entry.buffer);
    gles.BufferData(kGLES_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    m_Entries.push_back(std::move(entry));
}

// Looks an entry up by the key SetInfo made and, if binding is not negative, notes the binding
// point that Flush will use. The result is an index, which stays valid as entries are appended,
// where a pointer into the vector would not; it is -1 if nothing matches.
int ConstantBuffersGLES::FindAndBind(int id, int binding, int size)
{
    const uint32_t key = (uint32_t(id) & 0xFFFFu) | (uint32_t(size) << 16);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
        {
            if (binding >= 0)
                m_Entries[i].binding = binding;
            return int(i);
        }
    return -1;
}

void ConstantBuffersGLES::Write(int index, size_t offset, const void* data, size_t size)
{
    // Takes the -1 of a failed FindAndBind, so callers can pass its result on unchecked.
    if (index < 0 || size_t(index) >= m_Entries.size())
        return;
    Entry& entry = m_Entries[size_t(index)];
    // A write that does not fit is dropped whole, not cut short. In a 64-byte buffer, 16 bytes at
    // offset 48 fit, while at offset 52 nothing is written.
    if (offset + size > entry.data.size())
        return;
    // Equal bytes leave the entry clean, which saves Flush from uploading the whole buffer again
    // for a value that did not change.
    if (memcmp(entry.data.data() + offset, data, size) == 0)
        return;
    memcpy(entry.data.data() + offset, data, size);
    entry.dirty = true;
}

// Sends the changed buffers, then binds the entries that have a binding point. It has to follow
// the last Write before a draw, or the draw reads older values.
void ConstantBuffersGLES::Flush()
{
    KAVRI_GLES_CALLS;
    for (Entry& entry : m_Entries)
    {
        if (entry.dirty)
        {
            gles.BindBuffer(kGLES_UNIFORM_BUFFER, entry.buffer);
            // Uploads the full CPU copy, however small the change, which replaces the buffer's
            // whole storage.
            gles.BufferData(kGLES_UNIFORM_BUFFER, GLsizeiptr(entry.data.size()), entry.data.data(), GL_DYNAMIC_DRAW);
            gles.BindBuffer(kGLES_UNIFORM_BUFFER, 0);
        }
        // Clean buffers are bound too, since the binding point may hold another program's buffer.
        // The function pointer is tested because ES 2.0 has no glBindBufferBase.
        if (entry.binding >= 0 && gles.BindBufferBase != nullptr)
            gles.BindBufferBase(kGLES_UNIFORM_BUFFER, GLuint(entry.binding), entry.buffer);
        entry.dirty = false;
    }
}

void ConstantBuffersGLES::ResetBindings()
{
    // Only the binding points are forgotten; the data and the dirty marks stay. Flush then binds
    // just the buffers that FindAndBind has named since.
    for (Entry& entry : m_Entries)
        entry.binding = -1;
}

void ConstantBuffersGLES::Release()
{
    KAVRI_GLES_CALLS;
    for (Entry& entry : m_Entries)
        if (entry.buffer != 0 && gles.DeleteBuffers != nullptr)
            gles.DeleteBuffers(1, &entry.buffer);
    m_Entries.clear();
}

// ---- Fixed-function state ------------------------------------------------------------------------

void GfxDeviceGLES::EnableFog(const GfxFogParams& fog)
{
    // Only stored here: BuildFixedFunctionState reads the mode, and BeforeDrawCall turns the
    // parameters into shader vectors. The array holds the colour in 0 to 3, then start, end and
    // density.
    m_FogMode = fog.mode;
    std::copy(fog.color, fog.color + 4, m_FogParams);
    m_FogParams[4] = fog.start;
    m_FogParams[5] = fog.end;
    m_FogParams[6] = fog.density;
}

void GfxDeviceGLES::SetAmbient(const float ambient[4])
{
    SetBuiltinVectorGLES(m_BuiltinParams, DrawBuiltins().lightModelAmbient,
                         Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

// Collects what selects a generated program: counts, light types, combiner words and flags. Values
// such as colours, fog distances or the bias amount stay out and are passed as parameters, so
// changing them does not call for another program. drawHasVertexColor must already describe the
// current draw.
void GfxDeviceGLES::BuildFixedFunctionState(FixedFunctionStateGLES& key) const
{
    const DeviceStateGLES& s = m_State;
    key = FixedFunctionStateGLES();
    key.cubeStages = 0;
    key.flags = 0;
    if (s.lighting)
    {
        key.flags |= FixedFunctionStateGLES::kLighting;
        key.lightCount = uint8_t(std::clamp(s.lightCount, 0, 8));
        // Stays true when there are no lights, so a lit pass with a light count of zero also gets
        // the directional-only flag.
        bool directionalOnly = true;
        for (int i = 0; i < key.lightCount; ++i)
        {
            const uint32_t type = uint32_t(s.lightTypes[i]) & 15u;
            // Four bits per light, light 0 lowest: types 1 and 2 for lights 0 and 1 give 0x21.
            // Eight lights fill the 32 bits, which is why the count is clamped to 8.
            key.lightTypes = (key.lightTypes & ~(15u << (4 * i))) | (type << (4 * i));
            directionalOnly &= type == 1;
        }
        if (directionalOnly)
            key.flags |= FixedFunctionStateGLES::kDirectionalOnly;
        if (s.separateSpecular)
            key.flags |= FixedFunctionStateGLES::kSpecular;
        switch (s.colorMaterial)
        {
            case 0: break;
            case 1: key.flags |= FixedFunctionStateGLES::kColorMaterialEmission; break;
            case 2: key.flags |= FixedFunctionStateGLES::kColorMaterialAmbientDiffuse; break;
            default: LogString("Unsupported color material mode"); break;
        }
    }
    else
        key.lightCount = 0;
    if (!s.drawHasVertexColor)
        key.flags |= FixedFunctionStateGLES::kNoVertexColor;
    // Four stages at most, the same limit as the loops in BeforeDrawCall that fill the stage
    // colours, scales and biases.
    key.stageCount = uint8_t(std::clamp(s.unitsInUse, 0, 4));
    for (int i = 0; i < key.stageCount; ++i)
    {
        key.colorCombiners[i] = s.unitColorCombiner[i];
        key.alphaCombiners[i] = s.unitAlphaCombiner[i];
        if (s.unitTarget[i] == GL_TEXTURE_CUBE_MAP)
            key.cubeStages |= uint8_t(1u << i);
        // unitsInUse can be larger than stageCount, and stageBinding is current only below
        // stageCount, hence the first test. The key records only that a stage has a bias; the
        // amount goes through SetMipBias.
        if (i < s.stageCount && MipBiasOfStageGLES(s.stageBinding[i].mipBias) != 0.0f)
            key.biasStages |= uint8_t(1u << i);
    }
    // Mode -1 and mode 0 both mean no fog in the key, so they share one program.
    key.fogMode = int8_t(m_FogMode == -1 ? 0 : m_FogMode);
    key.alphaTest = 0;
    // The test becomes part of the program only where the driver has no alpha test of its own.
    if (!GetGraphicsCapsGLES().hasAlphaTestQCOM && s.blend != nullptr)
    {
        const int function = int8_t(s.blend->sourceState.alphaTest);
        // Functions -1, 0 and 8 all become 0, so passes that differ only in these do not need
        // separate programs.
        key.alphaTest = uint8_t(function == -1 || function == 0 || function == 8 ? 0 : function);
    }
}

// ---- Texture combiners ---------------------------------------------------------------------------

bool GfxDeviceGLES::AcceptsTextureCombiners(int stageCount, const void* stages, const Tintral::PropertySheet*) const
{
    // The generated fixed-function program takes a texture coordinate attribute per stage besides
    // position, normal and colour.
    return stageCount >= 0 && stageCount + 3 < GetGraphicsCapsGLES().maxVertexAttribs &&
           (stageCount == 0 || stages != nullptr);
}

TextureCombinersHandle GfxDeviceGLES::CreateTextureCombiners(int stageCount, const void* stages,
                                                             const Tintral::PropertySheet* properties, bool, bool)
{
    // With 8 vertex attributes, 4 stages pass (4 + 3 < 8) and 5 do not. The null returned then is
    // a handle SetTextureCombinersThreadable accepts, as a pass without stages.
    if (!AcceptsTextureCombiners(stageCount, stages, properties))
        return nullptr;
    return NewGLTextureCombiners(stageCount, stages);
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombinersHandle& combiners) { DeleteGLTextureCombiners(combiners); }

void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties)
{
    SetResolvedTextureCombiners(*this, combiners, properties);
}

// Copies the resolved stages into the unit records that BuildFixedFunctionState and BeforeDrawCall
// read later, and binds their textures. The three arrays need an entry for each stage used.
void GfxDeviceGLES::SetTextureCombinersThreadable(TextureCombinersHandle combiners,
                                                  const GLCombinerStageBinding* bindings,
                                                  const float (*scaleOffsets)[4], const float (*colors)[4])
{
    // No combiners: a fixed-function pass without texture stages. Its colour is the vertex or
    // fixed colour alone; textures bound by earlier draws (which raised the units in use) must not
    // become stages of its program with the unit records' reset combiner words.
    const GLTextureCombiners* object = static_cast<const GLTextureCombiners*>(combiners);
    const RuntimeTextureStage* records =
        object != nullptr ? static_cast<const RuntimeTextureStage*>(object->stages) : nullptr;
    DeviceStateGLES& s = m_State;
    // Bounded by the object's own stages, by the texture units available and by
    // kGLMaxCombinerStages, so the loop stays within all three.
    const int count =
        object != nullptr ? std::min({object->stageCount, GetGraphicsCaps().maxTexUnits, kGLMaxCombinerStages}) : 0;
    s.unitsInUse = std::max(count, 0);
    s.stageCount = std::max(count, 0);
    s.blockTexturesBound = false;
    for (int i = 0; i < count; ++i)
    {
        // The property name and the binding are kept so that ApplyBlockTexturesToStages can find a
        // block's replacement and later restore the stage's own texture.
        s.stageTextureName[i] = records[i].texture;
        s.stageBinding[i] = bindings[i];
        SetTexture(kShaderStageFragment, i, i, bindings[i].texture, TextureDimension(bindings[i].dimension & 15),
                   bindings[i].mipBias);
        std::copy(colors[i], colors[i] + 4, s.unitEnvColor[i]);
        std::copy(scaleOffsets[i], scaleOffsets[i] + 4, s.unitScaleOffset[i]);
        s.unitColorCombiner[i] = records[i].colorCombiner;
        s.unitAlphaCombiner[i] = records[i].alphaCombiner;
    }
    // Set again because binding textures in the loop can raise the units in use; the key must see
    // exactly the stages of this pass.
    s.unitsInUse = std::max(count, 0);
    // Clearing the user program is what makes BeforeDrawCall choose a generated program for the
    // next draw.
    s.userProgram = nullptr;
    s.userParameters = nullptr;
    KAVRI_GLES_CALLS;
    gles.ActiveTexture(GL_TEXTURE0);
    s.activeUnit = 0;
}

// ---- Vertex attributes ---------------------------------------------------------------------------

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    return m_Declarations.GetVertexDecl(layout);
}

// Points one vertex input at the buffer bound to GL_ARRAY_BUFFER, which the caller must have
// bound. Slots 0 to 2 keep their number as location, slots 4 to 11 move down to 3 to 10, and slots
// 12 to 27 become 0 to 15 with normalized values. Slot 3 has no location and only warns.
void SetVertexAttributeGLES(int slot, int components, GLenum type, GLsizei stride, size_t offset)
{
    if (slot < 0 || slot > 27)
        return;
    int location;
    bool normalized;
    if (slot == 3)
    {
        printf_console("Warning: unspecified texcoord bound\n");
        return;
    }
    if (slot < 3)
        location = slot, normalized = slot == 1;
    else if (slot < 12)
        location = slot - 1, normalized = false;
    else
        location = slot - 12, normalized = true;
    // A location beyond the driver's limit would be a GL error, so the input is left out with a
    // warning and the draw goes on.
    if (location >= GetGraphicsCapsGLES().maxVertexAttribs)
    {
        printf_console("Warning: Exceeds maximum vertex attributes.\n");
        return;
    }
    KAVRI_GLES_CALLS;
    gles.EnableVertexAttribArray(GLuint(location));
    // With a buffer bound, GL takes the pointer argument as a byte offset into it.
    const void* pointer = reinterpret_cast<const void*>(offset);
    // The integer call hands the shader unconverted integers; glVertexAttribPointer turns them
    // into floats. Where the entry is missing, the float path is the fallback.
    if (type == GL_UNSIGNED_INT && gles.VertexAttribIPointer != nullptr)
        gles.VertexAttribIPointer(GLuint(location), components, type, stride, pointer);
    else
        gles.VertexAttribPointer(GLuint(location), components, type, normalized ? GL_TRUE : GL_FALSE, stride, pointer);
}

// ---- The draw ------------------------------------------------------------------------------------

void GfxDeviceGLES::WriteConstantBufferValue(const GpuProgramParameters& owner, int constantBuffer, int offset,
                                             const void* data, size_t bytes)
{
    // The index into the program's own buffer list serves twice: it selects the name and size to
    // look up, and it is the binding point Flush binds the buffer to.
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = owner.GetConstantBuffers();
    if (constantBuffer < 0 || size_t(constantBuffer) >= buffers.size() || offset < 0)
        return;
    const GpuProgramParameters::ConstantBuffer& buffer = buffers[size_t(constantBuffer)];
    const int index = m_State.constantBuffers.FindAndBind(buffer.name.index, constantBuffer, buffer.size);
    m_State.constantBuffers.Write(index, size_t(offset), data, bytes);
}

// Sends a matrix either as a plain uniform, when constantBuffer is negative, or into a uniform
// block's CPU copy, where location is a byte offset. In the first case the owner's program must be
// current.
void GfxDeviceGLES::SetMatrixValue(const GpuProgramParameters& owner, int location, int constantBuffer,
                                   const float* matrix, int rows)
{
    float m3[9];
    const bool threeByThree = rows == 3;
    if (threeByThree)
    {
        // Takes the upper-left 3x3 part of a column-major 4x4 matrix: elements 3, 7 and 11, the
        // bottom row, and 12 to 15, the last column, are left out.
        const float copy[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                               matrix[6], matrix[8], matrix[9], matrix[10]};
        memcpy(m3, copy, sizeof(m3));
    }
    if (constantBuffer < 0)
    {
        // A negative location means the program does not use the matrix.
        if (location < 0)
            return;
        KAVRI_GLES_CALLS;
        if (threeByThree)
            gles.UniformMatrix3fv(location, 1, GL_FALSE, m3);
        else
            gles.UniformMatrix4fv(location, 1, GL_FALSE, matrix);
        return;
    }
    // A 3x3 matrix in a uniform block takes three 16-byte columns.
    if (threeByThree)
    {
        // Each column is padded with a zero to four floats, so the write is 48 bytes, where packed
        // columns would be 36 and shift the second and third.
        const float padded[12] = {m3[0], m3[1], m3[2], 0, m3[3], m3[4], m3[5], 0, m3[6], m3[7], m3[8], 0};
        WriteConstantBufferValue(owner, constantBuffer, location, padded, sizeof(padded));
    }
    else
        WriteConstantBufferValue(owner, constantBuffer, location, matrix, 64);
}

void GfxDeviceGLES::SetMatrixParam(const GpuProgramParameters& owner, int slot, const float* matrix, int rows)
{
    const BuiltinMatrixParamIndices::Slot& entry = owner.GetBuiltinParams().slots[slot];
    SetMatrixValue(owner, entry.registerIndex, entry.constantBuffer, matrix, rows);
}

// Sends the matrices the current owner uses. Bit 0 stands for a changed world matrix and bit 1 for
// a changed view; any set bit refreshes the model-view-projection. worldView must have been
// computed before, as BeforeDrawCall does.
void GfxDeviceGLES::UploadBuiltinMatrices(uint32_t dirty)
{
    const GpuProgramParameters* owner = m_State.matrixOwner;
    if (owner == nullptr || dirty == 0)
        return;
    const BuiltinMatrixParamIndices& table = owner->GetBuiltinParams();
    // These values index the slots of BuiltinMatrixParamIndices, so their order has to match that
    // table.
    enum
    {
        kMVP,
        kModelView,
        kObjectToWorld,
        kWorldToObject,
        kModelViewTranspose,
        kModelViewInverseTranspose,
        kNormalMatrix
    };
    // Tested before each calculation, so no product or inverse is computed for a matrix the
    // program does not read.
    auto used = [&table](int slot) { return table.slots[slot].registerIndex >= 0; };
    const Matrix4x4f& worldView = m_State.worldView;
    if (used(kMVP))
    {
        Matrix4x4f mvp;
        // Recomputed for any dirty bit, because it also depends on the projection, which the world
        // and view bits do not cover.
        MultiplyMatrices4x4(m_BuiltinParams.matrices[kShaderMatProj], worldView, mvp);
        SetMatrixParam(*owner, kMVP, mvp.GetPtr(), 4);
    }
    const bool worldOrView = (dirty & 3) != 0;
    if (worldOrView && used(kModelView))
        SetMatrixParam(*owner, kModelView, worldView.GetPtr(), 4);
    if (worldOrView && used(kModelViewTranspose))
    {
        Matrix4x4f transposed;
        TransposeMatrix4x4(worldView, transposed);
        SetMatrixParam(*owner, kModelViewTranspose, transposed.GetPtr(), 4);
    }
    // Both matrices come from one inverse. The inverse transpose keeps normals perpendicular under
    // uneven scale: a scale of (2, 1, 1) becomes (0.5, 1, 1). The normal matrix is its 3x3 part.
    if (worldOrView && (used(kModelViewInverseTranspose) || used(kNormalMatrix)))
    {
        Matrix4x4f inverse, inverseTransposed;
        Matrix4x4f::Invert_General3D(worldView, inverse);
        TransposeMatrix4x4(inverse, inverseTransposed);
        if (used(kModelViewInverseTranspose))
            SetMatrixParam(*owner, kModelViewInverseTranspose, inverseTransposed.GetPtr(), 4);
        if (used(kNormalMatrix))
            SetMatrixParam(*owner, kNormalMatrix, inverseTransposed.GetPtr(), 3);
    }
    // The world matrix and its inverse do not depend on the view, so a camera change alone does
    // not send them again.
    if ((dirty & 1) != 0 && used(kObjectToWorld))
        SetMatrixParam(*owner, kObjectToWorld, m_State.world.GetPtr(), 4);
    if ((dirty & 1) != 0 && used(kWorldToObject))
    {
        Matrix4x4f inverse;
        Matrix4x4f::Invert_General3D(m_State.world, inverse);
        SetMatrixParam(*owner, kWorldToObject, inverse.GetPtr(), 4);
    }
}

// Brings GL in line with the recorded state right before a draw. The order matters: built-in
// vectors are written before the generated program reads them, matrices are sent once the final
// program is bound, and the constant buffers go last because matrices may be written into them.
void GfxDeviceGLES::BeforeDrawCall()
{
    CommitRenderTarget();
    DeviceStateGLES& s = m_State;
    // Saved before the bits are cleared, since the upload happens at the end and binding a program
    // in between can set them again.
    const uint32_t dirty = s.transformDirty;
    MultiplyMatrices4x4(s.view, s.world, s.worldView);
    s.transformDirty &= ~3u;

    const DrawBuiltinsGLES& names = DrawBuiltins();
    BuiltinShaderParamValues& values = m_BuiltinParams;
    if (s.lighting)
    {
        const GfxMaterialParams& m = s.material;
        SetBuiltinVectorGLES(values, names.materialEmission, Vector4f(m.emissive));
        SetBuiltinVectorGLES(values, names.materialAmbient, Vector4f(m.ambient));
        SetBuiltinVectorGLES(values, names.materialDiffuse, Vector4f(m.diffuse));
        SetBuiltinVectorGLES(values, names.materialSpecular, Vector4f(m.specular));
        SetBuiltinVectorGLES(values, names.materialShininess,
                             Vector4f(m.shininess, m.shininess, m.shininess, m.shininess));
        for (int i = 0; i < std::min(s.lightCount, 8); ++i)
        {
            // Lights are passed at half strength: a colour of (1, 0.8, 0.6, 1) arrives as (0.5,
            // 0.4, 0.3, 0.5).
            const Vector4f& color = values.GetVector(kShaderVecLightColor0 + i);
            SetBuiltinVectorGLES(values, names.lightColor0 + i,
                                 Vector4f(color.x * 0.5f, color.y * 0.5f, color.z * 0.5f, color.w * 0.5f));
        }
    }
    if (m_FogMode > 0)
    {
        SetBuiltinVectorGLES(values, names.fogColor, Vector4f(m_FogParams));
        const float start = m_FogParams[4], end = m_FogParams[5], density = m_FogParams[6];
        // Only mode 1 uses the distances. A range of almost zero, with start equal to end, gives
        // an inverse of 0 instead of a division by zero.
        const float range = m_FogMode == 1 ? end - start : 0.0f;
        const float inverse = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
        // In mode 1 the last two components are a slope and an offset, so that distance * z + w
        // runs from 1 at start to 0 at end. Start 10 and end 60 give -0.02 and 1.2: 1.2 - 0.2 = 1
        // at 10, and 1.2 - 1.2 = 0 at 60. The other modes leave both at zero and use the density
        // terms.
        SetBuiltinVectorGLES(values, names.fogParams,
                             Vector4f(density * 1.2011224031448364f, density * 1.4426950216293335f,
                                      m_FogMode == 1 ? -inverse : 0.0f, m_FogMode == 1 ? end * inverse : 0.0f));
    }
    SetBuiltinVectorGLES(values, names.alphaTestReference, Vector4f(s.alphaRef, s.alphaRef, s.alphaRef, s.alphaRef));

    // Without a user program the vectors of the combiner stages are filled in, then the program
    // generated for the current state is fetched and applied.
    if (s.userProgram == nullptr)
    {
        SetBuiltinVectorGLES(values, names.ffColor, Vector4f(s.color));
        for (int i = 0; i < std::min(s.unitsInUse, 4); ++i)
        {
            SetBuiltinVectorGLES(values, names.textureEnvColor0 + i, Vector4f(s.unitEnvColor[i]));
            SetBuiltinVectorGLES(values, names.textureST0 + i, Vector4f(s.unitScaleOffset[i]));
        }
        FixedFunctionStateGLES key;
        BuildFixedFunctionState(key);
        if (FixedFunctionProgramGLES* program = GetFixedFunctionProgramGLES(key))
        {
            // Drops the binding points left by earlier user programs, so the Flush below does not
            // bind their blocks again for this draw.
            if (GetGraphicsCapsGLES().hasUniformBuffers)
                s.constantBuffers.ResetBindings();
            program->Apply(values);
            float bias[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            // Limited by stageCount as well, because only those stages have a current binding; the
            // remaining components keep a bias of 0.
            for (int i = 0; i < std::min({s.unitsInUse, s.stageCount, 4}); ++i)
                bias[i] = MipBiasOfStageGLES(s.stageBinding[i].mipBias);
            program->SetMipBias(bias);
            // Redirects the matrix upload below to the generated program, whose locations differ
            // from those of the last user program.
            s.matrixOwner = &program->GetParameters();
        }
    }
    // Binding the program above may have marked every matrix for upload.
    UploadBuiltinMatrices(dirty | (s.transformDirty & 4u) | (s.transformDirty & 3u));
    // Cleared a second time, because binding the program may have set the bits after the first
    // clear and the upload has just dealt with them.
    s.transformDirty &= ~3u;
    s.constantBuffers.Flush();
}

// Sets up the vertex inputs from the declaration and the channel map, lets BeforeDrawCall settle
// the programs and values, then issues one GL call per range. Streams, inputs and state are shared
// by all ranges.
void GfxDeviceGLES::DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                                const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                                const ChannelAssigns& channels)
{
    if (decl == nullptr)
        return;
    KAVRI_GLES_CALLS;
    const VertexChannelsLayout& layout = GetGLDeclarationLayout(decl);
    const int maxAttribs = GetGraphicsCapsGLES().maxVertexAttribs;
    // Arrays enabled by an earlier draw would still be read from their old buffers, so they are
    // switched off and only the inputs of this draw enabled again. Location 0 is left as it is.
    for (int i = 1; i < maxAttribs; ++i)
        gles.DisableVertexAttribArray(GLuint(i));
    // Matches no buffer name, so the first input binds its buffer; following inputs from the same
    // buffer then skip the bind.
    GLuint lastBuffer = GLuint(-1);
    const uint32_t targets = channels.GetTargetMap();
    // The shift ends the loop once no higher target bit is left: with targets 0x13, slots 0, 1 and
    // 4 are handled and slot 5 stops it.
    for (int slot = 0; slot < ChannelAssigns::kInputSlotCount && (targets >> slot) != 0; ++slot)
    {
        if ((targets & (1u << slot)) == 0)
            continue;
        const ShaderChannel source = channels.GetSourceForTarget(slot);
        if (source < 0 || source >= kShaderChannelCount)
            continue;
        const VertexChannelsLayout::Channel& entry = layout.channels[source];
        // A dimension of zero means the mesh lacks this channel, so its input stays disabled.
        if (entry.dimension == 0)
            continue;
        GLenum type = 0;
        switch (entry.format)
        {
            case kChannelFormatFloat: type = GL_FLOAT; break;
            // Taken from the caps because the half-float constant of the ES 2.0 extension differs
            // from that of ES 3.0.
            case kChannelFormatFloat16: type = GetGraphicsCapsGLES().halfFloatType; break;
            case kChannelFormatColor: type = GL_UNSIGNED_BYTE; break;
            case kChannelFormatByte: type = GL_BYTE; break;
            case 4: type = GL_UNSIGNED_INT; break;
            default: ErrorString("Unknown channel format!"); break;
        }
        // A colour is four bytes whatever dimension the layout gives.
        const int components = entry.format == kChannelFormatColor ? 4 : entry.dimension;
        if (entry.stream >= streamCount)
            continue;
        DataBufferGLES* buffer = StreamBufferGLES(streams[entry.stream].buffer);
        if (buffer == nullptr)
            continue;
        if (buffer->GetName() != lastBuffer)
        {
            gles.BindBuffer(GL_ARRAY_BUFFER, buffer->GetName());
            lastBuffer = buffer->GetName();
        }
        // Has to follow the bind above, since the attribute call records the buffer bound at that
        // moment.
        SetVertexAttributeGLES(slot, components, type, GLsizei(streams[entry.stream].stride), entry.offset);
    }
    // Set before BeforeDrawCall, which puts it into the fixed-function key. It needs all three:
    // bit 1 of the targets, the colour channel as the source for that slot, and a layout that
    // contains colours.
    m_State.drawHasVertexColor = (targets & 2u) != 0 && channels.GetSourceForTarget(1) == kShaderChannelColor &&
                                 layout.channels[kShaderChannelColor].dimension != 0;

    BeforeDrawCall();

    DataBufferGLES* indexBuffer = indices != nullptr ? static_cast<IndexBufferGLES*>(indices)->State().buffer : nullptr;
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        const int topology = int(range.topology);
        // The unsigned cast turns a negative topology into a large number, so one comparison
        // catches both ends; anything out of range is drawn as triangles.
        const GLenum mode = unsigned(topology) < std::size(kGLESTopologies) ? kGLESTopologies[topology] : GL_TRIANGLES;
        int count;
        if (indexBuffer != nullptr)
        {
            gles.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetName());
            // Indices are 16 bits wide, so firstIndex is doubled to get the byte offset: index 6
            // starts at byte 12.
            gles.DrawElements(mode, GLsizei(range.indexCount), GL_UNSIGNED_SHORT,
                              reinterpret_cast<const void*>(size_t(range.firstIndex) * 2));
            count = int(range.indexCount);
        }
        else
        {
            gles.DrawArrays(mode, GLint(range.firstVertex), GLsizei(range.vertexCount));
            count = int(range.vertexCount);
        }
        if (m_Stats.collecting)
        {
            const int primitives = PrimitiveCountGLES(topology, count);
            m_Stats.draw.tris += primitives;
            m_Stats.draw.trisSent += primitives;
            m_Stats.draw.verts += int(range.vertexCount);
            m_Stats.draw.calls++;
            // A batch is counted once per DrawBuffers call and a draw call once per range, so
            // three ranges add 3 calls and 1 batch.
            if (i == 0)
                m_Stats.draw.batches++;
        }
    }
    // Recorded once per DrawBuffers call, however many ranges were drawn; the same holds for the
    // vertex streams below.
    if (indexBuffer != nullptr)
        indexBuffer->RecordRender();
    for (int i = 0; i < streamCount; ++i)
        if (DataBufferGLES* buffer = StreamBufferGLES(streams[i].buffer))
            buffer->RecordRender();
}
