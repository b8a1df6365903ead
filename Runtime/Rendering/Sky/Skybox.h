#pragma once
// The skybox component (class 45: a camera's own sky material), the projector (class 119: a
// material projected over the renderers inside its frustum) and the drawing of a sky for a
// camera (DrawSkybox): a six-pass material face by face on the skybox cube, any other over the
// skybox sphere with its "ALWAYS", "VERTEX" and "FORWARDBASE" passes only, with the camera at the
// centre and the depth pushed to the far plane.
#include <cstdint>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

class Camera;
class CullResults;
class BaseRenderer;
class RuntimeShader;
namespace Kavri
{
class Material;
}

class Skybox : public Behaviour
{
    REGISTER_CLASS(Skybox, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Skybox)

public:
    Skybox(MemLabelId label, ObjectCreationMode mode);

    Kavri::Material* GetMaterial() const;
    void SetMaterial(Kavri::Material* material);

    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    PPtr<Kavri::Material> m_CustomSkybox;
};

// What one projector callback hands every draw.
struct ProjectorRenderData
{
    Matrix4x4f projectorMatrix; // world to projector texture space ([0, 1] over the frustum)
    Matrix4x4f distanceMatrix;  // world to distance / far in x
    Matrix4x4f clipMatrix;      // world to (distance - near) / (far - near) in x
    Matrix4x4f frustumMatrix;   // world to the projector's clip space
    Kavri::Material* material = nullptr;
    const RuntimeShader* shader = nullptr;
    int subShaderIndex = 0;
    int passCount = 0;
};

class Projector : public Behaviour
{
    REGISTER_CLASS(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Projector)

public:
    Projector(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    // Registers with the render manager at the material's queue (2000 counts as 2501; 2501
    // without a material); the queue is taken only here.
    void AddToManager() override;
    void RemoveFromManager() override;

    float GetNearClipPlane() const { return m_NearClipPlane; }
    float GetFarClipPlane() const { return m_FarClipPlane; }
    float GetFieldOfView() const { return m_FieldOfView; }
    float GetAspectRatio() const { return m_AspectRatio; }
    bool GetOrthographic() const { return m_Orthographic; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers; }
    void SetNearClipPlane(float value) { m_NearClipPlane = value; }
    void SetFarClipPlane(float value) { m_FarClipPlane = value; }
    void SetFieldOfView(float value) { m_FieldOfView = value; }
    void SetAspectRatio(float value) { m_AspectRatio = value; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    void SetOrthographicSize(float value) { m_OrthographicSize = value; }
    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers = layers; }
    Kavri::Material* GetMaterial() const;
    void SetMaterial(Kavri::Material* material);

    // The queue the projector draws at: its material's (2000 counts as 2501), 2501 without one.
    int GetRenderQueue() const;
    // The matrices, the material and its shader's first sub-shader's passes.
    void SetupProjectorRenderData(ProjectorRenderData& data) const;
    // The render manager's callback at the projector's queue: the material over every visible
    // renderer inside the frustum whose layer is not ignored.
    void Render(const CullResults& results);
    static void RenderCallback(void* projector, const CullResults& results);

private:
    void RenderOnRenderer(BaseRenderer& renderer, const ProjectorRenderData& data);

    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    uint32_t m_IgnoreLayers;
    PPtr<Kavri::Material> m_Material;
};

// The sky material of the camera: its enabled Skybox component's, else the scene's.
Kavri::Material* GetCameraSkyboxMaterial(const Camera& camera);
// Draws the sky for the camera with the view matrix already on the device; nothing without a
// material. The device's world, view and projection matrices are those of before afterwards.
void DrawSkybox(Kavri::Material* material, const Camera& camera);
// The sky's mesh with the matrices and lights already on the device: a six-pass sky draws pass
// skyFace on its face of the cube (its pass order: +z, -z, +x, -x, +y, -y; -1 draws all six), any
// other sky its passes over the sphere.
void DrawSkyboxMesh(Kavri::Material& material, int skyFace);
// Draws the camera's sky as a clear (scripts' GL.ClearWithSkybox): the camera's sky projection
// and view on the device, depth and stencil cleared first when asked, then the sky. Nothing
// without a camera or a sky material.
void ClearWithSkybox(bool clearDepth, const Camera* camera);
