// The cloth scene: its cloths and the step task that advances them.
#include <cmath>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitFoundation.h"

namespace PhysicsKit
{
// Keeps a list of cloths and advances them together in one task. simulate starts m_Step, whose
// task gets back to the scene through the pointer passed here and calls RunStep; fetchResults
// finishes the step. While it runs, adding, removing and releasing are refused, because RunStep
// walks the list. A cloth's scene pointer is set and cleared along with its list entry, so a cloth
// is in at most one scene.
ClothScene::ClothScene(const ClothSceneDesc& desc)
    : m_Gravity(desc.gravity),
      m_Step(
          desc.cpuDispatcher, "Cloth Step", [](void* scene) { static_cast<ClothScene*>(scene)->RunStep(); }, this)
{
}

ClothScene* CreateClothScene(const ClothSceneDesc& desc)
{
    if (!IsFinite(desc.gravity))
    {
        KIT_REPORT(kErrorInvalidParameter, "CreateClothScene: the gravity is not finite");
        return nullptr;
    }
    return KitNew<ClothScene>("ClothScene", desc);
}

void ClothScene::addActor(Cloth& cloth)
{
    if (m_Step.IsRunning())
        return KIT_REPORT(kErrorInvalidOperation, "ClothScene::addActor: not allowed while the scene simulates");
    if (cloth.getScene() != nullptr)
        return KIT_REPORT(kErrorInvalidOperation, "ClothScene::addActor: the cloth is in a scene already");
    cloth.SetScene(this);
    m_Cloths.push_back(&cloth);
}

void ClothScene::removeActor(Cloth& cloth)
{
    if (m_Step.IsRunning())
        return KIT_REPORT(kErrorInvalidOperation, "ClothScene::removeActor: not allowed while the scene simulates");
    for (size_t i = 0; i < m_Cloths.size(); ++i)
    {
        if (m_Cloths[i] == &cloth)
        {
            m_Cloths.erase(m_Cloths.begin() + static_cast<std::ptrdiff_t>(i));
            cloth.SetScene(nullptr);
            return;
        }
    }
    KIT_REPORT(kErrorInvalidParameter, "ClothScene::removeActor: the cloth is not in this scene");
}

uint32_t ClothScene::getActors(Cloth** buffer, uint32_t bufferSize, uint32_t start) const
{
    return CopyOut(m_Cloths, buffer, bufferSize, start);
}

bool ClothScene::simulate(float dt, LightCpuTask* completion)
{
    return m_Step.Start("ClothScene::simulate", dt, completion);
}

bool ClothScene::fetchResults(bool block) { return m_Step.Finish(block); }

void ClothScene::RunStep()
{
    // Cloths step one after another in the order they were added, all with the same dt and
    // gravity.
    for (Cloth* cloth : m_Cloths)
        cloth->Step(m_Step.GetDt(), m_Gravity);
}

void ClothScene::release()
{
    if (m_Step.IsRunning())
        return KIT_REPORT(kErrorInvalidOperation, "ClothScene::release: not allowed while the scene simulates");
    // removeActor also clears each cloth's scene pointer, so none is left pointing at the freed
    // scene. The loop ends only because the running check above has passed; otherwise removeActor
    // would refuse and the list would never shrink.
    while (!m_Cloths.empty())
        removeActor(*m_Cloths.back());
    KitDelete(this);
}
} // namespace PhysicsKit
