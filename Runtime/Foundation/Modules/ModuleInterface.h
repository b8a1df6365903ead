#pragma once
// The module interface registry. Optional modules (physics, 2D physics, audio, animation,
// terrain, text, particles, realtime GI, occlusion culling) are reached through abstract
// interface classes: a module creates its implementation when it registers and publishes it
// here; users ask the registry and treat null as "module absent".
//
// The registry does not own the objects. Set functions run on the main thread during module
// registration (and, for modules that shut down, with null at their clean-up); get functions
// are read without locks afterwards.
//
// The interfaces' operations belong to their modules. The scripting API's random generator,
// also reached through a getter, is GetScriptingRand in Math/Random.h.

class IAnimation;
class IAnimationStateNetworkProvider;
class IAudio;
class IClusterRenderer;
class IEnlighten;
class INetwork;
class IParticleSystem;
class IPhysics;
class IPhysics2D;
class IRaycast;
class ITerrainManager;
class ITerrainPhysics;
class ITextRendering;
class IUmbra;

IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);

// Legacy networking reads and writes legacy animation states through it; the legacy Animation
// class publishes it while its class is initialised.
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);

IAudio* GetIAudio();
void SetIAudio(IAudio* audio);

// Nobody in the player publishes this one; it stays null.
IClusterRenderer* GetIClusterRenderer();
void SetIClusterRenderer(IClusterRenderer* renderer);

// Realtime GI's (IEnlighten.h), published by the GI module's start-up.
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* enlighten);

// Nobody in the player publishes this one; it stays null.
INetwork* GetINetwork();
void SetINetwork(INetwork* network);

IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* particleSystem);

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);

IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics2D);

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* raycast);

ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrainManager);

ITerrainPhysics* GetITerrainPhysics();
void SetITerrainPhysics(ITerrainPhysics* terrainPhysics);

ITextRendering* GetITextRendering();
void SetITextRendering(ITextRendering* textRendering);

IUmbra* GetIUmbra();
void SetIUmbra(IUmbra* umbra);
