// The sea: a subdivided plane whose vertices ride two crossing swells, shaded per facet, with
// two layers of scrolling value noise for colour breakup and foam streaks. Everything that moves
// is a function of the scroll distance alone, so slowing the scroll slows the whole sea.
//
// It covers most of the screen, so every operation per pixel counts (the window may run on a
// software rasteriser): what varies slowly across a triangle (the broad foam-patch noise, the
// fog) is worked out per vertex, and whole powers are multiplications.
//
// Material floats: Vector1_10DBD072 (scroll distance in pattern tiles; the pattern moves toward
// -Z as it grows, driven by the Water component), _TileSize (world units one pattern tile
// spans), _WaveHeight (height of the swell in world units). Material colours: _DeepColor,
// _ShallowColor and _FoamColor make the palette; _BaseColor's alpha is the surface's alpha (its
// colour is what the fallback shader shows if this file does not build).

precision highp float;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float Vector1_10DBD072;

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

#ifdef VERTEX
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform float _TileSize;
uniform float _WaveHeight;
out vec3 vWorldPos;
out vec2 vPattern;
out float vSwell;
out float vBroad;
out float vFog;
uniform vec2 uFogRange;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vec2 p = world.xz / max(_TileSize, 0.001) + vec2(0.0, Vector1_10DBD072);
    float swell = sin(p.y * 6.2832 + p.x * 1.7) * 0.6 + sin(p.y * 9.4248 - p.x * 4.1 + 1.3) * 0.4;
    world.y += swell * _WaveHeight;
    vWorldPos = world.xyz;
    vPattern = p;
    vSwell = swell;
    // A cell of this layer spans several vertices, so interpolating it loses nothing visible.
    vBroad = Noise(p * 0.9 + vec2(3.7, 1.9));
    vFog = smoothstep(uFogRange.x, uFogRange.y, distance(uCameraPos, world.xyz));
    gl_Position = uViewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 vWorldPos;
in vec2 vPattern;
in float vSwell;
in float vBroad;
in float vFog;
uniform vec4 _BaseColor;
uniform vec4 _DeepColor;
uniform vec4 _ShallowColor;
uniform vec4 _FoamColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uFogColor;
out vec4 fragColor;

void main() {
    vec3 n = normalize(cross(dFdx(vWorldPos), dFdy(vWorldPos)));
    if (n.y < 0.0) n = -n;
    vec3 viewDir = normalize(uCameraPos - vWorldPos);

    // Layer one scrolls with the pattern; layer two is finer, turned and a little faster, so the
    // two slide over each other. Features are stretched across the flow so they read as wave
    // lines rather than ripples. A broad third layer decides where foam may form at all.
    float n1 = Noise(vPattern * vec2(2.2, 4.5));
    vec2 r = mat2(0.8, -0.6, 0.6, 0.8) * vPattern * 5.5 + vec2(0.0, Vector1_10DBD072 * 0.7);
    float n2 = Noise(r);
    float broad = vBroad;
    float body = n1 * 0.45 + n2 * 0.25 + broad * 0.3;

    vec3 color = mix(_DeepColor.rgb, _ShallowColor.rgb,
                     smoothstep(0.3, 0.8, body * 0.75 + (vSwell * 0.5 + 0.5) * 0.25));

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
    color = mix(color, _FoamColor.rgb, foamAmount * _FoamColor.a);

    float facing = 1.0 - max(dot(n, viewDir), 0.0);
    float fresnel = facing * facing * facing;
    color = mix(color, uFogColor, fresnel * 0.35); // grazing angles mirror the hazy horizon
    vec3 h = normalize(uLightDir + viewDir);
    float s2 = max(dot(n, h), 0.0);
    s2 *= s2;                 // ^2
    float s8 = s2 * s2;
    s8 *= s8;                 // ^8
    float s16 = s8 * s8;
    float s64 = s16 * s16;
    s64 *= s64;               // ^64
    color += uLightColor * (s64 * s16 * s8 * s2) * 0.5; // ^90

    fragColor = vec4(ApplyVignette(mix(color, uFogColor, vFog)), _BaseColor.a);
}
#endif
