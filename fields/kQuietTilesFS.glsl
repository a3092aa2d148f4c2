#version 410 core
// One texel per tile of the physics pass: 1 where the flow window may change a texel of the tile.
// The window's trace (the weighted sum of its squared signal gradients) reaches conf's first step
// only where the signal varies: every gradient tap is the difference of two bilinear taps within
// the tile and `reach` texels around it, so the signal's range there bounds it. A range at most
// `quietRange` keeps the trace below the step (worked out with the window's weights on the CPU).
uniform sampler2D fieldTex; // the mask field: the window's signal is 0.75 g + 0.25 a
uniform int tileSide;       // field texels per tile side
uniform int reach;          // texels the window's taps reach past a texel, filtering included
uniform float quietRange;
out vec4 fragColor;
void main()
{
	ivec2 top  = textureSize( fieldTex, 0 ) - 1;
	ivec2 tile = ivec2( gl_FragCoord.xy );
	ivec2 lo   = clamp( tile * tileSide - reach, ivec2( 0 ), top );
	ivec2 hi   = clamp( ( tile + 1 ) * tileSide - 1 + reach, ivec2( 0 ), top );
	float low = 1e30, high = -1e30;
	for( int y = lo.y; y <= hi.y; ++y )
		for( int x = lo.x; x <= hi.x; ++x )
		{
			vec4 f  = texelFetch( fieldTex, ivec2( x, y ), 0 );
			float s = 0.75 * f.g + 0.25 * f.a;
			bool bounded = abs( s ) < 1e30; // false for NaN: marks the tile
			low          = bounded ? min( low, s ) : -1e30;
			high         = bounded ? max( high, s ) : 1e30;
		}
	fragColor = vec4( high - low <= quietRange ? 0.0 : 1.0, 0.0, 0.0, 1.0 );
}
