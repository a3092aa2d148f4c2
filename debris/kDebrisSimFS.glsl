#version 410 core
// Debris simulation: one texel per piece; each of the four stages writes one quarter of the state.
// s1Out..s3Out always carry stages 1-3: drawn into the four targets at once, stage 0 fills all.
uniform sampler2D fxTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D physTex;
uniform sampler2D fieldTex;
uniform sampler2D motionTex;
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;
uniform float mCollide;
uniform float mFloor;
in vec2 uv;
layout( location = 0 ) out vec4 fragColor;
layout( location = 1 ) out vec4 s1Out;
layout( location = 2 ) out vec4 s2Out;
layout( location = 3 ) out vec4 s3Out;

float h21( vec2 p )
{
	p = fract( p * vec2( 123.34, 456.21 ) );
	p += dot( p, p + 45.32 );
	return fract( p.x * p.y );
}

// Central difference of the large blur (b), offsets 0.004.
vec2 blurGradient( vec2 p )
{
	return vec2( texture( fieldTex, p + vec2( 0.004, 0.0 ) ).b - texture( fieldTex, p - vec2( 0.004, 0.0 ) ).b,
	             texture( fieldTex, p + vec2( 0.0, 0.004 ) ).b - texture( fieldTex, p - vec2( 0.0, 0.004 ) ).b );
}

