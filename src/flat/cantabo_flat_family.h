// Definitions of the functions that every object of a kind shares, written once for all classes.
// A class's flat file includes its own header and this one and writes, inside namespace Cantabo,
// CANTABO_FLAT_DEFINE_SOURCE(X) or CANTABO_FLAT_DEFINE_FILTER(X) (the engine uses
// CANTABO_FLAT_DEFINE_LIFECYCLE). The signatures match the declarations made from the table, so a
// mismatch shows up as an ambiguous or missing function when the console is built.
#pragma once

#include "cantabo_flat.h"
#include "cantabo_audiosource.h"
#include "cantabo_filter.h"

#include <new>

// A failed allocation answers null, which the console stores as 0.
#define CANTABO_FLAT_DEFINE_LIFECYCLE(X) \
	X *X##_create() { return new (std::nothrow) X; } \
	void X##_destroy(X *a##X) { delete a##X; }

#define CANTABO_FLAT_DEFINE_SOURCE(X) \
	CANTABO_FLAT_DEFINE_LIFECYCLE(X) \
	AudioSource *X##_toAudioSource_internal(X *a##X) { return a##X; } \
	void X##_setVolume(X *a##X, float aVolume) { a##X->setVolume(aVolume); } \
	void X##_setLooping(X *a##X, int aLoop) { a##X->setLooping(aLoop != 0); } \
	void X##_setAutoStop(X *a##X, int aAutoStop) { a##X->setAutoStop(aAutoStop != 0); } \
	void X##_set3dMinMaxDistance(X *a##X, float aMinDistance, float aMaxDistance) \
	{ \
		a##X->set3dMinMaxDistance(aMinDistance, aMaxDistance); \
	} \
	void X##_set3dAttenuation(X *a##X, unsigned int aAttenuationModel, float aAttenuationRolloffFactor) \
	{ \
		a##X->set3dAttenuation(aAttenuationModel, aAttenuationRolloffFactor); \
	} \
	void X##_set3dDopplerFactor(X *a##X, float aDopplerFactor) { a##X->set3dDopplerFactor(aDopplerFactor); } \
	void X##_set3dListenerRelative(X *a##X, int aListenerRelative) \
	{ \
		a##X->set3dListenerRelative(aListenerRelative != 0); \
	} \
	void X##_set3dDistanceDelay(X *a##X, int aDistanceDelay) { a##X->set3dDistanceDelay(aDistanceDelay != 0); } \
	void X##_set3dCollider(X *a##X, AudioCollider *aCollider) { a##X->set3dCollider(aCollider, 0); } \
	void X##_set3dColliderEx(X *a##X, AudioCollider *aCollider, int aUserData) \
	{ \
		a##X->set3dCollider(aCollider, aUserData); \
	} \
	void X##_set3dAttenuator(X *a##X, AudioAttenuator *aAttenuator) { a##X->set3dAttenuator(aAttenuator); } \
	void X##_setInaudibleBehavior(X *a##X, int aMustTick, int aKill) \
	{ \
		a##X->setInaudibleBehavior(aMustTick != 0, aKill != 0); \
	} \
	void X##_setLoopPoint(X *a##X, double aLoopPoint) { a##X->setLoopPoint(aLoopPoint); } \
	double X##_getLoopPoint(X *a##X) { return a##X->getLoopPoint(); } \
	void X##_setFilter(X *a##X, unsigned int aFilterId, Filter *aFilter) { a##X->setFilter(aFilterId, aFilter); } \
	void X##_stop(X *a##X) { a##X->stop(); }

#define CANTABO_FLAT_DEFINE_FILTER(X) \
	CANTABO_FLAT_DEFINE_LIFECYCLE(X) \
	Filter *X##_toFilter_internal(X *a##X) { return a##X; } \
	int X##_getParamCount(X *a##X) { return a##X->getParamCount(); } \
	unsigned int X##_getParamType(X *a##X, unsigned int aParamIndex) { return a##X->getParamType(aParamIndex); } \
	float X##_getParamMax(X *a##X, unsigned int aParamIndex) { return a##X->getParamMax(aParamIndex); } \
	float X##_getParamMin(X *a##X, unsigned int aParamIndex) { return a##X->getParamMin(aParamIndex); }
