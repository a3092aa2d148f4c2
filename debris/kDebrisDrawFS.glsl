#version 410 core
// Debris drawing: every piece a small lit object in front of or behind the effect's output.
uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform float lastDt;
uniform float aspect;
uniform float ptime;
uniform float mLife;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
// A program per shape family has it as a constant: the shading body keeps one branch.
#ifdef FX_SHAPE
const int mShape = FX_SHAPE;
#else
uniform int mShape;
#endif
// The output pixel's uv comes from its window position, the same in a full-viewport quad and in a
// tile's quad (an interpolated uv would round differently in each).
uniform vec2 viewOrigin; // the drawing pass's viewport, pixels
uniform vec2 viewSize;
#ifdef FX_TILE_PASS
out uvec4 tileBits;
#else
out vec4 fragColor;
#endif

// Screen tiles of TILE x TILE output pixels (FX_PIECE_TILES): a pass compiled with FX_TILE_PASS
// lists, per tile, the pieces that can reach one of its pixels (rows 0 to tileGrid.y - 1) and
// the pieces whose contact shadow can darken one (the rows after), 32 to a word, so each pixel
// runs the same tests only over its tile's pieces, in the same order.
#if defined( FX_TILE_PASS ) || defined( FX_PIECE_TILES )
const int TILE = 16;
uniform ivec2 tileGrid; // tiles across and up
#endif
#ifdef FX_TILE_PASS
uniform float shadowCut; // > 0: shadows below exp( -shadowCut ) / 2 left out; 0: only exact zeros
#endif
#ifdef FX_PIECE_TILES
// This tile's two lists, fetched once per tile by the vertex stage (kDebrisTileVS); every bit set
// without the tile target (every piece in every list).
flat in uvec4 vReach;
flat in uvec4 vShadow;
#endif

// Piece state: the four simulation targets, or the same values copied into one uniform block
// (FX_PIECE_BLOCK), which a software rasteriser reads far faster than 300 texel fetches a pixel.
// The block also holds each piece's geometry (rows 4 and 5) and the parts of its shading that are
// the same at every pixel (rows 6 to 9), computed once per frame by the same text compiled with
// FX_GEOMETRY_PASS, instead of once per piece at every pixel.
#ifdef FX_PIECE_BLOCK
layout( std140 ) uniform DebrisPieces
{
	vec4 pieceState[ 10 * 96 ];
};
vec4 st0( int i ) { return pieceState[ i ]; }
vec4 st1( int i ) { return pieceState[ 96 + i ]; }
vec4 st2( int i ) { return pieceState[ 192 + i ]; }
vec4 st3( int i ) { return pieceState[ 288 + i ]; }
#else
vec4 st0( int i ) { return texelFetch( s0Tex, ivec2( i, 0 ), 0 ); }
vec4 st1( int i ) { return texelFetch( s1Tex, ivec2( i, 0 ), 0 ); }
vec4 st2( int i ) { return texelFetch( s2Tex, ivec2( i, 0 ), 0 ); }
vec4 st3( int i ) { return texelFetch( s3Tex, ivec2( i, 0 ), 0 ); }
#endif

const float DCAM = 2.0;                          // camera distance, frame heights
const vec3  Lk   = vec3( -0.4472, 0.6202, 0.6202 ); // key light
const float FLOOR_Y = 0.03;

float h21( vec2 p )
{
	p = fract( p * vec2( 123.34, 456.21 ) );
	p += dot( p, p + 45.32 );
	return fract( p.x * p.y );
}

vec3 unpm( vec4 c, vec3 d )
{
	return c.a > 1e-3 ? c.rgb / c.a : d;
}

float satan( float y, float x )
{
	return abs( x ) + abs( y ) < 1e-20 ? 0.0 : atan( y, x );
}

vec4 tileAt( vec2 tile, vec2 t )
{
	return texture( atlasTex, ( tile + t ) / vec2( 12.0, 8.0 ) );
}

// Where piece i appears: perspective, projected centre and velocity, size and reach.
struct Geo
{
	vec4  S0, S2, S3;
	float persp;
	vec2  cp, vP;
	float spd, sz0, ext;
};

