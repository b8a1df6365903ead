using System;
using KavriEngine;

namespace KavriTests
{
    public enum Shade
    {
        Light = 1,
        Dark = 3
    }

    public struct Point
    {
        public int x;
        public int y;
    }

    // Static entry points taking each kind of argument the engine passes.
    public static class Calls
    {
        public static int Add(int a, int b)
        {
            return a + b;
        }

        public static long Twice(long value)
        {
            return value * 2;
        }

        public static float Half(float value)
        {
            return value / 2;
        }

        public static bool Not(bool value)
        {
            return !value;
        }

        public static string Join(string a, string b)
        {
            return a + "|" + b;
        }

        public static int Sum(int[] values)
        {
            int total = 0;
            foreach (int value in values)
                total += value;
            return total;
        }

        // The length managed code sees, the sum of what it iterates and whether the element
        // just past that length is refused (whole numbers: formatting floats needs a native
        // library the test folder lacks).
        public static string DescribeFloats(float[] values)
        {
            float total = 0;
            foreach (float value in values)
                total += value;
            string past;
            try
            {
                past = ((int)values[values.Length]).ToString();
            }
            catch (IndexOutOfRangeException)
            {
                past = "refused";
            }
            return values.Length + " " + (int)total + " " + past;
        }

        public static int ShadeValue(Shade shade)
        {
            return (int)shade * 10;
        }

        public static int Area(ref Point point)
        {
            return point.x * point.y;
        }

        public static string NameOf(BaseUpdater updater)
        {
            return updater.GetType().Name;
        }

        public static bool IsTrue()
        {
            return true;
        }

        public static bool IsFalse()
        {
            return false;
        }

        public static void Nothing()
        {
        }

        public static bool LibraryInitialized()
        {
            const System.Reflection.BindingFlags staticField =
                System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic;
            return typeof(KavriEngine.Object).Assembly.GetType("KavriEngine.ClassLibraryInitializer")
                .GetField("Initialized", staticField)
                .GetValue(null).Equals(true);
        }
    }

    public class Counter
    {
        public int count;

        public int Increment()
        {
            return ++count;
        }
    }

    public class NeedsArgument
    {
        public static int constructed;

        public NeedsArgument(int value)
        {
            constructed++;
        }
    }

    public class Constructed
    {
        public static int constructed;
        public int value = 7;

        public Constructed()
        {
            constructed++;
        }
    }
}
