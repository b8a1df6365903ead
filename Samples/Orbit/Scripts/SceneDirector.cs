using KavriEngine;

namespace Orbit
{
    // Lets the scene run for switchAfterSeconds of real time (the wall clock, so a title shows
    // for as long on a slow machine as on a fast one), then loads nextScene, or, when there is
    // none, removes itself and quits the game; with no time (0) the scene stays. A frame that
    // takes longer than longestFrameSeconds counts as that long, so a machine too busy to draw
    // the opening frames at speed (or a window held still while it is dragged) still shows the
    // title for some thirty frames before it goes. Where the scene
    // is skippable, Return or Space (the "Submit" button) switches at once. The Escape key quits
    // the game in any scene. When the scene has a pulse, it reports how many beats it counted.
    // The game runs the director before the other scripts of each frame (its execution order is
    // lower), so it decides on the frame before anything moves. For the scene's first
    // steadyFrames frames game time advances by a fixed 1/50 second a frame
    // (Time.captureFramerate), whatever the machine's speed, so the opening frames always look
    // the same; after them the scene follows real time again. A skip pressed at a given game
    // time (as the player's "-replay-input" presses it) therefore lands on the same frame of
    // every run, and so does the next scene's opening.
    public class SceneDirector : Lifecycle
    {
        public string nextScene = "";
        public float switchAfterSeconds = 2.0f;
        public Pulse pulse;
        public int steadyFrames = 0;
        public bool skippable = false;

        private const float longestFrameSeconds = 0.1f;

        private bool done;
        private float lastRealtime;
        private float shownSeconds;

        // In Start, not Awake: the clocks of the first scene start again after its objects wake.
        protected override void Start()
        {
            base.Start();
            lastRealtime = Time.realtimeSinceStartup;
            Time.captureFramerate = steadyFrames > 0 ? 50 : 0;
            Samples.FrameClock.Begin();
        }

        void OnLevelWasLoaded(int level)
        {
            Log("level " + level + " '" + Application.loadedLevelName + "' loaded");
        }

        void Update()
        {
            updateCount++;
            if (updateCount == steadyFrames)
                Time.captureFramerate = 0;
            if (!done && Input.GetKeyDown("escape"))
            {
                done = true;
                Log("escape pressed in scene '" + Application.loadedLevelName + "': quitting");
                Log(Samples.FrameClock.Report());
                Application.Quit();
                return;
            }
            float now = Time.realtimeSinceStartup;
            shownSeconds += System.Math.Min(now - lastRealtime, longestFrameSeconds);
            lastRealtime = now;
            if (done || switchAfterSeconds <= 0)
                return;
            bool skipped = skippable && Input.GetButtonDown("Submit");
            if (!skipped && shownSeconds < switchAfterSeconds)
                return;
            done = true;
            string when = (skipped ? "skipped " : "") + "after " + updateCount + " updates in scene '" +
                          Application.loadedLevelName + "'";
            if (pulse != null)
                Log("the pulse of " + pulse.gameObject.name + " beat " + pulse.Beats + " times");
            if (nextScene.Length > 0)
            {
                Log(when + ": loading scene '" + nextScene + "'");
                Application.LoadLevel(nextScene);
                return;
            }
            Log(when + ": the last scene is done, quitting");
            Log(Samples.FrameClock.Report());
            Destroy(this);
            Application.Quit();
        }
    }
}
