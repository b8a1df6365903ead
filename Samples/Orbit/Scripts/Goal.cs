using KavriEngine;

namespace Orbit
{
    // The scoring zone (a trigger): each time the ball rolls in, the score goes up by one and
    // shows on the screen's GUI text and on the message above the arena.
    public class Goal : Lifecycle
    {
        // How many times the arena has loaded in this run (a restart loads it again).
        private static int loads;
        private int score;
        private GUIText scoreText;
        private TextMesh message;

        protected override void Start()
        {
            base.Start();
            scoreText = GameObject.Find("Score").GetComponent<GUIText>();
            message = GameObject.Find("Message").GetComponent<TextMesh>();
            ++loads;
            Log("the goal starts at score " + score + " in load " + loads + " of the arena");
        }

        private void OnTriggerEnter(Collider other)
        {
            if (other.GetComponent<Roller>() == null)
                return;
            ++score;
            scoreText.text = "Score: " + score;
            message.text = "Goal!";
            Log("goal: score " + score);
        }
    }
}
