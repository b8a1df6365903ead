using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The legacy particle components as scripts drive them: the emitter's settings and particles,
    // the animator's colour keys and the renderer's sheet.
    public static class LegacyParticleTests
    {
        static Particle Make(float x, float energy, float startEnergy)
        {
            Particle p = new Particle();
            p.position = new Vector3(x, 2, 3);
            p.velocity = new Vector3(0, 1, 0);
            p.energy = energy;
            p.startEnergy = startEnergy;
            p.size = 0.5f;
            p.rotation = 90;
            p.angularVelocity = 45;
            p.color = new Color(1, 0.5f, 0, 2);
            return p;
        }

        // Settings through the setters: negative sizes, energies and rates become 0; the rest as given.
        public static string EmitterSettings()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleEmitter emitter = holder.AddComponent<EllipsoidParticleEmitter>();
            emitter.minSize = -1;
            emitter.maxSize = 2;
            emitter.minEnergy = -1;
            emitter.maxEnergy = 4;
            emitter.minEmission = -3;
            emitter.maxEmission = 7;
            emitter.emitterVelocityScale = -1;
            emitter.worldVelocity = new Vector3(1, 2, 3);
            emitter.localVelocity = new Vector3(4, 5, 6);
            emitter.rndVelocity = new Vector3(7, 8, 9);
            emitter.useWorldSpace = false;
            emitter.rndRotation = true;
            emitter.angularVelocity = -30;
            emitter.rndAngularVelocity = -5;
            emitter.enabled = false;
            emitter.emit = false;
            string seen = Scene.Text(emitter.minSize) + " " + Scene.Text(emitter.maxSize) + " " +
                          Scene.Text(emitter.minEnergy) + " " + Scene.Text(emitter.maxEnergy) + " " +
                          Scene.Text(emitter.minEmission) + " " + Scene.Text(emitter.maxEmission) + " " +
                          Scene.Text(emitter.emitterVelocityScale) + " " + Scene.Text(emitter.worldVelocity) + " " +
                          Scene.Text(emitter.localVelocity) + " " + Scene.Text(emitter.rndVelocity) + " " +
                          emitter.useWorldSpace + " " + emitter.rndRotation + " " +
                          Scene.Text(emitter.angularVelocity) + " " + Scene.Text(emitter.rndAngularVelocity) + " " +
                          emitter.enabled + " " + emitter.emit;
            Object.DestroyImmediate(holder);
            return seen;
        }

        // Particles in and out: dead values dropped, start energy raised to the energy, angles and
        // colours through the engine's units; explicit and counted emission with their limit.
        public static string Particles()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleEmitter emitter = holder.AddComponent<EllipsoidParticleEmitter>();
            emitter.emit = false;
            emitter.particles = new Particle[] { Make(1, 5, 2), Make(2, 0, 1), Make(3, 1, 4) };
            Particle[] back = emitter.particles;
            string seen = emitter.particleCount + " " + back.Length;
            foreach (Particle p in back)
                seen += " " + Scene.Text(p.position.x) + "/" + Scene.Text(p.startEnergy) + "/" +
                        Scene.Text(p.rotation) + "/" + Scene.Text(p.angularVelocity) + "/" +
                        Scene.Text(p.color.g * 255) + "/" + Scene.Text(p.color.a);
            emitter.Emit(new Vector3(9, 9, 9), Vector3.up, 1, 3, Color.red, 180, 0);
            seen += " " + emitter.particleCount;
            emitter.Emit(4);
            seen += " " + emitter.particleCount;
            emitter.Emit(-4);
            seen += " " + emitter.particleCount;
            emitter.Simulate(0.5f);
            seen += " " + emitter.particleCount;
            emitter.ClearParticles();
            seen += " " + emitter.particleCount;
            Object.DestroyImmediate(holder);
            return seen;
        }

        // The animator's settings and its five colour keys (any other number is refused).
        public static string AnimatorSettings()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            holder.AddComponent<EllipsoidParticleEmitter>();
            ParticleAnimator animator = holder.AddComponent<ParticleAnimator>();
            animator.doesAnimateColor = false;
            animator.worldRotationAxis = new Vector3(0, 1, 0);
            animator.localRotationAxis = new Vector3(1, 0, 0);
            animator.sizeGrow = -0.5f;
            animator.rndForce = new Vector3(1, 1, 1);
            animator.force = new Vector3(0, -9, 0);
            animator.damping = 3;
            animator.autodestruct = true;
            string seen = animator.doesAnimateColor + " " + Scene.Text(animator.worldRotationAxis) + " " +
                          Scene.Text(animator.localRotationAxis) + " " + Scene.Text(animator.sizeGrow) + " " +
                          Scene.Text(animator.rndForce) + " " + Scene.Text(animator.force) + " " +
                          Scene.Text(animator.damping) + " " + animator.autodestruct;
            Color[] keys = animator.colorAnimation;
            seen += " " + keys.Length + " " + Scene.Text(keys[1].a * 255);
            animator.colorAnimation =
                new Color[] { Color.red, Color.green, Color.blue, new Color(2, -1, 0.5f, 1), Color.white };
            keys = animator.colorAnimation;
            seen += " " + Scene.Text(keys[3].r) + " " + Scene.Text(keys[3].g) + " " + Scene.Text(keys[3].b * 255);
            try
            {
                animator.colorAnimation = new Color[4];
            }
            catch (KavriException e)
            {
                seen += " [" + e.Message + "]";
            }
            try
            {
                animator.colorAnimation = null;
            }
            catch (NullReferenceException e)
            {
                seen += " " + e.Message;
            }
            Object.DestroyImmediate(holder);
            return seen;
        }

        // The renderer's settings and sheet: tiles raised to 1, a changed count rebuilding the rectangles,
        // rectangles given by script used as they are.
        public static string RendererSheet()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            holder.AddComponent<EllipsoidParticleEmitter>();
            ParticleRenderer renderer = holder.AddComponent<ParticleRenderer>();
            renderer.particleRenderMode = ParticleRenderMode.Stretch;
            renderer.lengthScale = 3;
            renderer.velocityScale = 0.5f;
            renderer.cameraVelocityScale = 0.25f;
            renderer.maxParticleSize = -1;
            renderer.uvAnimationCycles = -2;
            string seen = renderer.particleRenderMode + " " + Scene.Text(renderer.lengthScale) + " " +
                          Scene.Text(renderer.velocityScale) + " " + Scene.Text(renderer.cameraVelocityScale) + " " +
                          Scene.Text(renderer.maxParticleSize) + " " + Scene.Text(renderer.uvAnimationCycles) + " " +
                          renderer.uvTiles.Length;
            renderer.uvAnimationXTile = 0;
            seen += " " + renderer.uvAnimationXTile;
            renderer.uvAnimationXTile = 2;
            renderer.uvAnimationYTile = 2;
            Rect[] tiles = renderer.uvTiles;
            seen += " " + tiles.Length + " " + Scene.Text(tiles[0].y) + " " + Scene.Text(tiles[3].x);
            renderer.uvTiles =
                new Rect[] { new Rect(0, 0, 1, 1), new Rect(0.5f, 0.5f, 0.5f, 0.5f), new Rect(0, 0, 0.1f, 0.1f) };
            seen += " " + renderer.uvTiles.Length + " " + renderer.uvAnimationXTile;
            renderer.uvAnimationYTile = 1;
            seen += " " + renderer.uvTiles.Length;
            try
            {
                renderer.uvTiles = null;
            }
            catch (NullReferenceException e)
            {
                seen += " " + e.Message;
            }
            Object.DestroyImmediate(holder);
            return seen;
        }

        public static string EmitterOfADestroyedObject()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleEmitter emitter = holder.AddComponent<EllipsoidParticleEmitter>();
            Object.DestroyImmediate(holder);
            emitter.Emit(3);
            return "no exception";
        }
    }
}
