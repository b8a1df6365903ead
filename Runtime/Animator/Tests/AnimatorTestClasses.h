#pragma once
// The classes the animator's hierarchy tests need (game objects, transforms, clips, controllers
// and the Animator), registered once for the whole test program: the first suite that needs
// them registers them, and later suites find them.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Tests/StandInClasses/StandInClasses.h"

inline void EnsureAnimatorTestClasses()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterAnimationClasses();
    RegisterAnimatorClasses();
    // The script components behaviours are made of, and the other libraries' classes.
    FillEmptyClassRowsWithStandIns();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
}
