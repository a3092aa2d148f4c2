#version 410 core
// Physics field: body velocity by Lucas-Kanade flow on the soft mask, and a damped spring driven
// by the body's acceleration. Stage 0 keeps (spring velocity, signal), stage 1 (velocity, offset).
// physOut always carries stage 1's half: drawn into two targets at once, stage 0 fills both;
// dispOut is that half's displacement alone, for a third target.
// With FX_GRADIENT_TEXTURE defined the window reads its samples from the gradient target; with
// FX_SIGNAL_TEXTURE its signal taps from the signal target (the same values). With FX_QUIET the
// window is left out, for texels where its trace cannot reach conf's first step: there it
// changes nothing (fields/PhysicsTiles).
// The velocity's blend towards the flow is written as products and sums: drivers lower mix() with
// a per-texel weight in different ways (the last bit differs), and this state feeds later frames,
// where such a difference grows until a threshold edge shows it.
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
#ifdef FX_GRADIENT_TEXTURE
uniform sampler2D gradTex; // kFlowGradientFS: the window's gradient and temporal change
#endif
#ifdef FX_SIGNAL_TEXTURE
uniform sampler2D signalTex;    // kFlowSignalFS: fieldTex.ga (rg) and physVTex.ba (ba)
uniform sampler2D signalNowTex; // fieldTex.ga alone (rg)
// Every target here has one level and one filter: level 0 is what texture() reads.
#define FX_TAP( t, p ) textureLod( t, p, 0.0 )
#else
#define FX_TAP( t, p ) texture( t, p )
#endif
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
uniform float stage;
// The texel's centre from the window position, not from the vertices: drawn as one quad or in
// tiles, every texel takes its taps at the same place.
vec2 uv;
layout( location = 0 ) out vec4 fragColor;
layout( location = 1 ) out vec4 physOut;
layout( location = 2 ) out vec4 dispOut;
#ifdef FX_SIGNAL_TEXTURE
float sig( vec2 p )
{
	vec2 f = FX_TAP( signalNowTex, p ).rg;
	return 0.75 * f.r + 0.25 * f.g;
}
#else
float sig( vec2 p )
{
	vec4 f = texture( fieldTex, p );
	return 0.75 * f.g + 0.25 * f.a;
}
#endif
void main()
{
	uv     = gl_FragCoord.xy * fieldTexel;
	vec2 e = fieldTexel;
	vec4 F = FX_TAP( fieldTex, uv );
	vec4 P = FX_TAP( physTex, uv );
	vec4 V = FX_TAP( physVTex, uv );

#ifdef FX_QUIET
	vec2 vn    = vec2( 0.0 );
	float conf = 0.0;
#else
	float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
#ifdef FX_GRADIENT_TEXTURE
	// The gradient target starts 3 texels before the field.
	vec2 gradSize = vec2( textureSize( gradTex, 0 ) );
#endif
	for( int j = -2; j <= 2; ++j )
	{
		for( int i = -2; i <= 2; ++i )
		{
#ifdef FX_GRADIENT_TEXTURE
			vec3 gt = texture( gradTex, ( gl_FragCoord.xy + 3.0 + vec2( float( i ), float( j ) ) * 1.5 ) /
                                            gradSize ).rgb;
			vec2 g  = gt.rg;
			float t = gt.b;
#else
			vec2 q  = uv + vec2( float( i ), float( j ) ) * e * 1.5;
			vec2 g  = vec2( sig( q + vec2( e.x, 0.0 ) ) - sig( q - vec2( e.x, 0.0 ) ),
                           sig( q + vec2( 0.0, e.y ) ) - sig( q - vec2( 0.0, e.y ) ) ) /
                     ( 2.0 * e );
#ifdef FX_SIGNAL_TEXTURE
			vec4 s  = FX_TAP( signalTex, q );
			float t = ( ( 0.75 * s.r + 0.25 * s.g ) - ( 0.75 * s.b + 0.25 * s.a ) ) / dt;
#else
			vec4 pv = texture( physVTex, q );
			float t = ( sig( q ) - ( 0.75 * pv.b + 0.25 * pv.a ) ) / dt;
#endif
#endif
			float w = exp( -float( i * i + j * j ) * 0.25 );
			sxx += g.x * g.x * w;
			sxy += g.x * g.y * w;
			syy += g.y * g.y * w;
			sxt += g.x * t * w;
			syt += g.y * t * w;
		}
	}
	float tr  = sxx + syy;
	float lam = 0.02 * tr + 0.001;
	float det = ( sxx + lam ) * ( syy + lam ) - sxy * sxy;
	vec2 vn   = -vec2( ( syy + lam ) * sxt - sxy * syt, ( sxx + lam ) * syt - sxy * sxt ) /
              max( det, 1e-6 );
	vn = clamp( vn, -4.0, 4.0 );
	vn *= smoothstep( 0.03, 0.09, length( vn ) );
	float conf = smoothstep( 20.0, 200.0, tr ) * warm;
#endif

	vec2 nbr  = vec2( 0.0 );
	float nbW = 0.0;
	for( int k = 0; k < 8; ++k )
	{
		float a  = 6.28318530718 * float( k ) / 8.0;
		vec2 q   = uv + vec2( cos( a ), sin( a ) ) * e * 2.5;
#ifdef FX_SIGNAL_TEXTURE
		float wq = 0.3 + FX_TAP( signalNowTex, q ).r;
#else
		float wq = 0.3 + FX_TAP( fieldTex, q ).g;
#endif
		nbr += FX_TAP( physTex, q ).rg * wq;
		nbW += wq;
	}
	nbr /= nbW;

	float inside = smoothstep( 0.3, 0.7, F.g );
	float keep   = exp( -dt * mix( 4.0, 1.5, inside ) );
	vec2 held    = mix( nbr, P.rg, 0.35 ) * keep;
	float pull   = 0.6 * conf;
	vec2 vel     = ( held * ( 1.0 - pull ) + vn * pull ) * warm;
	vec2 acc     = clamp( ( vel - P.rg ) / dt, -6.0, 6.0 );

	const float k = 101.0;
	float c       = 2.0 * 0.35 * sqrt( k );
	vec2 sv       = V.rg + ( -k * P.ba - c * V.rg - acc * 3.0 * inertia ) * dt;
	vec2 d        = clamp( P.ba + sv * dt, -0.08, 0.08 );

	fragColor = stage < 0.5 ? vec4( sv * warm, F.g, F.a ) : vec4( vel, d * warm );
	physOut   = vec4( vel, d * warm );
	dispOut   = vec4( d * warm, 0.0, 1.0 );
}
