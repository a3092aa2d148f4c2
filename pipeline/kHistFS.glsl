#version 410 core
// Motion history behind the reveal: r fading trail, g this frame's motion.
// Luma is written as products and sums: drivers sum dot() of three components in different orders.
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;
in vec2 uv;
out vec4 fragColor;
float lum( vec3 c )
{
	return c.r * 0.299 + c.g * 0.587 + c.b * 0.114;
}
float rawAt( vec2 q )
{
	vec4 c = texture( curTex, q );
	vec4 p = texture( prevTex, q );
	return step( thr, max( abs( lum( c.rgb ) - lum( p.rgb ) ), abs( c.a - p.a ) * 0.8 ) );
}
void main()
{
	float n = 0.0;
	for( int j = -1; j <= 1; ++j )
		for( int i = -1; i <= 1; ++i )
			n += rawAt( uv + vec2( float( i ), float( j ) ) * texel );
	float raw = smoothstep( 2.5, 5.0, n ) * warm;
	float hb  = 0.5 * texture( histTex, uv ).r +
               0.125 * ( texture( histTex, uv + vec2( 2.0 * texel.x, 0.0 ) ).r +
                         texture( histTex, uv - vec2( 2.0 * texel.x, 0.0 ) ).r +
                         texture( histTex, uv + vec2( 0.0, 2.0 * texel.y ) ).r +
                         texture( histTex, uv - vec2( 0.0, 2.0 * texel.y ) ).r );
	float h   = max( raw, hb * decay );
	fragColor = vec4( h, raw, 0.0, 1.0 );
}
