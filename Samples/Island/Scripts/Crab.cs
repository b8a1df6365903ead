using KavriEngine;

namespace Island
{
    // A crab that scuttles after the walker once it comes within sightRange, never leaving its
    // patch of beach (leash metres from home), and pinches when it reaches it: one health, then a
    // rest of pinchRest seconds. At no health left the walker is washed back to the beach whole.
    public class Crab : MonoBehaviour
    {
        public float speed = 1.6f;
        public float sightRange = 6.0f;
        public float leash = 5.0f;
        public float pinchRest = 1.5f;

        private Transform walker;
        private AudioSource pinch;
        private Vector3 home;
        private float restUntil;

        void Start()
        {
            walker = GameObject.Find("Walker").transform;
            pinch = GetComponent<AudioSource>();
            home = transform.position;
        }

        void Update()
        {
            Vector3 towards = walker.position - transform.position;
            towards.y = 0;
            bool chasing = towards.magnitude < sightRange;
            Vector3 goal = chasing ? walker.position : home;
            goal.y = home.y;
            if ((goal - home).magnitude > leash)
                goal = home + (goal - home).normalized * leash;
            transform.position = Vector3.MoveTowards(transform.position, goal, speed * Time.deltaTime);
            if (!chasing || towards.magnitude > 0.9f || Time.time < restUntil)
                return;
            restUntil = Time.time + pinchRest;
            pinch.Play();
            --Voyage.health;
            Log.Line("crab", "pinched the walker: health " + Voyage.health);
            if (Voyage.health > 0)
                return;
            Voyage.health = Voyage.FullHealth;
            walker.position = GameObject.Find("Beach Start").transform.position;
            Log.Line("crab", "the walker is washed back to the beach");
        }
    }
}
