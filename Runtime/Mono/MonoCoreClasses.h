#pragma once
// The core classes of the scripting host (MonoManager) and of the layers below it, handed to
// the object model's core class registration. Call before RegisterAllCoreClasses; calling
// again is harmless.
void RegisterMonoCoreClasses();
