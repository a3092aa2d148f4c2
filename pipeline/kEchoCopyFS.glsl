#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
in vec2 uv;
out vec4 fragColor;
// Non-finite components of a float input read as 0, so they never reach a history.
vec4 finiteTap( vec4 c )
{
	c = mix( c, vec4( 0.0 ), isnan( c ) );
	return mix( c, vec4( 0.0 ), isinf( c ) );
}
void main()
{
	fragColor = finiteTap( texture( inputTexture, uv * maxUV ) );
}
