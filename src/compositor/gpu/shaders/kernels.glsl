#version 450
#extension GL_EXT_samplerless_texture_functions : require
// The compositor's passes: one entry per operation, chosen by ENTRY_<name> at build time. Every
// fragment pass draws one full-target triangle into linear premultiplied Rgba16Float light and
// reads its inputs by whole-pixel loads.

layout(set = 0, binding = 0, std140) uniform Params { vec4 v[16]; } p;
layout(set = 0, binding = 1) uniform texture2D ta;
layout(set = 0, binding = 2) uniform texture2D tb;
layout(set = 0, binding = 3) uniform texture2D tc;
layout(set = 0, binding = 4, std430) readonly buffer Table { float values[]; } table;

#ifdef ENTRY_vs
void main() {
    int i = gl_VertexIndex;
    gl_Position = vec4(float((i * 2) & 2) * 2.0 - 1.0, float(i & 2) * 2.0 - 1.0, 0.0, 1.0);
}
#else
layout(location = 0) out vec4 out_colour;

float luma709(vec3 c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// Transparent outside the picture.
vec4 load(texture2D t, ivec2 at) {
    ivec2 size = textureSize(t, 0);
    if (at.x < 0 || at.y < 0 || at.x >= size.x || at.y >= size.y) return vec4(0.0);
    return texelFetch(t, at, 0);
}

// Between pixel centres, transparent outside.
vec4 bilinear(texture2D t, vec2 q) {
    vec2 s = q - 0.5;
    ivec2 i = ivec2(floor(s));
    vec2 f = s - vec2(i);
    vec4 a = load(t, i), b = load(t, i + ivec2(1, 0)), c = load(t, i + ivec2(0, 1)), d = load(t, i + ivec2(1, 1));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

ivec2 pixel() { return ivec2(gl_FragCoord.xy); }
#endif

#ifdef ENTRY_fs_accumulate
void main() { out_colour = load(ta, pixel()) + load(tb, pixel()) * p.v[0].x; }
#endif

#ifdef ENTRY_fs_offset
void main() {
    int n = int(p.v[0].x);
    out_colour = load(ta, pixel() - ivec2(n));
}
#endif

#ifdef ENTRY_fs_half
void main() {
    ivec2 base = pixel() * 2;
    ivec2 size = textureSize(ta, 0);
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            ivec2 at = base + ivec2(dx, dy);
            if (at.x < size.x && at.y < size.y) {
                sum += texelFetch(ta, at, 0);
                count += 1.0;
            }
        }
    }
    out_colour = count > 0.0 ? sum / count : vec4(0.0);
}
#endif

#ifdef ENTRY_fs_apply_mask
void main() { out_colour = load(ta, pixel()) * load(tb, pixel()).a; }
#endif

#ifdef ENTRY_fs_mask
// v[0]: x mode (0 none, 1 add, 2 subtract, 3 intersect, 4 difference), y inverted, z opacity.
void main() {
    float a = load(ta, pixel()).a;
    float c = load(tb, pixel()).a;
    if (p.v[0].y != 0.0) c = 1.0 - c;
    c *= p.v[0].z;
    int mode = int(p.v[0].x);
    float r = a;
    if (mode == 1) r = a + c - a * c;
    else if (mode == 2) r = a * (1.0 - c);
    else if (mode == 3) r = a * c;
    else if (mode == 4) r = a + c - 2.0 * a * c;
    out_colour = vec4(r);
}
#endif

#ifdef ENTRY_fs_matte
// v[0].x: 0 alpha, 1 alpha inverted, 2 luma, 3 luma inverted.
void main() {
    vec4 m = load(tb, pixel());
    int mode = int(p.v[0].x);
    float k = m.a;
    if (mode == 1) k = 1.0 - m.a;
    else if (mode == 2) k = luma709(m.rgb);
    else if (mode == 3) k = 1.0 - luma709(m.rgb);
    out_colour = load(ta, pixel()) * clamp(k, 0.0, 1.0);
}
#endif

#ifdef ENTRY_fs_mix
void main() {
    vec4 a = load(ta, pixel());
    vec4 b = load(tb, pixel());
    float w = p.v[0].x;
    if (p.v[0].y != 0.0) w *= load(tc, pixel()).a;
    out_colour = a + (b - a) * w;
}
#endif

#ifdef ENTRY_fs_transform
// v[0] = (a, b, c, d), v[1] = (e, f, opacity, nearest): the target pixel centre mapped into ta.
void main() {
    vec2 xy = gl_FragCoord.xy;
    vec2 q = vec2(p.v[0].x * xy.x + p.v[0].z * xy.y + p.v[1].x, p.v[0].y * xy.x + p.v[0].w * xy.y + p.v[1].y);
    vec4 s = p.v[1].w != 0.0 ? load(ta, ivec2(floor(q))) : bilinear(ta, q);
    out_colour = s * p.v[1].z;
}
#endif
