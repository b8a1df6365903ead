#pragma once
// Stand-ins for the colliders not built yet (the terrain collider of the terrain work): each derives
// from the real Collider, so that every object of class 56 or derived is a Collider, stores the
// Collider part of its data and makes no shape. Their own work replaces them: same name, class
// ID and base.
#include "Runtime/Physics/Collider.h"

#define DECLARE_COLLIDER_STAND_IN(TYPE, REGISTER_MACRO, SUPPORTS_MATERIAL, SUPPORTS_TRIGGER) \
    class TYPE : public Collider \
    { \
        REGISTER_MACRO(TYPE, Collider) \
        DECLARE_OBJECT_SERIALIZE(TYPE) \
\
    public: \
        TYPE(MemLabelId label, ObjectCreationMode mode); \
        bool SupportsMaterial() const override { return SUPPORTS_MATERIAL; } \
        bool SupportsTrigger() const override { return SUPPORTS_TRIGGER; } \
        void Create(Rigidbody*) override {} \
        void ScaleChanged() override {} \
    };

DECLARE_COLLIDER_STAND_IN(TerrainCollider, REGISTER_CLASS, true, false)
