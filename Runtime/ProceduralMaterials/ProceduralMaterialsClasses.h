#pragma once
// Fills the class-table rows of the procedural-material classes: the package archive (184), the
// procedural material (185) and the procedural texture (186).
void RegisterProceduralMaterialsClasses();

// The frame's step of the procedural-texture system, at the start of the preparation phase while
// the device is usable: wakes the generator thread when there is work, drops input edits no
// rebuild took, animates materials and uploads finished generations. Nothing without the system.
void UpdateProceduralMaterials();
