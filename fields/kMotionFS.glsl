#version 410 core
// Motion field: r fading trail, g this frame's change, b luma kept for the next frame.
// Luma is written as products and sums: drivers sum dot() of three components in different orders.
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;
in vec2 uv;
out vec4 fragColor;
float lum( vec3 c )
{
	return c.r * 0.299 + c.g * 0.587 + c.b * 0.114;
}
// Non-finite components of a float input read as 0, so they never reach a history.
vec4 finiteTap( vec4 c )
{
	c = mix( c, vec4( 0.0 ), isnan( c ) );
	return mix( c, vec4( 0.0 ), isinf( c ) );
}
void main()
{
	const vec2 taps[4] = vec2[4]( vec2( -0.25, -0.25 ), vec2( 0.25, -0.25 ), vec2( -0.25, 0.25 ),
	                              vec2( 0.25, 0.25 ) );
	float lc = 0.0;
	for( int k = 0; k < 4; ++k )
		lc += lum( finiteTap( texture( inputTexture, clamp( uv + taps[ k ] * fieldTexel, 0.0, 1.0 ) * maxUV ) ).rgb );
	lc *= 0.25;
	vec4 p    = texture( prevTex, uv );
	float thr = mix( 0.14, 0.012, sens );
	float raw = smoothstep( thr, thr * 2.5 + 0.02, abs( lc - p.b ) ) * warm;
	float nb  = 0.25 * ( texture( prevTex, uv + vec2( fieldTexel.x, 0.0 ) ).r +
                        texture( prevTex, uv - vec2( fieldTexel.x, 0.0 ) ).r +
                        texture( prevTex, uv + vec2( 0.0, fieldTexel.y ) ).r +
                        texture( prevTex, uv - vec2( 0.0, fieldTexel.y ) ).r );
	float hist = max( raw, mix( p.r, nb, 0.5 ) * decay );
	fragColor  = vec4( hist, raw, lc, 1.0 );
}
