/* The flat functions as the engine declares them to itself, made from the declaration table
 * (cantabo_flat_table.h) so that they never differ from the console's registry. Programs include the
 * generated cantabo_c.h instead, which spells every prototype out with its documentation; a test
 * holds the two to the same signatures. Compiles as C99 and as C++ (where the types are the engine's
 * own classes in namespace Cantabo). */
#ifndef CANTABO_FLAT_DECLARATIONS_H
#define CANTABO_FLAT_DECLARATIONS_H

#include "cantabo_flat_table.h"

#ifdef __cplusplus
namespace Cantabo
{
class AudioSource;
class Filter;
class File;
class AudioCollider;
class AudioAttenuator;
#define CANTABO_C_TYPE(ARG, X, KIND) class X;
CANTABO_FLAT_OBJECTS(CANTABO_C_TYPE, _)
#undef CANTABO_C_TYPE
extern "C"
{
#else
typedef struct AudioSource AudioSource;
typedef struct Filter Filter;
typedef struct File File;
typedef struct AudioCollider AudioCollider;
typedef struct AudioAttenuator AudioAttenuator;
#define CANTABO_C_TYPE(ARG, X, KIND) typedef struct X X;
CANTABO_FLAT_OBJECTS(CANTABO_C_TYPE, _)
#undef CANTABO_C_TYPE
#endif

#define CANTABO_C_DECLARE(X, RESULT, FUNCTION, CALL, PARAMETERS) RESULT X##_##FUNCTION PARAMETERS;
CANTABO_FLAT_FUNCTIONS(CANTABO_C_DECLARE)
#undef CANTABO_C_DECLARE

/* The message of a result code ("Some parameter is invalid"); not in the console's table, whose
 * calls store numbers. */
const char *Cantabo_resultText(unsigned int aResult);

#ifdef __cplusplus
} /* extern "C" */
} /* namespace Cantabo */
#endif

#endif /* CANTABO_FLAT_DECLARATIONS_H */
