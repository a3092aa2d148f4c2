#version 410 core
// One texel per 16x16 texels of a stabilisation or history target just drawn: r 1 where any of
// them holds something in the channels that count (the stabilised picture's alpha: it is
// premultiplied, so alpha 0 is transparent black; the history's trail and motion), for the tiles
// the next frames leave out (pipeline/StabTiles). With `shortcut` on, a block where every mask is
// 0 over the block and `dilate` blocks around it holds nothing by construction and is not read.
uniform sampler2D target;
uniform sampler2D marksA;
uniform sampler2D marksB;
uniform sampler2D marksC;
uniform int shortcut;
uniform int dilate;
uniform vec4 channels; // 1 for each channel that counts
out vec4 fragColor;

bool Marked( ivec2 block )
{
	ivec2 top = textureSize( marksA, 0 ) - 1;
	ivec2 lo  = clamp( block - dilate, ivec2( 0 ), top );
	ivec2 hi  = clamp( block + dilate, ivec2( 0 ), top );
	float any = 0.0;
	for( int y = lo.y; y <= hi.y; ++y )
		for( int x = lo.x; x <= hi.x; ++x )
		{
			ivec2 b = ivec2( x, y );
			any     = max( any, max( texelFetch( marksA, b, 0 ).r,
                                     max( texelFetch( marksB, b, 0 ).r, texelFetch( marksC, b, 0 ).r ) ) );
		}
	return any > 0.5;
}

void main()
{
	ivec2 block = ivec2( gl_FragCoord.xy );
	bool seen   = false;
	if( shortcut == 0 || Marked( block ) )
	{
		ivec2 first = block * 16;
		ivec2 top   = textureSize( target, 0 ) - 1;
		for( int j = 0; j < 16; ++j )
			for( int i = 0; i < 16; ++i )
				seen = seen || dot( texelFetch( target, min( first + ivec2( i, j ), top ), 0 ), channels ) != 0.0;
	}
	fragColor = vec4( seen ? 1.0 : 0.0, 0.0, 0.0, 1.0 );
}
