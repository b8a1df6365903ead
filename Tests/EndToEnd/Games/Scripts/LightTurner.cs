using KavriEngine;

namespace RealtimeGITests
{
    // Turns its light, in the game's second frame, to travel along (0.5, -0.866, 0): 60 degrees
    // below +X, so the side wall (facing -X) takes half the light it took and the back wall (facing
    // -Z) still none. Realtime GI then bounces half as much onto the back wall.
    public class LightTurner : MonoBehaviour
    {
        void Update()
        {
            if (Time.frameCount == 2)
                transform.rotation = Quaternion.LookRotation(new Vector3(0.5f, -0.8660254f, 0), Vector3.forward);
        }
    }
}
