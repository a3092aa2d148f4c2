#version 410 core
// One texel per 4x4 texels of the displacement field: the longest displacement among them (1 for
// one that is not a finite number, longer than any the physics writes).
uniform sampler2D dispTex;
out vec4 fragColor;
void main()
{
	ivec2 size    = textureSize( dispTex, 0 );
	ivec2 first   = ivec2( gl_FragCoord.xy ) * 4;
	float longest = 0.0;
	for( int j = 0; j < 4; ++j )
		for( int i = 0; i < 4; ++i )
		{
			float l = length( texelFetch( dispTex, min( first + ivec2( i, j ), size - 1 ), 0 ).rg );
			longest = l < 1.0 ? max( longest, l ) : 1.0;
		}
	fragColor = vec4( longest );
}
