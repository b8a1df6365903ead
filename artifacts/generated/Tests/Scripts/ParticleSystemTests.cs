using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Particle systems as scripts drive them: their particles in and out, their start values and
    // playback, and their renderer.
    public static class ParticleSystemTests
    {
        static ParticleSystem.Particle Make(float x, float lifetime, float startLifetime, float size)
        {
            ParticleSystem.Particle p = new ParticleSystem.Particle();
            p.position = new Vector3(x, 2, 3);
            p.velocity = new Vector3(0, 1, 0);
            p.lifetime = lifetime;
            p.startLifetime = startLifetime;
            p.size = size;
            p.color = new Color32(10, 20, 30, 255);
            p.randomSeed = 77;
            return p;
        }

        // Three records in: the one whose lifetime is past its start lifetime is lowered in the
        // caller's array, the dead one is dropped; then out into a short array, a long one (its tail
        // kept) and with a size outside the array.
        public static string SetAndGetParticles()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleSystem ps = holder.AddComponent<ParticleSystem>();
            ParticleSystem.Particle[] given = { Make(1, 10, 4, 0.5f), Make(2, -1, 4, 1), Make(3, 2, 4, 2) };
            ps.SetParticles(given, -1);
            string seen = ps.particleCount + " " + Scene.Text(given[0].lifetime);
            ParticleSystem.Particle[] one = new ParticleSystem.Particle[1];
            seen += " " + ps.GetParticles(one) + " " + Scene.Text(one[0].position) + " " + Scene.Text(one[0].lifetime);
            ParticleSystem.Particle[] many = new ParticleSystem.Particle[4];
            many[3] = Make(9, 9, 9, 9);
            int count = ps.GetParticles(many);
            seen += " " + count;
            for (int i = 0; i < count; ++i)
                seen += " " + Scene.Text(many[i].position.x) + "/" + Scene.Text(many[i].size) + "/" +
                        many[i].color.g + "/" + many[i].randomSeed;
            seen += " tail " + Scene.Text(many[3].position.x);
            ps.SetParticles(given, 1);
            seen += " " + ps.particleCount;
            ps.SetParticles(given, 0);
            seen += " " + ps.particleCount;
            Object.DestroyImmediate(holder);
            return seen;
        }

        // Start values and settings as stored; the colour goes through bytes.
        public static string Properties()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleSystem ps = holder.AddComponent<ParticleSystem>();
            ps.simulationSpace = ParticleSystemSimulationSpace.World;
            string seen = ((int)ps.simulationSpace).ToString();
            ps.simulationSpace = ParticleSystemSimulationSpace.Local;
            seen += " " + (int)ps.simulationSpace;
            ps.startColor = new Color(2, -1, 0.5f, 1);
            Color c = ps.startColor;
            seen += " " + Scene.Text(c.r) + " " + Scene.Text(c.g) + " " + Scene.Text(c.b * 255) + " " + Scene.Text(c.a);
            ps.playbackSpeed = -2;
            ps.startSize = 3;
            ps.startLifetime = 7;
            ps.emissionRate = 12;
            ps.maxParticles = -5;
            ps.loop = false;
            ps.randomSeed = 4000000000;
            seen += " " + Scene.Text(ps.playbackSpeed) + " " + Scene.Text(ps.startSize) + " " +
                    Scene.Text(ps.startLifetime) + " " + Scene.Text(ps.emissionRate) + " " + ps.maxParticles + " " +
                    ps.loop + " " + ps.randomSeed;
            Object.DestroyImmediate(holder);
            return seen;
        }

        // Numbers that are no numbers are refused field by field and the values set before stay;
        // a time past the cycle is clamped into it; simulating NaN is refused and huge times
        // return; a stopped system whose values a script tried to spoil still dies out.
        public static string HostileValues()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleSystem ps = holder.AddComponent<ParticleSystem>();
            ps.startLifetime = 1;
            ps.startSpeed = 2;
            ps.startRotation = 0.5f;
            ps.emissionRate = 10;
            ps.time = 1;
            float[] hostile = { float.NaN, float.PositiveInfinity, float.NegativeInfinity };
            foreach (float value in hostile)
            {
                ps.startDelay = value;
                ps.startSpeed = value;
                ps.startSize = value;
                ps.startLifetime = value;
                ps.startRotation = value;
                ps.startColor = new Color(1, value, 1, 1);
                ps.playbackSpeed = value;
                ps.time = value;
                ps.emissionRate = value;
                ps.gravityModifier = value;
            }
            string seen = Scene.Text(ps.startDelay) + " " + Scene.Text(ps.startSpeed) + " " + Scene.Text(ps.startSize) +
                          " " + Scene.Text(ps.startLifetime) + " " + Scene.Text(ps.startRotation) + " " +
                          Scene.Text(ps.startColor.g) + " " + Scene.Text(ps.playbackSpeed) + " " + Scene.Text(ps.time) +
                          " " + Scene.Text(ps.emissionRate) + " " + Scene.Text(ps.gravityModifier);
            ps.time = 1e30f;
            seen += " " + Scene.Text(ps.time);
            ps.Simulate(float.NaN);
            ps.Simulate(1);
            ps.Simulate(1e7f, false);
            ps.Simulate(3e38f, false);
            seen += " " + (ps.particleCount > 0);
            ps.Stop();
            ps.Simulate(5, false);
            seen += " " + ps.particleCount;
            Object.DestroyImmediate(holder);
            return seen;
        }

        // Emitting counts and records, and simulate leaving the system paused.
        public static string EmitAndSimulate()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleSystem ps = holder.AddComponent<ParticleSystem>();
            ps.enableEmission = false;
            ps.Emit(3);
            ps.Emit(-4);
            ps.Emit(Make(0, 5, 5, 1));
            ps.Emit(Make(0, 0, 5, 1));
            string seen = ps.particleCount + " " + ps.IsAlive();
            ps.Simulate(1);
            seen += " " + ps.isPaused + " " + ps.isPlaying;
            ps.Clear();
            seen += " " + ps.particleCount;
            Object.DestroyImmediate(holder);
            return seen;
        }

        public static string RendererSettings()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            holder.AddComponent<ParticleSystem>();
            ParticleSystemRenderer renderer = holder.GetComponent<ParticleSystemRenderer>();
            if (renderer == null)
                renderer = holder.AddComponent<ParticleSystemRenderer>();
            renderer.renderMode = ParticleSystemRenderMode.Stretch;
            renderer.lengthScale = 3;
            renderer.velocityScale = 0.5f;
            renderer.cameraVelocityScale = 0.25f;
            renderer.maxParticleSize = -1;
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { Vector3.zero, Vector3.right, Vector3.up };
            mesh.triangles = new int[] { 0, 1, 2 };
            renderer.mesh = mesh;
            string seen = renderer.renderMode + " " + Scene.Text(renderer.lengthScale) + " " +
                          Scene.Text(renderer.velocityScale) + " " + Scene.Text(renderer.cameraVelocityScale) + " " +
                          Scene.Text(renderer.maxParticleSize) + " " + (renderer.mesh == mesh);
            renderer.mesh = null;
            seen += " " + (renderer.mesh == null);
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(mesh);
            return seen;
        }

        public static string ParticlesOfADestroyedSystem()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleSystem ps = holder.AddComponent<ParticleSystem>();
            Object.DestroyImmediate(holder);
            ps.GetParticles(new ParticleSystem.Particle[2]);
            return "no exception";
        }

        public static string CollisionEventsOfAnObjectWithoutAny()
        {
            GameObject holder = Scene.CreateGameObject("Sparks");
            ParticleSystem ps = holder.AddComponent<ParticleSystem>();
            ParticleCollisionEvent[] events = new ParticleCollisionEvent[3];
            string seen = ps.GetSafeCollisionEventSize() + " " + ps.GetCollisionEvents(holder, events) + " " +
                          ps.safeCollisionEventSize;
            try
            {
                ps.GetCollisionEvents(null, events);
            }
            catch (NullReferenceException)
            {
                seen += " null game object refused";
            }
            Object.DestroyImmediate(holder);
            return seen;
        }
    }
}
