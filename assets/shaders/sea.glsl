// The sea: a subdivided plane whose vertices ride two crossing swells, shaded per facet, with
// two layers of scrolling value noise for colour breakup and foam streaks. Everything that moves
// is a function of the scroll distance alone, so slowing the scroll slows the whole sea.
//
// It covers most of the screen, so every operation per pixel counts (the window may run on a
// software rasteriser). The mesh has no shared vertices and each vertex carries its triangle's
// centre as UV, so the vertex stage works out the facet's normal (the swell's slope at the
// centre) and with it everything that is one value a facet or varies smoothly across it: the
// light, the fresnel haze, the glint's angle, the fog, the broad foam-patch noise and how wide a
// foam line must be drawn to stay a line on screen. The fragment stage is left with the two fine
// noise layers and a few multiply-adds; whole powers are multiplications. The fragment stage reads
// no uniform: the palette and the light colours arrive as flat outputs of the vertex stage (a
// software rasteriser gathers a fragment stage's uniforms anew for every pixel), and the two
// layers' coordinates, affine in the pattern position, as ordinary outputs.
//
// Material floats: Vector1_10DBD072 (scroll distance in pattern tiles; the pattern moves toward
// -Z as it grows, driven by the Water component), _TileSize (world units one pattern tile
// spans), _WaveHeight (height of the swell in world units). Material colours: _DeepColor,
// _ShallowColor and _FoamColor make the palette; _BaseColor's alpha is the surface's alpha (its
// colour is what the fallback shader shows if this file does not build).

precision highp float;

// Value noise on a unit lattice. A corner c's hash is fract(x * y), (x, y) = a + dot(a, a + 34.23)
// with a = fract(c * (127.1, 311.7)). The four corners of a cell take one of two values of a an
// axis, and of its two terms of the dot, so those are worked out once. Each is computed from the
// corner's own coordinate, never from its neighbour's, so the cells that share a corner agree on
// its hash to the last bit (the hash magnifies any rounding a thousandfold).
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = p - i;
    vec2 u = f * f * (3.0 - 2.0 * f);
    vec2 a0 = fract(i * vec2(127.1, 311.7));
    vec2 a1 = fract((i + 1.0) * vec2(127.1, 311.7)); // the next corner along each axis
    vec2 s0 = a0 * (a0 + 34.23);
    vec2 s1 = a1 * (a1 + 34.23);
    vec4 x = vec4(a0.x, a1.x, a0.x, a1.x); // corners (0,0), (1,0), (0,1), (1,1)
    vec4 y = vec4(a0.y, a0.y, a1.y, a1.y);
    vec4 d = vec4(s0.x, s1.x, s0.x, s1.x) + vec4(s0.y, s0.y, s1.y, s1.y);
    vec4 h = fract((x + d) * (y + d));
    return mix(mix(h.x, h.y, u.x), mix(h.z, h.w, u.x), u.y);
}

#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aCentre; // the centre of this vertex's triangle, in plane UV
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float Vector1_10DBD072;
uniform vec4 _FoamColor;
uniform mat4 uModel;
uniform float _TileSize;
uniform float _WaveHeight;
uniform vec3 uLightDir;
uniform vec2 uFogRange;
uniform vec4 uVignetteArea; // zw: 1 / the picture's size in pixels
uniform vec4 _BaseColor;
uniform vec4 _DeepColor;
uniform vec4 _ShallowColor;
uniform vec3 uLightColor;
uniform vec3 uFogColor;
out vec4 vLayers; // xy: the first fine layer's lattice position, zw: the second's
out vec4 vFoam;  // x: the swell's shift of the foam band, y: the streaks' strength,
                 // z: the crest foam's strength, w: the colour ramp's offset
out float vBandScale; // 1 / the width over which a foam line fades out
out vec4 vShade; // x: light on the body colour, y: light on the foam, z: the haze's share,
                 // w: the glint's cosine, scaled so its 90th power carries the glint's strength
flat out vec3 vDeepColor;
flat out vec3 vShallowColor;
flat out vec3 vFoamColor;
flat out vec3 vLightColor;
flat out vec3 vFogColor;
flat out float vAlpha;

float Swell(vec2 p) {
    return sin(p.y * 6.2832 + p.x * 1.7) * 0.6 + sin(p.y * 9.4248 - p.x * 4.1 + 1.3) * 0.4;
}

