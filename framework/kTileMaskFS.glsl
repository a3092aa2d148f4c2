#version 410 core
// One texel per tile of the main pass. r: 1 where a pixel of the tile may be displaced. A pixel's
// displacement is the weighted mean of nine bilinear taps (weights 2, 1, ..., 1 over 10) at the
// same offsets from every pixel, a golden-angle spiral out to 0.04 of the height; below
// `threshold` it moves nothing. So the tile is moved by each offset in turn, each bilinear tap
// reads the texel on either side (one field texel more covers the offsets' rounding), and the
// longest displacement under each tap bounds its length: the weighted sum of those bounds the
// mean. g: 1 where the studio look's edge tube may show, which it does only where the wide blur
// at the pixel lies between rimLo and rimHi. A tile over more blocks than kMostBlocks (a small
// output: the field keeps its size) is marked both ways rather than walked: a driver may cut a
// long loop short (llvmpipe stops every loop of an invocation after 65535 turns in all), and a
// tile it cut would be marked still and without the tube where it is neither.
uniform sampler2D blockTex; // kTileBlocksFS
uniform vec2 tileStep;      // a tile in uv: [tile, tile + 1) * tileStep
uniform float aspect;       // the main pass's height over its width
uniform vec2 fieldSize;
uniform float threshold;
uniform int allMoved; // 1: every tile counts as displaced
uniform float rimLo;
uniform float rimHi;
out vec4 fragColor;

// The blocks under bilinear taps anywhere in [lo, hi] (uv).
void Blocks( vec2 lo, vec2 hi, out ivec2 b0, out ivec2 b1 )
{
	ivec2 top = ivec2( fieldSize ) - 1;
	b0        = clamp( ivec2( floor( lo * fieldSize - 0.5 ) ) - 1, ivec2( 0 ), top ) / 4;
	b1        = clamp( ivec2( floor( hi * fieldSize - 0.5 ) ) + 2, ivec2( 0 ), top ) / 4;
}

const int kMostBlocks = 4096; // ten walks of at most 66 x 66 blocks stay under 65535 turns

void main()
{
	vec2 tile  = floor( gl_FragCoord.xy );
	float mean = 0.0;
	ivec2 b0, b1;
	Blocks( clamp( tile * tileStep, 0.0, 1.0 ), clamp( ( tile + 1.0 ) * tileStep, 0.0, 1.0 ), b0, b1 );
	if( ( b1.x - b0.x + 1 ) * ( b1.y - b0.y + 1 ) > kMostBlocks )
	{
		fragColor = vec4( 1.0, 1.0, 0.0, 1.0 );
		return;
	}
	for( int k = 0; k < 9; ++k )
	{
		float an = 2.39996 * float( k );
		float rr = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
		vec2 o   = vec2( cos( an ) * rr * aspect, sin( an ) * rr );
		Blocks( clamp( tile * tileStep + o, 0.0, 1.0 ), clamp( ( tile + 1.0 ) * tileStep + o, 0.0, 1.0 ),
		        b0, b1 );
		float longest = 0.0;
		for( int y = b0.y; y <= b1.y; ++y )
			for( int x = b0.x; x <= b1.x; ++x )
				longest = max( longest, texelFetch( blockTex, ivec2( x, y ), 0 ).r );
		mean += ( k == 0 ? 0.2 : 0.1 ) * longest;
	}
	float lo = 1e30, hi = -1e30;
	Blocks( clamp( tile * tileStep, 0.0, 1.0 ), clamp( ( tile + 1.0 ) * tileStep, 0.0, 1.0 ), b0, b1 );
	for( int y = b0.y; y <= b1.y; ++y )
		for( int x = b0.x; x <= b1.x; ++x )
		{
			vec2 range = texelFetch( blockTex, ivec2( x, y ), 0 ).gb;
			lo         = min( lo, range.x );
			hi         = max( hi, range.y );
		}
	bool moved = allMoved != 0 || !( mean < threshold );
	bool rim   = hi >= rimLo && lo <= rimHi;
	fragColor  = vec4( moved ? 1.0 : 0.0, rim ? 1.0 : 0.0, 0.0, 1.0 );
}
