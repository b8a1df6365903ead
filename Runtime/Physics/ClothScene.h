#pragma once
// The physics manager's separate cloth scene and the frame's cloth hook. The scene is made on
// first use with the physics manager's gravity and the kit's job dispatcher; the hook releases it
// once it holds no cloth, and the kit's shutdown releases it with every cloth still in it.
namespace PhysicsKit
{
class ClothScene;
}

// The cloth scene, created on first use; null while the kit is not started.
PhysicsKit::ClothScene* GetClothScene();
// The scene when it exists (never creates it).
PhysicsKit::ClothScene* GetClothSceneIfExists();
// Releases the scene itself, which then holds no cloth (ReleaseClothScene releases them first).
void DestroyClothScene();

// --- The frame's cloth work (ClothSceneUpdate.cpp) ---
// Releases the kit cloth of every cloth in the scene, then the scene.
void ReleaseClothScene();
// Once per frame before rendering: skins every renderer that carries a cloth (handing the pose
// to its cloth), simulates the cloth scene with the frame's delta time while the world plays,
// and writes every cloth's particles back into its renderer. A scene without cloths is released.
void UpdateCloth();
// The same with the delta time given (UpdateCloth takes the time manager's).
void UpdateClothWithDeltaTime(float dt);
