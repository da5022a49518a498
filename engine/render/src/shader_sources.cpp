#include "shader_sources.h"

// GLSL ES 3.00 sources. Shared frame uniforms: uViewProj, uCameraPos, uLightDir (unit, toward
// the sun), uLightColor, uAmbientSky, uAmbientGround, uFogColor, uFogRange (start, end metres).
// Colours are authored in display space and mixed there: the look is stylised, not physical.

namespace engine::shaders {

// The darkening toward the picture's corners, applied by each 3D fragment shader to its own
// colour instead of by a pass over the finished picture: on a software rasteriser that pass
// costs as much as shading a full-window surface. Blending is linear, so darkening what is blended
// and what it lands on by the same factor gives the same picture.
//
// Per-draw values reach fragment stages as flat inputs written by the vertex stage, never as
// uniforms: the software rasteriser reads a fragment stage's uniform with a gather on every
// pixel (bounds-checked, one lane at a time), a flat input with one load a block of pixels. The
// vignette's map (uVignetteMap, worked out by the renderer) is such a value: the fragment's
// window position times xy minus zw is its offset from the picture's centre, scaled so that
// its squared length is the share of light taken away.
//
// Every fragment stage works in highp: the software rasteriser runs mediump as half floats,
// which the CPU converts to and from one lane at a time, several times slower than full floats.
const char* const kVignetteFunction = R"(
flat in highp vec4 vEngineVignette;
highp vec3 ApplyVignette(highp vec3 color) {
    highp vec2 d = gl_FragCoord.xy * vEngineVignette.xy - vEngineVignette.zw;
    return color * (1.0 - dot(d, d));
}
)";

const char* const kVignetteVertex = R"(
uniform highp vec4 uVignetteMap;
flat out highp vec4 vEngineVignette;
)";

const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aColor; // the model's paint; white for primitives
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec4 _BaseColor;
uniform float _Flatness;
uniform float _Emission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec3 vToCamera; // from the surface to the eye: linear over a triangle, so exact per pixel
out vec3 vNormal;
// The draw's uniforms, handed on for the fragment stage (see the vignette above).
flat out vec4 vBaseColor;
flat out vec3 vPaint;
flat out float vFlatness;
flat out float vEmission;
flat out vec3 vLightDir;
flat out vec3 vLightColor;
flat out vec3 vAmbientSky;
flat out vec3 vAmbientGround;
flat out vec3 vFogColor;
flat out vec2 vFogRange;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vToCamera = uCameraPos - world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProj * world;
    vBaseColor = _BaseColor;
    // Flat: a triangle takes the paint of its last corner. Models are painted a part at a time,
    // so every corner agrees, and a flat input costs the software rasteriser one load a block
    // of pixels where a blended one costs work on every pixel.
    vPaint = aColor.rgb;
    vFlatness = _Flatness;
    vEmission = _Emission;
    vLightDir = uLightDir;
    vLightColor = uLightColor;
    vAmbientSky = uAmbientSky;
    vAmbientGround = uAmbientGround;
    vFogColor = uFogColor;
    vFogRange = uFogRange;
    vEngineVignette = uVignetteMap;
}
)";

const char* const kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vToCamera;
in vec3 vNormal;
flat in vec4 vBaseColor;
flat in vec3 vPaint;
flat in float vFlatness;
flat in float vEmission;
flat in vec3 vLightDir;
flat in vec3 vLightColor;
flat in vec3 vAmbientSky;
flat in vec3 vAmbientGround;
flat in vec3 vFogColor;
flat in vec2 vFogRange;
out vec4 fragColor;
void main() {
    vec3 smoothN = normalize(vNormal);
    // One normal per triangle from the screen-space slope of the position (the slope of the
    // vector to the eye is its negative, and the cross product of two negated vectors is the
    // same): the faceted look without splitting vertices. Its sign depends on handedness, so
    // align it with the mesh's.
    vec3 faceN = normalize(cross(dFdx(vToCamera), dFdy(vToCamera)));
    if (dot(faceN, smoothN) < 0.0) faceN = -faceN;
    vec3 n = normalize(mix(smoothN, faceN, vFlatness));
    // One square root for the view direction and the fog's distance.
    float eyeDistance = length(vToCamera);
    vec3 viewDir = vToCamera * (1.0 / eyeDistance);

    float ndl = dot(n, vLightDir);
    // Wrapped diffuse keeps the shadow side readable instead of black.
    float diffuse = clamp(ndl * 0.75 + 0.25, 0.0, 1.0);
    vec3 ambient = mix(vAmbientGround, vAmbientSky, n.y * 0.5 + 0.5);
    vec3 base = vBaseColor.rgb * vPaint;
    vec3 color = base * (ambient + vLightColor * diffuse);
    // Whole powers by squaring: a software rasteriser's pow() is an exp2 of a log2, several
    // times the cost of these multiplications.
    vec3 h = normalize(vLightDir + viewDir);
    float s16 = max(dot(n, h), 0.0);
    s16 *= s16;
    s16 *= s16;
    s16 *= s16;
    s16 *= s16;
    color += vLightColor * (s16 * s16 * s16) * 0.18 * step(0.0, ndl); // ^48
    float rim = 1.0 - max(dot(n, viewDir), 0.0);
    rim *= rim;
    rim *= rim; // ^4
    color += vAmbientSky * rim * 0.35;
    color = mix(color, base, clamp(vEmission, 0.0, 1.0));

    float fog = smoothstep(vFogRange.x, vFogRange.y, eyeDistance);
    fragColor = vec4(ApplyVignette(mix(color, vFogColor, fog)), vBaseColor.a);
}
)";

