#pragma once
// The terrain library's classes: fills their class-table rows (replacing the object model's
// stand-ins for them) and the module table's terrain row (TerrainManager.h). Call before the
// classes are registered.
void RegisterTerrainClasses();
