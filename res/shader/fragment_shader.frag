// BT.709 limited-range YUV to RGB with the image enhancement: contrast,
// brightness, exposure, saturation, 4-neighbour sharpening and, in the
// hunting mode, a hue rotation followed by inversion.
#ifdef GL_ES
// OpenGL ES has no default float precision in fragment programs.
precision mediump float;
#endif

uniform sampler2D textureY;
uniform sampler2D textureU;
uniform sampler2D textureV;
uniform lowp float saturation;
uniform lowp float brightness;
uniform lowp float exposure;
uniform lowp float contrast;
uniform lowp mat4 hueMatrix;
uniform int defaultImage;
uniform int openHuntingMode;

varying vec2 textureOut;
varying highp vec2 leftCoord;
varying highp vec2 rightCoord;
varying highp vec2 topCoord;
varying highp vec2 bottomCoord;
varying float centerMultiplier;
varying float edgeMultiplier;

const vec3 luminanceWeights = vec3(0.2125, 0.7154, 0.0721);

vec3 convert(vec2 p)
{
    float y = texture2D(textureY, p).r - 0.0625;
    float u = texture2D(textureU, p).r - 0.5;
    float v = texture2D(textureV, p).r - 0.5;
    vec3 rgb = vec3(1.1644 * y + 1.7927 * v,
                    1.1644 * y - 0.2132 * u - 0.5329 * v,
                    1.1644 * y + 2.1124 * u);
    // Vibrance: push the channels away from the strongest one, more so for
    // colours that are already vivid; greys stay as they are.
    float average = (rgb.r + rgb.g + rgb.b) / 3.0;
    float mx = max(rgb.r, max(rgb.g, rgb.b));
    float amount = (mx - average) * (-0.3);
    return mix(rgb, vec3(mx), amount);
}

void main()
{
    vec3 colour = convert(textureOut);
    if (defaultImage != 0) {
        gl_FragColor = vec4(colour, 1.0);
        return;
    }
    colour = (colour - 0.5) * contrast + 0.5 + brightness;
    colour = colour * pow(2.0, exposure);
    float luminance = dot(colour, luminanceWeights);
    colour = mix(vec3(luminance), colour, saturation);
    vec3 neighbours = convert(leftCoord) + convert(rightCoord) + convert(topCoord) + convert(bottomCoord);
    colour = colour * centerMultiplier - neighbours * edgeMultiplier;
    if (openHuntingMode == 1) {
        vec4 rotated = hueMatrix * vec4(colour, 1.0);
        colour = vec3(1.0) - rotated.rgb;
    }
    gl_FragColor = vec4(colour, 1.0);
}
