#pragma once
// The module list: the player's optional modules, one row per module, in the order the module
// manager loads them, which is the order in which every later Invoke reaches them. The row's name
// is the module's name: its entry function is RegisterModule_<name>, its class-registration
// callback RegisterModuleClasses_<name> (ClassRegistry.h), its row of the module table
// PlayerModule::<name> (ModuleTable.h), and the bindings layer registers its internal calls under
// "<name>". A new module is a new row here (and its list of classes); nothing else is declared
// for it. Include with KAVRI_MODULE(name) defined to expand each row.
#define KAVRI_MODULE_LIST \
    KAVRI_MODULE(UI) \
    KAVRI_MODULE(NScreen) \
    KAVRI_MODULE(Animation) \
    KAVRI_MODULE(ParticleSystem) \
    KAVRI_MODULE(ParticlesLegacy) \
    KAVRI_MODULE(Terrain) \
    KAVRI_MODULE(AI) \
    KAVRI_MODULE(TerrainPhysics) \
    KAVRI_MODULE(Physics) \
    KAVRI_MODULE(Physics2D) \
    KAVRI_MODULE(Audio) \
    KAVRI_MODULE(TextRendering) \
    KAVRI_MODULE(Umbra)
