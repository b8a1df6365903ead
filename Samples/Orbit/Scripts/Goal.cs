using KavriEngine;

namespace Orbit
{
    // A scoring zone (a trigger): the first time the ball rolls in during a round it tells the
    // scoreboard and its gold strip goes dark, so the player sees which goals are left.
    public class Goal : MonoBehaviour
    {
        private static readonly Color Spent = new Color(0.25f, 0.22f, 0.18f, 1.0f);

        private Scoreboard board;
        private bool scored;

        void Start()
        {
            board = GameObject.Find("Director").GetComponent<Scoreboard>();
        }

        private void OnTriggerEnter(Collider other)
        {
            if (scored || other.GetComponent<Roller>() == null || !board.Score(gameObject.name))
                return;
            scored = true;
            GetComponent<Renderer>().material.color = Spent;
        }
    }
}
