/*
 * Renders the screen n x n times with sub-pixel shifts so that the passes can be interleaved into
 * one larger image. The constructor records camera and texture state and sharpens texture
 * sampling. RenderTile then shifts each recorded camera, renders, and repaints the GUI, leaving
 * the finished tile for the caller to read back before the next call. The destructor restores what
 * was recorded, so the object must live until the last tile has been read.
 */
#include "Platform/Windows/Screen/ScreenshotTiles.h"
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Player/PlayerGUI.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/RenderLoops/FrameRendering.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Textures/Texture.h"

// Holds instance IDs instead of pointers, so an object destroyed between tiles is looked up as
// null and skipped.
struct ScreenshotTileRendering::State
{
    struct SavedCamera
    {
        int instanceID;
        Rectf viewport;
    };
    struct SavedTexture
    {
        int instanceID;
        float mipBias;
    };
    int n = 1;
    std::vector<SavedCamera> cameras;
    std::vector<SavedTexture> textures;
    int anisoMinimum = 1, anisoMaximum = 16;
};

// Clip space is 2 units wide, so one pixel is 1 / (width / 2). The shift runs from half a pixel
// below zero up to, but not including, half a pixel above. With n = 2 and width 100, column 0
// gives -0.5 / 50 = -0.01 and column 1 gives 0.
void ScreenshotTileOffset(int column, int row, int n, float width, float height, float& x, float& y)
{
    x = (float(column) / float(n) - 0.5f) / (width * 0.5f);
    y = (float(row) / float(n) - 0.5f) / (height * 0.5f);
}

ScreenshotTileRendering::ScreenshotTileRendering(int n) : m_State(new State)
{
    m_State->n = n;
    for (Camera* camera : GetRenderManager().GetOnscreenCameras())
        m_State->cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect()});

    // For n = 4 this is 2 + 1 = 3, so textures sample three mip levels sharper.
    const float lower = std::log2(float(n)) + 1.0f;
    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID(Texture), &textures);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        // The bias is recorded before it is changed, and for textures that keep theirs too, so
        // restoring needs no type check.
        m_State->textures.push_back({texture->GetInstanceID(), texture->GetMipMapBias()});
        if (texture->HasMipMap() && texture->GetDimension() == kTexDim2D)
            texture->SetMipMapBias(texture->GetMipMapBias() - lower);
        texture->ApplySettings();
    }
    // The old limits must be read before they are overwritten on the next line.
    GetUserAnisoLimits(m_State->anisoMinimum, m_State->anisoMaximum);
    SetUserAnisoLimits(16, 16);
}

ScreenshotTileRendering::~ScreenshotTileRendering()
{
    SetUserAnisoLimits(m_State->anisoMinimum, m_State->anisoMaximum);
    for (const State::SavedTexture& saved : m_State->textures)
    {
        if (Texture* texture = dynamic_pptr_cast<Texture>(Object::IDToPointer(saved.instanceID)))
        {
            texture->SetMipMapBias(saved.mipBias);
            texture->ApplySettings();
        }
    }
    for (const State::SavedCamera& saved : m_State->cameras)
    {
        if (Camera* camera = dynamic_pptr_cast<Camera>(Object::IDToPointer(saved.instanceID)))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            // Drops the shifted matrix that the last tile left on the camera.
            camera->ResetProjectionMatrix();
        }
    }
    delete m_State;
}

void ScreenshotTileRendering::RenderTile(int column, int row)
{
    for (const State::SavedCamera& saved : m_State->cameras)
    {
        Camera* camera = dynamic_pptr_cast<Camera>(Object::IDToPointer(saved.instanceID));
        if (camera == nullptr)
            continue;
        // Starts again from the camera's implicit projection; otherwise each tile's shift would
        // add to the one before.
        camera->ResetProjectionMatrix();
        const Rectf pixels = camera->GetScreenViewportRect();
        if (pixels.width <= 0.0f || pixels.height <= 0.0f)
            continue;
        float x, y;
        ScreenshotTileOffset(column, row, m_State->n, pixels.width, pixels.height, x, y);
        Matrix4x4f projection = camera->GetProjectionMatrix();
        // Both branches move the picture by (-x, -y) after the divide by w. An orthographic w is
        // 1, so the translation column changes directly. A perspective w is -z, so adding x to the
        // z column gives x * z / -z = -x at every depth.
        if (camera->GetOrthographic())
        {
            projection.Get(0, 3) -= x;
            projection.Get(1, 3) -= y;
        }
        else
        {
            projection.Get(0, 2) += x;
            projection.Get(1, 2) += y;
        }
        camera->SetProjectionMatrix(projection);
    }
    RenderOnscreenCameras();
    // The GUI goes into every tile, shifted with the cameras by the tile's part of a screen pixel.
    const ScreenManager& screen = GetScreenManager();
    if (screen.GetWidth() <= 0 || screen.GetHeight() <= 0)
        return;
    float x, y;
    // The GUI covers the whole screen, so its shift uses the screen's size and not a camera's
    // viewport.
    ScreenshotTileOffset(column, row, m_State->n, float(screen.GetWidth()), float(screen.GetHeight()), x, y);
    PlayerRepaintGUITile(x, y);
}
