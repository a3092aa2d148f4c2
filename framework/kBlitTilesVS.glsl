#version 410 core
// The scaled frame's blit over the host viewport's 64-pixel tiles (framework/BlitTiles), drawn from
// gl_VertexID with no vertex array: tile n of a span (row by row) is six vertices, or one point of
// kTileSide pixels with fxTileSpan.w set (a tile wholly inside the view; gpu/TileDraw). A tile is
// black when every texel a bilinear tap anywhere in it may read lies in a tile of the main pass
// that is transparent black (the tile mask's b is 0); fxBlack picks the black tiles or the others,
// and any other tile collapses to a point outside the view.
uniform ivec4 fxTileSpan;     // tile n of the draw is xy + ( n % z, n / z ); w: one point a tile
uniform vec2 fxTileStep;      // one tile in uv; the last row and column end at 1
uniform int fxBlack;          // 1: the black tiles; 0: the others
uniform sampler2D fxTileMask; // the main pass's tile classes (framework/kTileMaskFS)
uniform vec2 fxSourceSize;    // the scaled target, in texels
uniform ivec2 fxSourceTiles;  // the main pass's tiles across and down this frame

const float kTileSide = 64.0;       // BlitTiles.cpp and the main pass's tiles
const int kSourceTileSide = 64;     // MainTileState::kTileSide
const ivec2 kCorner[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 1, 1 ), ivec2( 0, 0 ),
                                   ivec2( 1, 1 ), ivec2( 0, 1 ) );

// A tap at uv reads texels floor( uv * size - 0.5 ) and the next, clamped to the edge; one more
// either side covers the rounding.
bool Black( ivec2 tile )
{
	vec2 lo   = vec2( tile ) * fxTileStep;
	vec2 hi   = min( vec2( tile + 1 ) * fxTileStep, vec2( 1.0 ) );
	ivec2 top = ivec2( fxSourceSize ) - 1;
	ivec2 t0  = clamp( ivec2( floor( lo * fxSourceSize - 0.5 ) ) - 1, ivec2( 0 ), top );
	ivec2 t1  = clamp( ivec2( floor( hi * fxSourceSize - 0.5 ) ) + 2, ivec2( 0 ), top );
	ivec2 m0  = min( t0 / kSourceTileSide, fxSourceTiles - 1 );
	ivec2 m1  = min( t1 / kSourceTileSide, fxSourceTiles - 1 );
	bool black = true;
	for( int y = m0.y; y <= m1.y; ++y )
		for( int x = m0.x; x <= m1.x; ++x )
			black = black && texelFetch( fxTileMask, ivec2( x, y ), 0 ).b == 0.0;
	return black;
}

void main()
{
	gl_PointSize = kTileSide; // read only where the program sets the point size
	bool points  = fxTileSpan.w != 0;
	int n        = points ? gl_VertexID : gl_VertexID / 6;
	int across   = max( fxTileSpan.z, 1 );
	ivec2 tile   = fxTileSpan.xy + ivec2( n % across, n / across );
	vec2 corner  = points ? vec2( 0.5 ) : vec2( kCorner[ points ? 0 : gl_VertexID - n * 6 ] );
	vec2 uv      = min( ( vec2( tile ) + corner ) * fxTileStep, vec2( 1.0 ) );
	bool drawn   = Black( tile ) == ( fxBlack != 0 );
	gl_Position  = drawn ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 ) : vec4( -2.0, -2.0, 0.0, 1.0 );
}
