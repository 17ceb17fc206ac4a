// Places the full-widget quad and hands the fragment program the texel
// coordinates of the pixel's four neighbours for the sharpening.
attribute vec4 vertexIn;
attribute vec2 textureIn;

uniform float imageWidthFactor;  // 1 / frame width
uniform float imageHeightFactor; // 1 / frame height
uniform float sharpness;

varying vec2 textureOut;
varying highp vec2 leftCoord;
varying highp vec2 rightCoord;
varying highp vec2 topCoord;
varying highp vec2 bottomCoord;
varying float centerMultiplier;
varying float edgeMultiplier;

void main()
{
    gl_Position = vec4(vertexIn.xyz, 1.0);
    textureOut = textureIn;
    vec2 widthStep = vec2(imageWidthFactor, 0.0);
    vec2 heightStep = vec2(0.0, imageHeightFactor);
    leftCoord = textureIn - widthStep;
    rightCoord = textureIn + widthStep;
    topCoord = textureIn + heightStep;
    bottomCoord = textureIn - heightStep;
    centerMultiplier = 1.0 + 4.0 * sharpness;
    edgeMultiplier = sharpness;
}
