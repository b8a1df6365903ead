#pragma once
// Fills the class-table rows of the persistence side's core classes (ResourceManager,
// PreloadData). Call before RegisterAllCoreClasses; calling again is harmless.
void RegisterSerializationCoreClasses();
