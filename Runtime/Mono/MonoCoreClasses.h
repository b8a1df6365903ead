#pragma once
// Fills the class-table rows of the scripting host's core classes (MonoManager, MonoBehaviour,
// MonoScript, RuntimeInitializeOnLoadManager) and of the persistence side's. Call before
// RegisterAllCoreClasses; calling again is harmless.
void RegisterMonoCoreClasses();
