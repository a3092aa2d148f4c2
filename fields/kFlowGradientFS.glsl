#version 410 core
// Lucas-Kanade samples per field texel, once per frame: spatial gradient (rg) and temporal change
// (b) of the tracked signal. The target reaches 3 texels past each edge, where the clamped signal
// is taken as the field's edge texels see it, so bilinear taps anywhere in a window read exactly
// the gradient of bilinear signal taps.
uniform sampler2D fieldTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;
out vec4 fragColor;
ivec2 last;
float sig( ivec2 p )
{
	vec4 f = texelFetch( fieldTex, clamp( p, ivec2( 0 ), last ), 0 );
	return 0.75 * f.g + 0.25 * f.a;
}
void main()
{
	last    = textureSize( fieldTex, 0 ) - 1;
	ivec2 p = ivec2( gl_FragCoord.xy ) - 3;
	vec2 g  = vec2( sig( p + ivec2( 1, 0 ) ) - sig( p - ivec2( 1, 0 ) ),
                   sig( p + ivec2( 0, 1 ) ) - sig( p - ivec2( 0, 1 ) ) ) /
             ( 2.0 * fieldTexel );
	vec4 pv   = texelFetch( physVTex, clamp( p, ivec2( 0 ), last ), 0 );
	float t   = ( sig( p ) - ( 0.75 * pv.b + 0.25 * pv.a ) ) / dt;
	fragColor = vec4( g, t, 0.0 );
}
