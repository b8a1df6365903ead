#pragma once
// Stand-ins for the renderer classes not built yet, derived from the real renderer base so that
// the whole family shares one C++ base type (the family is handed to the class registration
// together). Each has its identity, a constructor, the base's transfer body, and draws nothing.
// When a renderer class is built, its own class replaces its line here.
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/Renderer.h"

#define DECLARE_RENDERER_STAND_IN(TYPE, REGISTER_MACRO, RENDERER_TYPE) \
    class TYPE : public Renderer \
    { \
        REGISTER_MACRO(TYPE, Renderer) \
        DECLARE_OBJECT_SERIALIZE(TYPE) \
\
    public: \
        TYPE(MemLabelId label, ObjectCreationMode mode) : Super(RENDERER_TYPE, label, mode) {} \
        void Render(int, const ChannelAssigns&) override {} \
    };

DECLARE_RENDERER_STAND_IN(ParticleRenderer, REGISTER_CLASS, kRendererLegacyParticle)
