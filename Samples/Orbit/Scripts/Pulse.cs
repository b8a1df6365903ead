using System.Collections;
using KavriEngine;

namespace Orbit
{
    // Counts beats with InvokeRepeating and, in a coroutine, reports every second of game time
    // how many beats have passed, growing its object a little with each breath.
    public class Pulse : Lifecycle
    {
        public float beatSeconds = 0.25f;
        private int beats;

        public int Beats
        {
            get { return beats; }
        }

        protected override void Start()
        {
            base.Start();
            InvokeRepeating("Beat", beatSeconds, beatSeconds);
            StartCoroutine(Breathe());
        }

        private void Beat()
        {
            ++beats;
        }

        private IEnumerator Breathe()
        {
            Log("breathing starts, a beat every " + (int)(beatSeconds * 1000) + " ms");
            for (int breath = 1; ; ++breath)
            {
                yield return new WaitForSeconds(1.0f);
                transform.localScale = transform.localScale * 1.05f;
                Log("breath " + breath + " after " + beats + " beats");
            }
        }

        protected override void OnDisable()
        {
            CancelInvoke("Beat");
            base.OnDisable();
        }
    }
}
