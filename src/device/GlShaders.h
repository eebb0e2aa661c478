/*
 * GLSL sources kept as strings, joined into programs at run time. Mesh and particle vertex shaders
 * call fogAmount without declaring it, so kFogFunction has to stand ahead of them, after the
 * header. Names such as ONE_SIDED, DITHER, TEXTURED, CUTOUT and FILL select variants through the
 * preprocessor. ONE_SIDED changes the varyings themselves, so both mesh stages must be built with
 * the same setting or they won't link. Vertex stages do the lighting, fog distance and rain
 * wrapping, and the fragment stages mostly blend what arrives interpolated.
 */
#pragma once
// Shader sources, written once for GLSL 330 core and GLSL ES 300: the renderer puts the
// version and precision line in front.

namespace bt::glsl {

// GLSL wants the version directive ahead of everything but comments and blanks, so variant defines
// and the fog function go after this text.
inline constexpr const char* kDesktopHeader = "#version 330 core\n";
// ES fragment shaders have no default precision for floats, so without the float line they
// wouldn't compile. Their ints default to mediump, which the second precision line raises.
inline constexpr const char* kEsHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// Fog shared by the vertex shaders of meshes and particles, one formula for every mode
// (the renderer sets the terms): llvmpipe runs both sides of a branch, so a switch on
// the mode would cost all of them. uFog = (linear scale, linear offset, exp term,
// exp-squared term).
inline constexpr const char* kFogFunction = R"(
uniform vec4 uFog;
float fogAmount(float dist) {
  float linear = clamp(dist * uFog.x + uFog.y, 0.0, 1.0);
  float expo = 1.0 - exp(-(uFog.z * dist + uFog.w * dist * dist));
  return max(linear, expo);
}
)";

// Light and fog are worked out per vertex: on llvmpipe every per-pixel
// instruction shows in the frame time, and flat low-poly faces look the same.
// Both sides are lit, as faces drawn two-sided show their back.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
// Per draw: a constant attribute for a single draw, one per instance in a batch.
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMat;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec4 uTint;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
// Rain: wet faces darken and upward ones glint in the light.
uniform float uWet;
// The mesh's own light as the dark shows it (eyes at night), on both sides.
uniform vec3 uEmissive;
#ifdef ONE_SIDED
// Opaque, untextured and culled: one colour, fogged here, is all the pixels need;
// llvmpipe sets up and steps every output of every triangle.
uniform vec3 uFogColor;
out vec3 vColour;
#else
out vec3 vLitFront;
out vec3 vLitBack;
out float vAlpha;
out float vFog;
out vec2 vUv;
#endif
vec3 light(vec3 n) {
  // Sky light from above is a little stronger than the bounce from below.
  return uAmbient * (0.8 + 0.2 * n.y) + uSunColor * max(dot(n, uToSun), 0.0);
}
void main() {
  vec4 wp = aModel * vec4(aPos, 1.0);
  vec3 n = normalize(aNormalMat * aNormal);
  vec4 base = aColor * uTint;
  base.rgb *= 1.0 - 0.22 * uWet;
  vec3 toEye = normalize(uCamPos - wp.xyz);
  // The eighth power by squaring: every vertex pays for it, and pow() is a log and an exp.
  float glint = max(dot(reflect(-uToSun, n), toEye), 0.0);
  glint *= glint;
  glint *= glint;
  glint *= glint;
  glint *= max(n.y, 0.0) * uWet;
  vec3 front = base.rgb * light(n) + uSunColor * glint * 0.45 + uEmissive;
  float fog = fogAmount(length(wp.xyz - uCamPos));
#ifdef ONE_SIDED
  vColour = mix(front, uFogColor, fog);
#else
  vLitFront = front;
  vLitBack = base.rgb * light(-n) + uEmissive;
  vAlpha = base.a;
  vFog = fog;
  vUv = aUv;
#endif
  gl_Position = uViewProj * wp;
}
)";

