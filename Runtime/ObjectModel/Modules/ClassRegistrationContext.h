#pragma once
// Handed to every module's class-registration callback (ModuleManager::InvokeRegisterClasses).
// A module's callback hands each of its classes' (register, initialise, post-initialise,
// clean-up) callbacks to RegisterInitializeClassCallback, exactly as the core classes do; the
// context carries nothing yet and exists so that the signature can grow without touching every
// module.
struct ClassRegistrationContext
{
};
