/*
 * Keeps the state of fixed-function lighting, material and fog, and turns it into shader key bits
 * and vertex constants. SetLight stores lights in view space and DisableLights fixes how many of
 * them are active; at draw time FixedFunctionLightingBits describes that set for the shader key
 * and UploadLightingConstants packs the same set into registers. Both classify lights with KindOf,
 * so key and data agree. Fog takes another path: it is written straight to device render states,
 * with m_Fog remembering the last values.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D9/D3D9FixedFunctionVertexProgram.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
IDirect3DDevice9* ApiDevice() { return GetD3D9Runtime().device; }

enum LightKind
{
    kSpotLight = 0,
    kDirectionalLight = 1,
    kPointLight = 2
};

// Type 1 is directional whatever its spot angle. For other types a positive spot angle makes a
// spot light, and the rest are point lights.
LightKind KindOf(const GfxVertexLight& light)
{
    if (light.type == 1)
        return kDirectionalLight;
    return light.spotAngle > 0.0f ? kSpotLight : kPointLight;
}

// SetRenderState takes a DWORD even for float states and expects the float's bit pattern. A
// numeric conversion would turn 0.5 into 0.
DWORD FloatBits(float value)
{
    DWORD bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Compares representations instead of values: a NaN equals itself and so is not sent again and
// again, while 0.0 and -0.0 count as different.
bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof(float)) == 0; }

// The first register of the packed lights; four registers per light.
const int kLightRegister = 60;
// The built-in vector "glstate_lightmodel_ambient".
const int kShaderVecLightModelAmbient = 32;
}

void GfxDeviceD3D9::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    m_Lighting = on;
    m_SeparateSpecular = separateSpecular;
    // The mode is combined directly into the shader key, so it is cut to three bits to stay clear
    // of the other flags.
    m_ColorMaterial = colorMaterial & 7;
}

// Uses the view matrix in force at this moment, so the view must be set before the lights; a later
// view change does not move lights already stored. The light becomes active only through the count
// set by DisableLights. An index out of range is ignored.
void GfxDeviceD3D9::SetLight(int index, const GfxVertexLight& data)
{
    if (index < 0 || index >= kMaxLights)
        return;
    FixedFunctionLight& light = m_Lights[index];
    light.light = data;
    const Matrix4x4f& view = GetViewMatrix();
    // Directions go through MultiplyVector3, which leaves out the view's translation, whereas
    // positions go through MultiplyPoint3, which includes it.
    if (data.type == 1)
    {
        // A directional light's position holds the direction it shines in.
        const Vector3f direction = view.MultiplyVector3(Vector3f(data.position[0], data.position[1], data.position[2]));
        light.viewPosition[0] = light.viewPosition[1] = light.viewPosition[2] = 0.0f;
        light.viewDirection[0] = direction.x;
        light.viewDirection[1] = direction.y;
        light.viewDirection[2] = direction.z;
    }
    else
    {
        const Vector3f position = view.MultiplyPoint3(Vector3f(data.position[0], data.position[1], data.position[2]));
        const Vector3f direction =
            view.MultiplyVector3(Vector3f(data.spotDirection[0], data.spotDirection[1], data.spotDirection[2]));
        light.viewPosition[0] = position.x;
        light.viewPosition[1] = position.y;
        light.viewPosition[2] = position.z;
        light.viewDirection[0] = direction.x;
        light.viewDirection[1] = direction.y;
        light.viewDirection[2] = direction.z;
    }
    SetVertexLightParams(index, data);
}

// The argument is also the number of lights that stay active: after lights 0 to 2 are set, a call
// with 3 keeps exactly those. The built-in colours from that index on are zeroed, so programs that
// still read them add no light.
void GfxDeviceD3D9::DisableLights(int startLight)
{
    m_ActiveLightCount = std::clamp(startLight, 0, int(kMaxLights));
    const int lights = std::min(GetGraphicsCaps().maxLights, int(kMaxLights));
    for (int i = startLight; i < lights; ++i)
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + i, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void GfxDeviceD3D9::SetMaterial(const GfxMaterialParams& params)
{
    m_Material = params;
    // Scales the 0 to 1 input to an exponent of 0 to 128, so 0.5 becomes 64. Values outside the
    // range are clamped first.
    m_Material.shininess = std::clamp(params.shininess, 0.0f, 1.0f) * 128.0f;
}

// Two versions are kept: programs read the ambient as given through the built-in vector, while
// fixed-function lighting uses the copy clamped to 0 to 1.
void GfxDeviceD3D9::SetAmbient(const float ambient[4])
{
    if (memcmp(ambient, m_Ambient, sizeof(m_Ambient)) == 0)
        return;
    for (int i = 0; i < 4; ++i)
    {
        m_Ambient[i] = ambient[i];
        m_AmbientClamped[i] = std::clamp(ambient[i], 0.0f, 1.0f);
    }
    m_BuiltinParams.SetVector(kShaderVecLightModelAmbient, Vector4f(ambient));
}

// Sends only the states that differ from m_Fog, which must therefore mirror the device.
void GfxDeviceD3D9::EnableFog(const GfxFogParams& fog)
{
    IDirect3DDevice9* dev = ApiDevice();
    if (dev == nullptr)
        return;
    if (fog.mode != m_Fog.mode)
    {
        static const DWORD kModes[] = {D3DFOG_NONE, D3DFOG_LINEAR, D3DFOG_EXP, D3DFOG_EXP2};
        const DWORD none = D3DFOG_NONE;
        // A mode outside 0 to 3 falls back to no table fog and never indexes past the array.
        dev->SetRenderState(D3DRS_FOGTABLEMODE, fog.mode >= 0 && fog.mode <= 3 ? kModes[fog.mode] : none);
        dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
        m_Fog.mode = fog.mode;
    }
    // Each row pairs the new value with a reference to the remembered one, so the loop can
    // compare, send and store all three alike.
    const struct
    {
        float value;
        float& stored;
        D3DRENDERSTATETYPE state;
    } values[] = {{fog.start, m_Fog.start, D3DRS_FOGSTART},
                  {fog.end, m_Fog.end, D3DRS_FOGEND},
                  {fog.density, m_Fog.density, D3DRS_FOGDENSITY}};
    for (const auto& value : values)
        if (!SameBits(value.value, value.stored))
        {
            dev->SetRenderState(value.state, FloatBits(value.value));
            value.stored = value.value;
        }
    if (memcmp(fog.color, m_Fog.color, sizeof(fog.color)) != 0)
    {
        // The fog colour is stored as red, green, blue, alpha, but the macro takes alpha first,
        // hence the index order 3, 0, 1, 2.
        dev->SetRenderState(D3DRS_FOGCOLOR,
                            D3DCOLOR_ARGB(NormalizedFloatToByte(fog.color[3]), NormalizedFloatToByte(fog.color[0]),
                                          NormalizedFloatToByte(fog.color[1]), NormalizedFloatToByte(fog.color[2])));
        memcpy(m_Fog.color, fog.color, sizeof(fog.color));
    }
}

void GfxDeviceD3D9::DisableFog()
{
    IDirect3DDevice9* dev = ApiDevice();
    if (m_Fog.mode == 0 || dev == nullptr)
        return;
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Mode 0 records that fog is off. The next EnableFog with another mode then sees a difference
    // and switches fog on again.
    m_Fog.mode = 0;
}

// Returns 0 with lighting off, so light and material settings cannot create distinct shader keys
// that would draw the same.
uint32_t GfxDeviceD3D9::FixedFunctionLightingBits() const
{
    if (!m_Lighting)
        return 0;
    uint32_t bits = kD3D9FFLighting | uint32_t(m_ColorMaterial);
    if (m_SeparateSpecular)
        bits |= kD3D9FFSpecular;
    // Indexed by LightKind, so the order has to follow that enum. Several lights of one kind set
    // the same bit; their number is passed as a constant instead.
    static const uint32_t kKindBits[] = {kD3D9FFSpotLights, kD3D9FFDirectionalLights, kD3D9FFPointLights};
    for (int i = 0; i < m_ActiveLightCount; ++i)
        bits |= kKindBits[KindOf(m_Lights[i].light)];
    return bits;
}

// Expects a valid device, which BeforeDrawCall has checked. Float constants go through the vertex
// cache and wait for the flush, while the integer loop counts are sent at once.
void GfxDeviceD3D9::UploadLightingConstants(uint32_t usedConstants)
{
    IDirect3DDevice9* dev = ApiDevice();
    const GfxMaterialParams& m = m_Material;
    // c44: the material's ambient lit by the scene, plus its emission (the vertex colour is the
    // emission in mode 1; in mode 2 the vertex colour is ambient and diffuse, added in the program).
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // With mode 0, a material ambient of 0.5, a scene ambient of 0.4 and an emission of 0.1 give
    // 0.3. Mode 2 leaves out the ambient product and mode 1 the emission.
    for (int i = 0; i < 3; ++i)
    {
        if (m_ColorMaterial != 2)
            ambient[i] = m.ambient[i] * m_AmbientClamped[i];
        if (m_ColorMaterial != 1)
            ambient[i] += m.emissive[i];
    }
    SetVertexConstants(44, ambient, 1);
    // In mode 2 the program multiplies by the vertex colour itself, so it needs the scene ambient
    // on its own.
    if (m_ColorMaterial == 2)
        SetVertexConstants(57, m_AmbientClamped, 1);
    SetVertexConstants(46, m.diffuse, 1);
    if (usedConstants & kD3D9FFUsesSpecular)
    {
        // The shininess, already scaled by SetMaterial, travels in the fourth component.
        const float specular[4] = {m.specular[0], m.specular[1], m.specular[2], m.shininess};
        SetVertexConstants(47, specular, 1);
    }

    // The lights packed group by group: spot, directional, point, each in light order.
    float packed[kMaxLights * 16];
    int counts[3] = {};
    int written = 0;
    // Going over the lights once per kind groups them without a sort and keeps their order within
    // each group. The loop depends on the enum values being consecutive.
    for (int kind = kSpotLight; kind <= kPointLight; ++kind)
        for (int i = 0; i < m_ActiveLightCount; ++i)
        {
            const FixedFunctionLight& source = m_Lights[i];
            const GfxVertexLight& light = source.light;
            if (KindOf(light) != kind)
                continue;
            ++counts[kind];
            float* out = packed + written * 16;
            ++written;
            // The fourth position component tells the kinds apart: 0 for a direction, 1 for a real
            // position.
            const float w = kind == kDirectionalLight ? 0.0f : 1.0f;
            // Four registers: view position, reversed direction (pointing back towards the light),
            // halved colour, and attenuation. The first two attenuation values stay 0 unless the
            // spot branch below fills them.
            const float registers[16] = {source.viewPosition[0],
                                         source.viewPosition[1],
                                         source.viewPosition[2],
                                         w,
                                         -source.viewDirection[0],
                                         -source.viewDirection[1],
                                         -source.viewDirection[2],
                                         0.0f,
                                         light.color[0] * 0.5f,
                                         light.color[1] * 0.5f,
                                         light.color[2] * 0.5f,
                                         1.0f,
                                         0.0f,
                                         0.0f,
                                         light.range * light.range,
                                         light.quadAtten};
            memcpy(out, registers, sizeof(registers));
            if (kind == kSpotLight)
            {
                // For a 60 degree spot, cosHalf is cos 30 = 0.866 and the inner cosine is cos 15 =
                // 0.966. The difference of about 0.1 gives a falloff scale of about 10. An angle
                // so small that both cosines are equal gives 0 instead of a division by zero.
                const float angle = light.spotAngle * 3.14159265358979f / 180.0f;
                const float cosHalf = std::cos(angle * 0.5f);
                const float difference = std::cos(angle * 0.25f) - cosHalf;
                out[12] = difference != 0.0f ? 1.0f / difference : 0.0f;
                out[13] = cosHalf;
            }
        }
    // Each kind has its own integer register with the count in x, so one shader handles any number
    // of lights of the kinds in its key.
    const int loopCounts[4][4] = {
        {counts[kSpotLight], 0, 0, 0}, {counts[kDirectionalLight], 0, 0, 0}, {counts[kPointLight], 0, 0, 0}, {}};
    dev->SetVertexShaderConstantI(0, &loopCounts[0][0], 4);
    if (written > 0)
        SetVertexConstants(kLightRegister, packed, written * 4);
    // Start of each group, in registers relative to the first light. Two spots and one directional
    // light give 0, 8 and 12, so the directional data begins at c68 and the point lights at c72.
    const float offsets[4] = {0.0f, float(counts[kSpotLight] * 4),
                              float((counts[kSpotLight] + counts[kDirectionalLight]) * 4), 0.0f};
    SetVertexConstants(48, offsets, 1);
}
