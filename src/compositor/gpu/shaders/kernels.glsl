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

#if defined(ENTRY_box_pass)
// One invocation runs a sum along a segment of one line; edges are held.
layout(local_size_x = 64) in;
layout(set = 0, binding = 0, std140) uniform BoxParams { uvec4 v; } bp;
layout(set = 0, binding = 1) uniform texture2D src;
layout(set = 0, binding = 2, rgba16f) uniform writeonly image2D dst;
void main() {
    uint radius = bp.v.x, segment = bp.v.z;
    bool horizontal = bp.v.y != 0u;
    ivec2 size = imageSize(dst);
    int n = horizontal ? size.x : size.y;
    int lines = horizontal ? size.y : size.x;
    uint segments = (uint(n) + segment - 1u) / segment;
    uint k = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 64u;
    uint line = k / segments;
    if (line >= uint(lines)) return;
    int start = int((k % segments) * segment);
    int end = min(start + int(segment), n);
    int r = int(radius);
    ivec2 along = horizontal ? ivec2(1, 0) : ivec2(0, 1);
    ivec2 origin = horizontal ? ivec2(0, int(line)) : ivec2(int(line), 0);
    vec4 sum = vec4(0.0);
    for (int i = start - r; i <= start + r; ++i) sum += texelFetch(src, origin + along * clamp(i, 0, n - 1), 0);
    float w = 1.0 / float(2 * r + 1);
    for (int x = start; x < end; ++x) {
        imageStore(dst, origin + along * x, sum * w);
        sum += texelFetch(src, origin + along * clamp(x + r + 1, 0, n - 1), 0);
        sum -= texelFetch(src, origin + along * clamp(x - r, 0, n - 1), 0);
    }
}
#elif defined(ENTRY_vs)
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

// The picture's pixel at whole coordinates clamped into it: edges held.
vec4 held(texture2D t, ivec2 at) { return texelFetch(t, clamp(at, ivec2(0), textureSize(t, 0) - 1), 0); }

float hash01(int x, int y, uint seed) {
    uint h = (uint(x) * 0x9E3779B1u) ^ (uint(y) * 0x85EBCA77u) ^ (seed * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h >> 8) / 16777216.0;
}

