using KavriEngine;

namespace Island
{
    // A doorway to another scene: the walker stepping within reach opens it, and openSeconds
    // later the level named loads (the walker is through).
    public class Doorway : MonoBehaviour
    {
        public string level = "Tidepool";
        public float reach = 1.0f;
        public float openSeconds = 1.0f;

        private Transform walker;
        // When the door opened (-1 while shut).
        private float openedAt = -1;

        void Start()
        {
            walker = GameObject.Find("Walker").transform;
        }

        void Update()
        {
            if (openedAt < 0)
            {
                if (Vector3.Distance(walker.position, transform.position) > reach)
                    return;
                openedAt = Time.timeSinceLevelLoad;
                Log.Line("doorway", "the door opens to '" + level + "'");
                return;
            }
            if (Time.timeSinceLevelLoad < openedAt + openSeconds)
                return;
            openedAt = float.PositiveInfinity;
            Log.Line("doorway", "the walker goes through to '" + level + "'");
            Application.LoadLevel(level);
        }
    }
}
