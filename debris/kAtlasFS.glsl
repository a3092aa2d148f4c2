#version 410 core
// Debris atlas: 12 x 8 tiles; a piece that spawned this frame captures the output under it.
uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;
uniform sampler2D s2Tex;
uniform float aspect;
in vec2 uv;
out vec4 fragColor;

void main()
{
	vec2 t  = floor( uv * vec2( 12.0, 8.0 ) );
	int  i  = int( t.y ) * 12 + int( t.x );
	vec4 S2 = texelFetch( s2Tex, ivec2( i, 0 ), 0 );
	if( S2.z < 0.5 )
	{
		fragColor = texture( prevAtlas, uv );
		return;
	}
	vec2 loc = fract( uv * vec2( 12.0, 8.0 ) ) * 2.0 - 1.0;
	vec2 c   = texelFetch( s0Tex, ivec2( i, 0 ), 0 ).xy;
	fragColor = texture( fxTex, c + loc * S2.x * vec2( 1.0 / aspect, 1.0 ) );
}
