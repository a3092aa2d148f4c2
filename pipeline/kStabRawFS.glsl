#version 410 core
// Input stabilisation (as kStabFS) with this frame's raw motion per texel (0 or 1) as a second
// output, for the history pass's 3 x 3 count. The motion compares the stabilised colour as its
// RGBA8 target stores it with the previous target's texel, as a pass reading both would.
// Luma is written as products and sums: drivers sum dot() of three components in different orders.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
uniform float thr;
layout( location = 0 ) out vec4 fragColor;
layout( location = 1 ) out vec4 rawMotion;
// Non-finite components of a float input read as 0, so they never reach a history.
vec4 finiteTap( vec4 c )
{
	c = mix( c, vec4( 0.0 ), isnan( c ) );
	return mix( c, vec4( 0.0 ), isinf( c ) );
}
float lum( vec3 c )
{
	return c.r * 0.299 + c.g * 0.587 + c.b * 0.114;
}
// The target stores 8 bits: a move of less than half a step would be stored as no move, and the
// smoothing would stop short of the input's alpha for good (a trace of 1/255 where the input has
// become clear). Such a move takes one step toward the input instead, or lands on it.
float settle( float a, float prev, float target )
{
	const float q = 1.0 / 255.0;
	float gap = target - prev;
	if( abs( a - prev ) >= 0.5 * q || abs( gap ) < 0.5 * q ) return a;
	return abs( gap ) <= q ? target : prev + sign( gap ) * q;
}
void main()
{
	// The position from the window, not from the vertices: the quad and the tiles then give every
	// texel the same bits (the targets have the pair's size).
	vec2 uv = gl_FragCoord.xy / vec2( textureSize( prevTex, 0 ) );
	vec4 c  = finiteTap( texture( inputTexture, uv ) );
	vec4 p  = texelFetch( prevTex, ivec2( gl_FragCoord.xy ), 0 ); // same size: the texel itself
	float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
	float a = warm > 0.5 ? mix( p.a, c.a, k ) : c.a;
	a = settle( a, p.a, c.a );
	vec3 rgb = c.a > 0.02 ? c.rgb / c.a : ( p.a > 1e-3 ? p.rgb / p.a : vec3( 0.0 ) );
	a         = clamp( a, 0.0, 1.0 );
	fragColor = vec4( clamp( rgb, 0.0, 1.0 ) * a, a );

	// Unsigned normalised storage: nearest step of 1/255, ties to even.
	vec4 cur  = roundEven( fragColor * 255.0 ) * ( 1.0 / 255.0 );
	rawMotion = vec4( step( thr, max( abs( lum( cur.rgb ) - lum( p.rgb ) ), abs( cur.a - p.a ) * 0.8 ) ) );
}
