/* Cantabo's C interface: one function per engine operation, named class, underscore, operation
 * (Cantabo_create, Cantabo_init, Wav_load, Cantabo_play, ...), for C and for every language that
 * calls C. Objects are opaque: X_create returns a new X that the caller owns and X_destroy destroys
 * it (null is ignored). Results of type int are the engine's result codes (0 is success).
 *
 * The declarations are made from the same table as the console's registry (cantabo_flat_table.h),
 * so the two never differ. Compiles as C99 and as C++ (where the types are the
 * engine's own classes in namespace Cantabo). */
#ifndef CANTABO_C_H
#define CANTABO_C_H

#include "cantabo_flat_table.h"

/* Result codes. */
#define CANTABO_NO_ERROR 0
#define CANTABO_INVALID_PARAMETER 1
#define CANTABO_FILE_NOT_FOUND 2
#define CANTABO_FILE_LOAD_FAILED 3
#define CANTABO_DLL_NOT_FOUND 4
#define CANTABO_OUT_OF_MEMORY 5
#define CANTABO_NOT_IMPLEMENTED 6
#define CANTABO_OTHER_ERROR 7

/* Output backends that Cantabo_getBackendId reports. */
#define CANTABO_BACKEND_AUTO 0
#define CANTABO_BACKEND_ALSA 7
#define CANTABO_BACKEND_RENDER 17 /* Cantabo_initRender: the mix goes into a file */

/* Sample formats of Cantabo_initRender. */
#define CANTABO_RENDER_PCM16 0
#define CANTABO_RENDER_FLOAT32 1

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

#ifdef __cplusplus
} /* extern "C" */
} /* namespace Cantabo */
#endif

#endif /* CANTABO_C_H */
