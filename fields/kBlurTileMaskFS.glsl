#version 410 core
// One texel per tile of the mask blurs: 1 where any texel of the tile in the mask pass's output
// has a bit set in any channel. Non-finite values and negative zero count: a tile left 0 holds
// only the zeros whose blur is the zeros a skipped tile keeps (fields/MaskBlurs).
uniform sampler2D fieldTex; // the mask pass's output
uniform int tileSide;       // field texels per tile side
out vec4 fragColor;
void main()
{
	ivec2 top  = textureSize( fieldTex, 0 ) - 1;
	ivec2 tile = ivec2( gl_FragCoord.xy );
	ivec2 lo   = min( tile * tileSide, top );
	ivec2 hi   = min( ( tile + 1 ) * tileSide - 1, top );
	uvec4 bits = uvec4( 0u );
	for( int y = lo.y; y <= hi.y; ++y )
		for( int x = lo.x; x <= hi.x; ++x )
			bits |= floatBitsToUint( texelFetch( fieldTex, ivec2( x, y ), 0 ) );
	fragColor = vec4( any( notEqual( bits, uvec4( 0u ) ) ) ? 1.0 : 0.0, 0.0, 0.0, 1.0 );
}