void main() {
    float toPattern = 1.0 / max(_TileSize, 0.001);
    vec2 scroll = vec2(0.0, Vector1_10DBD072);
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec2 p = world.xz * toPattern + scroll;
    float swell = Swell(p);
    world.y += swell * _WaveHeight;
    vec4 clip = uViewProj * world;
    gl_Position = clip;
    // Layer one scrolls with the pattern; layer two is finer, turned and a little faster, so the
    // two slide over each other. Features are stretched across the flow so they read as wave
    // lines rather than ripples.
    vLayers.xy = p * vec2(2.2, 4.5);
    vLayers.zw = mat2(4.4, -3.3, 3.3, 4.4) * p + vec2(0.0, Vector1_10DBD072 * 0.7);
    vDeepColor = _DeepColor.rgb;
    vShallowColor = _ShallowColor.rgb;
    vFoamColor = _FoamColor.rgb;
    vLightColor = uLightColor;
    vFogColor = uFogColor;
    vAlpha = _BaseColor.a;

    // The facet: the swell's slope at the triangle's centre, the same for its three vertices.
    vec2 c = (uModel * vec4(aCentre.x - 0.5, 0.0, aCentre.y - 0.5, 1.0)).xz * toPattern + scroll;
    float a = 0.6 * cos(c.y * 6.2832 + c.x * 1.7);
    float b = 0.4 * cos(c.y * 9.4248 - c.x * 4.1 + 1.3);
    float slope = _WaveHeight * toPattern;
    vec3 n = normalize(vec3(-(a * 1.7 - b * 4.1) * slope, 1.0, -(a * 6.2832 + b * 9.4248) * slope));

    vec3 viewDir = normalize(uCameraPos - world.xyz);
    float diffuse = clamp(dot(n, uLightDir) * 0.6 + 0.4, 0.0, 1.0);
    float facing = 1.0 - max(dot(n, viewDir), 0.0);
    float haze = facing * facing * facing * 0.35; // grazing angles mirror the hazy horizon
    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPos, world.xyz));
    float keep = (1.0 - haze) * (1.0 - fog);
    vShade.x = keep * (0.72 + 0.4 * diffuse);
    vShade.y = keep;
    vShade.z = haze * (1.0 - fog) + fog;
    // The glint is strength * cos^90; strength^(1/90) * cos, raised to the 90th, is the same.
    float glint = pow(0.5 * (1.0 - fog), 1.0 / 90.0);
    vShade.w = max(dot(n, normalize(uLightDir + viewDir)), 0.0) * glint;

    // How many pattern units one pixel spans here: the inverse of the projection's Jacobian over
    // the plane, summed the way fwidth() sums the two screen directions.
    vec2 ndc = clip.xy / clip.w;
    vec2 halfSize = 0.5 / uVignetteArea.zw;
    vec2 jx = (uViewProj[0].xy - ndc * uViewProj[0].w) * halfSize; // pixels per world x, times w
    vec2 jz = (uViewProj[2].xy - ndc * uViewProj[2].w) * halfSize; // pixels per world z, times w
    float det = abs(jx.x * jz.y - jx.y * jz.x) + 1e-6;
    vec2 perPixel = vec2(abs(jz.x) + abs(jz.y), abs(jx.x) + abs(jx.y)) * (clip.w * toPattern / det);
    float rate = length(perPixel);

    // A cell of the broad layer spans several vertices, so interpolating it loses nothing visible.
    float broad = Noise(p * 0.9 + vec2(3.7, 1.9));
    // Widen a foam line by how fast the band changes a pixel (the two layers' slopes over this
    // rate) and fade the streaks where the pattern gets finer than a few pixels, so distant foam
    // does not break up into dots.
    vBandScale = 1.0 / (0.023 + 2.5 * rate);
    float fade = clamp(1.6 - rate * 22.0, 0.0, 1.0);
    vFoam.x = swell * 0.08;
    vFoam.y = smoothstep(0.5, 0.75, broad) * fade * 0.85 * _FoamColor.a;
    vFoam.z = smoothstep(0.75, 1.0, swell) * 0.5 * _FoamColor.a;
    vFoam.w = broad * 0.225 + swell * 0.125 + 0.125;
}
#endif

#ifdef FRAGMENT
in vec4 vLayers;
in vec4 vFoam;
in float vBandScale;
in vec4 vShade;
flat in vec3 vDeepColor;
flat in vec3 vShallowColor;
flat in vec3 vFoamColor;
flat in vec3 vLightColor;
flat in vec3 vFogColor;
flat in float vAlpha;
out vec4 fragColor;

void main() {
    // The two fine layers; the broad layer (in vFoam) decides where foam may form at all.
    float n1 = Noise(vLayers.xy);
    float n2 = Noise(vLayers.zw);

    vec3 color = mix(vDeepColor, vShallowColor,
                     smoothstep(0.3, 0.8, n1 * 0.3375 + n2 * 0.1875 + vFoam.w));

    // Foam: thin bright lines where the two layers cross a band, only in patches, and caps on
    // the highest crests.
    float t = clamp((abs(n1 - n2 + vFoam.x) - 0.012) * vBandScale, 0.0, 1.0);
    float streak = 1.0 - t * t * (3.0 - 2.0 * t);
    float foam = clamp(streak * vFoam.y + vFoam.z * smoothstep(0.4, 0.7, n1), 0.0, 1.0);
    color = mix(color * vShade.x, vFoamColor * vShade.y, foam) + vFogColor * vShade.z;

    float s2 = vShade.w * vShade.w; // ^2
    float s8 = s2 * s2;
    s8 *= s8;                       // ^8
    float s16 = s8 * s8;
    float s64 = s16 * s16;
    s64 *= s64;                     // ^64
    color += vLightColor * (s64 * s16 * s8 * s2); // ^90

    fragColor = vec4(ApplyVignette(color), vAlpha);
}
#endif
