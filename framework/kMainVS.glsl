#version 410 core
// The main program's vertices: the kit's full-screen quad, or the tiles of some classes. Tiles are
// drawn from gl_VertexID with no vertex array (six vertices a tile, row by row); a tile of another
// class collapses to a point outside the view and draws nothing.
layout( location = 0 ) in vec4 vPosition;
layout( location = 1 ) in vec2 vUV;
uniform vec2 maxUV;
uniform int fxTiles;          // 0: the quad; else bit c set draws the tiles of class c
uniform int fxTilesAcross;
uniform vec2 fxTileStep;      // one tile in uv; the last row and column end at 1
uniform sampler2D fxTileMask; // one texel a tile: r 1 where a displacement may reach it, g 1
                              // where the studio look's edge tube may show, b 0 where the
                              // effect leaves it clear (class 4)
out vec2 i_uv;

const ivec2 kCorner[6] = ivec2[6]( ivec2( 0, 0 ), ivec2( 1, 0 ), ivec2( 1, 1 ), ivec2( 0, 0 ),
                                   ivec2( 1, 1 ), ivec2( 0, 1 ) );

void main()
{
	if( fxTiles == 0 )
	{
		gl_Position = vPosition;
		i_uv        = vUV * maxUV;
		return;
	}
	int n       = gl_VertexID / 6;
	ivec2 tile  = ivec2( n % fxTilesAcross, n / fxTilesAcross );
	vec3 marks  = texelFetch( fxTileMask, tile, 0 ).rgb;
	int kind    = marks.b < 0.5 ? 4 : ( marks.r > 0.5 ? 1 : 0 ) + ( marks.g > 0.5 ? 2 : 0 );
	vec2 uv     = min( vec2( tile + kCorner[gl_VertexID - n * 6] ) * fxTileStep, vec2( 1.0 ) );
	gl_Position = ( ( fxTiles >> kind ) & 1 ) != 0 ? vec4( uv * 2.0 - 1.0, 0.0, 1.0 )
	                                               : vec4( -2.0, -2.0, 0.0, 1.0 );
	i_uv        = uv * maxUV;
}
