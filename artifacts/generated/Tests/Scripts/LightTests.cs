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

        public static string PixelLightCount()
        {
            int before = Light.pixelLightCount;
            Light.pixelLightCount = before;
            return (Light.pixelLightCount == before).ToString();
        }
    }
}
