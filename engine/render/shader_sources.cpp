#include "engine/render/shader_sources.h"

// GLSL ES 3.00 sources. Shared frame uniforms: uViewProj, uCameraPos, uLightDir (unit, toward
// the sun), uLightColor, uAmbientSky, uAmbientGround, uFogColor, uFogRange (start, end metres).
// Colours are authored in display space and mixed there: the look is stylised, not physical.

namespace engine::shaders {

// The darkening toward the picture's corners, applied by each 3D fragment shader to its own
// colour instead of by a pass over the finished picture: on a software rasteriser that pass
// costs as much as shading a full-window surface. Blending is linear, so darkening what is blended
// and what it lands on by the same factor gives the same picture.
const char* const kVignetteFunction = R"(
uniform highp vec4 uVignetteArea;
uniform highp float uVignette;
highp vec3 ApplyVignette(highp vec3 color) {
    highp vec2 d = (gl_FragCoord.xy - uVignetteArea.xy) * uVignetteArea.zw - 0.5;
    return color * (1.0 - uVignette * dot(d, d) * 1.6);
}
)";

const char* const kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vWorldPos;
in vec3 vNormal;
uniform vec4 _BaseColor;
uniform float _Flatness;
uniform float _Emission;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
    vec3 smoothN = normalize(vNormal);
    // One normal per triangle from the screen-space slope of the position: the faceted look
    // without splitting vertices. Its sign depends on handedness, so align it with the mesh's.
    vec3 faceN = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
    if (dot(faceN, smoothN) < 0.0) faceN = -faceN;
    vec3 n = normalize(mix(smoothN, faceN, _Flatness));
    vec3 viewDir = normalize(uCameraPos - vWorldPos);

    float ndl = dot(n, uLightDir);
    // Wrapped diffuse keeps the shadow side readable instead of black.
    float diffuse = clamp(ndl * 0.75 + 0.25, 0.0, 1.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 base = _BaseColor.rgb;
    vec3 color = base * (ambient + uLightColor * diffuse);
    // Whole powers by squaring: a software rasteriser's pow() is an exp2 of a log2, several
    // times the cost of these multiplications.
    vec3 h = normalize(uLightDir + viewDir);
    float s16 = max(dot(n, h), 0.0);
    s16 *= s16;
    s16 *= s16;
    s16 *= s16;
    s16 *= s16;
    color += uLightColor * (s16 * s16 * s16) * 0.18 * step(0.0, ndl); // ^48
    float rim = 1.0 - max(dot(n, viewDir), 0.0);
    rim *= rim;
    rim *= rim; // ^4
    color += uAmbientSky * rim * 0.35;
    color = mix(color, base, clamp(_Emission, 0.0, 1.0));

    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPos, vWorldPos));
    fragColor = vec4(ApplyVignette(mix(color, uFogColor, fog)), _BaseColor.a);
}
)";

const char* const kUnlitFragment = R"(#version 300 es
precision mediump float;
uniform vec4 _BaseColor;
out vec4 fragColor;
void main() { fragColor = vec4(ApplyVignette(_BaseColor.rgb), _BaseColor.a); }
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
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 world = aPositionSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * aPositionSize.w;
    vCorner = aCorner * 2.0;
    vColor = aColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
uniform float uSoftness;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = 1.0 - smoothstep(1.0 - max(uSoftness, 0.02), 1.0, d);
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
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec3 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vShape = aShape;
    vec2 ndc = vec2(aPosition.x / uScreenSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreenSize.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(#version 300 es
precision mediump float;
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
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 uOutlineColor;
uniform vec4 uShadowColor;
out vec4 fragColor;
void main() {
    vec3 coverage = texture(uTexture, vUv).rgb;
    float shadow = coverage.b * uShadowColor.a;
    float outline = coverage.g * uOutlineColor.a;
    float fill = coverage.r * vColor.a;
    // Premultiplied colour and alpha of the stack, then back to the straight colour the blend
    // function expects.
    vec3 c = uShadowColor.rgb * shadow;
    float a = shadow;
    c = uOutlineColor.rgb * outline + c * (1.0 - outline);
    a = outline + a * (1.0 - outline);
    c = vColor.rgb * fill + c * (1.0 - fill);
    a = fill + a * (1.0 - fill);
    fragColor = vec4(c / max(a, 1.0 / 1024.0), a);
}
)";

std::string WithVignette(const char* source) {
    std::string out = source;
    const std::size_t line = out.find('\n');
    out.insert(line == std::string::npos ? out.size() : line + 1, kVignetteFunction);
    return out;
}

} // namespace engine::shaders
