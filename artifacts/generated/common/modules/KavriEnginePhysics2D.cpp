// KavriEngine.Physics2D: the global 2D settings (gravity, iteration counts, the solver's tuning
// values, the query and callback switches), the layer collision matrix, and the pairs of
// colliders told to ignore each other or touching. Every call is static and raises nothing: a
// null or destroyed collider reaches the engine as null. Without a settings object (before the global managers load)
// the getters answer the defaults and the setters do nothing. Setters go through the settings, which clamp the solver
// values into their ranges; gravity also reaches the world, waking what it pulls.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
using Solver2DSettings = Physics2D::Physics2DSolverSettings;

// The settings' solver values, or the defaults without settings.
Solver2DSettings Solver2D()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr ? settings->GetSolverSettings() : Solver2DSettings();
}

// Changes one solver value; the settings clamp it.
template<class Value> void SetSolver2DValue(Value Solver2DSettings::*field, Value value)
{
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    if (settings == nullptr)
        return;
    Solver2DSettings solver = settings->GetSolverSettings();
    solver.*field = value;
    settings->SetSolverSettings(solver);
}

// An iteration count above the step's bound is stored as the bound, with a warning naming the
// field; counts below 2 are stored as 1 silently.
void SetIterationCount(int Solver2DSettings::*field, const char* name, int value)
{
    if (value > Physics2D::kMaxIterationCount)
        WarningString(Format("Physics2D.%s of %d is more than the %d a step may take; %d is used.", name, value,
                             Physics2D::kMaxIterationCount, Physics2D::kMaxIterationCount));
    SetSolver2DValue(field, value);
}

int Physics2D_Get_Custom_PropVelocityIterations() { return Solver2D().velocityIterations; }
void Physics2D_Set_Custom_PropVelocityIterations(int value)
{
    SetIterationCount(&Solver2DSettings::velocityIterations, "velocityIterations", value);
}
int Physics2D_Get_Custom_PropPositionIterations() { return Solver2D().positionIterations; }
void Physics2D_Set_Custom_PropPositionIterations(int value)
{
    SetIterationCount(&Solver2DSettings::positionIterations, "positionIterations", value);
}
float Physics2D_Get_Custom_PropVelocityThreshold() { return Solver2D().velocityThreshold; }
void Physics2D_Set_Custom_PropVelocityThreshold(float value)
{
    SetSolver2DValue(&Solver2DSettings::velocityThreshold, value);
}
float Physics2D_Get_Custom_PropMaxLinearCorrection() { return Solver2D().maxLinearCorrection; }
void Physics2D_Set_Custom_PropMaxLinearCorrection(float value)
{
    SetSolver2DValue(&Solver2DSettings::maxLinearCorrection, value);
}
float Physics2D_Get_Custom_PropMaxAngularCorrection() { return Solver2D().maxAngularCorrection; }
void Physics2D_Set_Custom_PropMaxAngularCorrection(float value)
{
    SetSolver2DValue(&Solver2DSettings::maxAngularCorrection, value);
}
float Physics2D_Get_Custom_PropMaxTranslationSpeed() { return Solver2D().maxTranslationSpeed; }
void Physics2D_Set_Custom_PropMaxTranslationSpeed(float value)
{
    SetSolver2DValue(&Solver2DSettings::maxTranslationSpeed, value);
}
float Physics2D_Get_Custom_PropMaxRotationSpeed() { return Solver2D().maxRotationSpeed; }
void Physics2D_Set_Custom_PropMaxRotationSpeed(float value)
{
    SetSolver2DValue(&Solver2DSettings::maxRotationSpeed, value);
}
float Physics2D_Get_Custom_PropMinPenetrationForPenalty() { return Solver2D().minPenetrationForPenalty; }
void Physics2D_Set_Custom_PropMinPenetrationForPenalty(float value)
{
    SetSolver2DValue(&Solver2DSettings::minPenetrationForPenalty, value);
}
float Physics2D_Get_Custom_PropBaumgarteScale() { return Solver2D().baumgarteScale; }
void Physics2D_Set_Custom_PropBaumgarteScale(float value)
{
    SetSolver2DValue(&Solver2DSettings::baumgarteScale, value);
}
float Physics2D_Get_Custom_PropBaumgarteTOIScale() { return Solver2D().baumgarteTimeOfImpactScale; }
void Physics2D_Set_Custom_PropBaumgarteTOIScale(float value)
{
    SetSolver2DValue(&Solver2DSettings::baumgarteTimeOfImpactScale, value);
}
float Physics2D_Get_Custom_PropTimeToSleep() { return Solver2D().timeToSleep; }
void Physics2D_Set_Custom_PropTimeToSleep(float value) { SetSolver2DValue(&Solver2DSettings::timeToSleep, value); }
float Physics2D_Get_Custom_PropLinearSleepTolerance() { return Solver2D().linearSleepTolerance; }
void Physics2D_Set_Custom_PropLinearSleepTolerance(float value)
{
    SetSolver2DValue(&Solver2DSettings::linearSleepTolerance, value);
}
float Physics2D_Get_Custom_PropAngularSleepTolerance() { return Solver2D().angularSleepTolerance; }
void Physics2D_Set_Custom_PropAngularSleepTolerance(float value)
{
    SetSolver2DValue(&Solver2DSettings::angularSleepTolerance, value);
}

