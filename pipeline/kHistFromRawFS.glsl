#version 410 core
// Motion history from the raw motion target: the 3 x 3 count and the trail by texel (edges
// clamped). r fading trail, g this frame's motion.
uniform sampler2D rawTex;
uniform sampler2D histTex;
uniform float decay;
uniform float warm;
out vec4 fragColor;
float histAt( ivec2 p, ivec2 hi )
{
	return texelFetch( histTex, clamp( p, ivec2( 0 ), hi ), 0 ).r;
}
void main()
{
	ivec2 p  = ivec2( gl_FragCoord.xy );
	ivec2 hi = textureSize( rawTex, 0 ) - 1;
	float n  = 0.0;
	for( int j = -1; j <= 1; ++j )
		for( int i = -1; i <= 1; ++i )
			n += texelFetch( rawTex, clamp( p + ivec2( i, j ), ivec2( 0 ), hi ), 0 ).r;
	float raw = smoothstep( 2.5, 5.0, n ) * warm;
	float hb  = 0.5 * histAt( p, hi ) +
               0.125 * ( histAt( p + ivec2( 2, 0 ), hi ) + histAt( p - ivec2( 2, 0 ), hi ) +
                         histAt( p + ivec2( 0, 2 ), hi ) + histAt( p - ivec2( 0, 2 ), hi ) );
	float h   = max( raw, hb * decay );
	fragColor = vec4( h, raw, 0.0, 1.0 );
}
