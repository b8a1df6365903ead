#pragma once
// The fixture of the UI tests: the object model brought up once with the UI classes and those a
// canvas works with (cameras, materials, textures, meshes), a 800 x 600 window, and game objects made
// for the test (rect transforms unless asked otherwise), destroyed with it, children first.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIClasses.h"

namespace UITests
{
inline void EnsureUIClassesRegistered()
{
    RenderingTests::EnsureObjectModelWith([] {
        RegisterUIClasses();
        RegisterRenderingCoreClasses();
        RegisterShaderClasses();
        RegisterTextureClasses();
        RegisterMeshesCoreClasses();
    });
}

// The four corners of an axis-aligned quad from (x, y) to (x + w, y + h), white, at z = 0.
inline std::vector<UIVertex> Quad(float x, float y, float w, float h)
{
    std::vector<UIVertex> quad(4);
    const Vector3f corners[4] = {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}};
    for (int i = 0; i < 4; ++i)
    {
        quad[i] = UIVertex();
        quad[i].position = corners[i];
        quad[i].color = ColorRGBA32(255, 255, 255, 255);
    }
    return quad;
}

class UIFixture : public testing::Test
{
protected:
    static constexpr float kScreenWidth = 800;
    static constexpr float kScreenHeight = 600;

    void SetUp() override
    {
        EnsureUIClassesRegistered();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kScreenWidth, kScreenHeight));
        ASSERT_NE(nullptr, GetCanvasManager());
        ASSERT_TRUE(GetCanvasManager()->GetCanvases().empty());
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Objects.clear();
        EXPECT_TRUE(GetCanvasManager()->GetCanvases().empty());
    }

    // A game object with a rect transform (or the named transform class) under the parent, at
    // the parent's origin.
    Kavri::GameObject& Make(const char* name, Kavri::GameObject* parent = nullptr,
                            const char* transformClass = "RectTransform")
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, transformClass, nullptr);
        if (parent != nullptr)
        {
            Transform& transform = *gameObject.QueryComponent<Transform>();
            transform.SetParent(parent->QueryComponent<Transform>());
            transform.SetLocalPosition(Vector3f::zero);
            transform.SetLocalScale(Vector3f::one);
        }
        else
            m_Objects.push_back(&gameObject);
        return gameObject;
    }
    template<class T> static T& Add(Kavri::GameObject& gameObject)
    {
        AddComponentsByNames(gameObject, T::GetClassStringStatic(), nullptr);
        return *gameObject.QueryComponentExactType<T>();
    }
    // A game object with a canvas of the render mode under the parent.
    Canvas& MakeCanvas(const char* name, int renderMode, Kavri::GameObject* parent = nullptr)
    {
        Canvas& canvas = Add<Canvas>(Make(name, parent));
        canvas.SetRenderMode(renderMode);
        return canvas;
    }
    static RectTransform& RectOf(Kavri::Component& component)
    {
        return *component.GetGameObject().QueryComponentExactType<RectTransform>();
    }
    static Transform& TransformOf(Kavri::Component& component)
    {
        return *component.GetGameObject().QueryComponent<Transform>();
    }

    std::vector<Kavri::GameObject*> m_Objects;
};
} // namespace UITests
