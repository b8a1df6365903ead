#pragma once
// What a NavMeshData asset asks of the navigation manager as it goes: every surface loaded from
// it is unloaded, so no tile outlives the asset's bytes. Defined beside the manager
// (NavMeshManager.cpp); nothing happens while there is no manager.
class NavMeshData;

void UnloadNavMeshDataEverywhere(const NavMeshData& data);
