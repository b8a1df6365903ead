#pragma once
// BillboardAsset (class 226): a camera-facing card that stands in for an object such as a tree:
// the card's outline (a small 2D mesh), its size, the texture-atlas rectangles of up to 32 views
// of the object, and the material whose shader draws the cards. Billboard renderers draw it
// through the billboard batch manager, which groups assets under shared batch materials.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"

namespace Kavri
{
class Material;
}

// The asset's fields; the batch manager keeps a copy per asset in use.
struct BillboardData
{
    explicit BillboardData(MemLabelId label = kMemDefault)
        : imageTexCoords(label), rotated(label), vertices(label), indices(label)
    {
    }

    float width = 0.0f;
    float bottom = 0.0f; // height of the card's lower edge above the object's origin
    float height = 0.0f;
    dynamic_array<Vector4f> imageTexCoords; // per view: its atlas rectangle
    dynamic_array<uint8_t> rotated;         // per view: non-zero when the rectangle is rotated
    dynamic_array<Vector2f> vertices;       // the card outline in card space
    dynamic_array<uint16_t> indices;        // triangles over the vertices
    PPtr<Kavri::Material> material;

    int GetViewCount() const { return int(imageTexCoords.size()); }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class BillboardAsset : public NamedObject
{
    REGISTER_CLASS(BillboardAsset, NamedObject)
    DECLARE_OBJECT_SERIALIZE(BillboardAsset)

public:
    BillboardAsset(MemLabelId label, ObjectCreationMode mode);

    const BillboardData& GetData() const { return m_Data; }
    BillboardData& GetWritableData() { return m_Data; }
    float GetWidth() const { return m_Data.width; }
    float GetBottom() const { return m_Data.bottom; }
    float GetHeight() const { return m_Data.height; }
    int GetImageCount() const { return m_Data.GetViewCount(); }
    int GetVertexCount() const { return int(m_Data.vertices.size()); }
    int GetIndexCount() const { return int(m_Data.indices.size()); }
    PPtr<Kavri::Material> GetMaterial() const { return m_Data.material; }
    void SetMaterial(PPtr<Kavri::Material> material) { m_Data.material = material; }

private:
    BillboardData m_Data;
};
