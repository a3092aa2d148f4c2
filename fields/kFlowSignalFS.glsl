#version 410 core
// The flow window's signal inputs per field texel, texel for texel: the mask field's small blur
// and luma now (rg) and as the velocity field kept them a frame ago (ba). One tap of this target
// gives a window sample both bilinear signals, with the same weights on the same half floats.
// nowOut repeats the signal now for a two-channel target: the gradient taps need no more.
uniform sampler2D fieldTex;
uniform sampler2D physVTex;
layout( location = 0 ) out vec4 fragColor;
layout( location = 1 ) out vec4 nowOut;
void main()
{
	ivec2 p   = ivec2( gl_FragCoord.xy );
	vec4 f    = texelFetch( fieldTex, p, 0 );
	vec4 v    = texelFetch( physVTex, p, 0 );
	fragColor = vec4( f.g, f.a, v.b, v.a );
	nowOut    = vec4( f.g, f.a, 0.0, 1.0 );
}
