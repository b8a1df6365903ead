/*
 * Draws glow sprites for the Halo components and other holders of entries in the HaloManager. A
 * Halo gets a handle in AddToManager and copies its position, colour, size and layer into the
 * entry through UpdateEntry, again whenever its transform changes. The manager registers a
 * callback with the render manager, which leads through RenderHalos to DrawHalos. There
 * WriteHaloVertices turns the visible entries into one strip in camera space, drawn with a single
 * call. Handle 0 means not registered, so entries start at 1.
 */
#include "Runtime/Rendering/Flares/Halo.h"

#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Drawing/HiddenMaterial.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
// Scale runs from 0 to 256, where 256 leaves the colour unchanged; a larger value could overflow a
// byte. Alpha is scaled along with the other channels.
ColorRGBA32 ScaleColorRGBA32(const ColorRGBA32& c, int scale)
{
    return ColorRGBA32(uint8_t(c.r * scale / 256), uint8_t(c.g * scale / 256), uint8_t(c.b * scale / 256),
                       uint8_t(c.a * scale / 256));
}

// The cast holds because InitializeClass registers this handler for the Halo class.
void HandleHaloTransformChanged(Object* receiver, int, MessageData&) { static_cast<Halo*>(receiver)->UpdateEntry(); }

// Halos are drawn after the opaque and sky queues, with the transparent objects.
constexpr int kHaloRenderQueue = 3000;
// Hidden, never saved and never unloaded as unused.

PPtr<Kavri::Material> s_HaloMaterial;

void RenderHaloManagerCallback(void* manager, const CullResults& cull)
{
    static_cast<HaloManager*>(manager)->RenderHalos(cull);
}
} // namespace

Kavri::Material* GetHaloMaterial() { return GetHiddenMaterial("Hidden/Internal-Halo", s_HaloMaterial); }

// Visible halos are packed without gaps, so the output needs room for kHaloVertexCount vertices
// per entry in the worst case. The kMaxHalos limit counts entries looked at, not halos shown:
// entries beyond it are left out even if earlier ones were culled.
int WriteHaloVertices(const HaloEntry* entries, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                      bool linear, bool swapRedBlue, HaloVertex* out)
{
    // Each row holds an x and y offset in halo sizes, then u and v. The nine points run around a
    // square, and the last repeats the first to close the fan.
    static const float kRim[9][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0},  {0, -1, 0.5f, 0},
                                     {1, -1, 1, 0},    {1, 0, 1, 0.5f}, {1, 1, 1, 1},
                                     {0, 1, 0.5f, 1},  {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
    int written = 0;
    const int n = count < kMaxHalos ? count : kMaxHalos;
    for (int i = 0; i < n; ++i)
    {
        const HaloEntry& entry = entries[i];
        const Vector3f p = worldToCamera.MultiplyPoint3(entry.position);
        const float s = entry.size;
        // The camera looks along negative z, so a halo of size 5 needs a depth of -5 or less.
        // Written as a negation, the test also rejects a NaN depth.
        if (!(p.z <= -s) || (entry.layerMask & cullingMask) == 0)
            continue;
        ColorRGBA32 color = entry.color;
        // This branch cannot be reached with a size of 0 or less, because the test above has
        // already required p.z <= -s. The division by s below therefore never meets a zero.
        if (p.z > -2.0f * s)
        {
            // At a depth of one size k is 0 and the colour almost vanishes; near two sizes k
            // reaches 255 and the scale of 256 keeps it whole. Halfway, at 1.5 sizes, k is 128 and
            // a channel of 255 becomes 128.
            const int k = int(std::floor(-p.z * 255.0f / s - 255.0f + 0.5f));
            color = ScaleColorRGBA32(color, k + 1);
        }
        ColorRGBAf c(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
        if (linear)
            c = GammaToLinearSpaceColor(c);
        color = ColorRGBA32(c);
        if (swapRedBlue)
            std::swap(color.r, color.b);
        // The centre is moved a third of the size towards the camera, making the sprite a shallow
        // cone. Since the depth is at least one size, it still stays in front of the camera.
        const HaloVertex centre = {Vector3f(p.x, p.y, p.z + 0.333f * s), color, 0.5f, 0.5f};
        // One halo takes 2 + 9 x 2 + 1 = 21 vertices. The centre between rim points turns the
        // strip into a fan, and the repeated centres at both ends give triangles without area that
        // join it to the next halo invisibly.
        HaloVertex* v = out + written * kHaloVertexCount;
        *v++ = centre;
        *v++ = centre;
        for (const float* rim : kRim)
        {
            *v++ = HaloVertex{Vector3f(p.x + rim[0] * s, p.y + rim[1] * s, p.z), color, rim[2], rim[3]};
            *v++ = centre;
        }
        *v++ = centre;
        ++written;
    }
    return written;
}

int DrawHalos(GfxDevice& device, Kavri::Material* material, Tintral::ShaderPassContext& context,
              const HaloEntry* entries, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask)
{
    // The limit is applied before the chunk is requested, so the buffer size matches what
    // WriteHaloVertices can fill.
    const int n = count < kMaxHalos ? count : kMaxHalos;
    if (n <= 0 || material == nullptr)
        return 0;
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    if (!vbo.GetChunk(sizeof(HaloVertex), uint32_t(n * kHaloVertexCount), 0, kPrimitiveTriangleStrip, &vertices,
                      &indices))
        return 0;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Every device of this player takes vertex colours in RGBA order.
    const bool swapRedBlue = false;
    const int written = WriteHaloVertices(entries, n, worldToCamera, cullingMask, linear, swapRedBlue,
                                          static_cast<HaloVertex*>(vertices));
    // The chunk obtained above has to be given back even when no halo is visible, so this comes
    // before the early return.
    vbo.ReleaseChunk(uint32_t(written * kHaloVertexCount), 0);
    if (written == 0)
        return 0;
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetViewMatrix(Matrix4x4f::identity);
    // Fixed-function passes hand out their own vertex bindings here.
    const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
    // A null result skips the draw, but the matrices are still restored below.
    const ChannelAssigns* channels = shader != nullptr ? SetPassWithShader(*material, 0, *shader, context, 0) : nullptr;
    if (channels != nullptr)
    {
        const uint32_t mask =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        vbo.DrawChunk(*channels, device.GetVertexDeclaration(VertexChannelsLayout::FromChannelMask(mask)));
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    return channels != nullptr ? written : 0;
}

// --- HaloManager ---

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Entries(label) {}

HaloManager::~HaloManager() = default;

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RenderManager& manager = GetRenderManager();
    // Removing first prevents a second registration, and with it drawing the halos twice, when the
    // object awakes again.
    manager.RemoveCameraRenderable(this);
    manager.AddCameraRenderable(this, &RenderHaloManagerCallback, kHaloRenderQueue);
}

void HaloManager::MainThreadCleanup()
{
    // The registration holds a plain pointer to this manager, so it must end before the object
    // goes away.
    GetRenderManager().RemoveCameraRenderable(this);
    Super::MainThreadCleanup();
}

// Entries stay in ascending handle order, so the last handle plus one is unused by any living
// entry. With 1, 2 and 3 present, removing 1 makes the next handle 4, while removing 3 hands out 3
// again.
int HaloManager::AddHalo()
{
    HaloEntry entry;
    entry.handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    m_Entries.push_back(entry);
    return entry.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                             uint32_t layerMask)
{
    for (HaloEntry& entry : m_Entries)
        if (entry.handle == handle)
        {
            entry.position = position;
            entry.color = color;
            entry.size = size;
            entry.layerMask = layerMask;
            return;
        }
}

void HaloManager::RemoveHalo(int handle)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].handle == handle)
        {
            // The order must survive the removal, because AddHalo relies on the last entry having
            // the highest handle.
            m_Entries.erase(m_Entries.begin() + i);
            return;
        }
}

