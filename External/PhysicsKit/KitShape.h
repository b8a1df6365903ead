#pragma once
// A shape: one geometry at a local pose on one actor, with one material, flags, filter words,
// contact and rest offsets and a user pointer. Only simulation shapes take part in contacts.
#include <cstdint>
#include "External/PhysicsKit/KitTypes.h"

class btCollisionShape;
class btCollisionObject;

namespace PhysicsKit
{
class Material;
class RigidActor;

class Shape
{
public:
    const Geometry& getGeometry() const { return m_Geometry; }
    GeometryType getGeometryType() const { return m_Geometry.type; }
    // Refuses (reports) an invalid geometry or one of another kind.
    bool setGeometry(const Geometry& geometry);
    Transform getLocalPose() const { return m_LocalPose; }
    // Refuses (reports) a non-finite pose or a rotation that is not of unit length.
    void setLocalPose(const Transform& pose);
    void setMaterial(Material& material);
    Material* getMaterial() const { return m_Material; }
    uint32_t getFlags() const { return m_Flags; }
    void setFlags(uint32_t flags);
    void setFlag(ShapeFlag flag, bool value);
    FilterData getSimulationFilterData() const { return m_SimulationFilter; }
    FilterData getQueryFilterData() const { return m_QueryFilter; }
    void setSimulationFilterData(const FilterData& data) { m_SimulationFilter = data; }
    void setQueryFilterData(const FilterData& data) { m_QueryFilter = data; }
    // Must be greater than the rest offset; refused (reported) otherwise.
    void setContactOffset(float offset);
    float getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(float offset);
    float getRestOffset() const { return m_RestOffset; }
    RigidActor* getActor() const { return m_Actor; }

    void* userData = nullptr;

    // The simulation library's shape (internal to the kit).
    btCollisionShape* getLibraryShape() const { return m_LibraryShape; }
    // The shape's place in the order of creation (internal to the kit): reports name their pairs
    // in this order, the same from run to run, whatever the shapes' addresses.
    uint64_t GetSerial() const { return m_Serial; }
    // The shape's object placed where it is in its scene (null outside a scene); in the scene's
    // world only for shapes without the simulation flag (KitSceneShapes.h).
    btCollisionObject* GetQueryObject() const { return m_QueryObject; }

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class RigidActor;
    Shape(RigidActor& actor, const Geometry& geometry, Material& material, uint32_t flags);
    ~Shape();
    void RebuildLibraryShape();

    RigidActor* m_Actor;
    uint64_t m_Serial;
    Geometry m_Geometry;
    Transform m_LocalPose;
    Material* m_Material;
    uint32_t m_Flags;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0;
    btCollisionShape* m_LibraryShape = nullptr;
    btCollisionObject* m_QueryObject = nullptr;
};
} // namespace PhysicsKit
