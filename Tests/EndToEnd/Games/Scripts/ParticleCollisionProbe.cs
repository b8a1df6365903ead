using KavriEngine;

namespace ParticleTests
{
    // On its falling particle system: logs the first "OnParticleCollision" (which object, and the
    // collision events the system recorded against it), then destroys the system's object and the
    // floor at once (the floor's own message of the same pass is still to come) and quits the next
    // frame; quits anyway after 200 frames.
    public class ParticleCollisionProbe : MonoBehaviour
    {
        private int frames;
        private bool reported;

        // Game time steps by 0.02 s a frame: the particles reach the floor after about 23 frames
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
            ParticleSystem system = GetComponent<ParticleSystem>();
            ParticleCollisionEvent[] events = new ParticleCollisionEvent[16];
            int count = system.GetCollisionEvents(other, events);
            string text = "[ParticleCollision] from=" + other.name + " events=" + count;
            if (count > 0)
                text += " y=" + events[0].intersection.y.ToString("F2") + " normal.y=" +
                        events[0].normal.y.ToString("F2") + " falling=" + (events[0].velocity.y < 0) +
                        " collider=" + (events[0].collider != null ? events[0].collider.gameObject.name : "none");
            Debug.Log(text);
            DestroyImmediate(other);
            DestroyImmediate(gameObject);
        }

        void OnDestroy()
        {
            if (reported)
            {
                Debug.Log("[ParticleCollision] destroyed in the handler");
                Application.Quit();
            }
        }

        void Update()
        {
            if (++frames > 200)
            {
                Debug.Log("[ParticleCollision] none");
                Application.Quit();
            }
        }
    }
}
