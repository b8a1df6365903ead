using KavriEngine;

namespace PickingTests
{
    // On each click, casts a ray from the main camera through the mouse position and logs the name
    // of the game object it meets first ("pick <click number>: <name>", or "... nothing").
    public class PickingProbe : MonoBehaviour
    {
        int clicks;

        void Update()
        {
            if (!Input.GetMouseButtonDown(0))
                return;
            ++clicks;
            Camera eye = Camera.main;
            if (eye == null)
            {
                Debug.Log("pick " + clicks + ": no main camera");
                return;
            }
            Ray ray = eye.ScreenPointToRay(Input.mousePosition);
            RaycastHit hit;
            if (Physics.Raycast(ray, out hit, 100.0f))
                Debug.Log("pick " + clicks + ": " + hit.collider.gameObject.name);
            else
                Debug.Log("pick " + clicks + ": nothing");
        }
    }
}
