using KavriEngine;

namespace InputTests
{
    // Mouse-look: the camera locks the cursor and turns by "Mouse X" (yaw) and "Mouse Y" (pitch,
    // upward movement looks up), 10 degrees per unit of axis. Logs "look: locked" once the lock
    // holds, and the camera's rotation as the transform reads it back whenever it changed.
    public class MouseLook : MonoBehaviour
    {
        const float DegreesPerUnit = 10.0f;
        float yaw;
        float pitch;
        bool reportedLock;

        void Update()
        {
            if (Cursor.lockState != CursorLockMode.Locked)
                Cursor.lockState = CursorLockMode.Locked;
            if (!reportedLock && Cursor.lockState == CursorLockMode.Locked)
            {
                reportedLock = true;
                Debug.Log("look: locked");
            }
            float x = Input.GetAxis("Mouse X"), y = Input.GetAxis("Mouse Y");
            if (x == 0.0f && y == 0.0f)
                return;
            yaw += x * DegreesPerUnit;
            pitch -= y * DegreesPerUnit;
            transform.rotation = Quaternion.Euler(pitch, yaw, 0.0f);
            Vector3 angles = transform.eulerAngles;
            Debug.Log("look: yaw " + angles.y.ToString("F2") + " pitch " + angles.x.ToString("F2"));
        }
    }
}
