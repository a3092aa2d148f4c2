#version 410 core
// One texel per 4x4 texels of the field: r the longest displacement among them (1 for one that is
// not a finite number, longer than any the physics writes), g and b the lowest and highest value of
// the mask field's wide blur (the whole line of numbers for one that is not finite).
uniform sampler2D dispTex;
uniform sampler2D fieldTex;
uniform int hasDisplacement; // 0: no displacement target this frame
out vec4 fragColor;
void main()
{
	ivec2 first   = ivec2( gl_FragCoord.xy ) * 4;
	ivec2 dSize   = textureSize( dispTex, 0 ) - 1;
	ivec2 fSize   = textureSize( fieldTex, 0 ) - 1;
	float longest = 0.0;
	float lo      = 1e30;
	float hi      = -1e30;
	for( int j = 0; j < 4; ++j )
		for( int i = 0; i < 4; ++i )
		{
			ivec2 at = first + ivec2( i, j );
			if( hasDisplacement != 0 )
			{
				float l = length( texelFetch( dispTex, min( at, dSize ), 0 ).rg );
				longest = l < 1.0 ? max( longest, l ) : 1.0;
			}
			float b = texelFetch( fieldTex, min( at, fSize ), 0 ).b;
			bool bounded = abs( b ) < 1e30; // false for NaN
			lo           = bounded ? min( lo, b ) : -1e30;
			hi           = bounded ? max( hi, b ) : 1e30;
		}
	fragColor = vec4( longest, lo, hi, 1.0 );
}
