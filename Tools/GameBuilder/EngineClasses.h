#pragma once
// The engine classes whose objects the builder writes through their own transfers (textures,
// meshes, shaders, sprites, animation clips, animator controllers), registered once for the
// whole process by whichever writer needs one first.
void EnsureEngineClassesRegistered();
