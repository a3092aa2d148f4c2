#version 410 core
// Input stabilisation: small alpha changes are smoothed over time, large ones followed at once;
// the current colour is re-applied under the smoothed alpha.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
out vec4 fragColor;
// Non-finite components of a float input read as 0, so they never reach a history.
vec4 finiteTap( vec4 c )
{
	c = mix( c, vec4( 0.0 ), isnan( c ) );
	return mix( c, vec4( 0.0 ), isinf( c ) );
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
	vec4 p  = texture( prevTex, uv );
	float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
	float a = warm > 0.5 ? mix( p.a, c.a, k ) : c.a;
	a = settle( a, p.a, c.a );
	vec3 rgb = c.a > 0.02 ? c.rgb / c.a : ( p.a > 1e-3 ? p.rgb / p.a : vec3( 0.0 ) );
	a         = clamp( a, 0.0, 1.0 );
	fragColor = vec4( clamp( rgb, 0.0, 1.0 ) * a, a );
}
