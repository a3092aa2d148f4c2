#version 410 core
// The flow window's signal inputs per field texel, texel for texel: the mask field's small blur
// and luma now (rg) and as the velocity field kept them a frame ago (ba). One tap of this target
// gives a window sample both bilinear signals, with the same weights on the same half floats.
uniform sampler2D fieldTex;
uniform sampler2D physVTex;
out vec4 fragColor;
void main()
{
	ivec2 p   = ivec2( gl_FragCoord.xy );
	vec4 f    = texelFetch( fieldTex, p, 0 );
	vec4 v    = texelFetch( physVTex, p, 0 );
	fragColor = vec4( f.g, f.a, v.b, v.a );
}
