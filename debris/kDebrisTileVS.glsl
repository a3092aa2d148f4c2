#version 410 core
// Debris drawing over screen tiles: instance n covers tile fxTileSpan.xy + (n % fxTileSpan.z,
// n / fxTileSpan.z) of the grid, or nothing when neither of its lists names a piece (the canvas pass
// drew those pixels), and hands its pixels the two lists. A whole tile is one point of TILE pixels
// (fxTileSpan.w set) or the quad's two triangles; a point has no diagonal, along which a rasteriser
// shades the blocks of both triangles. With tileAll set, instance 0 covers the whole viewport,
// every piece in both lists.
layout( location = 0 ) in vec4 vPosition;
uniform usampler2D tileTex;
uniform ivec2 tileGrid;
uniform vec2  viewSize;
uniform int   tileAll;
uniform ivec4 fxTileSpan; // tile n of the draw is xy + ( n % z, n / z ); w: one point a tile
const int TILE = 16;
flat out uvec4 vReach;  // the tile's lists, for every pixel of it
flat out uvec4 vShadow;
void main()
{
	gl_PointSize = float( TILE ); // read only where the program sets the point size
	if( tileAll != 0 )
	{
		gl_Position = gl_InstanceID == 0 ? vPosition : vec4( -2.0, -2.0, 0.0, 1.0 );
		vReach      = uvec4( 0xffffffffu );
		vShadow     = uvec4( 0xffffffffu );
		return;
	}
	int   across = max( fxTileSpan.z, 1 );
	ivec2 t      = fxTileSpan.xy + ivec2( gl_InstanceID % across, gl_InstanceID / across );
	vReach       = texelFetch( tileTex, t, 0 );
	vShadow      = texelFetch( tileTex, t + ivec2( 0, tileGrid.y ), 0 );
	uvec4 lists  = vReach | vShadow;
	vec2  corner = fxTileSpan.w != 0 ? vec2( 0.5 ) : vPosition.xy * 0.5 + 0.5;
	vec2  px     = ( vec2( t ) + corner ) * float( TILE );
	gl_Position  = any( notEqual( lists.xyz, uvec3( 0u ) ) ) ? vec4( px / viewSize * 2.0 - 1.0, 0.0, 1.0 )
	                                                         : vec4( -2.0, -2.0, 0.0, 1.0 );
}
