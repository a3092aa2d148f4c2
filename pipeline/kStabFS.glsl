#version 410 core
// Input stabilisation: small alpha changes are smoothed over time, large ones followed at once;
// the current colour is re-applied under the smoothed alpha.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
in vec2 uv;
out vec4 fragColor;
// Non-finite components of a float input read as 0, so they never reach a history.
vec4 finiteTap( vec4 c )
{
	c = mix( c, vec4( 0.0 ), isnan( c ) );
	return mix( c, vec4( 0.0 ), isinf( c ) );
}
void main()
{
	vec4 c  = finiteTap( texture( inputTexture, uv ) );
	vec4 p  = texture( prevTex, uv );
	float k = clamp( amin + smoothstep( 0.1, 0.45, abs( c.a - p.a ) ), 0.0, 1.0 );
	float a = warm > 0.5 ? mix( p.a, c.a, k ) : c.a;
	vec3 rgb = c.a > 0.02 ? c.rgb / c.a : ( p.a > 1e-3 ? p.rgb / p.a : vec3( 0.0 ) );
	a         = clamp( a, 0.0, 1.0 );
	fragColor = vec4( clamp( rgb, 0.0, 1.0 ) * a, a );
}