float srgb_decode(float c) { return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4); }
float srgb_encode(float c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * pow(c, 1.0 / 2.4) - 0.055; }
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
// v[0].xy: 1 where the axis is halved (each pixel the mean of its pair), 0 where it is kept.
void main() {
    ivec2 step = ivec2(p.v[0].x != 0.0 ? 2 : 1, p.v[0].y != 0.0 ? 2 : 1);
    ivec2 base = pixel() * step;
    ivec2 size = textureSize(ta, 0);
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (int dy = 0; dy < step.y; ++dy) {
        for (int dx = 0; dx < step.x; ++dx) {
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

#ifdef ENTRY_fs_filter_axis
// v[0].x: 1 along rows, 0 along columns; v[0].y: the values each output pixel takes in the table:
// its first source pixel, its count of weights, then the weights.
void main() {
    ivec2 at = pixel();
    bool along_x = p.v[0].x != 0.0;
    int stride = int(p.v[0].y);
    int k = (along_x ? at.x : at.y) * stride;
    int first = int(table.values[k]);
    int count = int(table.values[k + 1]);
    vec4 sum = vec4(0.0);
    for (int n = 0; n < count; ++n) {
        sum += texelFetch(ta, along_x ? ivec2(first + n, at.y) : ivec2(at.x, first + n), 0) * table.values[k + 2 + n];
    }
    out_colour = sum;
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

#ifdef ENTRY_fs_gauss
// v[0] = (sigma, radius, dx, dy).
void main() {
    float sigma = p.v[0].x;
    int r = int(p.v[0].y);
    ivec2 step = ivec2(p.v[0].zw);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -r; i <= r; ++i) {
        float w = exp(-float(i * i) / (2.0 * sigma * sigma));
        sum += w * held(ta, pixel() + step * i);
        total += w;
    }
    out_colour = sum / total;
}
#endif

#ifdef ENTRY_fs_composite
// v[0].x: the blend mode number. Straight colours are blended and mixed back as premultiplied.
float min_num(float a, float b) { return isnan(b) ? a : (a < b ? a : b); }
float max_num(float a, float b) { return isnan(b) ? a : (a > b ? a : b); }
float screen(float b, float s) { return b + s - b * s; }
float color_burn(float b, float s) { return b >= 1.0 ? 1.0 : (s <= 0.0 ? 0.0 : 1.0 - min_num((1.0 - b) / s, 1.0)); }
float color_dodge(float b, float s) { return b <= 0.0 ? 0.0 : (s >= 1.0 ? 1.0 : min_num(b / (1.0 - s), 1.0)); }
float channel(int m, float b, float s) {
    if (m == 3) return min_num(b, s);
    if (m == 4) return b * s;
    if (m == 5) return color_burn(b, s);
    if (m == 6) return max_num(b + s - 1.0, 0.0);
    if (m == 8) return max_num(b, s);
    if (m == 9) return screen(b, s);
    if (m == 10) return color_dodge(b, s);
    if (m == 11) return b + s;
    if (m == 13) return b <= 0.5 ? 2.0 * b * s : screen(s, 2.0 * b - 1.0);
    if (m == 14) return s <= 0.5 ? 2.0 * b * s + b * b * (1.0 - 2.0 * s) : 2.0 * b * (1.0 - s) + sqrt(b) * (2.0 * s - 1.0);
    if (m == 15) return s <= 0.5 ? b * (2.0 * s) : screen(b, 2.0 * s - 1.0);
    if (m == 16) return s <= 0.5 ? color_burn(b, 2.0 * s) : color_dodge(b, 2.0 * (s - 0.5));
    if (m == 17) return clamp(b + 2.0 * s - 1.0, 0.0, 1.0);
    if (m == 18) return s <= 0.5 ? min_num(b, 2.0 * s) : max_num(b, 2.0 * s - 1.0);
    if (m == 19) return b + s >= 1.0 ? 1.0 : 0.0;
    if (m == 20) return abs(b - s);
    if (m == 21) return b + s - 2.0 * b * s;
    if (m == 22) return max_num(b - s, 0.0);
    if (m == 23) return s <= 0.0 ? (b <= 0.0 ? 0.0 : 1.0) : min_num(b / s, 1.0);
    return s;
}
float lum(vec3 c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
float max3(vec3 c) { return max(max(c.r, c.g), c.b); }
float min3(vec3 c) { return min(min(c.r, c.g), c.b); }
vec3 clip_color(vec3 c) {
    float l = lum(c), n = min3(c), x = max3(c);
    if (n < 0.0 && l - n > 1e-9) c = l + (c - l) * l / (l - n);
    if (x > 1.0 && x - l > 1e-9) c = l + (c - l) * (1.0 - l) / (x - l);
    return c;
}
vec3 set_lum(vec3 c, float l) { return clip_color(c + (l - lum(c))); }
vec3 set_sat(vec3 c, float s) {
    float hi = max3(c), lo = min3(c);
    if (!(hi > lo)) return vec3(0.0);
    // The first largest and first smallest channel take s and 0; the other one scales between.
    int imax = c.g > c.r ? 1 : 0;
    if (c.b > c[imax]) imax = 2;
    int imin = c.g < c.r ? 1 : 0;
    if (c.b < c[imin]) imin = 2;
    vec3 out_c = (c - lo) * s / (hi - lo);
    out_c[imax] = s;
    out_c[imin] = 0.0;
    return out_c;
}
vec3 blend_colors(int m, vec3 b, vec3 s) {
    // Modes that keep light above 1 leave their inputs unclamped.
    bool hdr = ((0xFEFF6E0u >> uint(m)) & 1u) == 0u;
    if (!hdr) {
        b = clamp(b, 0.0, 1.0);
        s = clamp(s, 0.0, 1.0);
    }
    if (m == 7) return lum(s) < lum(b) ? s : b;
    if (m == 12) return lum(s) > lum(b) ? s : b;
    if (m == 24) return set_lum(set_sat(s, max3(b) - min3(b)), lum(b));
    if (m == 25) return set_lum(set_sat(b, max3(s) - min3(s)), lum(b));
    if (m == 26) return set_lum(s, lum(b));
    if (m == 27) return set_lum(b, lum(s));
    return vec3(channel(m, b.r, s.r), channel(m, b.g, s.g), channel(m, b.b, s.b));
}
void main() {
    vec4 d = load(ta, pixel());
    vec4 s = load(tb, pixel());
    int m = int(p.v[0].x);
    if (m <= 2) {
        float as = s.a;
        bool keep = as <= 0.0;
        float k = 1.0;
        if (m == 2) {
            keep = keep || hash01(pixel().x, pixel().y, 0x5EEDu) >= as;
            k = 1.0 / as;
            as = 1.0;
        }
        out_colour = keep ? d : vec4(s.rgb * k + d.rgb * (1.0 - as), as + d.a * (1.0 - as));
        return;
    }
    if (s.a <= 0.0) {
        out_colour = d;
        return;
    }
    vec3 cs = s.rgb / max(s.a, 1e-12);
    if (d.a <= 0.0) {
        out_colour = vec4(s.rgb + d.rgb * (1.0 - s.a), s.a + d.a * (1.0 - s.a));
        return;
    }
    vec3 blended = blend_colors(m, d.rgb / d.a, cs);
    out_colour = vec4((1.0 - d.a) * cs * s.a + (1.0 - s.a) * d.rgb + s.a * d.a * blended, s.a + d.a - s.a * d.a);
}
#endif

#ifdef ENTRY_fs_transition
// v[0] = (kind, progress, width, height); v[1] per kind: dip colour; wipe (cos, sin, edge,
// feather); push and slide (dx, dy, travel); iris (feather, radius).
float falling(float d, float lo, float hi) {
    if (lo >= hi) return d >= lo ? 0.0 : 1.0;
    float g = clamp((d - lo) / (hi - lo), 0.0, 1.0);
    return 1.0 - (3.0 - 2.0 * g) * g * g;
}
vec4 blend_to(vec4 u, vec4 v, float k) { return k == 1.0 ? v : u + (v - u) * k; }
void main() {
    int kind = int(p.v[0].x);
    float t = p.v[0].y;
    vec2 size = p.v[0].zw;
    vec2 q = gl_FragCoord.xy;
    vec4 a = load(ta, pixel()), b = load(tb, pixel());
    vec4 k1 = p.v[1];
    vec4 r = a;
    if (kind == 0) {
        r = blend_to(a, b, t);
    } else if (kind == 1) {
        r = t < 0.5 ? blend_to(a, k1, 2.0 * t) : blend_to(k1, b, (t - 0.5) * 2.0);
    } else if (kind == 2) {
        float d = q.y * k1.y + q.x * k1.x;
        float f = k1.w;
        float k = f > 0.0 ? falling(d, k1.z - f / 2.0, k1.z + f / 2.0) : (d < k1.z ? 1.0 : 0.0);
        r = blend_to(a, b, k);
    } else if (kind == 3 || kind == 4) {
        vec2 dir = k1.xy;
        float shift = t * k1.z;
        vec4 outgoing = kind == 3 ? bilinear(ta, q - dir * shift) : a;
        vec4 incoming = bilinear(tb, q - dir * (shift - k1.z));
        r = incoming + outgoing * (1.0 - incoming.a);
    } else if (kind == 5) {
        float f = k1.x, radius = k1.y;
        float d = length(q - size * 0.5);
        float k = f > 0.0 ? falling(d, radius - f, radius) : (d < radius ? 1.0 : 0.0);
        if (t >= 1.0) k = 1.0;
        r = blend_to(a, b, k);
    } else if (kind == 6) {
        vec4 g = bilinear(ta, size / 2.0 + (q - size / 2.0) / (1.0 + t));
        r = blend_to(g, b, t);
    }
    out_colour = r;
}
#endif

#if defined(ENTRY_fs_stylize) || defined(ENTRY_fs_tone_map) || defined(ENTRY_fs_photo_filter)
// The colour looks work on straight sRGB-encoded colour of the visible pixels and write it back
// premultiplied, alpha clamped.
vec3 straight_srgb(vec4 p) {
    vec3 c = clamp(p.rgb / p.a, 0.0, 1.0);
    return vec3(srgb_encode(c.r), srgb_encode(c.g), srgb_encode(c.b));
}
vec4 rejoin(vec3 c, float a) {
    float na = clamp(a, 0.0, 1.0);
    c = clamp(c, 0.0, 1.0);
    return vec4(vec3(srgb_decode(c.r), srgb_decode(c.g), srgb_decode(c.b)) * na, na);
}
vec3 toward(vec3 c, vec3 t, float k) { return c + (t - c) * k; }
#endif

#ifdef ENTRY_fs_stylize
// v[0] = (look, amount or levels, softness); v[1], v[2] the look's own numbers.
void main() {
    vec4 px = load(ta, pixel());
    int look = int(p.v[0].x);
    if (!(px.a > 0.000001)) {
        out_colour = px;
        return;
    }
    vec3 c = straight_srgb(px);
    float k = p.v[0].y;
    if (look == 0) {
        c = round(c * k) / k;
    } else if (look == 1) {
        c = c + (luma709(c) - c) * k;
    } else if (look == 2) {
        vec3 t = vec3(dot(c, vec3(0.393, 0.769, 0.189)), dot(c, vec3(0.349, 0.686, 0.168)), dot(c, vec3(0.272, 0.534, 0.131)));
        c = toward(c, t, k);
    } else if (look == 3) {
        c = c + ((1.0 - c) - c) * k;
    } else if (look == 4) {
        c = toward(c, p.v[1].rgb * (luma709(c) * 1.4), k);
    } else if (look == 5) {
        float keep = clamp((luma709(c) - p.v[1].x) / p.v[1].y, 0.0, 1.0);
        if (p.v[1].z != 0.0) keep = 1.0 - keep;
        out_colour = rejoin(c, px.a * keep);
        return;
    } else if (look == 6) {
        uint seed = floatBitsToUint(p.v[1].x);
        ivec2 at = pixel();
        float nr = (hash01(at.x, at.y, seed) - 0.5) * k;
        float ng = p.v[1].y != 0.0 ? (hash01(at.x, at.y, seed + 1u) - 0.5) * k : nr;
        float nb = p.v[1].y != 0.0 ? (hash01(at.x, at.y, seed + 2u) - 0.5) * k : nr;
        c += vec3(nr, ng, nb);
    } else if (look == 7) {
        vec2 box = p.v[1].xy, size = max(p.v[1].zw, vec2(1.0));
        vec2 d = ((gl_FragCoord.xy - box) / size - 0.5) * 2.0;
        float r = sqrt(dot(d, d) * 0.5) / p.v[0].z;
        c *= 1.0 - min(r * r * 1.4, 1.0) * k;
    } else if (look == 8) {
        float highlights = p.v[1].x, shadows = p.v[1].y, whites = p.v[1].z, blacks = p.v[1].w;
        float vibrance = p.v[2].x, faded = p.v[2].y;
        vec3 t = c + highlights * c * c * (1.0 - c) + shadows * (1.0 - c) * (1.0 - c) * c;
        t = blacks * 0.1 + t * (1.0 + (whites - blacks) * 0.1);
        vec3 y = t * (1.0 - faded * 0.25) + faded * 0.12;
        if (vibrance != 0.0) {
            float l = luma709(y);
            float g = 1.0 + vibrance * (1.0 - (max(max(y.r, y.g), y.b) - min(min(y.r, y.g), y.b)));
            y = l + (y - l) * g;
        }
        c = y;
    }
    out_colour = rejoin(c, px.a);
}
#endif

#ifdef ENTRY_fs_tone_map
// v[0] = (colours, amount), v[1..3] the colours laid onto the brightness range.
void main() {
    vec4 px = load(ta, pixel());
    if (!(px.a > 0.000001)) {
        out_colour = px;
        return;
    }
    vec3 c = straight_srgb(px);
    int n = int(p.v[0].x);
    float l = clamp(luma709(c), 0.0, 1.0);
    vec3 t = vec3(l);
    if (n == 1) {
        t = p.v[1].rgb;
    } else if (n == 2) {
        t = p.v[1].rgb + (p.v[2].rgb - p.v[1].rgb) * l;
    } else if (n >= 3) {
        t = l < 0.5 ? p.v[1].rgb + (p.v[2].rgb - p.v[1].rgb) * (2.0 * l) : p.v[2].rgb + (p.v[3].rgb - p.v[2].rgb) * (2.0 * l - 1.0);
    }
    out_colour = rejoin(toward(c, t, p.v[0].y), px.a);
}
#endif

#ifdef ENTRY_fs_photo_filter
// v[0] = (colour, density).
void main() {
    vec4 px = load(ta, pixel());
    if (!(px.a > 0.000001)) {
        out_colour = px;
        return;
    }
    vec3 c = straight_srgb(px);
    vec3 t = c * p.v[0].rgb;
    t *= luma709(c) / max(luma709(t), 0.0001);
    out_colour = rejoin(toward(c, t, p.v[0].w), px.a);
}
#endif

#ifdef ENTRY_fs_pixelate
// v[0] = (grid origin x, y, cell), v[1] = the area (x0, y0, x1, y1). Each cell inside the area
// takes the mean of up to 16 × 16 samples spread over its part of the picture.
ivec3 block_of(int v, int origin, int cell, int len) {
    int b = int(floor(float(v - origin) / float(cell)));
    // The float quotient can land one off for large values: correct it exactly.
    while (origin + b * cell > v) --b;
    while (origin + (b + 1) * cell <= v) ++b;
    int first = origin + b * cell;
    int start = max(first, 0);
    int end = max(min(first + cell, len), start + 1);
    int count = end - start;
    return ivec3(start, count, min(count, 16));
}
void main() {
    ivec2 size = textureSize(ta, 0);
    ivec2 at = pixel();
    ivec4 area = ivec4(max(int(p.v[1].x), 0), max(int(p.v[1].y), 0), min(int(p.v[1].z), size.x), min(int(p.v[1].w), size.y));
    vec4 result = texelFetch(ta, at, 0);
    // One exit and no short-circuit chain for the box test: with an early return here, one
    // vendor's drivers filled every row above the box's bottom edge, whatever its other edges said.
    bvec4 inside = bvec4(at.x >= area.x, at.x < area.z, at.y >= area.y, at.y < area.w);
    if (all(inside)) {
        int cell = max(int(p.v[0].z), 1);
        ivec3 bx = block_of(at.x, int(p.v[0].x), cell, size.x);
        ivec3 by = block_of(at.y, int(p.v[0].y), cell, size.y);
        vec4 sum = vec4(0.0);
        for (int j = 0; j < by.z; ++j) {
            int sy = by.x + ((2 * j + 1) * by.y) / (2 * by.z);
            for (int i = 0; i < bx.z; ++i) {
                int sx = bx.x + ((2 * i + 1) * bx.y) / (2 * bx.z);
                sum += texelFetch(ta, ivec2(sx, sy), 0);
            }
        }
        result = sum * (1.0 / float(bx.z * by.z));
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_find_edges
// v[0].x: the gradient gain. Edges dark on white, alpha kept.
void main() {
    ivec2 at = pixel();
    float gx = luma709(held(ta, at + ivec2(1, 0)).rgb) - luma709(held(ta, at - ivec2(1, 0)).rgb);
    float gy = luma709(held(ta, at + ivec2(0, 1)).rgb) - luma709(held(ta, at - ivec2(0, 1)).rgb);
    float e = clamp(1.0 - sqrt(gx * gx + gy * gy) * p.v[0].x, 0.0, 1.0);
    float a = texelFetch(ta, at, 0).a;
    out_colour = vec4(vec3(e * a), a);
}
#endif

#ifdef ENTRY_fs_fill
// v[0] = (straight colour, alpha × amount).
void main() {
    vec4 px = load(ta, pixel());
    out_colour = vec4(px.rgb + (p.v[0].rgb * px.a - px.rgb) * p.v[0].w, px.a);
}
#endif

#ifdef ENTRY_fs_letterbox
// v[0] = (first picture row, first bar row below it).
void main() {
    float y = float(pixel().y);
    out_colour = (y >= p.v[0].x && y < p.v[0].y) ? load(ta, pixel()) : vec4(0.0, 0.0, 0.0, 1.0);
}
#endif

#if defined(ENTRY_fs_tone) || defined(ENTRY_fs_color_correct) || defined(ENTRY_fs_chroma_key) || defined(ENTRY_fs_lut)
float encode_nonnegative(float v) { return srgb_encode(max(v, 0.0)); }
vec3 encode_nonnegative(vec3 v) { return vec3(encode_nonnegative(v.r), encode_nonnegative(v.g), encode_nonnegative(v.b)); }
vec3 decode3(vec3 v) { return vec3(srgb_decode(v.r), srgb_decode(v.g), srgb_decode(v.b)); }
#endif

#ifdef ENTRY_fs_tone
// The table: red, green, blue and master tables of 4097 entries at i / 4096, applied as
// master(channel(v)) to the straight encoded colour.
float lookup(int t, float v) {
    if (isnan(v)) return v;
    float x = clamp(v, 0.0, 1.0) * 4096.0;
    int i = min(int(x), 4095);
    float a = table.values[t * 4097 + i], b = table.values[t * 4097 + i + 1];
    return a + (b - a) * (x - float(i));
}
void main() {
    vec4 px = load(ta, pixel());
    vec3 c = px.a > 0.0 ? encode_nonnegative(px.rgb / px.a) : vec3(0.0);
    for (int k = 0; k < 3; ++k) c[k] = lookup(3, lookup(k, c[k]));
    out_colour = vec4(decode3(c) * px.a, px.a);
}
#endif

#ifdef ENTRY_fs_color_correct
// v[0] = (gains, contrast), v[1] = (brightness offset, saturation, 1 / gamma, hue rotation on),
// v[2..4] the hue rotation's rows.
void main() {
    vec4 px = load(ta, pixel());
    vec4 result = px;
    if (px.a > 0.0) {
        vec3 c = encode_nonnegative(px.rgb / px.a * p.v[0].rgb);
        c = max((c - 0.5) * p.v[0].w + 0.5 + p.v[1].x, 0.0);
        if (p.v[1].z != 1.0) c = pow(c, vec3(p.v[1].z));
        float l = luma709(c);
        c = l + (c - l) * p.v[1].y;
        if (p.v[1].w != 0.0) c = vec3(dot(p.v[2].rgb, c), dot(p.v[3].rgb, c), dot(p.v[4].rgb, c));
        result = vec4(decode3(max(c, 0.0)) * px.a, px.a);
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_chroma_key
// v[0] = (key blue and red differences, inner and outer distance), v[1] = (spill, dominant
// channel). The dominant channel is picked by a one-hot mask, never by indexing with a run-time
// value: one shader compiler got such indexing wrong and keyed the whole picture out.
float step_smooth(float lo, float hi, float v) {
    if (hi <= lo) return v >= lo ? 1.0 : 0.0;
    float t = clamp((v - lo) / (hi - lo), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
void main() {
    vec4 px = load(ta, pixel());
    vec4 result = px;
    if (px.a > 0.0) {
        vec3 c = encode_nonnegative(px.rgb / px.a);
        float y = luma709(c);
        float b = (c.b - y) / 1.8556, r = (c.r - y) / 1.5748;
        float d = sqrt((r - p.v[0].y) * (r - p.v[0].y) + (b - p.v[0].x) * (b - p.v[0].x));
        float keep = step_smooth(p.v[0].z, p.v[0].w, d);
        float spill = p.v[1].x;
        if (spill > 0.0) {
            int dominant = int(p.v[1].y);
            vec3 mask = vec3(dominant == 0 ? 1.0 : 0.0, dominant == 1 ? 1.0 : 0.0, dominant == 2 ? 1.0 : 0.0);
            float v = dot(c, mask);
            float m = (c.r + c.g + c.b - v) * 0.5;
            if (v > m) c += mask * ((m + (v - m) * (1.0 - spill)) - v);
        }
        float na = px.a * keep;
        result = vec4(decode3(c) * na, na);
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_lut
// v[0] = (intensity, 1 for sRGB-encoded lookup). The table: a 16-value header (shaper points,
// cube size, cube input range, domain minimum, 0, domain maximum), then shaper and cube points.
vec3 entry(int i) { return vec3(table.values[16 + i * 3], table.values[16 + i * 3 + 1], table.values[16 + i * 3 + 2]); }
int lower_index(float q, int size) { return min(int(q), size - 2); }
vec3 cube_apply(vec3 colour) {
    int shaper_size = int(table.values[0]);
    int n = int(table.values[1]);
    vec3 lo = vec3(table.values[4], table.values[5], table.values[6]);
    vec3 hi = vec3(table.values[8], table.values[9], table.values[10]);
    vec3 x = vec3(isnan(colour.r) ? 0.0 : colour.r, isnan(colour.g) ? 0.0 : colour.g, isnan(colour.b) ? 0.0 : colour.b);
    vec3 t = clamp((x - lo) / (hi - lo), 0.0, 1.0);
    vec3 u = t;
    if (shaper_size > 0) {
        vec3 s;
        float last = float(shaper_size - 1);
        for (int c = 0; c < 3; ++c) {
            float q = t[c] * last;
            int i = lower_index(q, shaper_size);
            s[c] = entry(i)[c] + (entry(i + 1)[c] - entry(i)[c]) * (q - float(i));
        }
        if (n == 0) return s;
        u = clamp((s - table.values[2]) / (table.values[3] - table.values[2]), 0.0, 1.0);
    }
    int base = shaper_size;
    float last = float(n - 1);
    ivec3 i;
    vec3 f;
    for (int c = 0; c < 3; ++c) {
        float q = u[c] * last;
        i[c] = lower_index(q, n);
        f[c] = q - float(i[c]);
    }
    #define AT(dr, dg, db) entry(base + ((i.z + db) * n + (i.y + dg)) * n + (i.x + dr))
    vec3 c000 = AT(0, 0, 0), c111 = AT(1, 1, 1), c1, c2;
    float w0, w1, w2, w3;
    float fr = f.x, fg = f.y, fb = f.z;
    if (fr > fg) {
        if (fg > fb) { c1 = AT(1, 0, 0); c2 = AT(1, 1, 0); w0 = 1.0 - fr; w1 = fr - fg; w2 = fg - fb; w3 = fb; }
        else if (fr > fb) { c1 = AT(1, 0, 0); c2 = AT(1, 0, 1); w0 = 1.0 - fr; w1 = fr - fb; w2 = fb - fg; w3 = fg; }
        else { c1 = AT(0, 0, 1); c2 = AT(1, 0, 1); w0 = 1.0 - fb; w1 = fb - fr; w2 = fr - fg; w3 = fg; }
    } else if (fb > fg) { c1 = AT(0, 0, 1); c2 = AT(0, 1, 1); w0 = 1.0 - fb; w1 = fb - fg; w2 = fg - fr; w3 = fr; }
    else if (fb > fr) { c1 = AT(0, 1, 0); c2 = AT(0, 1, 1); w0 = 1.0 - fg; w1 = fg - fb; w2 = fb - fr; w3 = fr; }
    else { c1 = AT(0, 1, 0); c2 = AT(1, 1, 0); w0 = 1.0 - fg; w1 = fg - fr; w2 = fr - fb; w3 = fb; }
    #undef AT
    return w0 * c000 + w1 * c1 + w2 * c2 + w3 * c111;
}
void main() {
    vec4 px = load(ta, pixel());
    vec4 result = px;
    if (px.a > 0.0) {
        bool perceptual = p.v[0].y != 0.0;
        vec3 c = perceptual ? encode_nonnegative(px.rgb / px.a) : px.rgb / px.a;
        vec3 v = c + (cube_apply(c) - c) * p.v[0].x;
        result = vec4((perceptual ? decode3(max(v, 0.0)) : v) * px.a, px.a);
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_shadow_alpha
// v[0].xy: the shadow's offset. The picture's alpha read bilinearly that far back, in all channels.
void main() { out_colour = vec4(bilinear(ta, gl_FragCoord.xy - p.v[0].xy).a); }
#endif

#ifdef ENTRY_fs_shadow_combine
// tb: the blurred shadow; v[0] its colour times opacity, laid where the picture is not.
void main() {
    vec4 px = load(ta, pixel());
    out_colour = px + p.v[0] * (load(tb, pixel()).a * (1.0 - px.a));
}
#endif

#ifdef ENTRY_fs_glow_bright
// v[0] = (threshold band low, high, 1 with a colour), v[1] the colour: what glows, by the
// brightness of the straight encoded luma.
void main() {
    vec4 px = load(ta, pixel());
    vec4 result = px;
    if (px.a > 0.0) {
        float l = srgb_encode(max(luma709(px.rgb) / px.a, 0.0));
        float lo = p.v[0].x, hi = p.v[0].y;
        float k;
        if (hi <= lo) {
            k = l >= lo ? 1.0 : 0.0;
        } else {
            float t = clamp((l - lo) / (hi - lo), 0.0, 1.0);
            k = t * t * (3.0 - 2.0 * t);
        }
        result = p.v[0].z != 0.0 ? p.v[1] * px.a * k : px * k;
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_glow_combine
// tb: the blurred glow; v[0].x the intensity.
void main() {
    vec4 px = load(ta, pixel());
    vec4 g = load(tb, pixel());
    float k = p.v[0].x;
    out_colour = vec4(px.rgb + g.rgb * k, min(px.a + g.a * k * (1.0 - px.a), 1.0));
}
#endif

#ifdef ENTRY_fs_unsharp
// tb: the blurred copy; v[0].x the gain. Each colour moves away from its blur, kept within
// 0..max(alpha, itself).
void main() {
    vec4 px = load(ta, pixel());
    vec4 b = load(tb, pixel());
    float alpha = isnan(px.a) ? 0.0 : px.a;
    vec3 c = px.rgb;
    for (int i = 0; i < 3; ++i) {
        float v = px[i];
        float hi = max(alpha, v);
        float r = v + (v - b[i]) * p.v[0].x;
        c[i] = hi >= 0.0 ? clamp(r, 0.0, hi) : 0.0;
    }
    out_colour = vec4(c, px.a);
}
#endif

#ifdef ENTRY_fs_motion
// v[0] = (cos a, −sin a, length, samples): the mean of samples along the line through the
// pixel, edges held.
vec4 held_bilinear(vec2 at) {
    vec2 i = floor(at);
    vec2 f = at - i;
    ivec2 k = ivec2(i);
    vec4 a = held(ta, k), b = held(ta, k + ivec2(1, 0)), c = held(ta, k + ivec2(0, 1)), d = held(ta, k + ivec2(1, 1));
    vec4 top = a + (b - a) * f.x, bottom = c + (d - c) * f.x;
    return top + (bottom - top) * f.y;
}
void main() {
    int n = int(p.v[0].w) - 1;
    float len = p.v[0].z;
    vec4 sum = vec4(0.0);
    for (int u = 0; u <= n; ++u) {
        float t = (float(u) / float(n) - 0.5) * len;
        sum += held_bilinear(vec2(pixel()) + p.v[0].xy * t);
    }
    out_colour = sum / float(n + 1);
}
#endif

#ifdef ENTRY_fs_warp
// v[0] = (centre, radius, kind 0 twirl, 1 bulge, 2 mirror), v[1]: the turn in radians, the
// bulge's power, or the mirror line's (sin, cos). Each pixel reads its source between centres.
void main() {
    vec2 q = gl_FragCoord.xy;
    vec2 c = p.v[0].xy;
    float r = p.v[0].z;
    int kind = int(p.v[0].w);
    vec2 d = q - c;
    float dist = sqrt(d.x * d.x + d.y * d.y);
    vec2 s = q;
    if (kind == 0) {
        if (dist < r) {
            float a = p.v[1].x * (1.0 - dist / r) * (1.0 - dist / r);
            s = vec2(c.x + d.x * cos(a) - d.y * sin(a), c.y + d.x * sin(a) + d.y * cos(a));
        }
    } else if (kind == 1) {
        if (dist < r && dist > 0.000001) {
            float t = dist / r;
            s = c + d * (pow(t, p.v[1].x) / t);
        }
    } else if (kind == 2) {
        float along = d.x * p.v[1].x + d.y * p.v[1].y;
        s = vec2(c.x + 2.0 * along * p.v[1].x - d.x, c.y + 2.0 * along * p.v[1].y - d.y);
    } else {
        // Puppet, v[0].x pins in v[1..]: (where it is now, where it was). The weighted similarity
        // that takes the pins back to where they were.
        int n = int(p.v[0].x);
        float wsum = 0.0;
        vec2 pc = vec2(0.0), qc = vec2(0.0);
        for (int k = 1; k <= n; ++k) {
            vec2 now = p.v[k].xy, was = p.v[k].zw;
            float w = 1.0 / ((now.y - q.y) * (now.y - q.y) + (now.x - q.x) * (now.x - q.x) + 0.001);
            wsum += w;
            pc += w * was;
            qc += w * now;
        }
        pc /= wsum;
        qc /= wsum;
        float re = 0.0, im = 0.0;
        for (int k = 1; k <= n; ++k) {
            vec2 now = p.v[k].xy, was = p.v[k].zw;
            vec2 a = now - qc, b = was - pc;
            float w = 1.0 / ((now.y - q.y) * (now.y - q.y) + (now.x - q.x) * (now.x - q.x) + 0.001);
            re += w * (a.x * b.x + a.y * b.y);
            im += w * (a.x * b.y - a.y * b.x);
        }
        float len = sqrt(re * re + im * im);
        float cs = len > 1e-9 ? re / len : 1.0, sn = len > 1e-9 ? im / len : 0.0;
        vec2 dq = q - qc;
        s = n > 0 ? vec2(pc.x + cs * dq.x - sn * dq.y, pc.y + sn * dq.x + cs * dq.y) : q;
    }
    out_colour = bilinear(ta, s);
}
#endif

#ifdef ENTRY_fs_radial_blur
// v[0] = (centre, reach, 1 for zoom, 0 for spin): the mean of 32 samples towards the centre or
// around it.
void main() {
    vec2 c = p.v[0].xy;
    vec2 d = gl_FragCoord.xy - c;
    float reach = p.v[0].z;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 32; ++i) {
        float f = float(i) / 31.0;
        vec2 s;
        if (p.v[0].w != 0.0) {
            s = c + d * (1.0 - reach * f);
        } else {
            float a = (f - 0.5) * reach;
            s = vec2(c.x + d.x * cos(a) - d.y * sin(a), c.y + d.x * sin(a) + d.y * cos(a));
        }
        sum += bilinear(ta, s);
    }
    out_colour = sum / 32.0;
}
#endif

#ifdef ENTRY_fs_wave
// v[0] = (sin a, −cos a, amplitude, wavelength), v[1] = (layer origin in pixels, phase angle).
void main() {
    vec2 q = gl_FragCoord.xy;
    float dx = p.v[0].x, dy = p.v[0].y;
    float along = (q.y - p.v[1].y) * dy + (q.x - p.v[1].x) * dx;
    float sn = sin(along / p.v[0].w * 6.2831855 - p.v[1].z);
    out_colour = bilinear(ta, vec2(q.x + dy * sn * p.v[0].z, q.y - sn * p.v[0].z * dx));
}
#endif

#ifdef ENTRY_fs_tile
// v[0] = the content box in whole pixels (x, y, w, h); v[2].x 1 for motion tile: v[1] = (half
// reach across, down, 1 mirrored); 0 for offset: v[1].xy the whole-pixel shift within the box.
int floor_div(int a, int b) {
    int q = a / b;
    if (q * b > a) q -= 1;
    return q;
}
int wrap(int v, int n) { return v - floor_div(v, n) * n; }
void main() {
    ivec2 at = pixel();
    ivec2 size = textureSize(ta, 0);
    ivec2 b0 = ivec2(p.v[0].xy), bs = ivec2(p.v[0].zw);
    vec4 result = texelFetch(ta, at, 0);
    if (p.v[2].x != 0.0) {
        vec2 centre = vec2(bs) * 0.5 + vec2(b0);
        vec2 off = abs(vec2(at) + 0.5 - centre);
        if (off.x > p.v[1].x || off.y > p.v[1].y) {
            result = vec4(0.0);
        } else {
            ivec2 rel = at - b0;
            ivec2 m = ivec2(wrap(rel.x, bs.x), wrap(rel.y, bs.y));
            if (p.v[1].z != 0.0) {
                if ((floor_div(rel.x, bs.x) & 1) != 0) m.x = bs.x - 1 - m.x;
                if ((floor_div(rel.y, bs.y) & 1) != 0) m.y = bs.y - 1 - m.y;
            }
            result = load(ta, b0 + m);
        }
    } else if (at.x >= b0.x && at.x < b0.x + bs.x && at.y >= b0.y && at.y < b0.y + bs.y) {
        ivec2 shift = ivec2(p.v[1].xy);
        ivec2 src = b0 + ivec2(wrap(at.x + shift.x - b0.x, bs.x), wrap(at.y + shift.y - b0.y, bs.y));
        result = load(ta, src);
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_project
// v[0..2]: the rows (a, b, c, opacity), (d, e, f, 1), (g, h, i) of the map from the pixel centre
// back into the picture; all zero when the map folds the picture flat.
void main() {
    vec2 q = gl_FragCoord.xy;
    vec4 result = vec4(0.0);
    if (p.v[1].w != 0.0) {
        float w = p.v[2].y * q.y + p.v[2].x * q.x + p.v[2].z;
        if (w > 0.000001) {
            vec2 s = vec2((p.v[0].z + (p.v[0].y * q.y + p.v[0].x * q.x)) / w, (p.v[1].z + (p.v[1].y * q.y + p.v[1].x * q.x)) / w);
            result = bilinear(ta, s) * p.v[0].w;
        }
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_outline
// tb: the blurred copy, whose alpha ramps into the outline; v[0].x the ramp, v[1] the colour,
// laid behind the picture.
void main() {
    vec4 px = load(ta, pixel());
    float k = clamp((load(tb, pixel()).a - 0.0228) / p.v[0].x + 0.5, 0.0, 1.0);
    out_colour = px + p.v[1] * (k * (1.0 - px.a));
}
#endif

#ifdef ENTRY_fs_min_max
// v[0] = (radius, 1 to grow (largest) else shrink (smallest), 1 across else down); transparent
// outside the picture, not-a-number values skipped.
void main() {
    int r = int(p.v[0].x);
    bool grow = p.v[0].y != 0.0;
    ivec2 step = p.v[0].z != 0.0 ? ivec2(1, 0) : ivec2(0, 1);
    vec4 acc = vec4(grow ? 0.0 : 3.402823466e38);
    for (int k = -r; k <= r; ++k) {
        vec4 v = load(ta, pixel() + step * k);
        for (int c = 0; c < 4; ++c) {
            if (!isnan(v[c])) acc[c] = grow ? max(acc[c], v[c]) : min(acc[c], v[c]);
        }
    }
    out_colour = acc;
}
#endif

#ifdef ENTRY_fs_bevel
// tb: the blurred copy; v[0] = (light direction, strength): the slope of the blurred alpha
// lights or shades the straight encoded colour.
void main() {
    vec4 px = load(ta, pixel());
    vec4 result = px;
    if (px.a > 0.000001) {
        ivec2 at = pixel();
        float gx = (held(tb, at + ivec2(1, 0)).a - held(tb, at - ivec2(1, 0)).a) * 0.5;
        float gy = (held(tb, at + ivec2(0, 1)).a - held(tb, at - ivec2(0, 1)).a) * 0.5;
        float shade = clamp(p.v[0].z * -(gy * p.v[0].y + gx * p.v[0].x), -1.0, 1.0);
        vec3 c = clamp(px.rgb / px.a, 0.0, 1.0);
        c = vec3(srgb_encode(c.r), srgb_encode(c.g), srgb_encode(c.b));
        c = shade >= 0.0 ? c + (1.0 - c) * shade : c * (1.0 + shade);
        float na = clamp(px.a, 0.0, 1.0);
        c = clamp(c, 0.0, 1.0);
        result = vec4(vec3(srgb_decode(c.r), srgb_decode(c.g), srgb_decode(c.b)) * na, na);
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_median
// v[0].x: the window's radius, 1 or 2. The pixel of middle luma, ties in collection order.
void main() {
    int r = int(p.v[0].x);
    int count = (2 * r + 1) * (2 * r + 1);
    vec4 cand[25];
    float l[25];
    int m = 0;
    for (int j = -r; j <= r; ++j) {
        for (int i = -r; i <= r; ++i) {
            cand[m] = held(ta, pixel() + ivec2(i, j));
            l[m] = luma709(cand[m].rgb);
            ++m;
        }
    }
    vec4 result = texelFetch(ta, pixel(), 0);
    bool found = false;
    for (int a = 0; a < count; ++a) {
        int below = 0;
        for (int b = 0; b < count; ++b) {
            if (l[b] < l[a] || (l[b] == l[a] && b < a)) ++below;
        }
        if (!found && below == count / 2) {
            result = cand[a];
            found = true;
        }
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_denoise
// v[0].x: the luma spread that still counts as alike. A 5 × 5 window weighted by distance and by
// likeness of luma.
void main() {
    vec4 centre = texelFetch(ta, pixel(), 0);
    float lc = luma709(centre.rgb);
    float sr = p.v[0].x;
    float two_sr2 = (sr * 2.0) * sr;
    vec4 acc = vec4(0.0);
    float wsum = 0.0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            vec4 c = held(ta, pixel() + ivec2(i, j));
            float dl = luma709(c.rgb) - lc;
            float wt = exp(-float(i * i + j * j) / 4.5 - dl * dl / two_sr2);
            acc += c * wt;
            wsum += wt;
        }
    }
    out_colour = acc / wsum;
}
#endif

#if defined(ENTRY_fs_paint) || defined(ENTRY_fs_turbulence)
// Value noise as the processor kernels make it: hashed lattice corners, smoothstep between.
float smooth01(float t) { return t * t * (3.0 - 2.0 * t); }
int saturate_i32(float v) { return isnan(v) ? 0 : int(clamp(v, -2147483648.0, 2147483520.0)); }
float vnoise(float x, float y, uint seed) {
    float x0 = floor(x), y0 = floor(y);
    float u = smooth01(x - x0), v = smooth01(y - y0);
    int xi = saturate_i32(x0), yi = saturate_i32(y0);
    int xn = int(uint(xi) + 1u), yn = int(uint(yi) + 1u);
    float a = hash01(xi, yi, seed), b = hash01(xn, yi, seed), c = hash01(xi, yn, seed), d = hash01(xn, yn, seed);
    float top = a + (b - a) * u;
    float bottom = c + (d - c) * u;
    return top + (bottom - top) * v;
}
float evolving(float x, float y, uint seed, float z) {
    float z0 = floor(z);
    float k = smooth01(z - z0);
    uint s0 = seed + 7919u * uint(saturate_i32(z0));
    float a = vnoise(x, y, s0), b = vnoise(x, y, s0 + 7919u);
    return a + (b - a) * k;
}
float fractal(float x, float y, uint seed, float z, uint octaves) {
    uint n = clamp(octaves, 1u, 10u);
    float sum = 0.0, norm = 0.0, amplitude = 1.0, frequency = 1.0;
    for (uint o = 0u; o < n; ++o) {
        sum += evolving(x * frequency, y * frequency, seed + 131u * o, z) * amplitude;
        norm += amplitude;
        amplitude *= 0.5;
        frequency *= 2.0;
    }
    return sum / norm;
}
#endif

#ifdef ENTRY_fs_turbulence
// v[0] = (layer origin in pixels, amount, cell), v[1] = (evolution, seed bits).
void main() {
    vec2 q = gl_FragCoord.xy;
    float u = (q.x - p.v[0].x) / p.v[0].w, v = (q.y - p.v[0].y) / p.v[0].w;
    uint seed = floatBitsToUint(p.v[1].y);
    float nx = fractal(u, v, seed, p.v[1].x, 2u) - 0.5;
    float ny = fractal(u, v, seed + 977u, p.v[1].x, 2u) - 0.5;
    out_colour = bilinear(ta, vec2(q.x + (nx * 2.0) * p.v[0].z, q.y + (ny * 2.0) * p.v[0].z));
}
#endif

#ifdef ENTRY_fs_paint
// v[0] = (look, radial, cell, octaves), v[1] = (layer origin, contrast, brightness), v[2] the
// content box, v[3] = (ramp start, end), v[4] = (evolution, seed bits), v[5..8] the colours.
// The look replaces the straight colour of every visible pixel.
void main() {
    vec4 px = load(ta, pixel());
    vec4 result = px;
    if (px.a > 0.000001) {
        vec2 q = gl_FragCoord.xy;
        int look = int(p.v[0].x);
        vec3 c;
        if (look == 0) {
            vec2 s = p.v[3].xy, e = p.v[3].zw;
            float vx = e.x - s.x, vy = e.y - s.y;
            float len2 = max(vy * vy + vx * vx, 0.000001);
            float dy = q.y - s.y, dx = q.x - s.x;
            float t = p.v[0].y != 0.0 ? sqrt((dy * dy + dx * dx) / len2) : (dy * vy + dx * vx) / len2;
            c = p.v[5].rgb + (p.v[6].rgb - p.v[5].rgb) * clamp(t, 0.0, 1.0);
        } else if (look == 1) {
            float u = clamp((q.x - p.v[2].x) / p.v[2].z, 0.0, 1.0), v = clamp((q.y - p.v[2].y) / p.v[2].w, 0.0, 1.0);
            u = u * u * (3.0 - 2.0 * u);
            v = v * v * (3.0 - 2.0 * v);
            vec3 top = p.v[5].rgb + (p.v[6].rgb - p.v[5].rgb) * u;
            vec3 bottom = p.v[7].rgb + (p.v[8].rgb - p.v[7].rgb) * u;
            c = top + (bottom - top) * v;
        } else if (look == 2) {
            float n = fractal((q.x - p.v[1].x) / p.v[0].z, (q.y - p.v[1].y) / p.v[0].z, floatBitsToUint(p.v[4].y), p.v[4].x,
                              uint(p.v[0].w));
            c = vec3(clamp((n - 0.5) * p.v[1].z + 0.5 + p.v[1].w, 0.0, 1.0));
        } else {
            int i = saturate_i32(floor((q.x - p.v[1].x) / p.v[0].z));
            int j = saturate_i32(floor((q.y - p.v[1].y) / p.v[0].z));
            c = (i & 1) == (j & 1) ? p.v[5].rgb : p.v[6].rgb;
        }
        float na = clamp(px.a, 0.0, 1.0);
        c = clamp(c, 0.0, 1.0);
        result = vec4(vec3(srgb_decode(c.r), srgb_decode(c.g), srgb_decode(c.b)) * na, na);
    }
    out_colour = result;
}
#endif

#ifdef ENTRY_fs_lens_flare
// v[0] = (flare position, box middle), v[1] = (box diagonal, brightness), v[2] the colour.
void main() {
    vec4 px = load(ta, pixel());
    vec2 q = gl_FragCoord.xy;
    vec2 f = p.v[0].xy, m = p.v[0].zw;
    float diag = p.v[1].x;
    float dx = q.x - f.x, dy = q.y - f.y;
    float d2 = dx * dx + dy * dy;
    float s1 = 0.06 * diag, s2 = 0.008 * diag, s3 = 0.004 * diag;
    float core_light = exp(-d2 / (2.0 * (s1 * s1))) * 0.9;
    float ring_d = sqrt(d2) - 0.18 * diag;
    float ring = exp(-(ring_d * ring_d) / (2.0 * (s2 * s2))) * 0.12;
    float streak = exp(-(dy * dy) / (2.0 * (s3 * s3))) * exp(-abs(dx) / (0.35 * diag)) * 0.5;
    const vec3 ghost[4] = vec3[4](vec3(0.45, 0.025, 0.18), vec3(0.8, 0.05, 0.10), vec3(1.3, 0.018, 0.22), vec3(1.8, 0.07, 0.08));
    float ghosts = 0.0;
    for (int g = 0; g < 4; ++g) {
        vec2 at = f + (m - f) * ghost[g].x;
        float dist = sqrt((q.x - at.x) * (q.x - at.x) + (q.y - at.y) * (q.y - at.y));
        ghosts += clamp(ghost[g].y * diag - dist + 0.5, 0.0, 1.0) * ghost[g].z;
    }
    float l = (((core_light + ring) + streak) + ghosts) * p.v[1].y;
    vec3 add = p.v[2].rgb * l;
    float top = min(max(max(add.r, add.g), add.b), 1.0);
    float a = max(px.a, top);
    out_colour = vec4(min(px.rgb + add, vec3(a)), a);
}
#endif

#ifdef ENTRY_fs_particles
// v[0].x particles in the table, 8 values each: centre, radius, unused, premultiplied colour;
// each laid over the picture in list order.
void main() {
    vec4 px = load(ta, pixel());
    vec2 q = gl_FragCoord.xy;
    int n = int(p.v[0].x);
    for (int i = 0; i < n; ++i) {
        int b = i * 8;
        vec2 c = vec2(table.values[b], table.values[b + 1]);
        float r = table.values[b + 2];
        if (abs(q.y - c.y) > r + 1.0 || abs(q.x - c.x) > r + 1.0) continue;
        float k = clamp(r - sqrt((q.y - c.y) * (q.y - c.y) + (q.x - c.x) * (q.x - c.x)) + 0.5, 0.0, 1.0);
        if (!(k > 0.0)) continue;
        vec4 colour = vec4(table.values[b + 4], table.values[b + 5], table.values[b + 6], table.values[b + 7]);
        px = colour * k + px * (1.0 - colour.a * k);
    }
    out_colour = px;
}
#endif

#ifdef ENTRY_fs_timecode
// v[0] = (box corner, digit height, character width), v[1] the colour, v[2], v[3] the eight
// digits HH MM SS FF: seven-segment digits and colons on a darkened box.
float bar(vec2 q, float xa, float ya, float xb, float yb) {
    return clamp(min(q.x - xa + 0.5, xb - q.x + 0.5), 0.0, 1.0) * clamp(min(q.y - ya + 0.5, yb - q.y + 0.5), 0.0, 1.0);
}
float ink_at(vec2 q) {
    float x0 = p.v[0].x, y0 = p.v[0].y, h = p.v[0].z, cw = p.v[0].w;
    float th = max(0.12 * h, 1.0);
    float u = q.x - x0, left_edge = x0;
    int k = 0;
    for (; k < 10; ++k) {
        float width = k % 3 == 2 ? cw / 2.0 : cw;
        if (u < width) break;
        u -= width;
        left_edge += width;
    }
    if (k % 3 == 2) {
        float mx = left_edge + cw / 4.0;
        float a = bar(q, mx - th / 2.0, y0 + 0.3 * h - th / 2.0, mx + th / 2.0, y0 + 0.3 * h + th / 2.0);
        float b = bar(q, mx - th / 2.0, y0 + 0.7 * h - th / 2.0, mx + th / 2.0, y0 + 0.7 * h + th / 2.0);
        return max(a, b);
    }
    int slot = min(k - k / 3, 7);
    int digit = min(int(slot < 4 ? p.v[2][slot] : p.v[3][slot - 4]), 9);
    const int segments[10] = int[10](63, 6, 91, 79, 102, 109, 125, 7, 127, 111);
    float left = left_edge + 0.12 * cw, right = left + 0.76 * cw;
    float mid = y0 + h / 2.0, bottom = y0 + h;
    vec4 bars[7] = vec4[7](vec4(left, y0, right, y0 + th), vec4(right - th, y0, right, mid), vec4(right - th, mid, right, bottom),
                           vec4(left, bottom - th, right, bottom), vec4(left, mid, left + th, bottom), vec4(left, y0, left + th, mid),
                           vec4(left, mid - th / 2.0, right, mid + th / 2.0));
    float ink = 0.0;
    for (int b = 0; b < 7; ++b) {
        if ((segments[digit] & (1 << b)) != 0) ink = max(ink, bar(q, bars[b].x, bars[b].y, bars[b].z, bars[b].w));
    }
    return ink;
}
void main() {
    vec4 px = load(ta, pixel());
    vec2 q = gl_FragCoord.xy;
    float h = p.v[0].z, cw = p.v[0].w;
    float pad = 0.15 * h, w = 8.0 * cw + 1.5 * cw;
    bvec4 inside = bvec4(q.y >= p.v[0].y - pad, q.y < p.v[0].y + h + pad, q.x >= p.v[0].x - pad, q.x < p.v[0].x + w + pad);
    if (all(inside)) {
        px = vec4(px.rgb * (1.0 - 0.6), px.a * (1.0 - 0.6) + 0.6);
        vec4 top = p.v[1] * ink_at(q);
        px = top + px * (1.0 - top.a);
    }
    out_colour = px;
}
#endif

#ifdef ENTRY_fs_wipe
// v[0] = (shape, completion, a, b), v[1] = o: linear (edge, feather, box middle, direction),
// radial (start angle, centre), blocks (block size, seed bits, box corner). The share of each
// pixel that stays.
float kept(vec2 q) {
    float c = p.v[0].y;
    if (c >= 1.0) return 0.0;
    if (c <= 0.0) return 1.0;
    int shape = int(p.v[0].x);
    vec4 o = p.v[1];
    if (shape == 0) {
        float along = (q.x - o.x) * o.z + (q.y - o.y) * o.w;
        return min(max((along - p.v[0].z) / p.v[0].w, 0.0), 1.0);
    }
    if (shape == 1) {
        float dx = q.x - o.x, dy = q.y - o.y;
        // atan2(0, −0) is a half turn; the shader's atan leaves it open.
        float deg = (dx == 0.0 && dy == 0.0) ? 180.0 : atan(dx, -dy) * 57.29578;
        float rel = deg - p.v[0].z;
        rel = rel - 360.0 * trunc(rel / 360.0);
        if (rel < 0.0) rel += 360.0;
        float arc = max(sqrt(dx * dx + dy * dy), 1.0) * 3.1415927 / 180.0;
        return min(max((rel - c * 360.0) * arc + 0.5, 0.0), 1.0);
    }
    int i = int(clamp(floor((q.x - o.x) / p.v[0].z), -2147483648.0, 2147483520.0));
    int j = int(clamp(floor((q.y - o.y) / p.v[0].z), -2147483648.0, 2147483520.0));
    return c > hash01(i, j, floatBitsToUint(p.v[0].w)) ? 0.0 : 1.0;
}
void main() { out_colour = load(ta, pixel()) * kept(gl_FragCoord.xy); }
#endif
