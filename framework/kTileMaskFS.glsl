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
// b: 0 where the effect's output is transparent black and the studio look adds nothing, else 1
// (the way a host's additive blending could only push it): the effect declares its output clear
// where the input's alpha is 0 at the point it reads, and every input texel a bilinear tap at any
// point the tile's pixels may read (moved by up to `reach` where a displacement may reach) has
// alpha 0 (kTileInputFS); with the look on, its edge tube cannot show and the wide blur under
// both shadow taps stays below where their smoothsteps start. The walks stay within the turn
// budget above: thirteen of at most kMostBlocks turns.
uniform sampler2D blockTex; // kTileBlocksFS
uniform vec2 tileStep;      // a tile in uv: [tile, tile + 1) * tileStep
uniform float aspect;       // the main pass's height over its width
uniform vec2 fieldSize;
uniform float threshold;
uniform int allMoved; // 1: every tile counts as displaced
uniform float rimLo;
uniform float rimHi;
uniform sampler2D inputBlocks; // kTileInputFS
uniform int clearTiles;        // 1: mark the clear tiles
uniform vec2 inputSize;        // the input's base level, in texels
uniform vec2 inputMax;         // the part of it the main pass reads (maxUV)
uniform vec2 edgeReads;        // per axis, 1 where a tap past the edge reads the edge texel
uniform float reach;           // how far a displacement moves a point, in uv
uniform int studioOn;          // 1: the studio look is on
out vec4 fragColor;

// The blocks under bilinear taps anywhere in [lo, hi] (uv).
void Blocks( vec2 lo, vec2 hi, out ivec2 b0, out ivec2 b1 )
{
	ivec2 top = ivec2( fieldSize ) - 1;
	b0        = clamp( ivec2( floor( lo * fieldSize - 0.5 ) ) - 1, ivec2( 0 ), top ) / 4;
	b1        = clamp( ivec2( floor( hi * fieldSize - 0.5 ) ) + 2, ivec2( 0 ), top ) / 4;
}

const int kMostBlocks = 4096; // thirteen walks of at most 64 x 64 blocks stay under 65535 turns

// The highest wide blur under bilinear taps anywhere in [lo, hi].
float WideHigh( vec2 lo, vec2 hi )
{
	ivec2 b0, b1;
	Blocks( clamp( lo, 0.0, 1.0 ), clamp( hi, 0.0, 1.0 ), b0, b1 );
	float top = -1e30;
	for( int y = b0.y; y <= b1.y; ++y )
		for( int x = b0.x; x <= b1.x; ++x )
			top = max( top, texelFetch( blockTex, ivec2( x, y ), 0 ).b );
	return top;
}

// Whether every input texel under bilinear taps at clamp(p) * inputMax, p anywhere in [lo, hi],
// has alpha 0. A tap reads texels floor(t * size - 0.5) and the next; one more either side covers
// the rounding. Past the edge only where such a tap reads the edge texel.
bool InputClear( vec2 lo, vec2 hi )
{
	vec2 a    = clamp( lo, 0.0, 1.0 ) * inputMax * inputSize - 0.5;
	vec2 b    = clamp( hi, 0.0, 1.0 ) * inputMax * inputSize - 0.5;
	ivec2 i0  = ivec2( floor( a ) ) - 1;
	ivec2 i1  = ivec2( floor( b ) ) + 2;
	ivec2 top = ivec2( inputSize ) - 1;
	if( ( i0.x < 0 || i1.x > top.x ) && edgeReads.x < 0.5 )
		return false;
	if( ( i0.y < 0 || i1.y > top.y ) && edgeReads.y < 0.5 )
		return false;
	ivec2 b0 = clamp( i0, ivec2( 0 ), top ) / 16;
	ivec2 b1 = clamp( i1, ivec2( 0 ), top ) / 16;
	if( ( b1.x - b0.x + 1 ) * ( b1.y - b0.y + 1 ) > kMostBlocks )
		return false;
	bool seen = false;
	for( int y = b0.y; y <= b1.y; ++y )
		for( int x = b0.x; x <= b1.x; ++x )
			seen = seen || texelFetch( inputBlocks, ivec2( x, y ), 0 ).r > 0.0;
	return !seen;
}

void main()
{
	vec2 tile  = floor( gl_FragCoord.xy );
	float mean = 0.0;
	float worst = 0.0; // 1 marks a displacement that is not a finite number
	ivec2 b0, b1;
	Blocks( clamp( tile * tileStep, 0.0, 1.0 ), clamp( ( tile + 1.0 ) * tileStep, 0.0, 1.0 ), b0, b1 );
	if( ( b1.x - b0.x + 1 ) * ( b1.y - b0.y + 1 ) > kMostBlocks )
	{
		fragColor = vec4( 1.0, 1.0, 1.0, 1.0 );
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
		worst = max( worst, longest );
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

	bool clear = clearTiles != 0 && worst < 1.0;
	vec2 t0    = tile * tileStep;
	vec2 t1    = ( tile + 1.0 ) * tileStep;
	if( clear && studioOn != 0 )
		// The look's shadow taps at uv - (0.02, -0.032) and uv - (0.004, -0.006) start above 0.05
		// and 0.3; the margin covers the filtered taps' rounding.
		clear = !rim && WideHigh( t0 + vec2( -0.02, 0.032 ), t1 + vec2( -0.02, 0.032 ) ) < 0.0499 &&
		        WideHigh( t0 + vec2( -0.004, 0.006 ), t1 + vec2( -0.004, 0.006 ) ) < 0.2999;
	float r = moved ? reach : 0.0;
	if( clear )
		clear = InputClear( t0 - r, t1 + r );
	fragColor = vec4( moved ? 1.0 : 0.0, rim ? 1.0 : 0.0, clear ? 0.0 : 1.0, 1.0 );
}
