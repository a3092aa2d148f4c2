#version 410 core
// One texel per 16x16 texels of a picture (its base level, by texel): r 1 where any of them has an
// alpha other than 0 (one that is not a finite number included). For the main pass's tiles an
// effect leaves transparent where its input is (framework kTileMaskFS), and the stabilisation's
// tiles (pipeline/StabTiles).
uniform sampler2D inputTex;
out vec4 fragColor;
void main()
{
	ivec2 first = ivec2( gl_FragCoord.xy ) * 16;
	ivec2 top   = textureSize( inputTex, 0 ) - 1;
	bool seen   = false;
	for( int j = 0; j < 16; ++j )
		for( int i = 0; i < 16; ++i )
			seen = seen || !( texelFetch( inputTex, min( first + ivec2( i, j ), top ), 0 ).a == 0.0 );
	fragColor = vec4( seen ? 1.0 : 0.0, 0.0, 0.0, 1.0 );
}
