using System;
using System.Runtime.CompilerServices;

namespace KavriTests
{
    // Exceptions thrown from a known file and line.
    public static class Throwing
    {
        [MethodImpl(MethodImplOptions.NoInlining)]
        public static void Throw()
        {
            Inner();
        }

        public static bool ThrowBool()
        {
            throw new InvalidOperationException("no answer");
        }

        public static void ThrowWithoutMessage()
        {
            throw new CustomEmptyException();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        private static void Inner()
        {
            throw new InvalidOperationException("boom"); // line 28
        }
    }

    public class CustomEmptyException : Exception
    {
        public override string Message
        {
            get { return null; }
        }
    }

    public class ThrowingConstructor
    {
        public ThrowingConstructor()
        {
            throw new ArgumentException("from the constructor");
        }
    }
}
