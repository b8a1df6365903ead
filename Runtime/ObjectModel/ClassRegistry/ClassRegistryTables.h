#pragma once
// The object model's start-up and clean-up of the class registry's process-wide tables (the
// class map, the name map, the derived-from matrix and the registered-class set). Called by the
// object model's start-up step; the registry creates its tables on first use if they do not
// exist yet.

void CreateClassRegistryTables();
void DestroyClassRegistryTables();
