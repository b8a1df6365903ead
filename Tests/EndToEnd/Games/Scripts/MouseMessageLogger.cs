using KavriEngine;

namespace PickingTests
{
    // Logs the mouse messages its object hears ("[mouse] <object> <message>"): each message as it
    // comes, but OnMouseOver only the first time after OnMouseEnter and OnMouseDrag only the first
    // time after OnMouseDown, as they repeat every frame.
    public class MouseMessageLogger : MonoBehaviour
    {
        bool overSeen, dragSeen;

        void Log(string message)
        {
            Debug.Log("[mouse] " + name + " " + message);
        }

        void OnMouseEnter()
        {
            overSeen = false;
            Log("OnMouseEnter");
        }

        void OnMouseOver()
        {
            if (overSeen)
                return;
            overSeen = true;
            Log("OnMouseOver");
        }

        void OnMouseExit() { Log("OnMouseExit"); }

        void OnMouseDown()
        {
            dragSeen = false;
            Log("OnMouseDown");
        }

        void OnMouseDrag()
        {
            if (dragSeen)
                return;
            dragSeen = true;
            Log("OnMouseDrag");
        }

        void OnMouseUp() { Log("OnMouseUp"); }

        void OnMouseUpAsButton() { Log("OnMouseUpAsButton"); }
    }
}
