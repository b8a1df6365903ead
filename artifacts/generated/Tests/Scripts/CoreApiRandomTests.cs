using System.Globalization;
using KavriEngine;

namespace KavriBindingTests
{
    // The scripting generator after a seed. Each method answers its draws as text ("G9" floats,
    // so every bit of a float shows).
    public static class CoreApiRandomTests
    {
        static string G9(float value)
        {
            return value.ToString("G9", CultureInfo.InvariantCulture);
        }

        public static string SeedReadsBackUntilTheFirstDraw()
        {
            Random.seed = 7;
            int before = Random.seed;
            float unused = Random.value;
            return before + " " + Random.seed + " " + (unused >= 0.0f);
        }

        public static string ValuesAfterSeedZero()
        {
            Random.seed = 0;
            return G9(Random.value) + " " + G9(Random.value) + " " + G9(Random.value);
        }

        public static string FloatRangesAfterSeed()
        {
            Random.seed = 12345;
            string text =
                G9(Random.Range(1.0f, 2.0f)) + " " + G9(Random.Range(1.0f, 2.0f)) + " " + G9(Random.Range(1.0f, 2.0f));
            Random.seed = 99;
            return text + " | " + G9(Random.Range(-3.0f, 5.0f)) + " " + G9(Random.Range(-3.0f, 5.0f));
        }

        public static string IntegerRangesAfterSeed()
        {
            Random.seed = 42;
            string up = "";
            for (int i = 0; i < 8; ++i)
                up += Random.Range(0, 10) + " ";
            Random.seed = 42;
            string down = "";
            for (int i = 0; i < 4; ++i)
                down += Random.Range(10, 0) + " ";
            return up + "| " + down.TrimEnd();
        }

        // Equal bounds answer the bound without a draw: the generator has not moved.
        public static string EqualIntegerBoundsDrawNothing()
        {
            Random.seed = 5;
            int value = Random.Range(3, 3);
            return value + " " + Random.seed;
        }

        // A thousand draws of [0, 10) never reach 10 and never leave the range.
        public static string IntegerRangeExcludesItsMaximum()
        {
            Random.seed = 1;
            for (int i = 0; i < 1000; ++i)
            {
                int value = Random.Range(0, 10);
                if (value < 0 || value >= 10)
                    return "out of range: " + value;
            }
            return "ok";
        }

        static string Near(float actual, double expected)
        {
            double difference = actual - expected;
            if (difference < 1e-6 && difference > -1e-6)
                return "ok";
            return actual.ToString("R", CultureInfo.InvariantCulture) + "!=" +
                   expected.ToString("R", CultureInfo.InvariantCulture);
        }

        // The geometric draws take their steps in a fixed order: the values after seed 3.
        public static string GeometricDrawsAfterSeed()
        {
            Random.seed = 3;
            Vector3 on = Random.onUnitSphere;
            Random.seed = 3;
            Vector3 inside = Random.insideUnitSphere;
            Random.seed = 3;
            Vector2 circle = Random.insideUnitCircle;
            Random.seed = 3;
            Quaternion rotation = Random.rotation;
            Random.seed = 3;
            Quaternion uniform = Random.rotationUniform;
            return string.Join(" ", new string[] {
                Near(on.x, 0.476022598803425), Near(on.y, 0.5843332817729561), Near(on.z, -0.6572344303131104),
                Near(inside.x, 0.366713399587534), Near(inside.y, 0.4501526580057915),
                Near(inside.z, -0.5063134979284093),
                Near(circle.x, 0.17815935840877886), Near(circle.y, 0.33084743293533736),
                Near(rotation.x, 0.6725748371095459), Near(rotation.y, 0.7343477919968818),
                Near(rotation.z, -0.08761653798668502), Near(rotation.w, 0.026452809824288156),
                Near(uniform.x, -0.7057437268682657), Near(uniform.y, -0.5749286974422532),
                Near(uniform.z, 0.11001453341662888), Near(uniform.w, 0.39909846815111466) });
        }
    }
}
