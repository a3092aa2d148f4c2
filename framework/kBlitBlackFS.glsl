#version 410 core
// The blit's black tiles: what its tap reads there, transparent black (tests paint it).
uniform vec4 fxColour;
out vec4 fragColor;
void main()
{
	fragColor = fxColour;
}
