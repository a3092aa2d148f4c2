#version 410 core
// The mask blurs' tile depths: drawn from gl_VertexID with no vertex array, tile n of a span (row
// by row) six vertices, or one point of kTileSide texels with fxTileSpan.w set (a tile wholly
// inside the view; gpu/TileDraw). A tile with a marked tile within kReach tiles along x (itself
// included) writes depth 0.75, which both blurs' quads pass; one with a marked tile within kReach
// tiles along both axes 0.25, which only the vertical blur's passes; any other collapses to a
// point outside the view and keeps the cleared depth 0, which neither passes (MaskBlurs.cpp).
uniform ivec4 fxTileSpan;     // tile n of the draw is xy + ( n % z, n / z ); w: one point a tile
uniform vec2 fxTileStep;      // one tile in uv; the last row and column end at 1
uniform ivec2 fxTileGrid;     // tiles across and down this frame (the mask may be larger)
uniform sampler2D fxTileMask; // one texel a tile: 1 where the mask pass wrote a non-zero

const float kTileSide = 16.0; // field texels per tile side (MaskBlurs.cpp)
// Tiles the blur's taps reach past a tile along its axis: the large kernel's outer taps 21 texels
// away and the bilinear filter's second texel, 22 texels, reach two tiles from any texel.
const int kReach = 2;
const ivec2 kCorner[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 1, 1 ), ivec2( 0, 0 ),
                                   ivec2( 1, 1 ), ivec2( 0, 1 ) );

void main()
{
	gl_PointSize = kTileSide; // read only where the program sets the point size
	bool points  = fxTileSpan.w != 0;
	int n        = points ? gl_VertexID : gl_VertexID / 6;
	int across   = max( fxTileSpan.z, 1 );
	ivec2 tile   = fxTileSpan.xy + ivec2( n % across, n / across );
	ivec2 lo     = max( tile - kReach, ivec2( 0 ) );
	ivec2 hi     = min( tile + kReach, fxTileGrid - 1 );
	bool alongX = false, around = false;
	for( int y = lo.y; y <= hi.y; ++y )
		for( int x = lo.x; x <= hi.x; ++x )
		{
			bool marked = texelFetch( fxTileMask, ivec2( x, y ), 0 ).r > 0.5;
			alongX      = alongX || ( marked && y == tile.y );
			around      = around || marked;
		}
	vec2 corner = points ? vec2( 0.5 ) : vec2( kCorner[ points ? 0 : gl_VertexID - n * 6 ] );
	vec2 uv     = min( ( vec2( tile ) + corner ) * fxTileStep, vec2( 1.0 ) );
	float z     = alongX ? 0.5 : -0.5; // depths 0.75 and 0.25 over the depth range 0..1
	gl_Position = around ? vec4( uv * 2.0 - 1.0, z, 1.0 ) : vec4( -2.0, -2.0, 0.0, 1.0 );
}
