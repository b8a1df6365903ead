using KavriEngine;

namespace DisplayTests
{
    // Activates the second display at start and says so, then says when ten frames have been
    // drawn since, so that the test looks at the screen once both windows show frames.
    public class SecondDisplay : MonoBehaviour
    {
        int frames;

        void Start()
        {
            Debug.Log("SecondDisplay displays " + Display.displays.Length);
            if (Display.displays.Length > 1)
                Display.displays[1].Activate();
        }

        void Update()
        {
            frames++;
            if (frames == 10)
                Debug.Log("SecondDisplay frames drawn");
        }
    }
}
