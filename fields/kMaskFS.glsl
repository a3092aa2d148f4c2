#version 410 core
// Mask field: coverage and premultiplied luma from 2x2 taps of the input.
// Luma is written as products and sums: drivers sum dot() of three components in different orders.
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;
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
	const vec2 taps[4] = vec2[4]( vec2( -0.25, -0.25 ), vec2( 0.25, -0.25 ), vec2( -0.25, 0.25 ),
	                              vec2( 0.25, 0.25 ) );
	int mode = int( maskMode + 0.5 );
	float m  = 0.0;
	float l  = 0.0;
	for( int k = 0; k < 4; ++k )
	{
		vec4 c  = finiteTap( texture( inputTexture, clamp( uv + taps[ k ] * fieldTexel, 0.0, 1.0 ) * maxUV ) );
		vec3 s  = c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 );
		float y = s.r * 0.299 + s.g * 0.587 + s.b * 0.114;
		float mm;
		if( mode == 0 )
			mm = c.a;
		else if( mode == 1 )
			mm = smoothstep( lumaKey - 0.04, lumaKey + 0.04, y ) * step( 1e-4, c.a );
		else
			mm = 1.0;
		m += mm;
		l += y * c.a;
	}
	fragColor = vec4( m * 0.25, 0.0, 0.0, l * 0.25 );
}
