// Per-slot 3D records: what a play copies from the source.
#include "cantabo_3d.h"
#include "cantabo_audiosource.h"

namespace Cantabo
{
void Voice3dData::init(AudioSource &aSource)
{
	m3dAttenuationModel = aSource.m3dAttenuationModel;
	m3dRolloff = aSource.m3dRolloff;
	m3dDopplerFactor = aSource.m3dDopplerFactor;
	m3dMinDistance = aSource.m3dMinDistance;
	m3dMaxDistance = aSource.m3dMaxDistance;
	mColliderObj = aSource.m3dCollider;
	mColliderValue = aSource.m3dColliderValue;
	mAttenuatorObj = aSource.m3dAttenuator;
	// A voice starts neutral: full volume and unchanged speed until the 3D update says otherwise.
	mDistanceGain = 1.0f;
	mDopplerRatio = 1.0f;
}
} // namespace Cantabo
