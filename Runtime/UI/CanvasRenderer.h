#pragma once
// CanvasRenderer (class 222): what one UI element draws — its own copy of a UIVertex list in the
// element's local space, a colour, a material, a texture and whether it is a mask. It never draws
// by itself: it owns the main element (slot 1) and, for a mask, the closing element (slot 2) in
// its canvas's batch data. Setters only store, set dirty bits and register the renderer with the
// canvas manager; SyncDirtyData copies the changed data into the elements when the canvas is
// next updated. Nothing of it is stored in files.
// Invariants: the vertex copy holds exactly the vertex count's records; the stencil materials
// exist only while the renderer is a mask with a material; the renderer is in no canvas's dirty
// set but its own canvas's (looking up another canvas leaves the old one's set).
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/UI/CanvasBatchData.h"

class Canvas;
namespace Kavri
{
class Material;
}
class Texture;

class CanvasRenderer : public Kavri::Component
{
    REGISTER_SEALED_CLASS(CanvasRenderer, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(CanvasRenderer)

public:
    // What must be copied into the elements; applied in the order of kSyncOrder.
    enum DirtyBits : uint16_t
    {
        kDirtyRect = 1,
        kDirtyMatrix = 2,
        kDirtyLocalBounds = 4,
        kDirtyMaterial = 8,
        kDirtyMaskMode = 16,
        kDirtyVertices = 32,
        kDirtyColor = 64,
        kDirtyGroupAlpha = 128,
        kDirtyOrder = 256,
        kDirtyEvenInactive = 512,
        kDirtyAll = 511
    };

    CanvasRenderer(MemLabelId label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    // The handlers of "OnTransformChanged" and "OnCanvasGroupChanged".
    static void InitializeClass();
    static void CleanupClass() {}

    void MainThreadCleanup() override;
    // Activated again after it was gathered: every element datum is copied anew.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object (or a parent) deactivated: the canvas gathers its elements again, and an
    // inactive renderer's elements stay empty, so what it drew goes at the next draw.
    void Deactivate(DeactivateOperation operation) override;
    void CheckConsistency() override;

    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    // Copies `count` records. A count below 0 or above `available` (what the caller's array
    // holds) is refused with an error and changes nothing; returns whether it was taken.
    bool SetVertices(const UIVertex* source, int count, int available);
    const UIVertex* GetVertices() const { return m_Vertices; }
    int GetVertexCount() const { return m_VertexCount; }
    // Either may be null.
    void SetMaterial(Kavri::Material* material, Texture* texture);
    int GetMaterialID() const { return m_Material; }
    int GetTextureID() const { return m_Texture; }
    int GetOpeningStencilMaterialID() const { return m_OpeningStencil; }
    int GetClosingStencilMaterialID() const { return m_ClosingStencil; }
    bool IsMask() const { return m_IsMask; }
    void SetIsMask(bool isMask);
    // Vertices, colour, material and texture back to their initial state.
    void Clear();

    uint16_t GetDirtyBits() const { return m_DirtyBits; }
    // The canvas last looked up, while it exists.
    Canvas* GetCanvas() const;
    const CanvasRendererSlot& GetMainSlot() const { return m_Slots[0]; }
    const CanvasRendererSlot& GetClosingSlot() const { return m_Slots[1]; }
    // Slot 1's element index, or -1 without batch data; slot 1's absolute depth likewise.
    int GetRelativeDepth() const;
    int GetAbsoluteDepth() const;

    // Adds the slot's element (1 main, 2 closing) to `canvas` when the renderer's own canvas is
    // that one, setting every dirty bit; returns the renderer's canvas in every case.
    Canvas* AddToCanvas(Canvas& canvas, int slotNumber);
    CanvasRendererSlot& GetSlot(int slotNumber) { return m_Slots[slotNumber - 1]; }
    void SyncDirtyData();
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged();

private:
    void MarkDirty(uint16_t bits);
    Canvas* LookUpCanvas();
    void RefreshCanvasAndParents();
    void CreateStencilMaterials();
    void DestroyStencilMaterials();
    void FreeVertices();
    void ApplyToElement(CanvasElement& element, const CanvasRendererSlot& slot, uint16_t bit, int slotNumber);

    ColorRGBAf m_Color;
    UIVertex* m_Vertices;
    int m_VertexCount;
    int m_Material;
    int m_OpeningStencil;
    int m_ClosingStencil;
    int m_Texture;
    uint16_t m_DirtyBits;
    bool m_IsMask;
    int m_CanvasID; // instance ID of the canvas last looked up: a destroyed canvas resolves to null
    CanvasRendererSlot m_Slots[2];
};
