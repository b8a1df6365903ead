using KavriEngine;

namespace KavriTests
{
    // The fields of a script that clips animate: floats and references to engine objects bind,
    // a reference to a script class, an array, a text and fields that are not stored do not.
    public class AnimatedFields : MonoBehaviour
    {
        public float speed;
        public Transform target;
        public AnimatedFields partner;
        public Transform[] targets;
        public string label;
        [SerializeField] private Transform kept;
        [System.NonSerialized] public Transform hidden;
        public static Transform shared;

        public Transform Kept { get { return kept; } }
    }
}
