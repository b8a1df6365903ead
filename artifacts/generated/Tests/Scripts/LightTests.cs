using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Lights as scripts set them up: the engine clamps what it must.
    public static class LightTests
    {
        static Light NewLight()
        {
            return Scene.CreateGameObject("Light").AddComponent<Light>();
        }

        public static string Settings()
        {
            Light light = NewLight();
            light.type = LightType.Spot;
            light.color = new Color(1, 0.5f, 0, 1);
            light.bounceIntensity = 2;
            light.shadows = LightShadows.Soft;
            light.shadowStrength = 0.5f;
            light.shadowBias = 0.1f;
            light.shadowNormalBias = 0.2f;
            light.shadowSoftness = 9;
            light.shadowSoftnessFade = 9;
            light.spotAngle = 45;
            light.cookieSize = 3;
            light.renderMode = LightRenderMode.ForceVertex;
            light.alreadyLightmapped = true;
            light.cullingMask = 6;
            string seen = light.type + " " + light.color.g + " " + light.bounceIntensity + " " + light.shadows + " " +
                          light.shadowStrength + " " + light.shadowBias + " " + light.shadowNormalBias + " " +
                          light.shadowSoftness + " " + light.shadowSoftnessFade + " " + light.spotAngle + " " +
                          light.cookieSize + " " + light.renderMode + " " + light.alreadyLightmapped + " " +
                          light.cullingMask;
            seen += "|";
            foreach (float value in new float[] { 10, -1, 3 })
            {
                light.intensity = value;
                seen += light.intensity + " ";
            }
            foreach (float value in new float[] { -5, 0, 7 })
            {
                light.range = value;
                seen += light.range + " ";
            }
            Texture2D cookie = new Texture2D(2, 2);
            light.cookie = cookie;
            seen += (light.cookie == cookie) + " ";
            light.cookie = null;
            seen += (light.cookie == null);
            Object.DestroyImmediate(light.gameObject);
            Object.DestroyImmediate(cookie);
            return seen;
        }

        public static string RenderModeThree()
        {
            Light light = NewLight();
            try
            {
                light.renderMode = (LightRenderMode)3;
                return light.renderMode.ToString();
            }
            finally
            {
                Object.DestroyImmediate(light.gameObject);
            }
        }

        public static string RenderModeMinusOneOnADestroyedLight()
        {
            Light light = NewLight();
            Object.DestroyImmediate(light.gameObject);
            light.renderMode = (LightRenderMode)(-1);
            return "set";
        }

        public static string SoftnessOfADestroyedLight()
        {
            Light light = NewLight();
            Object.DestroyImmediate(light.gameObject);
            return light.shadowSoftness + " " + light.shadowSoftnessFade;
        }

        public static string RangeOfADestroyedLight()
        {
            Light light = NewLight();
            Object.DestroyImmediate(light.gameObject);
            return light.range.ToString();
        }

        // Point lights lighting layer 8: one lights every layer, one not layer 8, one is disabled; a spot light
        // lights layer 8 too.
        public static string GetLightsByTypeAndLayer()
        {
            int before = Light.GetLights(LightType.Point, 8).Length;
            int beforeOnNine = Light.GetLights(LightType.Point, 9).Length;
            Light all = NewLight();
            Light notEight = NewLight();
            notEight.cullingMask = ~(1 << 8);
            Light disabled = NewLight();
            disabled.enabled = false;
            Light spot = NewLight();
            spot.type = LightType.Spot;
            Light[] points = Light.GetLights(LightType.Point, 8);
            Light[] spots = Light.GetLights(LightType.Spot, 8);
            string seen = (points.Length - before) + " " + (points[points.Length - 1] == all) + " " +
                          (Array.IndexOf(spots, spot) >= 0) + " " +
                          (Light.GetLights(LightType.Point, 9).Length - beforeOnNine);
            foreach (Light light in new Light[] { all, notEight, disabled, spot })
                Object.DestroyImmediate(light.gameObject);
            return seen + " " + (Light.GetLights(LightType.Point, 8).Length - before);
        }

        public static string NoFlare()
        {
            Light light = NewLight();
            light.flare = null;
            string seen = (light.flare == null).ToString();
            Object.DestroyImmediate(light.gameObject);
            return seen;
        }

        public static string PixelLightCount()
        {
            int before = Light.pixelLightCount;
            Light.pixelLightCount = before;
            return (Light.pixelLightCount == before).ToString();
        }
    }
}
