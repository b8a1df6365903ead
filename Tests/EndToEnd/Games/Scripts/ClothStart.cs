using KavriEngine;

namespace PhysicsTests
{
    // Lets the cloth move from the second update on, once game time steps by the fixed 1/50 s:
    // the first frame's time step is the machine's start-up time, and a cloth that took it swung
    // (and came to rest) a little differently on every machine.
    public class ClothStart : MonoBehaviour
    {
        int m_Updates;

        void Update()
        {
            if (++m_Updates < 2)
                return;
            GetComponent<Cloth>().enabled = true;
            enabled = false;
        }
    }
}