void main()
{
	int   i  = int( gl_FragCoord.x );
	float fi = float( i );
	ivec2 ti = ivec2( i, 0 );
	vec4  S0 = texelFetch( s0Tex, ti, 0 );
	vec4  S1 = texelFetch( s1Tex, ti, 0 );
	vec4  S2 = texelFetch( s2Tex, ti, 0 );
	vec4  S3 = texelFetch( s3Tex, ti, 0 );

	vec2  pos   = S0.xy;
	vec2  vel   = S0.zw;
	float life  = S1.x;
	float grav  = S1.y;
	float ang   = S1.z;
	float spin  = S1.w;
	float size  = S2.x;
	float phase = S2.y;
	float spawned = 0.0;
	float lifeF = S2.w;
	float z     = S3.x;
	float zv    = S3.y;
	float tilt  = S3.z;
	float tiltV = S3.w;
	float lifeS = S2.w > 0.1 ? S2.w : 1.0;

	if( life > 0.0 )
	{
		// Exact relaxation towards terminal velocity; bigger pieces relax more slowly.
		float sizeMid = ( mSizeMin + mSizeMax ) * 0.5;
		float tau     = mTau * clamp( size / max( sizeMid, 1e-4 ), 0.35, 2.8 );
		float k       = exp( -dt / tau );
		vec2  gv      = vec2( 0.0, -grav * tau );
		vec2  vOld    = vel;
		vel = gv + ( vOld - gv ) * k;
		vel += vec2( h21( vec2( fi, seed ) ) - 0.5, h21( vec2( seed, fi + 5.0 ) ) - 0.5 ) * mTurb *
		       vec2( 1.0 / aspect, 1.0 ) * sqrt( dt ) * 4.0;
		pos += gv * dt + ( vOld - gv ) * tau * ( 1.0 - k );

		// Body, only for pieces old enough to have left their surface and near its depth.
		float age = ( 1.0 - life ) * mLife;
		if( mCollide > 0.0 && age > 0.08 && abs( z ) < 0.28 )
		{
			vec4 F = texture( fieldTex, pos );
			if( F.r > 0.5 )
			{
				vec2 gn = blurGradient( pos );
				vec2 gP = vec2( gn.x / aspect, gn.y );
				if( length( gP ) > 1e-6 )
				{
					vec2 n  = -gP / length( gP );
					vec2 vP = vec2( vel.x * aspect, vel.y );
					vec2 bP = texture( physTex, pos ).rg * 1.6;
					bP.x *= aspect;
					vec2  vr = vP - bP;
					float vn = dot( vr, n );
					if( vn < 0.0 )
					{
						vec2  vt = vr - vn * n;
						float r  = mRest * mCollide;
						float fr = mFric * mCollide;
						vr = -r * vn * n + vt * ( 1.0 - fr );
						spin += ( vt.x * n.y - vt.y * n.x ) * 40.0 * fr;
						tiltV += abs( vn ) * 6.0 * fr;
						vel = vec2( ( bP + vr ).x / aspect, ( bP + vr ).y );
					}
					float pen = max( ( F.g - 0.5 ) * 0.03, 0.0 ) + 0.004;
					pos += vec2( n.x / aspect, n.y ) * pen * mCollide;
				}
			}
		}

		// Floor.
		if( mFloor > 0.5 && mCollide > 0.0 && grav > 0.05 )
		{
			float fy = 0.03 + size * 0.5;
			if( pos.y < fy )
			{
				pos.y = fy;
				if( vel.y < 0.0 )
				{
					vel.y = -vel.y * mRest;
					if( vel.y < 0.06 ) vel.y = 0.0;
					vel.x *= 1.0 - mFric * 0.7;
					spin *= 0.4;
					tiltV *= 0.3;
				}
				vel.x *= exp( -dt * 6.0 * mFric );
				tilt = mix( tilt, floor( tilt / 3.14159 + 0.5 ) * 3.14159, 0.25 );
			}
		}

		// Frame sides.
		if( mCollide > 0.0 )
		{
			if( pos.x < 0.0 && vel.x < 0.0 )
			{
				pos.x = 0.0;
				vel.x = -vel.x * mRest;
			}
			if( pos.x > 1.0 && vel.x > 0.0 )
			{
				pos.x = 1.0;
				vel.x = -vel.x * mRest;
			}
		}

		zv *= k;
		z = clamp( z + zv * dt, -1.1, 3.0 );
		ang += spin * dt;
		spin *= exp( -dt / 1.5 );
		tilt += tiltV * dt;
		tiltV *= exp( -dt / 2.0 );

		life -= dt / ( mLife * lifeS );
		if( pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35 ) life = 0.0;
	}
	else if( h21( vec2( fi, seed ) ) < min( amount * 0.6 * mSpawn, 0.95 ) )
	{
		for( int kk = 0; kk < 24; ++kk )
		{
			float fk = float( kk );
			vec2  c  = vec2( h21( vec2( fi * 1.37 + fk, seed * 1.1 ) ), h21( vec2( fk * 2.11 + fi, seed * 1.7 + 3.0 ) ) );
			vec2  bv = texture( physTex, c ).rg * 1.6;
			float spd  = length( bv * vec2( aspect, 1.0 ) );
			float edge = 1.0 - abs( texture( fieldTex, c ).b - 0.5 ) * 2.0;
			float mot  = useMotion > 0.5 ? texture( motionTex, c ).r : 1.0;
			if( edge < 0.35 || mot < 0.3 || texture( fxTex, c ).a < 0.6 ) continue;

			vec2 gn   = blurGradient( c );
			vec2 nout = length( gn ) > 1e-5 ? -gn / length( gn ) : vec2( 0.0 );
			bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
			if( spd < 0.15 && !drip ) continue;
			if( drip && h21( vec2( fi + 3.0, seed * 2.3 ) ) > 0.25 ) continue;

			vec4 hh = vec4( h21( vec2( fi, seed + 7.0 ) ), h21( vec2( fi + 9.0, seed ) ),
			                h21( vec2( seed, fi * 3.0 ) ), h21( vec2( seed * 0.7, fi + 11.0 ) ) );
			float strong = smoothstep( 0.15, 1.2, spd );

			pos  = c;
			life = 1.0;
			z    = 0.0;
			ang  = 0.0;
			tilt = 0.0;
			vec2 inherit = bv * mInherit * inertia;
			if( drip )
				vel = vec2( 0.0, -0.05 );
			else
				vel = inherit + nout * mPop * ( 0.6 + 0.8 * hh.z ) * ( 0.5 + strong ) * vec2( 1.0 / aspect, 1.0 ) * inertia +
				      ( hh.xy - 0.5 ) * vec2( 0.14 / aspect, 0.14 ) * ( 0.5 + strong );
			zv    = drip ? 0.0 : ( hh.w - 0.5 ) * 2.0 * ( mPop * 1.8 + 0.15 ) * ( 0.4 + strong ) * inertia;
			grav  = ( mG >= 0.0 && mG < 0.5 ) ? 0.02 + 0.12 * hh.x : mG * ( 0.8 + 0.4 * hh.x );
			spin  = ( hh.y - 0.5 ) * 2.0 * mSpin * ( 0.5 + strong );
			tiltV = ( hh.z - 0.5 ) * 2.0 * ( mSpin * 1.2 + 0.4 ) * ( 0.4 + strong );

			// Log-normal spread around a size that violent moves push to one end.
			float sMid   = ( mSizeMin + mSizeMax ) * 0.5;
			float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
			size = mix( sMid, target, strong * abs( mSizeBy ) ) * ( 0.65 + 0.7 * hh.z );
			size *= exp( ( hh.w - 0.5 ) * 1.9 );
			size = clamp( size, mSizeMin * 0.4, mSizeMax * 2.0 );

			// Light pieces are flung harder, heavy ones lag.
			float massK = clamp( size / max( sMid, 1e-4 ), 0.4, 2.5 );
			if( !drip ) vel = ( vel - inherit ) / sqrt( massK ) + inherit * ( 0.7 + 0.6 * fract( hh.y * 5.3 ) );

			lifeF   = 0.6 + 0.8 * fract( hh.x * 7.31 + hh.w );
			phase   = hh.x * 97.0;
			spawned = 1.0;
			break;
		}
	}

	if( stage < 0.5 )
		fragColor = vec4( pos, vel );
	else if( stage < 1.5 )
		fragColor = vec4( max( life, 0.0 ), grav, ang, spin );
	else if( stage < 2.5 )
		fragColor = vec4( size, phase, spawned, lifeF );
	else
		fragColor = vec4( z, zv, tilt, tiltV );
	s1Out = vec4( max( life, 0.0 ), grav, ang, spin );
	s2Out = vec4( size, phase, spawned, lifeF );
	s3Out = vec4( z, zv, tilt, tiltV );
}
