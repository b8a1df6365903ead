using KavriEngine;

// Three script classes whose execution orders run them in the opposite order to the one their
// objects are listed in, and whose fields refer to script components of other objects and of
// their own object, listed before and after them and in a cycle.
namespace Order
{
    public class Step : MonoBehaviour
    {
        public int rank;
        private bool updated;

        void Awake()
        {
            Debug.Log("[Order] " + GetType().Name + " Awake");
        }

        void Update()
        {
            if (updated)
                return;
            updated = true;
            Debug.Log("[Order] " + GetType().Name + " first Update");
            Report();
        }

        protected virtual void Report() {}

        public static string Describe(Step step)
        {
            return step == null ? "null" : step.GetType().Name + " " + step.rank + " on " + step.gameObject.name;
        }
    }

    public class First : Step
    {
        public Last follower;
    }

    public class Second : Step {}

    public class Last : Step
    {
        public First leader;
        public Second partner;
        public Last self;
        public Second[] others;
        public First nobody;

        protected override void Report()
        {
            Debug.Log("[Order] leader " + Describe(leader) + " follows this: " + (leader.follower == this) +
                      ", partner " + Describe(partner) + ", self is this: " + (self == this) + ", others " +
                      others.Length + ": " + Describe(others.Length > 0 ? others[0] : null) + ", nobody " +
                      Describe(nobody));
            Application.Quit();
        }
    }
}
