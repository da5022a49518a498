#include "engine/render/shader_sources.h"

// GLSL ES 3.00 sources. Shared frame uniforms: uViewProj, uCameraPos, uLightDir (unit, toward
// the sun), uLightColor, uAmbientSky, uAmbientGround, uFogColor, uFogRange (start, end metres).
// Colours are authored in display space and mixed there: the look is stylised, not physical.

namespace engine::shaders {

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
    vec3 h = normalize(uLightDir + viewDir);
    color += uLightColor * pow(max(dot(n, h), 0.0), 48.0) * 0.18 * step(0.0, ndl);
    float rim = pow(1.0 - max(dot(n, viewDir), 0.0), 4.0);
    color += uAmbientSky * rim * 0.35;
    color = mix(color, base, clamp(_Emission, 0.0, 1.0));

    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPos, vWorldPos));
    fragColor = vec4(mix(color, uFogColor, fog), _BaseColor.a);
}
)";

const char* const kUnlitFragment = R"(#version 300 es
precision mediump float;
uniform vec4 _BaseColor;
out vec4 fragColor;
void main() { fragColor = _BaseColor; }
)";

// The sea: a subdivided plane whose vertices ride two crossing swells, shaded per facet, with two
// layers of scrolling value noise for colour breakup and foam streaks. Everything that moves is a
// function of the scroll distance alone, so slowing the scroll slows the whole sea.
const char* const kSeaVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform float Vector1_10DBD072;
uniform float _TileSize;
uniform float _WaveHeight;
out vec3 vWorldPos;
out vec2 vPattern;
out float vSwell;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec2 p = world.xz / _TileSize + vec2(0.0, Vector1_10DBD072);
    float swell = sin(p.y * 6.2832 + p.x * 1.7) * 0.6 + sin(p.y * 9.4248 - p.x * 4.1 + 1.3) * 0.4;
    world.y += swell * _WaveHeight;
    vWorldPos = world.xyz;
    vPattern = p;
    vSwell = swell;
    gl_Position = uViewProj * world;
}
)";

const char* const kSeaFragment = R"(#version 300 es
precision highp float;
in vec3 vWorldPos;
in vec2 vPattern;
in float vSwell;
uniform vec4 _BaseColor;
uniform float Vector1_10DBD072;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;

float Hash(vec2 p) {
    p = fract(p * vec2(127.1, 311.7));
    p += dot(p, p + 34.23);
    return fract(p.x * p.y);
}
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x),
               mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

void main() {
    vec3 deep = vec3(0.04, 0.30, 0.52);
    vec3 teal = vec3(0.07, 0.56, 0.70);
    vec3 foam = vec3(0.86, 0.97, 1.00);

    vec3 n = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
    if (n.y < 0.0) n = -n;
    vec3 viewDir = normalize(uCameraPos - vWorldPos);

    // Layer one scrolls with the pattern; layer two is finer, turned and a little faster, so the
    // two slide over each other. Features are stretched across the flow so they read as wave
    // lines rather than ripples. A broad third layer decides where foam may form at all.
    float n1 = Noise(vPattern * vec2(2.2, 4.5));
    vec2 r = mat2(0.8, -0.6, 0.6, 0.8) * vPattern * 5.5 + vec2(0.0, Vector1_10DBD072 * 0.7);
    float n2 = Noise(r);
    float broad = Noise(vPattern * 0.9 + vec2(3.7, 1.9));
    float body = n1 * 0.45 + n2 * 0.25 + broad * 0.3;

    vec3 color = mix(deep, teal, smoothstep(0.3, 0.8, body * 0.75 + (vSwell * 0.5 + 0.5) * 0.25));
    color *= _BaseColor.rgb;

    float diffuse = clamp(dot(n, uLightDir) * 0.6 + 0.4, 0.0, 1.0);
    color *= 0.72 + 0.4 * diffuse;

    // Foam: thin bright lines where the two layers cross a band, only in patches, and caps on
    // the highest crests.
    float band = abs(n1 - n2 + vSwell * 0.08);
    // Widen the line by its own screen-space rate of change and fade it where the pattern gets
    // finer than a few pixels, so distant foam does not break up into dots.
    float bandWidth = fwidth(band);
    float streak = 1.0 - smoothstep(0.012, 0.035 + bandWidth, band);
    streak *= clamp(1.6 - length(fwidth(vPattern)) * 22.0, 0.0, 1.0);
    float patches = smoothstep(0.5, 0.75, broad);
    float crest = smoothstep(0.75, 1.0, vSwell) * smoothstep(0.4, 0.7, n1);
    float foamAmount = clamp(streak * patches * 0.85 + crest * 0.5, 0.0, 1.0);
    color = mix(color, foam, foamAmount);

    float fresnel = pow(1.0 - max(dot(n, viewDir), 0.0), 3.0);
    color = mix(color, uFogColor, fresnel * 0.35); // grazing angles mirror the hazy horizon
    vec3 h = normalize(uLightDir + viewDir);
    color += uLightColor * pow(max(dot(n, h), 0.0), 90.0) * 0.5;

    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPos, vWorldPos));
    fragColor = vec4(mix(color, uFogColor, fog), _BaseColor.a);
}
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
    fragColor = vec4(vColor.rgb, vColor.a * a);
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

// Scales the off-screen 3D image onto the window with one triangle that covers the screen.
const char* const kBlitVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kBlitFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTexture;
uniform float uVignette;
out vec4 fragColor;
void main() {
    vec3 c = texture(uTexture, vUv).rgb;
    vec2 d = vUv - 0.5;
    c *= 1.0 - uVignette * dot(d, d) * 1.6;
    fragColor = vec4(c, 1.0);
}
)";

} // namespace engine::shaders
