#pragma once
// The core classes of the persistence side (ResourceManager, PreloadData), handed to the object
// model's core class registration. Call before RegisterAllCoreClasses; calling again is harmless.
void RegisterSerializationCoreClasses();
