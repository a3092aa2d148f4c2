#version 410 core
// Motion history from the raw motion target: the 3 x 3 count in four gathers, the trail by texel.
// r fading trail, g this frame's motion.
uniform sampler2D rawTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float decay;
uniform float warm;
in vec2 uv;
out vec4 fragColor;
float histAt( ivec2 p )
{
	return texelFetch( histTex, clamp( p, ivec2( 0 ), textureSize( histTex, 0 ) - 1 ), 0 ).r;
}
void main()
{
	// Each gather at a texel corner returns its 2 x 2 block (w, z below; x, y above).
	vec4 lb = textureGather( rawTex, uv + vec2( -0.5, -0.5 ) * texel );
	vec4 rb = textureGather( rawTex, uv + vec2( 0.5, -0.5 ) * texel );
	vec4 lt = textureGather( rawTex, uv + vec2( -0.5, 0.5 ) * texel );
	vec4 rt = textureGather( rawTex, uv + vec2( 0.5, 0.5 ) * texel );
	float n   = lb.x + lb.y + lb.z + lb.w + rb.y + rb.z + lt.x + lt.y + rt.y;
	float raw = smoothstep( 2.5, 5.0, n ) * warm;
	ivec2 p   = ivec2( gl_FragCoord.xy );
	float hb  = 0.5 * histAt( p ) +
               0.125 * ( histAt( p + ivec2( 2, 0 ) ) + histAt( p - ivec2( 2, 0 ) ) +
                         histAt( p + ivec2( 0, 2 ) ) + histAt( p - ivec2( 0, 2 ) ) );
	float h   = max( raw, hb * decay );
	fragColor = vec4( h, raw, 0.0, 1.0 );
}
