#version 410 core
// The blit's tap (kBlitFS) at the pixel's place in the host viewport, for its tiles.
uniform sampler2D src;
uniform vec4 fxView; // the host viewport: x, y, width, height
out vec4 fragColor;
void main()
{
	fragColor = texture( src, ( gl_FragCoord.xy - fxView.xy ) / fxView.zw );
}
