using KavriEngine;

namespace Orbit
{
    // The scripted demo of the arena: until someone presses a key or a mouse button, it steers the
    // ball through a fixed table of steering steps (the same two values the arrow keys give the
    // "Horizontal" and "Vertical" axes) and the scene's director quits when its time is up. The
    // first key or button hands the ball to the player: the demo stops steering and removes the
    // director, so the game stays until the window closes. The handing over holds for the rest of
    // the run, a restarted level included.
    public class Demo : Lifecycle
    {
        // From each step's start (seconds since the level loaded) the demo steers with (x, y).
        // It waits a moment, rolls the ball up through the goal into the backstop, back down, and
        // lets it be.
        private static readonly float[] stepStarts = {0.0f, 1.0f, 2.6f, 3.4f};
        private static readonly Vector2[] stepSteering = {new Vector2(0, 0), new Vector2(0, 1), new Vector2(0, -1),
                                                          new Vector2(0, 0)};
        private static bool playerTookOver;

        public Vector2 Steering { get; private set; }
        public bool Driving { get { return !playerTookOver; } }
        // Who steers the ball now, for the game's log lines.
        public static string Steerer { get { return playerTookOver ? "the player" : "the demo"; } }

        protected override void Start()
        {
            base.Start();
            if (playerTookOver)
            {
                Log("the level starts again; the player keeps the ball");
                HandOver();
            }
            else
                Log("the demo steers the ball until a key is pressed");
        }

        private void Update()
        {
            if (playerTookOver)
                return;
            if (Input.anyKey)
            {
                playerTookOver = true;
                Log("a player took over: the demo stops and the game stays");
                HandOver();
                return;
            }
            float t = Time.timeSinceLevelLoad;
            int step = 0;
            while (step + 1 < stepStarts.Length && t >= stepStarts[step + 1])
                ++step;
            Steering = stepSteering[step];
        }

        private void HandOver()
        {
            Steering = Vector2.zero;
            SceneDirector director = GetComponent<SceneDirector>();
            if (director != null)
                Destroy(director);
            GameObject message = GameObject.Find("Message");
            if (message != null)
                message.GetComponent<TextMesh>().text = "Your turn";
        }
    }
}
