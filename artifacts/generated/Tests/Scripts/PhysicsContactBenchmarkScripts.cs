using KavriEngine;

namespace KavriBindingTests
{
    // The receiver of the contact dispatch benchmark: counts the "OnCollisionStay" messages that
    // arrive with their Collision.
    public class StayCounter : MonoBehaviour
    {
        public static int stays;

        void OnCollisionStay(Collision collision)
        {
            if (collision != null)
                ++stays;
        }
    }
}
