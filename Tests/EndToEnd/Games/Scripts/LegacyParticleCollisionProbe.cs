using KavriEngine;

namespace ParticleTests
{
    // On the legacy emitter whose particles fall on the floor: logs its first "OnParticleCollision"
    // (which object, and whether a bounced particle now rises); logs its own destruction, which the
    // floor's handler causes, and quits. Quits anyway after 300 frames.
    public class LegacyParticleCollisionProbe : MonoBehaviour
    {
        private int frames;
        private bool reported;

        // Game time steps by 0.02 s a frame: the particles reach the floor after about ten frames
        // however fast the frames run.
        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void OnParticleCollision(GameObject other)
        {
            if (reported)
                return;
            reported = true;
            ParticleEmitter emitter = GetComponent<ParticleEmitter>();
            bool rising = false;
            foreach (Particle particle in emitter.particles)
                rising = rising || particle.velocity.y > 0;
            Debug.Log("[LegacyParticleCollision] from=" + other.name + " rising=" + rising);
        }

        void OnDestroy()
        {
            Debug.Log("[LegacyParticleCollision] emitter destroyed in a handler");
            Application.Quit();
        }

        void Update()
        {
            if (++frames > 300)
            {
                Debug.Log("[LegacyParticleCollision] none");
                Application.Quit();
            }
        }
    }

    // On the floor: logs its first "OnParticleCollision" (from the emitter's object) and destroys
    // that object at once, while more messages of the same pass are still queued.
    public class LegacyParticleFloorProbe : MonoBehaviour
    {
        private bool heard;

        void OnParticleCollision(GameObject other)
        {
            if (heard)
                return;
            heard = true;
            Debug.Log("[LegacyParticleCollision] floor from=" + other.name);
            DestroyImmediate(other);
        }
    }
}
