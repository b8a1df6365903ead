using KavriEngine;

namespace Island
{
    // Keeps the camera at offset from the target (the object named targetName), looking at it,
    // easing after it as it moves.
    public class FollowCamera : MonoBehaviour
    {
        public string targetName = "Walker";
        public Vector3 offset = new Vector3(0, 7, -9);
        public float easing = 4.0f;

        private Transform target;

        void Start()
        {
            target = GameObject.Find(targetName).transform;
            transform.position = target.position + offset;
        }

        void LateUpdate()
        {
            if (target == null)
                return;
            Vector3 wanted = target.position + offset;
            transform.position = Vector3.Lerp(transform.position, wanted, Mathf.Clamp01(easing * Time.deltaTime));
            transform.LookAt(target.position + Vector3.up);
        }
    }
}
