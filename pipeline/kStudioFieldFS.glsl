#version 410 core
// The studio look's relief gradients per analysis-field texel: the differences of the field two
// texels either side. Bilinear filtering is linear, so sampling this target at uv gives what the
// four taps at uv +- 2 texels give (the edge texel repeats past the border in both).
uniform sampler2D maskField;
out vec4 fragColor;
vec4 at( ivec2 p )
{
	return texelFetch( maskField, clamp( p, ivec2( 0 ), textureSize( maskField, 0 ) - 1 ), 0 );
}
void main()
{
	ivec2 p   = ivec2( gl_FragCoord.xy );
	vec4  Fx1 = at( p + ivec2( 2, 0 ) );
	vec4  Fx0 = at( p - ivec2( 2, 0 ) );
	vec4  Fy1 = at( p + ivec2( 0, 2 ) );
	vec4  Fy0 = at( p - ivec2( 0, 2 ) );
	// rg: wide and small blur mixed; ba: luma.
	fragColor = vec4( ( 0.65 * Fx1.b + 0.35 * Fx1.g ) - ( 0.65 * Fx0.b + 0.35 * Fx0.g ),
	                  ( 0.65 * Fy1.b + 0.35 * Fy1.g ) - ( 0.65 * Fy0.b + 0.35 * Fy0.g ),
	                  Fx1.a - Fx0.a, Fy1.a - Fy0.a );
}
