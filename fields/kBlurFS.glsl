#version 410 core
// Separable blur of the mask: 9-tap small and 15-tap (stride 3) large Gaussian in one pass per axis.
uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;
in vec2 uv;
out vec4 fragColor;
void main()
{
	vec4 c        = texture( src, uv );
	bool vertical = passIndex >= 0.5;
	float small   = 0.0;
	float smallW  = 0.0;
	for( int i = -4; i <= 4; ++i )
	{
		float w = exp( -float( i * i ) / 8.0 );
		vec4 v  = texture( src, uv + dir * float( i ) );
		small += w * ( vertical ? v.g : v.r );
		smallW += w;
	}
	float large  = 0.0;
	float largeW = 0.0;
	for( int i = -7; i <= 7; ++i )
	{
		float w = exp( -float( i * i ) / 32.0 );
		vec4 v  = texture( src, uv + dir * float( i ) * 3.0 );
		large += w * ( vertical ? v.b : v.r );
		largeW += w;
	}
	fragColor = vec4( c.r, small / smallW, large / largeW, c.a );
}