void HaloManager::RenderHalos(const CullResults& cull)
{
    if (m_Entries.empty() || cull.replacementShaderID != 0)
        return;
    Kavri::Material* material = GetHaloMaterial();
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (material == nullptr || camera == nullptr)
        return;
    DrawHalos(GetGfxDevice(), material, GetDefaultPassContext(), m_Entries.data(), int(m_Entries.size()),
              camera->GetWorldToCameraMatrix(), camera->GetCullingMask());
}

// Entries are not serialized; halos enter them again through AddToManager.
template<class TransferFunction> void HaloManager::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

// The slot's object is checked for its class before the cast, and callers treat null as having
// nowhere to register.
HaloManager* GetHaloManagerPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kHaloManager);
    return object != nullptr && object->GetClassID() == ClassID(HaloManager) ? static_cast<HaloManager*>(object)
                                                                             : nullptr;
}

IMPLEMENT_REGISTER_CLASS(HaloManager)
IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

// --- Halo ---

Halo::Halo(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Color(128, 128, 128, 255), m_Size(5.0f), m_Handle(0)
{
}

Halo::~Halo() = default;

void Halo::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Halo), kTransformChanged, &HandleHaloTransformChanged,
                                              kIntMessageParameter);
}

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // After loading from disk the entry is left to AddToManager, which fills it itself. In other
    // cases changed values are passed on here.
    if ((static_cast<int>(mode) & kDidLoadFromDisk) == 0)
        UpdateEntry();
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    // The handle must be stored first, since UpdateEntry does nothing while it is 0.
    m_Handle = manager->AddHalo();
    UpdateEntry();
}

void Halo::RemoveFromManager()
{
    if (m_Handle == 0)
        return;
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->RemoveHalo(m_Handle);
    // The handle is cleared even when the manager is already gone, so a repeated call returns
    // early.
    m_Handle = 0;
}

// SetColor and SetSize change just the component's fields, so a caller has to run this for the
// drawn halo to follow. Without a transform the halo sits at the world origin.
void Halo::UpdateEntry()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (m_Handle == 0 || manager == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    manager->UpdateHalo(m_Handle, transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0), m_Color, m_Size,
                        GetGameObject().GetLayerMask());
}

// The names are the keys of the stored data, so renaming one would lose saved values. The handle
// is left out because it is valid just for the current registration.
template<class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color", kMetaStoredHint);
    transfer.Transfer(m_Size, "m_Size", kMetaStoredHint);
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Halo)
IMPLEMENT_OBJECT_SERIALIZE(Halo)

// --- HaloLayer ---

HaloLayer::HaloLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

HaloLayer::~HaloLayer() = default;

template<class TransferFunction> void HaloLayer::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(HaloLayer)
IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)
