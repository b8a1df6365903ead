#pragma once
// 2D physics settings in the manager context for the length of a binding test, as a player loads
// them with its global managers: the settings' calls reach them, and their gravity the world. The
// test starts on a new world, as a player does: the broad phase numbers its shapes afresh, so
// which collider of a contact is side A (and hears its message first) does not depend on the
// cases that ran before in the same process.
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

class ScopedPhysics2DSettings
{
public:
    ScopedPhysics2DSettings()
    {
        DestroyPhysics2DWorld();
        CreatePhysics2DWorld();
        m_Settings = static_cast<Physics2DSettings*>(Object::Produce(ClassID(Physics2DSettings)));
        m_Settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_Settings);
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~ScopedPhysics2DSettings()
    {
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        DestroySingleObject(m_Settings);
    }
    ScopedPhysics2DSettings(const ScopedPhysics2DSettings&) = delete;
    ScopedPhysics2DSettings& operator=(const ScopedPhysics2DSettings&) = delete;

    Physics2DSettings& settings() { return *m_Settings; }

private:
    Physics2DSettings* m_Settings;
};
