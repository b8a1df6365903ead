using KavriEngine;

namespace Orbit
{
    // Lets the scene run for switchAfterSeconds of game time, then loads nextScene, or, when
    // there is none, removes itself and quits the game; with no time (0) the scene stays. The
    // Escape key quits the game in any scene. When the scene has a pulse, it reports
    // how many beats it counted. The game runs the director before the other scripts of each
    // frame (its execution order is lower), so it decides on the frame before anything moves.
    // For the scene's first steadyFrames frames game time advances by a fixed 1/50 second a frame
    // (Time.captureFramerate), whatever the machine's speed, so the opening frames always look
    // the same; after them the scene follows real time again. A count longer than the scene
    // holds game time steady up to the switch, so the next scene opens on the same frame of
    // every run.
    public class SceneDirector : Lifecycle
    {
        public string nextScene = "";
        public float switchAfterSeconds = 2.0f;
        public Pulse pulse;
        public int steadyFrames = 0;

        private bool done;

        // In Start, not Awake: the clocks of the first scene start again after its objects wake.
        protected override void Start()
        {
            base.Start();
            Time.captureFramerate = steadyFrames > 0 ? 50 : 0;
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
                Application.Quit();
                return;
            }
            if (done || switchAfterSeconds <= 0 || Time.timeSinceLevelLoad < switchAfterSeconds)
                return;
            done = true;
            string when = "after " + updateCount + " updates in scene '" + Application.loadedLevelName + "'";
            if (pulse != null)
                Log("the pulse of " + pulse.gameObject.name + " beat " + pulse.Beats + " times");
            if (nextScene.Length > 0)
            {
                Log(when + ": loading scene '" + nextScene + "'");
                Application.LoadLevel(nextScene);
                return;
            }
            Log(when + ": the last scene is done, quitting");
            Destroy(this);
            Application.Quit();
        }
    }
}
