using KavriEngine;

namespace Orbit
{
    // The scoring zone (a trigger): each time the ball rolls in, the score goes up by one and
    // shows on the screen's GUI text and on the message above the arena.
    public class Goal : Lifecycle
    {
        private int score;
        private GUIText scoreText;
        private TextMesh message;

        protected override void Start()
        {
            base.Start();
            scoreText = GameObject.Find("Score").GetComponent<GUIText>();
            message = GameObject.Find("Message").GetComponent<TextMesh>();
            Log("the goal starts at score " + score + " with " + Demo.Steerer + " steering");
        }

        private void OnTriggerEnter(Collider other)
        {
            if (other.GetComponent<Roller>() == null)
                return;
            ++score;
            scoreText.text = "Score: " + score;
            message.text = "Goal!";
            Log("goal by " + Demo.Steerer + ": score " + score);
        }
    }
}
