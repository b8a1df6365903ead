using KavriEngine;

namespace ParticleTests
{
    // Drives its object's particle system from script in the running player: emits, moves the
    // particles through SetParticles, reads them back a frame later (after the frame's update),
    // then quits. The system has no speed and no gravity, so only the script moves them.
    public class ParticleProbe : MonoBehaviour
    {
        private ParticleSystem system;
        private int frames;

        void Start()
        {
            system = GetComponent<ParticleSystem>();
            system.Emit(5);
            Debug.Log("[Particles] emitted=" + system.particleCount + " alive=" + system.IsAlive());
        }

        void Update()
        {
            ++frames;
            if (frames == 2)
            {
                ParticleSystem.Particle[] particles = new ParticleSystem.Particle[system.particleCount];
                int count = system.GetParticles(particles);
                for (int i = 0; i < count; ++i)
                {
                    particles[i].position = new Vector3(i, 0, 0);
                    particles[i].size = 0.25f * (i + 1);
                }
                system.SetParticles(particles, count);
                Debug.Log("[Particles] set=" + count);
            }
            else if (frames == 4)
            {
                ParticleSystem.Particle[] read = new ParticleSystem.Particle[8];
                int count = system.GetParticles(read);
                // The storage order may change as particles die; report them sorted by x.
                System.Array.Sort(read, 0, count, new ByX());
                string text = "";
                for (int i = 0; i < count; ++i)
                    text += " (" + read[i].position.x.ToString("F2") + " " + read[i].size.ToString("F2") + ")";
                Debug.Log("[Particles] read=" + count + text);
                Application.Quit();
            }
            else if (frames > 100)
                Application.Quit();
        }

        class ByX : System.Collections.Generic.IComparer<ParticleSystem.Particle>
        {
            public int Compare(ParticleSystem.Particle a, ParticleSystem.Particle b)
            {
                return a.position.x.CompareTo(b.position.x);
            }
        }
    }
}
