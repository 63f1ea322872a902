// The flat interface: one free function per engine operation, named class, underscore, operation.
// Objects travel as plain pointers; every parameter and result is a number, a text or an object pointer.
// The functions are declared from the table in cantabo_flat_table.h.
//
// X_create returns a new X that the caller owns; X_destroy destroys it (null is ignored). Text
// parameters need only be valid during the call. A memory block passed with aTakeOwnership true and
// aCopy false (and every block given to a short loadMem variant) must be allocated with new[]; the
// callee frees it, whatever it returns.
#pragma once

#include "cantabo_flat_declarations.h"
#include "cantabo_types.h"

namespace Cantabo
{
// The flat functions themselves are declared, with C linkage, in cantabo_flat_declarations.h.

// Base-class views of a new source or filter, defined with the class's family functions
// (CANTABO_FLAT_DEFINE_SOURCE / CANTABO_FLAT_DEFINE_FILTER).
#define CANTABO_FLAT_UPCAST_ENGINE(X)
#define CANTABO_FLAT_UPCAST_SOURCE(X) AudioSource *X##_toAudioSource_internal(X *a##X);
#define CANTABO_FLAT_UPCAST_FILTER(X) Filter *X##_toFilter_internal(X *a##X);
#define CANTABO_FLAT_UPCAST(ARG, X, KIND) CANTABO_FLAT_UPCAST_##KIND(X)
CANTABO_FLAT_OBJECTS(CANTABO_FLAT_UPCAST, _)
#undef CANTABO_FLAT_UPCAST

namespace Flat
{
// The console objects, in registration order.
enum class Object : unsigned int
{
#define CANTABO_FLAT_OBJECT_ID(ARG, X, KIND) X,
	CANTABO_FLAT_OBJECTS(CANTABO_FLAT_OBJECT_ID, _)
#undef CANTABO_FLAT_OBJECT_ID
		COUNT
};

enum class Kind : unsigned int
{
	ENGINE,
	SOURCE,
	FILTER
};

// How the console treats a call (see cantabo_flat_table.h).
enum Call : unsigned int
{
	CALL_PLAIN,
	CALL_CREATE,
	CALL_DESTROY,
	CALL_MEM_GIVEN,
	CALL_MEM_COPIED,
	CALL_MEM_FLAGS
};

struct ObjectInfo
{
	const char *mName;
	Kind mKind;
};

constexpr ObjectInfo OBJECTS[] = {
#define CANTABO_FLAT_OBJECT_INFO(ARG, X, KIND) {#X, Kind::KIND},
	CANTABO_FLAT_OBJECTS(CANTABO_FLAT_OBJECT_INFO, _)
#undef CANTABO_FLAT_OBJECT_INFO
};

constexpr unsigned int OBJECT_COUNT = sizeof(OBJECTS) / sizeof(OBJECTS[0]);
static_assert(OBJECT_COUNT == (unsigned int)Object::COUNT, "one entry per object");

// What the console knows of each class at compile time: its id and its base-class views.
template <class T> struct ClassOf;
#define CANTABO_FLAT_VIEWS_ENGINE(X) \
	static AudioSource *source(X *) { return nullptr; } \
	static Filter *filter(X *) { return nullptr; }
#define CANTABO_FLAT_VIEWS_SOURCE(X) \
	static AudioSource *source(X *a##X) { return X##_toAudioSource_internal(a##X); } \
	static Filter *filter(X *) { return nullptr; }
#define CANTABO_FLAT_VIEWS_FILTER(X) \
	static AudioSource *source(X *) { return nullptr; } \
	static Filter *filter(X *a##X) { return X##_toFilter_internal(a##X); }
#define CANTABO_FLAT_CLASS_OF(ARG, X, KIND) \
	template <> struct ClassOf<X> \
	{ \
		static constexpr Object ID = Object::X; \
		CANTABO_FLAT_VIEWS_##KIND(X) \
	};
CANTABO_FLAT_OBJECTS(CANTABO_FLAT_CLASS_OF, _)
#undef CANTABO_FLAT_CLASS_OF
} // namespace Flat
} // namespace Cantabo
