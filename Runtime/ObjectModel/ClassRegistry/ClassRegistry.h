#pragma once
// Start-up registration of every object class.
//
// Each class has a small function RegisterClass_<Name>() (made by IMPLEMENT_REGISTER_CLASS) that
// hands its register, initialize, post-initialize and clean-up callbacks to
// RegisterInitializeClassCallback. The class table (ClassTable.h) holds, in each class's row, the
// function of the library that defines the class. RegisterAllCoreClasses fills the object
// model's own rows, calls the rows of the 79 core classes in their fixed order, then loads the
// module manager and lets every module register its classes through its class-registration
// callback (RegisterModuleClasses_<Module>, added to the module manager by the module's entry
// function), which calls the rows of the module's classes. Rows nobody filled stay
// unregistered. Object::InitializeAllClasses then registers them all and builds the derived-from
// matrix.
#include "Runtime/ObjectModel/BaseObject/ObjectDefines.h"
#include "Runtime/ObjectModel/Modules/ClassRegistrationContext.h"

// The object model's rows, the callbacks of the 79 core classes, then every module's classes
// through the module manager. The libraries above fill their rows before this runs.
void RegisterAllCoreClasses();

// Fills the rows of the object model's own classes and of the stand-ins it keeps for classes no
// library defines yet (the first step of RegisterAllCoreClasses).
void RegisterObjectModelClasses();

// Calls the filled rows of the 79 core classes in their fixed order (the second step of
// RegisterAllCoreClasses). The callbacks they hand in run later in ascending class-ID order.
void RegisterCoreClasses();

// The class-registration callbacks of the optional modules. Each module's entry function adds
// its one to the module manager (ModuleManager::AddRegisterClassesCallback).
void RegisterModuleClasses_UI(ClassRegistrationContext& context);
void RegisterModuleClasses_NScreen(ClassRegistrationContext& context);
void RegisterModuleClasses_Animation(ClassRegistrationContext& context);
void RegisterModuleClasses_ParticleSystem(ClassRegistrationContext& context);
void RegisterModuleClasses_ParticlesLegacy(ClassRegistrationContext& context);
void RegisterModuleClasses_Terrain(ClassRegistrationContext& context);
void RegisterModuleClasses_AI(ClassRegistrationContext& context);
void RegisterModuleClasses_TerrainPhysics(ClassRegistrationContext& context);
void RegisterModuleClasses_Physics(ClassRegistrationContext& context);
void RegisterModuleClasses_Physics2D(ClassRegistrationContext& context);
void RegisterModuleClasses_Audio(ClassRegistrationContext& context);
void RegisterModuleClasses_TextRendering(ClassRegistrationContext& context);
void RegisterModuleClasses_Umbra(ClassRegistrationContext& context);