void Physics2D_CUSTOM_INTERNAL_get_gravity(Vector2f& value)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    value = settings != nullptr ? settings->GetGravity() : Vector2f(0, -9.81f);
}
void Physics2D_CUSTOM_INTERNAL_set_gravity(const Vector2f& value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        settings->ChangeGravity(value);
}

bool Physics2D_Get_Custom_PropRaycastsHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetRaycastsHitTriggers();
}
void Physics2D_Set_Custom_PropRaycastsHitTriggers(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        settings->SetRaycastsHitTriggers(value);
}
bool Physics2D_Get_Custom_PropRaycastsStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings == nullptr || settings->GetRaycastsStartInColliders();
}
void Physics2D_Set_Custom_PropRaycastsStartInColliders(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        settings->SetRaycastsStartInColliders(value);
}
// One switch serves both of its names.
bool Physics2D_Get_Custom_PropChangeStopsCallbacks()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->GetChangeStopsCallbacks();
}
void Physics2D_Set_Custom_PropChangeStopsCallbacks(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        settings->SetChangeStopsCallbacks(value);
}

// Layers outside 0 to 31 are refused by the matrix with its message.
void Physics2D_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        settings->IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics2D_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    return settings != nullptr && settings->GetIgnoreLayerCollision(layer1, layer2);
}

// Nothing for null or identical colliders, or without the module's manager.
void Physics2D_CUSTOM_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, bool ignore)
{
    if (Physics2DManager* manager = GetPhysics2DManager())
        manager->IgnoreCollision(ScriptingObjectArgument<Collider2D>(collider1),
                                 ScriptingObjectArgument<Collider2D>(collider2), ignore);
}
bool Physics2D_CUSTOM_GetIgnoreCollision(MonoObject* collider1, MonoObject* collider2)
{
    const Physics2DManager* manager = GetPhysics2DManager();
    const Collider2D* a = ScriptingObjectArgument<Collider2D>(collider1);
    const Collider2D* b = ScriptingObjectArgument<Collider2D>(collider2);
    return manager != nullptr && a != nullptr && b != nullptr && manager->GetIgnoreCollision(*a, *b);
}
bool Physics2D_CUSTOM_IsTouching(MonoObject* collider1, MonoObject* collider2)
{
    const Collider2D* a = ScriptingObjectArgument<Collider2D>(collider1);
    const Collider2D* b = ScriptingObjectArgument<Collider2D>(collider2);
    return a != nullptr && b != nullptr && a->IsTouching(*b);
}
bool Physics2D_CUSTOM_IsTouchingLayers(MonoObject* collider, int layerMask)
{
    const Collider2D* touching = ScriptingObjectArgument<Collider2D>(collider);
    return touching != nullptr && touching->IsTouchingLayers(layerMask);
}
} // namespace
