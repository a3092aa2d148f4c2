#version 410 core
// Nine-tap golden-angle low-pass of the spring displacement, once per frame for large outputs.
uniform sampler2D physTex;
uniform float aspYX;
in vec2 uv;
out vec4 fragColor;
void main()
{
	vec2 sum  = vec2( 0.0 );
	float sw  = 0.0;
	for( int k = 0; k < 9; ++k )
	{
		float a = 2.39996 * float( k );
		float r = k == 0 ? 0.0 : 0.04 * sqrt( float( k ) / 8.0 );
		vec2 o  = vec2( cos( a ) * r * aspYX, sin( a ) * r );
		float w = k == 0 ? 2.0 : 1.0;
		sum += w * texture( physTex, clamp( uv + o, 0.0, 1.0 ) ).ba;
		sw += w;
	}
	fragColor = vec4( sum / sw, 0.0, 1.0 );
}
