#pragma once
// The GI debug view's state: which renderer of the scene's GI mapping is shown (stepped by
// instance, by system, or on a timer) and which of its system's debug textures, with the preview
// texture made for the current (system, type) hash. One object for the run, made by the GI
// module; scripts steer it through KavriEngineInternal.GIDebugVisualisation.
//
// The instance list is rebuilt at every step from the scene mapping's renderer records: every
// record, except that a terrain split into chunk systems is listed once (at its first chunk
// system's record); each item is the record's object (or none) and its system's input hash.
#include <vector>
#include "Runtime/Foundation/Utility/Hash128.h"

class Object;
class Texture2D;

struct GIDebugInstance
{
    Object* object = nullptr;
    Hash128 systemHash;
};

class GIDebugVisualisation
{
public:
    static constexpr float kCycleInterval = 2.0f;

    // Zeroes the preview hash and destroys the preview texture.
    void ResetRuntimeInputTextures();
    // On a change: back to the first item, no instance, no system, no preview. When on: the timer
    // restarts and the item at the current index is selected.
    void SetCycleMode(bool on);
    bool GetCycleMode() const { return m_CycleMode; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool GetPaused() const { return m_Paused; }
    int GetTextureType() const { return m_TextureType; }
    void SetTextureType(int type) { m_TextureType = type; }

    // Steps n items (the remainder of n by the count, wrapping), selecting the item's object and
    // system (an item without object leaves them).
    void CycleInstance(int n);
    // Steps item by item in n's direction, counting only items of another system than the current
    // one, until |n| are counted or it comes round to where it started.
    void CycleSystem(int n);
    // The timer's step: when cycling, not paused and past the next cycle time, one item on.
    void UpdateCycle(double now);
    // The preview for the current system and texture type, made again (through the runtime
    // manager) when their hash changed; null without one.
    Texture2D* UpdatePreviewTexture();

    // After a camera has rendered, while the world plays and realtime GI runs: the timer's step,
    // then the current renderer drawn with the preview texture (GIDebugDrawing.cpp), point
    // filtered for the draw.
    void Render();
    // A mesh renderer's world bounds as a wire box (grown by 1 % of its extents), the texture in a
    // panel in the window's top-left corner (5 pixels in, a white frame around it, as large as the
    // window's width allows at the texture's aspect) and the renderer's realtime lightmap
    // coordinates as a wireframe over it; nothing without an object or a texture.
    void DrawInstance(Object* object, Texture2D* texture, int textureType);

    int GetCurrentInstance() const { return m_CurrentInstance; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    const Hash128& GetCurrentSystemHash() const { return m_CurrentSystemHash; }

private:
    int m_CurrentInstance = 0;
    int m_TextureType = 3;
    Hash128 m_CurrentSystemHash;
    Hash128 m_PreviewHash;
    int m_PreviewTextureID = 0;
    int m_PreviewFilterMode = 0; // point
    bool m_CycleMode = false;
    bool m_Paused = false;
    int m_CurrentIndex = 0;
    double m_NextCycleTime = 0.0;
};

std::vector<GIDebugInstance> CollectGIDebugInstances();

// The run's one object (null before the GI module starts and after it stops).
bool HasGIDebugVisualisation();
GIDebugVisualisation* GetGIDebugVisualisation();
void CreateGIDebugVisualisation();
void DestroyGIDebugVisualisation();
// The camera post-render callback the GI module registers: the view's Render for an enabled camera.
void RenderGIDebugVisualisationAfterCamera(Object* camera);
