#version 410 core
// One texel per tile of the main pass: 1 where a pixel of the tile may be displaced, else 0.
// A pixel's displacement is the weighted mean of nine bilinear taps (weights 2, 1, ..., 1 over 10)
// at the same offsets from every pixel, a golden-angle spiral out to 0.04 of the height; below
// `threshold` it moves nothing. So the tile is moved by each offset in turn, each bilinear tap
// reads the texel on either side (one field texel more covers the offsets' rounding), and the
// longest displacement under each tap bounds its length: the weighted sum of those bounds the
// mean.
uniform sampler2D blockTex; // kTileBlocksFS
uniform vec2 tileStep;      // a tile in uv: [tile, tile + 1) * tileStep
uniform float aspect;       // the main pass's height over its width
uniform vec2 fieldSize;
uniform float threshold;
out vec4 fragColor;
void main()
{
	vec2 tile  = floor( gl_FragCoord.xy );
	ivec2 top  = ivec2( fieldSize ) - 1;
	float mean = 0.0;
	for( int k = 0; k < 9; ++k )
	{
		float an = 2.39996 * float( k );
		float rr = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
		vec2 o   = vec2( cos( an ) * rr * aspect, sin( an ) * rr );
		vec2 lo  = clamp( tile * tileStep + o, 0.0, 1.0 );
		vec2 hi  = clamp( ( tile + 1.0 ) * tileStep + o, 0.0, 1.0 );
		ivec2 b0 = clamp( ivec2( floor( lo * fieldSize - 0.5 ) ) - 1, ivec2( 0 ), top ) / 4;
		ivec2 b1 = clamp( ivec2( floor( hi * fieldSize - 0.5 ) ) + 2, ivec2( 0 ), top ) / 4;
		float longest = 0.0;
		for( int y = b0.y; y <= b1.y; ++y )
			for( int x = b0.x; x <= b1.x; ++x )
				longest = max( longest, texelFetch( blockTex, ivec2( x, y ), 0 ).r );
		mean += ( k == 0 ? 0.2 : 0.1 ) * longest;
	}
	fragColor = vec4( mean < threshold ? 0.0 : 1.0 );
}