const char* const kUnlitFragment = R"(#version 300 es
precision highp float;
flat in vec4 vBaseColor;
out vec4 fragColor;
void main() { fragColor = vec4(ApplyVignette(vBaseColor.rgb), vBaseColor.a); }
)";

// Camera-facing quads, one instance a particle: the corner comes from a shared strip, position,
// size and colour from the instance.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform float uSoftness;
out vec2 vCorner;
out vec4 vColor;
flat out float vSoftness;
void main() {
    vec3 world = aPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aPositionSize.w;
    vCorner = aCorner * 2.0;
    vColor = aColor;
    vSoftness = uSoftness;
    gl_Position = uViewProj * vec4(world, 1.0);
    vEngineVignette = uVignetteMap;
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision highp float;
in vec2 vCorner;
in vec4 vColor;
flat in float vSoftness;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = 1.0 - smoothstep(1.0 - max(vSoftness, 0.02), 1.0, d);
    if (a <= 0.0) discard;
    fragColor = vec4(ApplyVignette(vColor.rgb), vColor.a * a);
}
)";

// Screen-space quads in pixels, origin top-left. A rect may have rounded corners: the fragment
// measures its distance to the rounded outline and fades over one pixel.
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec3 aShape;
uniform vec2 uScreenSize;
uniform vec4 uOutlineColor; // text only
uniform vec4 uShadowColor;  // text only
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec3 vShape;
flat out vec4 vOutlineColor;
flat out vec4 vShadowColor;
void main() {
    vUv = aUv;
    vOutlineColor = uOutlineColor;
    vShadowColor = uShadowColor;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vec2 ndc = vec2(aPosition.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreenSize.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec3 vShape;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    float radius = vShape.z;
    if (radius > 0.0) {
        vec2 q = abs(vLocal) - vShape.xy + radius;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = c;
}
)";

// A label in one quad: the texture holds the coverage of its fill (red), outline (green) and
// drop shadow (blue), drawn one texel a pixel. The layers are laid over one another here as
// three blended quads would lay them (shadow, then outline, then fill), and the result is
// blended once: the same picture for a third of the blended pixels.
const char* const kTextFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vOutlineColor;
flat in vec4 vShadowColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec3 coverage = texture(uTexture, vUv).rgb;
    float shadow = coverage.b * vShadowColor.a;
    float outline = coverage.g * vOutlineColor.a;
    float fill = coverage.r * vColor.a;
    // Premultiplied colour and alpha of the stack, then back to the straight colour the blend
    // function expects.
    vec3 c = vShadowColor.rgb * shadow;
    float a = shadow;
    c = vOutlineColor.rgb * outline + c * (1.0 - outline);
    a = outline + a * (1.0 - outline);
    c = vColor.rgb * fill + c * (1.0 - fill);
    a = fill + a * (1.0 - fill);
    fragColor = vec4(c / max(a, 1.0 / 1024.0), a);
}
)";

namespace {

std::string InsertAfterVersion(const char* source, const char* part) {
    std::string out = source;
    const std::size_t line = out.find('\n');
    out.insert(line == std::string::npos ? out.size() : line + 1, part);
    return out;
}

} // namespace

std::string WithVignette(const char* fragmentSource) {
    return InsertAfterVersion(fragmentSource, kVignetteFunction);
}

std::string WithVignetteOutput(const char* vertexSource) {
    return InsertAfterVersion(vertexSource, kVignetteVertex);
}

} // namespace engine::shaders
