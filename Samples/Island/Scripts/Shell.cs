using KavriEngine;

namespace Island
{
    // A shell on the beach: the walker picks it up by coming within reach; it plays the pick
    // sound (the clip "Sounds/Pick") where it lay, through a one-shot source, and is gone. Shells the voyage already
    // holds stay gone when the island loads again.
    public class Shell : MonoBehaviour
    {
        public float reach = 1.2f;
        public int index;

        private static int taken;

        // Every shell lies on the beach again (a restarted voyage).
        public static void PutAllBack() { taken = 0; }
        private Transform walker;
        private AudioClip pick;

        void Start()
        {
            if ((taken & (1 << index)) != 0)
            {
                gameObject.SetActive(false);
                return;
            }
            walker = GameObject.Find("Walker").transform;
            pick = Resources.Load<AudioClip>("Sounds/Pick");
        }

        void Update()
        {
            if (Vector3.Distance(walker.position, transform.position) > reach)
                return;
            taken |= 1 << index;
            ++Voyage.shells;
            AudioSource.PlayClipAtPoint(pick, transform.position);
            Log.Line("shell", "'" + gameObject.name + "' picked up: " + Voyage.shells + " shells");
            gameObject.SetActive(false);
        }
    }
}