// Fog is mixed in after the texture, so the texture never tints it. The cut-out test reads alpha
// before uAlpha is applied, so fading a mesh doesn't shrink its outline. The dither builds a
// different b from 0 to 15 for each pixel of a 4x4 tile: pixel (1,0) gives a = 1, b = 8 and
// threshold 8.5/16 = 0.53, so a cover of 0.5 drops it. Thresholds run from 0.03 to 0.97, so cover
// 0 discards every pixel and cover 1 keeps them all.
inline constexpr const char* kMeshFragment = R"(
#ifdef ONE_SIDED
in vec3 vColour;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColour, 1.0);
}
#else
in vec3 vLitFront;
in vec3 vLitBack;
in float vAlpha;
in float vFog;
in vec2 vUv;
uniform sampler2D uTex;
uniform float uAlpha;
uniform float uCutoff;
uniform vec3 uFogColor;
#ifdef DITHER
uniform float uCover;
// A 4x4 ordered (Bayer) threshold: any cover keeps an even spread of pixels.
float coverThreshold() {
  ivec2 p = ivec2(gl_FragCoord.xy) & 3;
  int a = p.x ^ p.y;
  int b = ((a & 1) << 3) | ((p.y & 1) << 2) | (a & 2) | ((p.y >> 1) & 1);
  return (float(b) + 0.5) / 16.0;
}
#endif
out vec4 fragColor;
void main() {
#ifdef DITHER
  if (coverThreshold() >= uCover) discard;
#endif
  vec4 c = vec4(gl_FrontFacing ? vLitFront : vLitBack, vAlpha);
#ifdef TEXTURED
  c *= texture(uTex, vUv);
#endif
#ifdef CUTOUT
  // Only the cut-out variant discards: a discard anywhere in a shader stops the
  // rasteriser from skipping hidden pixels before shading them.
  if (c.a < uCutoff) discard;
#endif
  fragColor = vec4(mix(c.rgb, uFogColor, vFog), c.a * uAlpha);
}
#endif
)";

// aPos is used directly as clip coordinates. Any depth along the view ray would do for the
// unprojected point, hence the plain 0.5. Subtracting uCamPos * p.w instead of dividing by w
// leaves the ray's direction unchanged as long as w is positive. Depth comes out as exactly 1, so
// over a buffer cleared to 1 the depth test has to accept equal values, or no sky appears.
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vRay;
void main() {
  // The point under this corner, less the eye, both scaled by its w: linear
  // across the screen, so the pixels only normalise it.
  vec4 p = uInvViewProj * vec4(aPos, 0.5, 1.0);
  vRay = p.xyz - uCamPos * p.w;
  // On the far plane: drawn after the opaque scene, only uncovered pixels pass the depth test.
  gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uExponent;
uniform float uFogBlend;
uniform vec3 uFogColor;
uniform vec3 uToSun;
uniform vec3 uToMoon;
uniform vec3 uSunDisc;
uniform float uStars;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  float h = clamp(dir.y, 0.0, 1.0);
  vec3 c = mix(uHorizon, uTop, pow(h, uExponent));
  // The sun: a hard disc in a soft glow; the moon a pale disc. Both sink behind the horizon.
  float above = smoothstep(-0.02, 0.03, dir.y);
  // Squarings and a sine-free hash: every sky pixel pays for these on a software rasteriser.
  float s = max(dot(dir, uToSun), 0.0);
  float glow = s * s;
  glow *= glow;
  glow *= glow;
  glow *= glow;
  glow *= glow;
  glow *= glow;  // s^64
  c += uSunDisc * (clamp((s - 0.999) * 2500.0, 0.0, 1.0) * 1.5 + glow * 0.35) * above;
  float m = dot(dir, uToMoon);
  c = mix(c, vec3(0.86, 0.9, 1.0), clamp((m - 0.9993) * 3300.0, 0.0, 1.0) * above);
  // Stars: one in a few hundred sky cells, twinkle-free so they hold still on screen.
  vec3 p3 = fract(floor(dir * 260.0) * 0.1031);
  p3 += dot(p3, p3.zyx + 31.32);
  float star = fract((p3.x + p3.y) * p3.z);
  c += vec3(clamp((star - 0.9975) * 400.0, 0.0, 1.0) * uStars * h * 2.0);
  // Fogged scenery must melt into the sky at the horizon, not end at a hard line.
  c = mix(c, uFogColor, uFogBlend * (1.0 - smoothstep(0.0, 0.12, dir.y)));
  fragColor = vec4(c, 1.0);
}
)";

