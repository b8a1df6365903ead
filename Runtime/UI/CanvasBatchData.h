#pragma once
// A canvas's share of the batching state: its element records and, for each element, a pointer
// to the renderer slot that owns it. A renderer owns up to two slots (its main element and, for a
// mask, the closing one); a slot points back into the batch data that holds its element.
// Invariants: slot pointer i is null or points to a slot whose slot-list index is i and whose
// batch data is this one; a cleared slot is {null, -1, -1, -1}. The element records point at
// vertex arrays owned by their renderers.
#include <cstdint>
#include <limits>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

struct UIVertex;
struct CanvasBatchData;

// What a canvas draws for one renderer slot (or the placeholder of a nested canvas).
struct CanvasElement
{
    enum MaskMode
    {
        kNormal = 0,
        kMaskOpening = 1,
        kMaskClosing = 2
    };

    int materialKey = 0; // instance ID of the material; 0 none
    int textureKey = 0;  // instance ID of the texture; 0 none
    int orderIndex = 0;  // element index of the renderer's main element (hierarchy order)
    Matrix4x4f matrix;   // renderer space to canvas space
    Vector3f localMin = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::infinity());
    Vector3f localMax = -localMin;
    float rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0; // the bounds in canvas space
    ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
    float groupAlpha = 1;
    const UIVertex* vertices = nullptr;
    int vertexCount = 0;
    int maskMode = kNormal;
    bool placeholder = false;
};

struct CanvasRendererSlot
{
    CanvasBatchData* batchData = nullptr;
    int elementIndex = -1;
    int slotIndex = -1;
    int absoluteDepth = -1;

    bool HasBatchData() const { return batchData != nullptr; }
    void Reset() { *this = CanvasRendererSlot(); }
};

struct CanvasBatchData
{
    Matrix4x4f canvasMatrix; // world-to-local matrix of the root canvas's transform
    std::vector<CanvasRendererSlot*> slots;
    std::vector<CanvasElement> elements;
    bool batchesDirty = true;
    bool elementListDirty = true;

    // Appends a fresh element and a pointer to the slot, fills the slot (absolute depth kept)
    // and sets both dirty flags; a slot still held by another batch data is removed there first.
    void AddElement(CanvasRendererSlot& slot);
    // Appends an element that no renderer owns (a nested canvas's placeholder); its index.
    int AddUnownedElement();
    // When the slot points here, empties its entry of the slot list and clears it; both dirty
    // flags are set either way.
    void RemoveSlot(CanvasRendererSlot& slot);
    // Clears every slot that still points here; no elements and no slots remain.
    void Clear();
    // Clear, then gives the storage back.
    void Free();
};
