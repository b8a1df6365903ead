using KavriEngine;

namespace KavriTests
{
    // Method search: hiding, argument counts, static and instance flags.
    public class BaseUpdater : MonoBehaviour
    {
        public static int baseUpdates;

        public void Update()
        {
            baseUpdates++;
        }

        public static void Reset()
        {
        }
    }

    public class DerivedUpdater : BaseUpdater
    {
        public void Update(int times)
        {
        }

        public void Tick()
        {
        }
    }

    public class GenericHolder
    {
        public void Pick<T>()
        {
        }
    }

    public class GenericBase<T>
    {
        public T Work()
        {
            return default(T);
        }
    }

    public class IntWorker : GenericBase<int>
    {
    }
}
