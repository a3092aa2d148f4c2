#version 410 core
// The studio look's x contour taps and shadow taps, laid out so the main pass takes them in one
// filtered tap. Texel k of a row holds the wide blur of field texels k - 3 and k - 6 (edge texels
// repeated past the border): sampled 4.5 texels right of a pixel's field position, it gives the
// field's taps 1.5 texels to +x and -x with the same texels and weights. b and a: the wide blur
// under the drop and the contact shadow of field position k - 4.5.
uniform sampler2D maskField;
uniform vec2 fieldTexel;
out vec4 fragColor;
float at( int x, int y )
{
	return texelFetch( maskField, ivec2( clamp( x, 0, textureSize( maskField, 0 ).x - 1 ), y ), 0 ).b;
}
float wide( vec2 p )
{
	return texture( maskField, clamp( p, vec2( 0.0 ), vec2( 1.0 ) ) ).b;
}
void main()
{
	ivec2 k   = ivec2( gl_FragCoord.xy );
	vec2 uv   = vec2( float( k.x - 4 ), float( k.y ) + 0.5 ) * fieldTexel;
	fragColor = vec4( at( k.x - 3, k.y ), at( k.x - 6, k.y ), wide( uv - vec2( 0.02, -0.032 ) ),
	                  wide( uv - vec2( 0.004, -0.006 ) ) );
}
