// The annotations that let clang's thread-safety analysis check who may touch what. They are the
// engine's own: the headers installed for programs are copies with every annotation taken out
// (cmake/CantaboPublicHeader.cmake), which changes no layout, as attributes hold no data.
#pragma once

// Annotations (clang's -Wthread-safety checks them; other compilers see nothing):
//   CANTABO_GUARDED_BY(m)                the field is read and written only with m held
//   CANTABO_REQUIRES(m)                  the caller holds m
//   CANTABO_ACQUIRE / CANTABO_RELEASE    the function takes / lets go of m
//   CANTABO_AUDIO_THREAD                 the function runs on the audio thread (inside mix): it
//                                        allocates nothing, blocks on nothing but the audio mutex and
//                                        prints nothing
#if defined(__clang__)
#define CANTABO_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define CANTABO_THREAD_ATTRIBUTE(x)
#endif
#define CANTABO_CAPABILITY(x) CANTABO_THREAD_ATTRIBUTE(capability(x))
#define CANTABO_SCOPED_CAPABILITY CANTABO_THREAD_ATTRIBUTE(scoped_lockable)
#define CANTABO_GUARDED_BY(x) CANTABO_THREAD_ATTRIBUTE(guarded_by(x))
#define CANTABO_PT_GUARDED_BY(x) CANTABO_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define CANTABO_REQUIRES(...) CANTABO_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define CANTABO_EXCLUDES(...) CANTABO_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define CANTABO_ACQUIRE(...) CANTABO_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define CANTABO_RELEASE(...) CANTABO_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define CANTABO_ASSERT_CAPABILITY(x) CANTABO_THREAD_ATTRIBUTE(assert_capability(x))
#define CANTABO_NO_THREAD_SAFETY_ANALYSIS CANTABO_THREAD_ATTRIBUTE(no_thread_safety_analysis)
#define CANTABO_AUDIO_THREAD
