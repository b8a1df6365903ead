using KavriEngine;

namespace Orbit
{
    // Counts the seconds of play on the screen's GUI text, once a second.
    public class ScoreLabel : MonoBehaviour
    {
        public string prefix = "Seconds: ";

        private GUIText label;
        private int shown = -1;

        void Start()
        {
            label = GetComponent<GUIText>();
        }

        void Update()
        {
            int seconds = (int)Time.time;
            if (label == null || seconds == shown)
                return;
            shown = seconds;
            label.text = prefix + seconds;
        }
    }
}
