// The cloth scene: its cloths and the step task that advances them.
#include <cmath>
#include <thread>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitFoundation.h"

namespace PhysicsKit
{
ClothScene::ClothScene(const ClothSceneDesc& desc)
    : m_Gravity(desc.gravity), m_TaskManager(desc.cpuDispatcher), m_StepTask(*this)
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
    if (m_Simulating)
        return KIT_REPORT(kErrorInvalidOperation, "ClothScene::addActor: not allowed while the scene simulates");
    if (cloth.getScene() != nullptr)
        return KIT_REPORT(kErrorInvalidOperation, "ClothScene::addActor: the cloth is in a scene already");
    cloth.SetScene(this);
    m_Cloths.push_back(&cloth);
}

void ClothScene::removeActor(Cloth& cloth)
{
    if (m_Simulating)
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
    if (!std::isfinite(dt) || dt <= 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "ClothScene::simulate: the time step %f is not positive", dt);
        return false;
    }
    if (m_Simulating)
    {
        KIT_REPORT(kErrorInvalidOperation, "ClothScene::simulate: the previous step has not been fetched");
        return false;
    }
    m_Simulating = true;
    m_StepDone.store(false);
    m_StepDt = dt;
    m_StepTask.setContinuation(m_TaskManager, completion);
    m_StepTask.removeReference();
    return true;
}

bool ClothScene::fetchResults(bool block)
{
    if (!m_Simulating)
        return true;
    while (!m_StepDone.load(std::memory_order_acquire))
    {
        if (!block)
            return false;
        std::this_thread::yield();
    }
    m_Simulating = false;
    return true;
}

void ClothScene::RunStep()
{
    for (Cloth* cloth : m_Cloths)
        cloth->Step(m_StepDt, m_Gravity);
}

void ClothScene::StepTask::release()
{
    m_Scene.m_StepDone.store(true, std::memory_order_release);
    LightCpuTask::release();
}

void ClothScene::release()
{
    if (m_Simulating)
        return KIT_REPORT(kErrorInvalidOperation, "ClothScene::release: not allowed while the scene simulates");
    while (!m_Cloths.empty())
        removeActor(*m_Cloths.back());
    KitDelete(this);
}
} // namespace PhysicsKit
