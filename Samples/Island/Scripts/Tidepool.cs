using KavriEngine;

namespace Island
{
    // The tide pool, a 2D mini-game: pebbles (2D rigid bodies) drop one after another from
    // firstDropSeconds on, and the player catches them on a paddle moved with the left and right
    // arrows (a kinematic 2D body). A pebble that lands on the paddle is caught, one that falls
    // past it is lost; returnAfterSeconds after the last the walker goes back to the island with
    // the catch.
    public class Tidepool : MonoBehaviour
    {
        public float paddleSpeed = 7.0f;
        public float paddleReach = 4.0f;
        public float firstDropSeconds = 1.0f;
        public float dropEverySeconds = 1.2f;
        public float returnAfterSeconds = 1.5f;

        private Rigidbody2D paddle;
        // The children of "Pebbles", inactive until dropped.
        private GameObject[] pebbles;

        private int dropped;
        private int caught;
        private int lost;
        private float nextDrop;
        // When the last pebble was caught or lost (-1 before), and whether the island is loading.
        private float doneAt = -1;
        private bool returning;

        void Start()
        {
            Voyage.visitedTidepool = true;
            nextDrop = firstDropSeconds;
            paddle = GameObject.Find("Paddle").GetComponent<Rigidbody2D>();
            Transform holder = GameObject.Find("Pebbles").transform;
            pebbles = new GameObject[holder.childCount];
            for (int i = 0; i < pebbles.Length; i++)
                pebbles[i] = holder.GetChild(i).gameObject;
            Log.Line("tidepool", pebbles.Length + " pebbles to catch");
        }

        void FixedUpdate()
        {
            float move = Input.GetAxisRaw("Horizontal") * paddleSpeed * Time.fixedDeltaTime;
            float x = Mathf.Clamp(paddle.position.x + move, -paddleReach, paddleReach);
            paddle.MovePosition(new Vector2(x, paddle.position.y));
        }

        void Update()
        {
            if (dropped < pebbles.Length && Time.timeSinceLevelLoad >= nextDrop)
            {
                pebbles[dropped].SetActive(true);
                ++dropped;
                nextDrop += dropEverySeconds;
            }
            if (returning || caught + lost < pebbles.Length)
                return;
            if (doneAt < 0)
            {
                doneAt = Time.timeSinceLevelLoad;
                Voyage.pebbles += caught;
                Log.Line("tidepool", "caught " + caught + " of " + pebbles.Length + " pebbles");
            }
            if (Time.timeSinceLevelLoad < doneAt + returnAfterSeconds)
                return;
            returning = true;
            Log.Line("tidepool", "back to the island");
            Application.LoadLevel("Island");
        }

        public void Caught(GameObject pebble)
        {
            ++caught;
            Log.Line("tidepool", "caught '" + pebble.name + "' at " + Time.timeSinceLevelLoad.ToString("F1") +
                                     " s, the paddle at x " + paddle.position.x.ToString("F1"));
        }

        public void Lost(GameObject pebble)
        {
            ++lost;
            Log.Line("tidepool", "lost '" + pebble.name + "' at " + Time.timeSinceLevelLoad.ToString("F1") +
                                     " s, the paddle at x " + paddle.position.x.ToString("F1"));
        }
    }
}
