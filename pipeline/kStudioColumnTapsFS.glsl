#version 410 core
// The studio look's y contour taps, laid out so the main pass takes both in one filtered tap:
// texel k of a column holds the wide blur of field texels k - 3 and k - 6 (edge texels repeated
// past the border); sampled 4.5 texels above a pixel's field position, it gives the field's taps
// 1.5 texels to +y and -y with the same texels and weights.
uniform sampler2D maskField;
out vec4 fragColor;
float at( int x, int y )
{
	return texelFetch( maskField, ivec2( x, clamp( y, 0, textureSize( maskField, 0 ).y - 1 ) ), 0 ).b;
}
void main()
{
	ivec2 k   = ivec2( gl_FragCoord.xy );
	fragColor = vec4( at( k.x, k.y - 3 ), at( k.x, k.y - 6 ), 0.0, 1.0 );
}
