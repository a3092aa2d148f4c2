#version 410 core
// This frame's raw motion per texel (0 or 1), once, for the history pass's 3 x 3 count.
// Luma is written as products and sums: drivers sum dot() of three components in different orders.
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float thr;
out vec4 fragColor;
float lum( vec3 c )
{
	return c.r * 0.299 + c.g * 0.587 + c.b * 0.114;
}
void main()
{
	ivec2 p  = ivec2( gl_FragCoord.xy );
	vec4  c  = texelFetch( curTex, p, 0 );
	vec4  pv = texelFetch( prevTex, p, 0 );
	fragColor = vec4( step( thr, max( abs( lum( c.rgb ) - lum( pv.rgb ) ), abs( c.a - pv.a ) * 0.8 ) ) );
}
