using KavriEngine;

namespace Island
{
    // A crab that scuttles after the walker once it comes within sightRange, never leaving its
    // patch of beach (leash metres from home), and pinches when it reaches it: one health, then a
    // rest of pinchRest seconds. At no health left the walker is washed back to the beach whole.
    // It walks as a navigation mesh agent: the island's baked mesh takes it round the trees, the
    // hut and the campfire, and the driftwood log's obstacle carves a hole in it at run time that
    // its path bends round; its goal is renewed a few times a second.
    public class Crab : MonoBehaviour
    {
        public float sightRange = 6.0f;
        public float leash = 5.0f;
        public float pinchRest = 1.5f;

        public float replanEvery = 0.25f;

        private Transform walker;
        private AudioSource pinch;
        private NavMeshAgent agent;
        private Vector3 home;
        private float restUntil;
        private float replanAt;
        private bool saidChase;

        void Start()
        {
            walker = GameObject.Find("Walker").transform;
            pinch = GetComponent<AudioSource>();
            agent = GetComponent<NavMeshAgent>();
            home = transform.position;
        }

        // A ray over the navigation mesh from home towards the hut's corner crosses the driftwood
        // log: the log's obstacle has carved its hole by now, so the ray stops at the hole's edge.
        void SayWhereTheLogCuts()
        {
            NavMeshHit hit;
            if (NavMesh.Raycast(home, home + new Vector3(-3f, 0f, 0f), out hit, NavMesh.AllAreas))
            {
                string after = hit.distance.ToString("F1");
                Log.Line("crab", "the driftwood log's carving stops a ray from home after " + after + " m");
            }
            else
                Log.Line("crab", "a ray from home crosses the beach uncut");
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
            if (Time.time >= replanAt)
            {
                replanAt = Time.time + replanEvery;
                if (agent.SetDestination(goal) && chasing && !saidChase)
                {
                    saidChase = true;
                    Log.Line("crab", "chases the walker over the navigation mesh");
                    SayWhereTheLogCuts();
                }
            }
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
