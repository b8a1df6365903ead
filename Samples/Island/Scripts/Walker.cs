using KavriEngine;

namespace Island
{
    // The player's character: the arrow keys or WASD walk it across the island (up is away from
    // the camera, north), Space jumps, and it turns to face where it walks. It moves through a
    // character controller, so it climbs small steps and stops at trees and rocks, and it pushes
    // the loose rigid bodies it walks into along the ground. Fallen into the sea (below seaLevel)
    // it throws a splash there and comes back to where it started. Its Animator (the
    // "Island/Walker" controller) plays the body's idle breath, its stride while it walks and its
    // stretch in the air, from the speed and the grounded flag this script sets.
    public class Walker : MonoBehaviour
    {
        public float speed = 4.0f;
        public float jumpSpeed = 5.0f;
        public float gravity = 12.0f;
        public float seaLevel = -2.0f;
        // The speed a pushed body is given, in metres a second.
        public float pushSpeed = 2.0f;

        private CharacterController body;
        private Vector3 start;
        private float rise;
        private Rigidbody lastPushed;
        private Animator animator;
        private bool strode;
        private Splash splash;

        void Start()
        {
            body = GetComponent<CharacterController>();
            start = transform.position;
            animator = GetComponent<Animator>();
            GameObject sea = GameObject.Find("Splash");
            splash = sea != null ? sea.GetComponent<Splash>() : null;
        }

        void Update()
        {
            Vector3 walk = new Vector3(Input.GetAxisRaw("Horizontal"), 0, Input.GetAxisRaw("Vertical"));
            if (walk.sqrMagnitude > 1)
                walk.Normalize();
            if (walk.sqrMagnitude > 0)
                transform.rotation = Quaternion.LookRotation(walk);
            if (body.isGrounded)
                rise = Input.GetButtonDown("Jump") ? jumpSpeed : -1.0f;
            else
                rise -= gravity * Time.deltaTime;
            body.Move((walk * speed + Vector3.up * rise) * Time.deltaTime);
            Animate(walk.magnitude * speed);
            if (transform.position.y < seaLevel)
            {
                if (splash != null)
                    splash.Throw(transform.position);
                transform.position = start;
                rise = 0;
                Log.Line("walker", "fell into the sea: back on the beach");
            }
        }

        private void Animate(float groundSpeed)
        {
            if (animator == null)
                return;
            animator.SetFloat("Speed", groundSpeed);
            animator.SetBool("Grounded", body.isGrounded);
            if (!strode && animator.GetCurrentAnimatorStateInfo(0).IsName("Walk"))
            {
                strode = true;
                Log.Line("walker", "the Animator plays the stride");
            }
        }

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            Rigidbody pushed = hit.rigidbody;
            // Only what the walker meets side on: bodies it stands on stay where they are.
            if (pushed == null || pushed.isKinematic || hit.moveDirection.y < -0.3f)
                return;
            Vector3 along = new Vector3(hit.moveDirection.x, 0, hit.moveDirection.z);
            pushed.velocity = along.normalized * pushSpeed + Vector3.up * pushed.velocity.y;
            if (pushed == lastPushed)
                return;
            lastPushed = pushed;
            Log.Line("walker", "pushed '" + pushed.gameObject.name + "'");
        }
    }
}
