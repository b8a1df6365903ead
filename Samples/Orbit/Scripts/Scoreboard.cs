using KavriEngine;

namespace Orbit
{
    // The arena's round: every goal in the scene scores once, and the round ends when all of them
    // have scored or when the clock, counting down from seconds of play, reaches zero. It shows the
    // score and the time left on the screen's GUI texts and the outcome on the message above the
    // arena; a restart (loading the level again) starts a new round.
    public class Scoreboard : Lifecycle
    {
        public float seconds = 60.0f;

        // How many times the arena has loaded in this run.
        private static int loads;
        private int score;
        private int goals;
        private int shownSeconds = -1;
        private bool over;
        private GUIText scoreText;
        private GUIText timerText;
        private TextMesh message;

        protected override void Start()
        {
            base.Start();
            scoreText = GameObject.Find("Score").GetComponent<GUIText>();
            timerText = GameObject.Find("Timer").GetComponent<GUIText>();
            message = GameObject.Find("Message").GetComponent<TextMesh>();
            goals = FindObjectsOfType<Goal>().Length;
            ++loads;
            Log("the arena's " + goals + " goals start at score " + score + " in load " + loads + " of the arena");
        }

        void Update()
        {
            if (over)
                return;
            float left = seconds - Time.timeSinceLevelLoad;
            if (left <= 0)
            {
                over = true;
                timerText.text = "Time: 0";
                message.text = "Time's up! Restart for a new round";
                Log("time is up at score " + score + " of " + goals);
                return;
            }
            int whole = Mathf.CeilToInt(left);
            if (whole == shownSeconds)
                return;
            shownSeconds = whole;
            timerText.text = "Time: " + whole;
        }

        // Counts the goal named while the round lasts; false once it is over.
        public bool Score(string goal)
        {
            if (over)
                return false;
            ++score;
            scoreText.text = "Score: " + score;
            Log("goal: score " + score + " ('" + goal + "')");
            if (score < goals)
            {
                message.text = "Goal! " + (goals - score) + " to go";
                return true;
            }
            over = true;
            string taken = Time.timeSinceLevelLoad.ToString("F1");
            message.text = "All " + goals + " goals in " + taken + " s!";
            Log("all " + goals + " goals scored in " + taken + " s");
            return true;
        }
    }
}
