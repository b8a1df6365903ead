using KavriEngine;

namespace InputTests
{
    // Logs what the player's input gives scripts, one "input:" line per happening: keys going
    // down, mouse buttons with the pointer's position, both buttons held at once, the wheel, the
    // text typed and the smoothed "Horizontal" axis once it is under way.
    public class InputProbe : MonoBehaviour
    {
        bool reportedBothButtons;
        bool reportedAxis;

        void Update()
        {
            if (Input.GetKeyDown(KeyCode.Space))
                Debug.Log("input: space down");
            if (Input.GetKeyDown("right"))
                Debug.Log("input: right down");
            if (!reportedAxis && Input.GetAxis("Horizontal") > 0.0f)
            {
                reportedAxis = true;
                Debug.Log("input: horizontal rises");
            }
            for (int button = 0; button < 3; ++button)
                if (Input.GetMouseButtonDown(button))
                {
                    Vector3 position = Input.mousePosition;
                    Debug.Log("input: mouse " + button + " down at " + position.x + " " + position.y + " " +
                              position.z);
                }
            if (!reportedBothButtons && Input.GetMouseButton(0) && Input.GetMouseButton(2))
            {
                reportedBothButtons = true;
                Debug.Log("input: two buttons held");
            }
            if (Input.GetMouseButtonUp(0))
                Debug.Log("input: mouse 0 up at " + Input.mousePosition.x + " " + Input.mousePosition.y);
            Vector2 scroll = Input.mouseScrollDelta;
            if (scroll.y != 0.0f || scroll.x != 0.0f)
                Debug.Log("input: scroll " + scroll.x + " " + scroll.y);
            if (Input.inputString.Length > 0)
                Debug.Log("input: typed [" + Input.inputString.Replace("\r", "\\r").Replace("\b", "\\b") + "]");
        }
    }
}
