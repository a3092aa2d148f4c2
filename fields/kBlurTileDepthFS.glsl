#version 410 core
// The mask blurs' tile depths write depth alone (kBlurTilesVS); the colour writes are off.
void main()
{
}
