using KavriEngine;

namespace Orbit
{
    // Sizes the object's GUI text to a fraction of the screen's height, so it reads alike in a
    // small window and a large one; follows the screen when its size changes.
    public class ScreenScaledText : MonoBehaviour
    {
        public float heightFraction = 0.05f;

        private GUIText label;
        private int sizedFor = -1;

        void Start()
        {
            label = GetComponent<GUIText>();
        }

        void Update()
        {
            if (Screen.height == sizedFor)
                return;
            sizedFor = Screen.height;
            label.fontSize = Mathf.Max(8, Mathf.RoundToInt(Screen.height * heightFraction));
        }
    }
}
