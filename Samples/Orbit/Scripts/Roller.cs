using KavriEngine;

namespace Orbit
{
    // The ball the player steers: the arrow keys or WASD (the "Horizontal" and "Vertical" axes,
    // read raw: a held key pushes with the whole force at once) push it across the ground; a hard
    // enough knock against anything rings its audio source. A ball that rolls off the edge and
    // falls below fallLimit comes back, still, to where it started. In batch mode the sample's
    // scripted demo presses the keys (the player's "-replay-input").
    public class Roller : Lifecycle
    {
        public float force = 6.0f;
        // The least speed of impact (metres a second) that rings the knock.
        public float knockSpeed = 1.0f;
        // The height below which the ball counts as lost.
        public float fallLimit = -5.0f;

        private Rigidbody body;
        private AudioSource knock;
        // The ball's velocity before the physics step: the collision messages come after the
        // step has already resolved the contact, so the speed of impact is measured against this.
        private Vector3 velocityBefore;
        private Vector3 start;

        protected override void Start()
        {
            base.Start();
            body = GetComponent<Rigidbody>();
            knock = GetComponent<AudioSource>();
            start = body.position;
        }

        private void FixedUpdate()
        {
            if (body.position.y < fallLimit)
            {
                body.position = start;
                body.velocity = Vector3.zero;
                body.angularVelocity = Vector3.zero;
                Log("the ball fell off the edge: back at the start");
            }
            Vector2 steering = new Vector2(Input.GetAxisRaw("Horizontal"), Input.GetAxisRaw("Vertical"));
            if (steering.x != 0 || steering.y != 0)
                body.AddForce(new Vector3(steering.x, 0, steering.y) * force);
            velocityBefore = body.velocity;
        }

        private void OnCollisionEnter(Collision collision)
        {
            if (collision.contacts.Length == 0)
                return;
            // The speed towards the surface hit: rolling along the ground is no knock.
            float speed = Mathf.Abs(Vector3.Dot(velocityBefore, collision.contacts[0].normal));
            if (speed < knockSpeed)
                return;
            knock.Play();
            Log("knocked '" + collision.gameObject.name + "' at " + speed.ToString("F1") +
                " m/s; the knock plays: " + knock.isPlaying);
        }
    }
}
