#version 410 core
// The stabilisation and history passes' vertices: the full-screen quad, or the 64-texel tiles
// whose texels may differ from what the target already holds (pipeline/StabTiles). Tiles are drawn
// from gl_VertexID with no vertex array: tile n of a span (row by row) is six vertices, or one
// point of kTileSide texels with fxTileSpan.w set (a tile wholly inside the view; gpu/TileDraw).
// A tile left out collapses to a point outside the view and draws nothing.
layout( location = 0 ) in vec4 vPosition;
uniform int fxTiles;      // 0: the quad; 1: the tiles where any block mask is marked
uniform ivec4 fxTileSpan; // tile n of the draw is xy + ( n % z, n / z ); w: one point a tile
uniform vec2 fxTileStep;  // one tile in uv; the last row and column end at 1
uniform int fxDilate;     // blocks around the tile's own that count too
// One texel per 16x16 texels, 1 where the pass may write something other than what the target
// holds: four masks, any of them counts.
uniform sampler2D fxBlocksA;
uniform sampler2D fxBlocksB;
uniform sampler2D fxBlocksC;
uniform sampler2D fxBlocksD;

const float kTileSide = 64.0; // StabTiles.cpp: kTileSide
const int kBlocksPerTile = 4; // 64 / 16
const ivec2 kCorner[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 1, 1 ), ivec2( 0, 0 ),
                                   ivec2( 1, 1 ), ivec2( 0, 1 ) );

bool Marked( ivec2 tile )
{
	ivec2 top = textureSize( fxBlocksA, 0 ) - 1;
	ivec2 lo  = clamp( tile * kBlocksPerTile - fxDilate, ivec2( 0 ), top );
	ivec2 hi  = clamp( ( tile + 1 ) * kBlocksPerTile - 1 + fxDilate, ivec2( 0 ), top );
	float any = 0.0;
	for( int y = lo.y; y <= hi.y; ++y )
		for( int x = lo.x; x <= hi.x; ++x )
		{
			ivec2 b = ivec2( x, y );
			any     = max( any, max( max( texelFetch( fxBlocksA, b, 0 ).r, texelFetch( fxBlocksB, b, 0 ).r ),
                                     max( texelFetch( fxBlocksC, b, 0 ).r, texelFetch( fxBlocksD, b, 0 ).r ) ) );
		}
	return any > 0.5;
}

void main()
{
	gl_PointSize = kTileSide; // read only where the program sets the point size
	if( fxTiles == 0 )
	{
		gl_Position = vPosition;
		return;
	}
	bool points = fxTileSpan.w != 0;
	int n       = points ? gl_VertexID : gl_VertexID / 6;
	int across  = max( fxTileSpan.z, 1 );
	ivec2 tile  = fxTileSpan.xy + ivec2( n % across, n / across );
	vec2 corner = points ? vec2( 0.5 ) : vec2( kCorner[ points ? 0 : gl_VertexID - n * 6 ] );
	vec2 uv     = min( ( vec2( tile ) + corner ) * fxTileStep, vec2( 1.0 ) );
	gl_Position = Marked( tile ) ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 ) : vec4( -2.0, -2.0, 0.0, 1.0 );
}
