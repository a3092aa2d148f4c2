#version 410 core
// The physics pass's vertices: the full-screen quad, or the tiles of some classes. Tiles are
// drawn from gl_VertexID with no vertex array: tile n of a span (row by row) is six vertices, or
// one point of kTileSide texels with fxTileSpan.w set (a tile wholly inside the view; gpu/TileDraw).
// A tile of another class collapses to a point outside the view and draws nothing.
layout( location = 0 ) in vec4 vPosition;
uniform int fxTiles;          // 0: the quad; else bit c set draws the tiles of class c
uniform ivec4 fxTileSpan;     // tile n of the draw is xy + ( n % z, n / z ); w: one point a tile
uniform vec2 fxTileStep;      // one tile in uv; the last row and column end at 1
uniform sampler2D fxTileMask; // one texel a tile: 1 where the flow window may change the texel

const float kTileSide = 16.0; // field texels per tile side (PhysicsTiles.cpp)
const ivec2 kCorner[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 1, 1 ), ivec2( 0, 0 ),
                                   ivec2( 1, 1 ), ivec2( 0, 1 ) );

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
	int kind    = texelFetch( fxTileMask, tile, 0 ).r > 0.5 ? 1 : 0;
	vec2 corner = points ? vec2( 0.5 ) : vec2( kCorner[ points ? 0 : gl_VertexID - n * 6 ] );
	vec2 uv     = min( ( vec2( tile ) + corner ) * fxTileStep, vec2( 1.0 ) );
	gl_Position = ( ( fxTiles >> kind ) & 1 ) != 0 ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 )
	                                               : vec4( -2.0, -2.0, 0.0, 1.0 );
}