// Rain: each line a streak; aPos places it in a unit box that the shader wraps
// round the camera while it falls, so the one static buffer serves every frame.
// aPos.w: 0 the streak's head, 1 its tail.
inline constexpr const char* kRainVertex = R"(
layout(location = 0) in vec4 aPos;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uBox;
uniform vec3 uFall;     // metres the rain has fallen by now
uniform vec3 uStreak;   // head to tail
uniform mat4 uRoof;     // world to a roof's -1..1 cube
uniform float uRoofOn;
out float vFade;
void main() {
  vec3 local = mod(aPos.xyz * uBox - uFall - uCamPos, uBox) - 0.5 * uBox;
  vec3 wp = uCamPos + local + uStreak * aPos.w;
  // Thinner near the box's edges, so the wrap never shows.
  vec3 edge = abs(local) / (0.5 * uBox);
  vFade = 1.0 - smoothstep(0.6, 1.0, max(max(edge.x, edge.y), edge.z));
  // None under the roof, thinning over its last tenth.
  vec3 q = abs((uRoof * vec4(wp, 1.0)).xyz);
  vFade *= 1.0 - uRoofOn * (1.0 - smoothstep(0.9, 1.0, max(max(q.x, q.y), q.z)));
  gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

// The fade touches alpha alone, so streaks thin out only when drawn with alpha blending.
inline constexpr const char* kRainFragment = R"(
in float vFade;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
  fragColor = vec4(uColor.rgb, uColor.a * vFade);
}
)";

// There is no model matrix: aPos must already be in world space, because it is compared with
// uCamPos and multiplied by uViewProj as it stands. Fog is taken at each corner and interpolated.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
  vUv = aUv;
  vColor = aColor;
  vFog = fogAmount(length(aPos - uCamPos));
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Without a texture the quad becomes a soft round dot: UVs are stretched to -1..1, alpha is whole
// up to radius 0.5, half at 0.75 and zero from 1, so the corners vanish. Additive particles fade
// by alpha in fog, since mixing in the fog colour would add light to the scene behind them.
inline constexpr const char* kParticleFragment = R"(
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform sampler2D uTex;
uniform int uUseTex;
uniform int uAdditive;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uUseTex == 1) {
    c *= texture(uTex, vUv);
  } else {
    float r = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.5, 1.0, r);
  }
  if (c.a <= 0.004) discard;
  if (uAdditive == 1) c.a *= 1.0 - vFog;
  else c.rgb = mix(c.rgb, uFogColor, vFog);
  fragColor = c;
}
)";

// aParams = (mode: 0 image 1 text, fill method, fill amount, invert)
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aParams;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
flat out vec4 vParams;
void main() {
  vUv = aUv;
  vColor = aColor;
  vLocal = aLocal;
  vParams = aParams;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

// A fragment survives while its t is at most the fill amount. With amount 0.25, method 1 keeps
// local x up to 0.25, or from 0.75 when inverted. Method 3 sweeps an angle round the centre,
// starting towards y = 0 and turning through larger x: local (1, 0.5) gives 0.25, while (0, 0.5)
// gives -0.25, which wraps to 0.75. Adding 0.5 before the int cast rounds the interpolated method
// number. Text takes only the texture's red channel, as coverage for the vertex colour.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
flat in vec4 vParams;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
#ifdef FILL
  // Only fills pay for this (and for the discard).
  int method = int(vParams.y + 0.5);
  bool invert = vParams.w > 0.5;
  float t = 0.0;
  if (method == 1) {
    t = invert ? 1.0 - vLocal.x : vLocal.x;
  } else if (method == 2) {
    t = invert ? vLocal.y : 1.0 - vLocal.y;
  } else if (method == 3) {
    vec2 d = vLocal - vec2(0.5);
    t = atan(d.x, -d.y) / 6.28318530718;
    if (t < 0.0) t += 1.0;
    if (invert) t = 1.0 - t;
  }
  if (method != 0 && t > vParams.z) discard;
#endif
  vec4 c = vColor;
  vec4 s = texture(uTex, vUv);
  if (vParams.x > 0.5) c.a *= s.r;
  else c *= s;
  fragColor = c;
}
)";

}  // namespace bt::glsl
