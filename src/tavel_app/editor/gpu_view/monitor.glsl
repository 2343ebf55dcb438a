#version 450
// The monitor's present pass: one full-target triangle; the picture fitted into rect over the
// background. Monitor pictures are straight sRGB bytes, laid over the background by their alpha.

layout(set = 0, binding = 0) uniform texture2D picture;
layout(set = 0, binding = 1) uniform sampler linear_sampler;
layout(set = 0, binding = 2, std140) uniform Params {
    vec4 rect;
    vec4 background;
    uint linear;
    uint p0, p1, p2;
} p;

#ifdef ENTRY_vs
void main() {
    int i = gl_VertexIndex;
    vec2 uv = vec2(float((i << 1) & 2), float(i & 2));
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef ENTRY_fs
layout(location = 0) out vec4 out_colour;
void main() {
    vec2 uv = (gl_FragCoord.xy - p.rect.xy) / p.rect.zw;
    vec4 colour = p.background;
    if (uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0) {
        vec4 c = texture(sampler2D(picture, linear_sampler), uv);
        colour = vec4(c.rgb * c.a + p.background.rgb * (1.0 - c.a), 1.0);
    }
    out_colour = colour;
}
#endif
