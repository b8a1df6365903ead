#pragma once
// The core classes defined in layers above the object model. The core registration calls them
// in their place among the 79 (the order decides the order of the classes' initialise and
// clean-up callbacks), but their code lives with the layer that owns them; each such layer's
// registration function (RegisterSerializationCoreClasses, RegisterMonoCoreClasses, RegisterMeshesCoreClasses (mesh and
// sprite), RegisterShaderClasses, RegisterLightingCoreClasses, RegisterRenderingCoreClasses,
// RegisterDelayedCallClasses,
// RegisterPlayerManagerClasses, RegisterPlayerCoreClasses) puts its classes' RegisterClass_ functions here before
// RegisterAllCoreClasses runs. An empty entry leaves its class unregistered, so a program that stands on the object
// model alone has only the object model's classes. The texture family (the textures library, RegisterTextureClasses):
// every class derived from the texture base is handed in together, so that no stand-in derives from a texture base of
// another C++ type. An empty entry registers the stand-in (PlaceholderTextures).
struct TextureClassRegistrationHooks
{
    void (*registerTexture)();
    void (*registerTexture2D)();
    void (*registerRenderTexture)();
    void (*registerCubemap)();
    void (*registerTexture3D)();
    void (*registerSparseTexture)();
    void (*registerProceduralTexture)();
    void (*registerBaseVideoTexture)(); // registered with the audio module's classes
    void (*registerMovieTexture)();     // registered with the audio module's classes
    void (*registerWebCamTexture)();    // registered with the audio module's classes
};

// The renderer family (the renderers library, RegisterRenderersCoreClasses): the renderer base and
// every class derived from it are handed in together, so that no stand-in derives from a renderer
// base of another C++ type. The particle renderers are registered with the particle modules'
// classes. An empty entry registers the stand-in (PlaceholderRenderers).
struct RendererClassRegistrationHooks
{
    void (*registerRenderer)();
    void (*registerMeshRenderer)();
    void (*registerSkinnedMeshRenderer)();
    void (*registerSpriteRenderer)();
    void (*registerBillboardRenderer)();
    void (*registerLineRenderer)();
    void (*registerTrailRenderer)();
    void (*registerParticleSystemRenderer)(); // registered with the particle system module's classes
    void (*registerParticleRenderer)();       // registered with the legacy particle module's classes
    // The mesh filter and the level-of-detail group, which hand meshes and levels to renderers.
    void (*registerMeshFilter)();
    void (*registerLODGroup)();
};

struct CoreClassRegistrationHooks
{
    void (*registerTimeManager)(); // the player
    // The delayed-call manager (its own library above the time manager it reads).
    void (*registerDelayedCallManager)();
    void (*registerPlayerSettings)();  // the player
    void (*registerBuildSettings)();   // the player
    void (*registerMonoManager)();     // the scripting host
    void (*registerMonoBehaviour)();   // the scripting host; empty: a stand-in class
    void (*registerMonoScript)();      // the scripting host; empty: a stand-in class
    void (*registerResourceManager)(); // the persistence side of serialization
    void (*registerPreloadData)();     // the persistence side of serialization
    // The run-on-load manager (the scripting host; empty: a stand-in class).
    void (*registerRuntimeInitializeOnLoadManager)();
    // The remote screen module's class (the platform layer; empty: a stand-in class),
    // registered with the module's classes rather than among the core ones.
    void (*registerNScreenBridge)();
    TextureClassRegistrationHooks textures;
    RendererClassRegistrationHooks renderers;
    // The mesh asset (the meshes library; empty: a stand-in class).
    void (*registerMesh)();
    // The shader asset, compute shader and shader variant collection (the shaders library,
    // RegisterShaderClasses; empty: stand-in classes).
    void (*registerShader)();
    void (*registerComputeShader)();
    void (*registerShaderVariantCollection)();
    // The shader name manager in global slot 4 (the shaders library; empty: a stand-in class).
    void (*registerScriptMapper)();
    // The material and the procedural material derived from it (the shaders library,
    // RegisterShaderClasses; empty: stand-in classes). Handed in together, so that the
    // procedural material derives from the material class in use.
    void (*registerMaterial)();
    void (*registerProceduralMaterial)();
    // The sprite asset (the meshes library; empty: a stand-in class).
    void (*registerSprite)();
    // The light and the light-probe asset (the lighting library; empty: stand-in classes).
    void (*registerLight)();
    void (*registerLightProbes)();
    // The camera, the quality, render and graphics settings and the skybox and projector
    // components (the rendering library, RegisterRenderingCoreClasses; empty: stand-in classes).
    void (*registerCamera)();
    void (*registerQualitySettings)();
    // Flares and halos (the rendering library; empty: stand-in classes).
    void (*registerFlare)();
    void (*registerHalo)();
    void (*registerLensFlare)();
    void (*registerFlareLayer)();
    void (*registerHaloLayer)();
    void (*registerHaloManager)();
    // The reflection probe (the rendering library; empty: a stand-in class).
    void (*registerReflectionProbe)();
    // The occlusion portal and area (the rendering library; empty: stand-in classes).
    void (*registerOcclusionPortal)();
    void (*registerOcclusionArea)();
    // The render settings, skybox and projector (the rendering library; empty: stand-in classes).
    // The graphics settings have only their stand-in until the rendering library builds them.
    void (*registerRenderSettings)();
    void (*registerSkybox)();
    void (*registerProjector)();
};

// The table the core registration reads; the layers above fill their own entries in place.
CoreClassRegistrationHooks& GetCoreClassRegistrationHooks();