Geo computeGeometry( int i, vec2 C )
{
	Geo g;
	g.S0    = st0( i );
	g.S2    = st2( i );
	g.S3    = st3( i );
	g.persp = DCAM / max( DCAM + g.S3.x, 0.35 ); // nearer pieces are bigger
	g.cp    = C + ( vec2( g.S0.x * aspect, g.S0.y ) - C ) * g.persp;
	g.vP    = vec2( g.S0.z * aspect, g.S0.w ) * g.persp;
	g.spd   = length( g.vP );
	g.sz0   = g.S2.x * g.persp;
	g.ext   = g.sz0 * ( 1.0 + mStretch * g.spd * 8.0 ) * ( 1.0 + mExpand ) * 1.7 + mFlutA * 0.2 + g.spd * lastDt * 1.5;
	return g;
}

// What piece i's shading takes from its state alone: orientation and foreshortening, drawn size,
// shutter and flutter, the key light on its face and the end-of-life and depth factors.
struct Look
{
	float ca, sa, fore, sz;
	vec2  e;
	float squeeze, flutDx;
	float dif, backside, gloss, nearFloor;
	float endB, blurLen, zFade, lifeFade;
};

Look computeLook( int i, Geo g )
{
	Look  k;
	vec4  S1   = st1( i );
	float life = S1.x;
	float age  = ( 1.0 - life ) * mLife;
	float ph   = g.S2.y;
	float z    = g.S3.x;
	k.endB     = 1.0 - smoothstep( 0.0, 0.5, life );
	k.sz       = g.sz0 * ( 1.0 + mExpand * ( 1.0 - life ) ) * ( 1.0 + 0.35 * k.endB );
	k.flutDx   = mFlutA / max( mFlutW, 1e-3 ) * sin( mFlutW * age + ph ) * g.persp;

	// One frame of shutter, except for shapes that stretch themselves.
	k.blurLen = g.spd * lastDt * 0.5 / max( k.sz, 1e-4 );
	k.e       = vec2( 0.0 );
	k.squeeze = 0.0;
	if( g.spd > 1e-4 && mShape != 3 && mShape != 6 )
	{
		k.e       = g.vP / g.spd;
		k.squeeze = 1.0 - 1.0 / ( 1.0 + k.blurLen );
	}

	float ang   = S1.z;
	float tiltA = g.S3.z;
	if( mFlutW > 0.0 )
	{
		ang += 0.7 * sin( mFlutW * age + 1.3 * ph );
		tiltA += 0.9 * sin( 0.7 * mFlutW * age + ph );
	}
	float ct    = cos( tiltA );
	k.fore      = max( abs( ct ), mShape == 2 ? 0.38 : 0.2 );
	k.ca        = cos( ang );
	k.sa        = sin( ang );
	vec3 n      = normalize( vec3( k.ca * sin( tiltA ), k.sa * sin( tiltA ), ct ) );
	k.dif       = abs( dot( n, Lk ) );
	k.backside  = ct < 0.0 ? 0.62 : 1.0;
	k.gloss     = pow( max( dot( reflect( -Lk, n ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 40.0 );
	k.nearFloor = exp( -10.0 * max( g.S0.y - FLOOR_Y, 0.0 ) );

	// A touch out of focus off the subject's plane; fading in and out over life.
	k.zFade    = 1.0 - 0.35 * clamp( 0.35 * abs( z ), 0.0, 0.6 );
	k.lifeFade = smoothstep( 0.0, 0.3, life ) / ( 1.0 + 0.3 * k.blurLen );
	return k;
}

#ifdef FX_PIECE_BLOCK
Look look( int i, Geo g )
{
	Look k;
	vec4 l0     = pieceState[ 576 + i ];
	vec4 l1     = pieceState[ 672 + i ];
	vec4 l2     = pieceState[ 768 + i ];
	vec4 l3     = pieceState[ 864 + i ];
	k.ca        = l0.x;
	k.sa        = l0.y;
	k.fore      = l0.z;
	k.sz        = l0.w;
	k.e         = l1.xy;
	k.squeeze   = l1.z;
	k.flutDx    = l1.w;
	k.dif       = l2.x;
	k.backside  = l2.y;
	k.gloss     = l2.z;
	k.nearFloor = l2.w;
	k.endB      = l3.x;
	k.blurLen   = l3.y;
	k.zFade     = l3.z;
	k.lifeFade  = l3.w;
	return k;
}

Geo geometry( int i, vec2 C )
{
	Geo g;
	g.S0      = st0( i );
	g.S2      = st2( i );
	g.S3      = st3( i );
	vec4 g0   = pieceState[ 384 + i ];
	vec4 g1   = pieceState[ 480 + i ];
	g.cp      = g0.xy;
	g.ext     = g0.z;
	g.persp   = g0.w;
	g.vP      = g1.xy;
	g.spd     = g1.z;
	g.sz0     = g1.w;
	return g;
}
#else
Look look( int i, Geo g )
{
	return computeLook( i, g );
}

Geo geometry( int i, vec2 C )
{
	return computeGeometry( i, C );
}
#endif

// Piece i's contact shadow at P: in the floor band only, from pieces below 0.2 above the floor.
void addContactShadow( int i, vec2 P, vec2 C, inout float floorShadow )
{
	Geo   g   = geometry( i, C );
	float hgt = g.S0.y - FLOOR_Y;
	if( hgt < 0.2 )
	{
		float alive = st1( i ).x >= 0.001 ? 1.0 : 0.0;
		vec2  sp    = vec2( P.x - g.cp.x, ( P.y - FLOOR_Y ) * 5.0 );
		floorShadow = max( floorShadow, exp( -dot( sp, sp ) / max( 2.0 * g.sz0 * g.sz0, 1e-6 ) ) *
		                                    exp( -max( hgt, 0.0 ) * 12.0 ) * alive * 0.5 );
	}
}

#ifdef FX_PIECE_TILES
// Takes the lowest piece left in a list of three 32-bit words (not all 0) out of it: its index.
int takePiece( inout uint w0, inout uint w1, inout uint w2 )
{
	int i;
	if( w0 != 0u )
	{
		i = findLSB( w0 );
		w0 &= w0 - 1u;
	}
	else if( w1 != 0u )
	{
		i = 32 + findLSB( w1 );
		w1 &= w1 - 1u;
	}
	else
	{
		i = 64 + findLSB( w2 );
		w2 &= w2 - 1u;
	}
	return i;
}
#endif

#ifdef FX_GEOMETRY_PASS
#ifdef FX_SHAPE_REACH
// The distance from cp past which the shading body gives piece i's coverage m <= 0.001, so the
// drawing pass skips it there: the reach is cut to it (a dead piece reaches nothing). Each step
// bounds the body's arithmetic from below, with 2 % and 0.2 pixel of room for rounding.
// In units of the drawn size: the shape's coverage is 0 past rs (past it at most 4e-4 for the
// gaussian shapes), the end-of-life blob adds at most 5e-4 past rb; the other factors of m are at
// most 1 (the gas's growth divides, every material has mExpand >= 0).
float shapeReach( int i, Geo g )
{
	float life = st1( i ).x;
	if( life <= 0.0 ) return -1.0;
	float endB = 1.0 - smoothstep( 0.0, 0.5, life );
	float sz   = g.sz0 * ( 1.0 + mExpand * ( 1.0 - life ) ) * ( 1.0 + 0.35 * endB );
	if( !( sz > 1e-5 ) ) return g.ext;
	float blurLen = g.spd * lastDt * 0.5 / max( sz, 1e-4 );

	float rs;
	if( mShape == 0 ) rs = 0.94;                     // wavy outline, 0.72 + 0.14 + 0.08
	else if( mShape == 1 ) rs = 0.82;                // polygon inside its circumcircle
	else if( mShape == 2 ) rs = 1.0847;              // leaf: |y| <= 1, |x| < 0.42
	else if( mShape == 3 ) rs = 1.0 + mStretch * g.spd * 8.0 + blurLen; // droplet stretched
	else if( mShape == 4 ) rs = 2.0;                 // three lobes of at most 0.45 off centre
	else if( mShape == 6 )                           // streak: -len < x < 0.3 len, |y| < 1.142
	{
		float len = 1.0 + mStretch * g.spd * 14.0 + blurLen;
		rs        = sqrt( len * len + 1.3042 );
	}
	else if( mShape == 7 ) rs = 1.0;                 // grain
	else if( mShape == 8 ) rs = 0.99;                // block, 0.7 on each axis
	else return g.ext;                               // glowing point: its halo reaches past ext

	float blob = 0.2975 * endB * ( 1.0 - 0.85 * endB ) * smoothstep( 0.0, 0.3, life );
	float rb   = blob > 5e-4 ? sqrt( log( blob / 5e-4 ) / 1.6 ) : 0.0;
	float r    = max( rs, rb ) * sz;

	// Where the pixel's offset from cp is moved before it is measured.
	if( mQuant > 0.5 )
		r += 0.7072 * max( sz, 0.004 ); // the centre snapped to a grid of that step
	else
	{
		if( g.spd > 1e-4 && mShape != 3 && mShape != 6 ) r *= 1.0 + blurLen; // shutter squeeze
		float age = ( 1.0 - life ) * mLife;
		float ph  = st2( i ).y;
		r += abs( mFlutA / max( mFlutW, 1e-3 ) ) * min( abs( sin( mFlutW * age + ph ) ) + 0.01, 1.0 ) * g.persp;
	}
	r = r * 1.02 + 0.2 / viewSize.y;
	return r < g.ext ? r : g.ext;
}
#endif

// A 96 x 6 target: row 0 (cp, ext, persp), row 1 (vP, spd, sz0) of piece x, rows 2 to 5 its Look.
void main()
{
	int i = int( gl_FragCoord.x );
	int row = int( gl_FragCoord.y );
	Geo g = computeGeometry( i, vec2( aspect * 0.5, 0.5 ) );
#ifdef FX_SHAPE_REACH
	if( row == 0 ) g.ext = shapeReach( i, g );
#endif
	if( row < 2 )
	{
		fragColor = row == 0 ? vec4( g.cp, g.ext, g.persp ) : vec4( g.vP, g.spd, g.sz0 );
		return;
	}
	Look k    = computeLook( i, g );
	fragColor = row == 2   ? vec4( k.ca, k.sa, k.fore, k.sz )
	            : row == 3 ? vec4( k.e, k.squeeze, k.flutDx )
	            : row == 4 ? vec4( k.dif, k.backside, k.gloss, k.nearFloor )
	                       : vec4( k.endB, k.blurLen, k.zFade, k.lifeFade );
}
#elif defined( FX_TILE_PASS )
// Conservative lists: the tile grown by half a pixel and the reach by 1e-4 of itself, far beyond
// float rounding, since the drawing pass repeats the exact tests. A shadow is left out where it is
// exactly 0: a dead piece, one 0.2 or more above the floor, a tile above the floor band. Beyond
// that, with shadowCut, where the shadow's exponent (its distance to the side over the spread, and
// its height) passes shadowCut, so the shadow is below exp( -shadowCut ) / 2 at every pixel of the
// tile; without it, only where the sideways part passes 150 (exp gives 0 in float).
void main()
{
	ivec2 t      = ivec2( gl_FragCoord.xy );
	bool  shadow = t.y >= tileGrid.y;
	if( shadow ) t.y -= tileGrid.y;
	vec2 C   = vec2( aspect * 0.5, 0.5 );
	vec2 lo  = ( vec2( t * TILE ) - 0.5 ) / viewSize;
	vec2 hi  = ( vec2( t * TILE + TILE ) + 0.5 ) / viewSize;
	vec2 Plo = vec2( lo.x * aspect, lo.y );
	vec2 Phi = vec2( hi.x * aspect, hi.y );

	// A row of either list has a loop of its own, and a shadow row above the floor band none: a CPU
	// rasteriser runs both sides of an if for a block of rows of both lists, and a loop of no turns
	// only once, masked.
	uvec4 bits        = uvec4( 0u );
	int   reachWords  = shadow ? 0 : 3;
	int   shadowWords = shadow && lo.y < 0.08 ? 3 : 0;
	for( int w = 0; w < reachWords; ++w )
	{
		uint word = 0u;
		for( int b = 0; b < 32; ++b )
		{
			Geo g = geometry( w * 32 + b, C );
			if( length( g.cp - clamp( g.cp, Plo, Phi ) ) <= g.ext * 1.0001 ) word |= 1u << uint( b );
		}
		bits[ w ] = word;
	}
	for( int w = 0; w < shadowWords; ++w )
	{
		uint word = 0u;
		for( int b = 0; b < 32; ++b )
		{
			int   i      = w * 32 + b;
			Geo   g      = geometry( i, C );
			float dx     = max( max( Plo.x - g.cp.x, g.cp.x - Phi.x ), 0.0 );
			float hgt    = g.S0.y - FLOOR_Y;
			float spread = max( 2.0 * g.sz0 * g.sz0, 1e-6 );
			bool  faint  = shadowCut > 0.0 ? dx * dx / spread + 12.0 * max( hgt, 0.0 ) >= shadowCut * 1.001
			                               : dx * dx >= 150.0 * spread * 1.001;
			if( hgt < 0.2 && st1( i ).x >= 0.001 && !faint ) word |= 1u << uint( b );
		}
		bits[ w ] = word;
	}
	tileBits = bits;
}
#elif defined( FX_CANVAS_PASS )
// The output where no tile list names a piece: what the drawing pass gives there, without its cost.
void main()
{
	vec2  uv  = ( gl_FragCoord.xy - viewOrigin ) / viewSize;
	vec4  o   = texture( fxTex, uv );
	float a   = clamp( o.a, 0.0, 1.0 );
	fragColor = vec4( clamp( o.rgb, vec3( 0.0 ), vec3( a ) ), a );
}
#else
void main()
{
	vec2 uv = ( gl_FragCoord.xy - viewOrigin ) / viewSize;
	vec4 f  = texture( fxTex, uv );
	vec2 P = vec2( uv.x * aspect, uv.y );
	vec2 C = vec2( aspect * 0.5, 0.5 );

	vec4  front = vec4( 0.0 ), back = vec4( 0.0 );
	vec3  glowF = vec3( 0.0 ), glowB = vec3( 0.0 );
	float floorShadow = 0.0;
	bool  shiny = mShape == 1 || mShape == 3 || mShape == 8;

	// Light from the surrounding output, and bounced up from the floor; the same for every piece.
	vec4 envS = texture( fxTex, uv + vec2( 0.05 / aspect, 0.0 ) ) + texture( fxTex, uv - vec2( 0.05 / aspect, 0.0 ) ) +
	            texture( fxTex, uv + vec2( 0.0, 0.05 ) ) + texture( fxTex, uv - vec2( 0.0, 0.05 ) );
	vec3 env      = unpm( envS / 4.0, vec3( 0.0 ) ) * min( envS.a / 4.0 + 0.15, 1.0 );
	vec3 floorCol = unpm( texture( fxTex, vec2( uv.x, 0.04 ) ), env );

#ifdef FX_PIECE_TILES
	// Pass 1 over this pixel's tile list: the same test on fewer pieces. Each list is walked by one
	// loop over its three words, tested at its end, as the shading loop below is: a loop per word
	// would run its body, masked, once more for each word on a CPU rasteriser.
	uint reach[3] = uint[3]( 0u, 0u, 0u );
	uint n0 = vReach.x, n1 = vReach.y, n2 = vReach.z;
	if( ( n0 | n1 | n2 ) != 0u )
	{
		do
		{
			int i = takePiece( n0, n1, n2 );
			Geo g = geometry( i, C );
			if( length( P - g.cp ) <= g.ext ) reach[ i >> 5 ] |= 1u << uint( i & 31 );
		}
		while( ( n0 | n1 | n2 ) != 0u );
	}

	uvec4 shadows = uv.y < 0.08 ? vShadow : uvec4( 0u );
	uint  s0 = shadows.x, s1 = shadows.y, s2 = shadows.z;
	if( ( s0 | s1 | s2 ) != 0u )
	{
		do
			addContactShadow( takePiece( s0, s1, s2 ), P, C, floorShadow );
		while( ( s0 | s1 | s2 ) != 0u );
	}
#else
	// Pass 1: the pieces whose reach covers this pixel, 32 to a word.
	uint reach[3];
	for( int w = 0; w < 3; ++w )
	{
		uint bits = 0u;
		for( int b = 0; b < 32; ++b )
		{
			Geo g = geometry( w * 32 + b, C );
			if( length( P - g.cp ) <= g.ext ) bits |= 1u << uint( b );
		}
		reach[ w ] = bits;
	}

	// Contact shadows of every piece, in the bottom of the frame only. A loop with no turns above
	// the floor band rather than an if: a CPU rasteriser skips it for blocks of pixels up there.
	int shadowPieces = uv.y < 0.08 ? 96 : 0;
	for( int i = 0; i < shadowPieces; ++i )
		addContactShadow( i, P, C, floorShadow );
#endif

	// Pass 2: shade only those, in index order (a piece of higher index lies over the ones before).
	// A block of pixels that no piece reaches leaves the loop at once, even on a CPU rasteriser.
#ifdef FX_PIECE_TILES
	// One loop over the three words, tested at its end: a CPU rasteriser runs a loop's body, masked,
	// once more after its last lane leaves at the top, and once for a block that takes no turn.
	// Here the body runs once per turn taken (once for a block with none), one copy instead of three.
	uint r0 = reach[ 0 ], r1 = reach[ 1 ], r2 = reach[ 2 ];
	if( ( r0 | r1 | r2 ) != 0u )
	{
		do
		{
			int i = takePiece( r0, r1, r2 );
#else
	for( int w = 0; w < 3; ++w )
	{
		uint bits = reach[w];
		while( bits != 0u )
		{
			int i = w * 32 + findLSB( bits );
			bits &= bits - 1u;
#endif
			Geo   g     = geometry( i, C );
			vec4  S0    = g.S0;
			vec4  S2    = g.S2;
			vec4  S3    = g.S3;
			float fi    = float( i );
			float z     = S3.x;
			float persp = g.persp;
			vec2  cp    = g.cp;
			vec2  vP    = g.vP;
			float spd   = g.spd;
			float sz0   = g.sz0;
			vec2  dp0   = P - cp;
			vec4  S1    = st1( i );
			float life  = S1.x;
			if( life <= 0.0 ) continue;

			Look  k       = look( i, g );
			float age     = ( 1.0 - life ) * mLife;
			float ph      = S2.y;
			float endB    = k.endB;
			float sz      = k.sz;
			float blurLen = k.blurLen;

			vec2 dp = dp0 - vec2( k.flutDx, 0.0 );
			if( k.squeeze != 0.0 ) dp -= k.e * dot( dp, k.e ) * k.squeeze; // the shutter's squeeze
			if( mQuant > 0.5 )
			{
				float q = max( sz, 0.004 );
				dp = P - ( floor( cp / q ) + 0.5 ) * q;
			}

			float fore = k.fore;
			float ca = k.ca, sa = k.sa;
			vec2  l  = vec2( ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y ) / sz;
			vec2  lf = vec2( l.x / fore, l.y );

			float dif      = k.dif;
			float backside = k.backside;
			float gloss    = k.gloss;

			vec2  tile = vec2( float( i % 12 ), float( i / 12 ) );
			vec2  tuv  = clamp( lf * 0.5 + 0.5, 0.02, 0.98 );
			float m = 0.0, emissive = 0.0, thick = 0.0;
			vec4  c = vec4( 0.0 );

			// The one atlas lookup and the one angle the shape needs, outside the branches: a CPU
			// rasteriser runs every branch of the chain below for every piece.
			vec2 tileT = mShape == 0 || mShape == 1 || mShape == 2                ? tuv
			           : mShape == 3 || mShape == 5 || mShape == 6 || mShape == 7 ? vec2( 0.5 )
			           : mShape == 4                                              ? clamp( 0.15 * l + 0.5, 0.02, 0.98 )
			                                                                      : clamp( 0.5 * ( dp / sz ) + 0.5, 0.02, 0.98 );
			vec4  tileC = tileAt( tile, tileT );
			float thL   = satan( lf.y, lf.x );

			if( mShape == 0 )
			{
				// Irregular chunk with a wavy outline.
				float th = thL;
				float rr = 0.72 + 0.14 * sin( 3.0 * th + ph ) + 0.08 * sin( 5.0 * th + 1.7 * ph );
				float r  = length( lf );
				m     = 1.0 - smoothstep( rr - 0.06, rr, r );
				thick = 0.35 * smoothstep( rr - 0.12 - 0.25 * ( 1.0 - fore ), rr - 0.04, r );
				c     = tileC;
			}
			else if( mShape == 1 )
			{
				// Faceted polygon, 3 to 5 sides, with a polished cut edge.
				float nn = 3.0 + floor( fract( 0.37 * ph ) * 3.0 );
				float th = thL + ph;
				float rp = cos( 3.14159 / nn ) / cos( mod( th, 6.28318 / nn ) - 3.14159 / nn );
				float r  = length( lf );
				m     = 1.0 - smoothstep( 0.82 * rp - 0.03, 0.82 * rp, r );
				thick = smoothstep( 0.82 * rp - 0.1 - 0.35 * ( 1.0 - fore ), 0.82 * rp - 0.02, r );
				c     = tileC;
				c.rgb += 0.3 * thick * c.a;
			}
			else if( mShape == 2 )
			{
				// Leaf with a midrib.
				float w = 0.42 * pow( max( 1.0 - lf.y * lf.y, 0.0 ), 0.7 );
				m     = ( 1.0 - smoothstep( w - 0.05, w, abs( lf.x ) ) ) * ( abs( lf.y ) <= 1.0 ? 1.0 : 0.0 );
				thick = 0.25 * smoothstep( w - 0.1, w - 0.02, abs( lf.x ) );
				c     = tileC;
				c.rgb *= 0.85 + 0.3 * smoothstep( -0.4, 0.4, lf.x );
				c.rgb += vec3( 0.12, 0.14, 0.05 ) * exp( -90.0 * lf.x * lf.x ) * c.a;
			}
			else if( mShape == 3 )
			{
				// Droplet: a small glass sphere with a bright rim reflecting the room.
				vec2 e = spd > 1e-4 ? vP / spd : vec2( 0.0, -1.0 );
				vec2 q = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
				q.x /= 1.0 + mStretch * spd * 8.0 + blurLen;
				float r = length( q );
				m = 1.0 - smoothstep( 0.85, 1.0, r );
				vec3  body = unpm( tileC, vec3( 0.6 ) );
				vec3  nd   = vec3( 0.9 * q, sqrt( max( 1.0 - 0.81 * dot( q, q ), 0.0 ) ) );
				float fres = pow( 1.0 - nd.z, 3.0 );
				vec3  col  = mix( body * 1.05 + 0.08, env + body * 0.6 + 0.25, fres );
				col += vec3( 1.0 ) * pow( max( dot( reflect( -Lk, nd ), vec3( 0.0, 0.0, 1.0 ) ), 0.0 ), 50.0 ) * 1.6;
				c        = vec4( col, 0.85 + 0.15 * fres );
				dif      = 1.0;
				backside = 1.0;
			}
			else if( mShape == 4 )
			{
				// Soft cloud of three lobes rolling around each other.
				float rot = age * ( 0.6 + 0.4 * fract( ph ) );
				vec2  o1  = 0.45 * vec2( cos( ph + rot ), sin( ph + rot ) );
				vec2  o2  = 0.4 * vec2( cos( 1.7 * ph - rot ), sin( 1.7 * ph - rot ) );
				float r   = length( l );
				vec2  d1  = l - o1;
				vec2  d2  = l - o2;
				m = 0.32 * ( exp( -2.2 * r * r ) + 0.7 * exp( -3.0 * dot( d1, d1 ) ) + 0.6 * exp( -3.5 * dot( d2, d2 ) ) );
				c = vec4( unpm( tileC, vec3( 0.5 ) ), 1.0 );
				emissive = mAdditive;
			}
			else if( mShape == 5 )
			{
				// Glowing point with a cross flare.
				float r  = length( l );
				float tw = 0.55 + 0.45 * sin( ptime * ( 14.0 + 10.0 * fract( ph ) ) + 5.0 * ph );
				m = ( exp( -14.0 * r * r ) + 0.5 * ( exp( -22.0 * abs( l.x ) ) * exp( -1.5 * l.y * l.y ) +
				                                    exp( -22.0 * abs( l.y ) ) * exp( -1.5 * l.x * l.x ) ) ) *
				    mix( 1.0, tw, mTwinkle );
				c = vec4( mix( unpm( tileC, vec3( 1.0 ) ), vec3( 1.0 ), 0.35 ) * 1.6, 1.0 );
				emissive = 1.0;
			}
			else if( mShape == 6 )
			{
				// Spark streak, cooling from white to red.
				vec2  e     = spd > 1e-4 ? vP / spd : vec2( 0.0, 1.0 );
				vec2  q     = vec2( dot( dp, e ), e.x * dp.y - e.y * dp.x ) / sz;
				float len   = 1.0 + mStretch * spd * 14.0 + blurLen;
				float along = clamp( q.x / len, -1.0, 0.3 );
				m = exp( -6.0 * q.y * q.y ) * smoothstep( -1.0, -0.2, along ) * ( 1.0 - smoothstep( 0.0, 0.3, q.x / len ) ) *
				    mix( 1.0, 0.7 + 0.3 * sin( 30.0 * ptime + 7.0 * ph ), mTwinkle );
				float cool = smoothstep( 0.0, 1.0, age / max( mLife, 1e-3 ) );
				vec3  hot  = mix( unpm( tileC, vec3( 1.0, 0.7, 0.3 ) ), vec3( 1.0, 0.95, 0.8 ), 0.4 ) * 1.8;
				c        = vec4( mix( hot, vec3( 1.0, 0.35, 0.08 ), 0.6 * cool ), 1.0 );
				emissive = 1.0;
			}
			else if( mShape == 7 )
			{
				// Grain.
				m = 1.0 - smoothstep( 0.7, 1.0, length( l ) );
				c = vec4( unpm( tileC, vec3( 0.7 ) ) * ( 0.8 + 0.4 * h21( vec2( fi, 3.0 ) ) ), 1.0 );
			}
			else
			{
				// Pixel block, hidden in some 1/15 s steps.
				if( h21( vec2( fi, floor( ptime * 15.0 ) ) ) < 0.18 ) continue;
				vec2  lq = dp / sz;
				float mx = max( abs( lq.x ), abs( lq.y ) );
				m     = mx <= 0.7 ? 1.0 : 0.0;
				thick = mx >= 0.55 ? 0.4 : 0.0;
				c     = tileC;
			}

			// Room lighting: key light, surrounding output, floor bounce; the side face in shade.
			if( emissive < 0.5 && mShape != 3 )
			{
				vec3  alb         = unpm( c, vec3( 0.5 ) );
				float nearFloor   = k.nearFloor;
				vec3  floorBounce = floorCol * 0.25 * nearFloor;
				vec3  col = alb * ( 0.34 + 0.8 * dif ) * backside + 0.45 * env * alb + floorBounce * alb;
				col = mix( col, 0.55 * col, thick );
				if( shiny ) col += vec3( 1.0 ) * gloss * 0.8;
				c = vec4( min( col, vec3( 1.0 ) ) * c.a, c.a );
			}

			c.rgb *= 0.72 + 0.56 * fract( 3.17 * ph );

			if( mShape == 4 )
			{
				float grow = 1.0 + mExpand * ( 1.0 - life );
				m /= grow * grow;
			}
			if( mShape == 5 ) m += 0.18 / ( 1.0 + 10.0 * dot( l, l ) );

			// End of life: melt into a soft blob and fade.
			float blob = 0.85 * exp( -1.6 * dot( lf, lf ) );
			m = mix( m, min( m, blob ) + 0.35 * blob, endB ) * ( 1.0 - 0.85 * endB );

			// A touch out of focus off the subject's plane; far pieces dimmer.
			m *= k.zFade;
			if( z > 0.0 ) c.rgb *= 1.0 - clamp( 0.18 * z, 0.0, 0.45 );

			m *= k.lifeFade;
			if( m <= 0.001 ) continue;

			bool isFront = z < -0.05;
			if( emissive > 0.0 )
			{
				vec3 glow = c.rgb * m * emissive;
				if( isFront )
					glowF += glow;
				else
					glowB += glow;
				c *= 1.0 - emissive;
			}
			c *= m;
			if( isFront )
				front = c + front * ( 1.0 - c.a );
			else
				back = c + back * ( 1.0 - c.a );
		}
#ifdef FX_PIECE_TILES
		while( ( r0 | r1 | r2 ) != 0u );
#endif
	}

	vec4 gB = vec4( glowB, clamp( max( glowB.r, max( glowB.g, glowB.b ) ), 0.0, 1.0 ) );
	vec4 gF = vec4( glowF, clamp( max( glowF.r, max( glowF.g, glowF.b ) ), 0.0, 1.0 ) );
	vec4 behind = back + gB * ( 1.0 - back.a );
	behind += vec4( 0.0, 0.0, 0.0, floorShadow ) * ( 1.0 - behind.a );
	vec4 res     = f + behind * ( 1.0 - f.a );
	vec4 infront = front + gF * ( 1.0 - front.a );
	vec4 o       = infront + res * ( 1.0 - infront.a );
	float a = clamp( o.a, 0.0, 1.0 );
	fragColor = vec4( clamp( o.rgb, vec3( 0.0 ), vec3( a ) ), a );
}
#endif
