#version 410 core
// The analysis field's wide blur alone, for the studio look's single-channel taps.
uniform sampler2D maskField;
out vec4 fragColor;
void main()
{
	fragColor = vec4( texelFetch( maskField, ivec2( gl_FragCoord.xy ), 0 ).b );
}
