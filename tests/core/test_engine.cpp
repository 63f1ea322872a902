// The engine object: construction defaults, initialisation without a device, global settings,
// the audio mutex and what the engine frees and detaches when it goes.
#include "cantabo_audio_capture.h"
#include "cantabo_backend_alsa.h"
#include "cantabo_engine.h"
#include "cantabo_filter.h"
#include "cantabo_test_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>

using namespace Cantabo;
using CantaboTest::initOffline;
using CantaboTest::TestSource;

namespace
{
// Captures the value by copy, as the generator outlives this call. Both arguments are ignored, so
// the level is the same at every position and in every channel.
TestSource::Generator constant(float aValue)
{
	return [aValue](unsigned long long, unsigned int) { return aValue; };
}

// A filter whose instances pass audio through unchanged.
class PassFilter : public Filter
{
public:
	// Each call allocates a new instance that the engine has to free; the test that destroys an
	// engine relies on this to show a leak.
	FilterInstance *makeInstance() override { return new FilterInstance(); }
};
} // namespace

TEST(Engine, NewEngineHasItsConstructionDefaults)
{
	::Cantabo::Cantabo e;
	EXPECT_EQ(202002u, e.getVersion());
	EXPECT_EQ(0u, e.getBackendId());
	EXPECT_EQ(nullptr, e.backendName());
	EXPECT_EQ(2u, e.getBackendChannels());
	EXPECT_EQ(0u, e.getBackendSamplerate());
	EXPECT_EQ(0u, e.getBackendBufferSize());
	// Volume and scaler stay 0 until a backend is ready, when they become 1 and 0.95.
	EXPECT_EQ(0.0f, e.getGlobalVolume());
	EXPECT_EQ(0.0f, e.getPostClipScaler());
	EXPECT_EQ((unsigned)RESAMPLE_LINEAR, e.getMainResampler());
	EXPECT_EQ(16u, e.getMaxActiveVoiceCount());
	// The mutex is created by initialisation. Until then the engine still keeps track of whether
	// it is locked, which the death tests at the end depend on.
	EXPECT_FALSE(e.hasAudioMutex_internal());
	EXPECT_EQ(nullptr, e.mWorkBuffer.mData);
	EXPECT_EQ(nullptr, CANTABO_LOCKED(e, e.mResampleOwner));
	EXPECT_FLOAT_EQ(343.3f, e.mSoundSpeed);
	EXPECT_EQ(-1.0f, e.mListenerAt[2]);
	EXPECT_EQ(1.0f, e.mListenerUp[1]);
	EXPECT_TRUE(CANTABO_LOCKED(e, e.mActiveStale));
}

TEST(Engine, ResultMessagesComeFromTheTable)
{
	// 8, 1000 and 0xFFFFFFFF lie beyond the named codes and must give the text of OTHER_ERROR
	// instead of indexing outside the table.
	struct
	{
		result code;
		const char *message;
	} cases[] = {
		{NO_ERROR, "No error"},
		{INVALID_PARAMETER, "Some parameter is invalid"},
		{FILE_NOT_FOUND, "File not found"},
		{FILE_LOAD_FAILED, "File found, but could not be loaded"},
		{DLL_NOT_FOUND, "DLL not found, or wrong DLL"},
		{OUT_OF_MEMORY, "Out of memory"},
		{NOT_IMPLEMENTED, "Feature not implemented"},
		{OTHER_ERROR, "Other error"},
		{8, "Other error"},
		{1000, "Other error"},
		{0xFFFFFFFFu, "Other error"},
	};
	for (const auto &c : cases)
	{
		// The message is available both as a free function and as a static member, and the two
		// must agree.
		EXPECT_STREQ(c.message, ::Cantabo::resultMessage(c.code)) << c.code;
		EXPECT_STREQ(c.message, ::Cantabo::Cantabo::resultMessage(c.code)) << c.code;
	}
}

TEST(Engine, FloatBufferReplacesItsArray)
{
	FloatBuffer b;
	ASSERT_EQ(NO_ERROR, b.init(16));
	EXPECT_EQ(16u, b.mFloats);
	// Writing the last element makes AddressSanitizer report an array shorter than mFloats claims.
	// After the second init(), index 4095 would lie far outside the first array.
	b.mData[15] = 1.0f;
	ASSERT_EQ(NO_ERROR, b.init(4096));
	EXPECT_EQ(4096u, b.mFloats);
	b.mData[4095] = 2.0f;
	b.clear();
	EXPECT_EQ(nullptr, b.mData);
	EXPECT_EQ(0u, b.mFloats);
}

TEST(Engine, SettersKeepOnlyValidValues)
{
	::Cantabo::Cantabo e;
	// The rows run in order on one engine, so a refused value must leave the result of the row
	// before: 3 leaves 0, 100 leaves 2 and 0xFFFFFFFF leaves 1.
	struct
	{
		unsigned int resampler;
		unsigned int expected;
	} resamplers[] = {{0, 0}, {3, 0}, {2, 2}, {100, 2}, {1, 1}, {0xFFFFFFFFu, 1}};
	for (const auto &c : resamplers)
	{
		e.setMainResampler(c.resampler);
		EXPECT_EQ(c.expected, e.getMainResampler()) << "after setMainResampler(" << c.resampler << ")";
	}

	// 1 and 255 are the ends of the accepted range, with 0 and 256 just outside. Again a refused
	// count keeps the previous one.
	struct
	{
		unsigned int count;
		result code;
		unsigned int expected;
	} counts[] = {{0, INVALID_PARAMETER, 16}, {256, INVALID_PARAMETER, 16}, {255, NO_ERROR, 255},
		{1, NO_ERROR, 1}, {0xFFFFFFFFu, INVALID_PARAMETER, 1}, {40, NO_ERROR, 40}};
	for (const auto &c : counts)
	{
		EXPECT_EQ(c.code, e.setMaxActiveVoiceCount(c.count)) << c.count;
		EXPECT_EQ(c.expected, e.getMaxActiveVoiceCount()) << "after setMaxActiveVoiceCount(" << c.count << ")";
	}
	EXPECT_EQ(nullptr, CANTABO_LOCKED(e, e.mResampleOwner)) << "an engine that was never sized got a pool";

	e.setPostClipScaler(2.5f);
	EXPECT_EQ(2.5f, e.getPostClipScaler());
	e.setGlobalVolume(-3.0f); // no range check
	EXPECT_EQ(-3.0f, e.getGlobalVolume());
}

// Values that are not numbers never reach the output: void setters ignore them, the others refuse.
TEST(Engine, GlobalSettersIgnoreValuesThatAreNotFinite)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	::Cantabo::Cantabo e;
	initOffline(e);
	e.setGlobalVolume(0.5f);
	e.setPostClipScaler(0.75f);
	// Three different coordinates, so a refused call that wrote even one of them, or mixed them
	// up, would show.
	e.setSpeakerPosition(0, 1, 2, 3);
	for (float bad : {nan, inf, -inf})
	{
		e.setGlobalVolume(bad);
		EXPECT_EQ(0.5f, e.getGlobalVolume());
		e.setPostClipScaler(bad);
		EXPECT_EQ(0.75f, e.getPostClipScaler());
		// The bad value takes each place in turn while the other two are valid zeros. A setter
		// that stored coordinates before checking them all would leave a 0 behind.
		EXPECT_EQ(INVALID_PARAMETER, e.setSpeakerPosition(0, bad, 0, 0));
		EXPECT_EQ(INVALID_PARAMETER, e.setSpeakerPosition(0, 0, bad, 0));
		EXPECT_EQ(INVALID_PARAMETER, e.setSpeakerPosition(0, 0, 0, bad));
		float x, y, z;
		e.getSpeakerPosition(0, x, y, z);
		EXPECT_EQ(1.0f, x);
		EXPECT_EQ(2.0f, y);
		EXPECT_EQ(3.0f, z);
	}
}

TEST(Engine, SpeakerPositionsAreCheckedAgainstTheChannelCount)
{
	::Cantabo::Cantabo e; // 2 channels until initialised
	// 9 is a marker: a refused getSpeakerPosition() must not write to its output arguments.
	float x = 9, y = 9, z = 9;
	EXPECT_EQ(INVALID_PARAMETER, e.setSpeakerPosition(2, 1, 2, 3));
	EXPECT_EQ(INVALID_PARAMETER, e.getSpeakerPosition(2, x, y, z));
	EXPECT_EQ(9.0f, x);
	EXPECT_EQ(INVALID_PARAMETER, e.setSpeakerPosition(0xFFFFFFFFu, 1, 2, 3));
	EXPECT_EQ(NO_ERROR, e.setSpeakerPosition(1, 1, 2, 3));
	EXPECT_EQ(NO_ERROR, e.getSpeakerPosition(1, x, y, z));
	EXPECT_EQ(1.0f, x);
	EXPECT_EQ(2.0f, y);
	EXPECT_EQ(3.0f, z);
}

TEST(Engine, InitialisationWritesTheSpeakerLayoutOfTheChannelCount)
{
	struct
	{
		unsigned int channels;
		// Three floats per speaker in the order x, y, z, so speaker ch starts at 3 * ch.
		std::vector<float> positions;
	} cases[] = {
		{1, {0, 0, 1}},
		{2, {2, 0, 1, -2, 0, 1}},
		{4, {2, 0, 1, -2, 0, 1, 2, 0, -1, -2, 0, -1}},
		{6, {2, 0, 1, -2, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, -1, -2, 0, -1}},
		{8, {2, 0, 1, -2, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, -2, 0, 0, 2, 0, -1, -2, 0, -1}},
	};
	for (const auto &c : cases)
	{
		::Cantabo::Cantabo e;
		initOffline(e, 44100, 256, c.channels);
		for (unsigned int ch = 0; ch < c.channels; ch++)
		{
			float x, y, z;
			ASSERT_EQ(NO_ERROR, e.getSpeakerPosition(ch, x, y, z));
			EXPECT_EQ(c.positions[3 * ch], x) << c.channels << " channels, speaker " << ch;
			EXPECT_EQ(c.positions[3 * ch + 1], y) << c.channels << " channels, speaker " << ch;
			EXPECT_EQ(c.positions[3 * ch + 2], z) << c.channels << " channels, speaker " << ch;
		}
	}
	// Layouts without defaults keep what was there.
	::Cantabo::Cantabo e;
	initOffline(e, 44100, 256, 8);
	e.setSpeakerPosition(4, 7, 8, 9);
	// Initialises the same engine again, now with three channels, for which there is no default
	// layout. The positions from the 8-channel setup must survive.
	initOffline(e, 44100, 256, 3);
	float x, y, z;
	EXPECT_EQ(INVALID_PARAMETER, e.getSpeakerPosition(3, x, y, z));
	// The getter refuses speaker 4 now that there are three channels, so the array is read
	// directly: 3 * 4 = 12 is its x, set to 7 above.
	EXPECT_EQ(7.0f, e.mSpeakerPos[12]);
	EXPECT_EQ(0.0f, e.mSpeakerPos[9]) << "speaker 3 of the 8-channel layout is the low-frequency one";
}

TEST(Engine, BackendReadySizesTheBuffers)
{
	// The work size is the buffer size rounded up to a multiple of 16, but at least 4096. So 100
	// gives 4096, 4097 gives 257 * 16 = 4112, and 10000 is already 625 * 16 and stays.
	struct
	{
		unsigned int bufferSamples;
		unsigned int workSize;
	} cases[] = {{4096, 4096}, {100, 4096}, {4097, 4112}, {8192, 8192}, {10000, 10000}, {10001, 10016}};
	for (const auto &c : cases)
	{
		::Cantabo::Cantabo e;
		// A mono engine's buffer has as many samples as frames.
		ASSERT_EQ(NO_ERROR, initOffline(e, 22050, c.bufferSamples, 1, FLAG_LEFT_HANDED_3D));
		EXPECT_EQ(c.workSize, e.mWorkFrames) << c.bufferSamples;
		EXPECT_EQ(c.bufferSamples, e.getBackendBufferSize());
		EXPECT_EQ(22050u, e.getBackendSamplerate());
		// The buffers have room for eight channels even though this engine is mono: 4096 frames
		// take 32768 floats.
		EXPECT_EQ(c.workSize * 8, e.mWorkBuffer.mFloats);
		EXPECT_EQ(c.workSize * 8, e.mMixBuffer.mFloats);
		EXPECT_EQ(c.workSize * 8, CANTABO_LOCKED(e, e.mSeekScratch.mFloats));
		EXPECT_EQ((unsigned)FLAG_LEFT_HANDED_3D, CANTABO_LOCKED(e, e.mFlags));
		EXPECT_EQ(1.0f, e.getGlobalVolume());
		EXPECT_EQ(0.95f, e.getPostClipScaler());
	}
}

TEST(Engine, ResamplePoolFollowsTheActiveVoiceLimit)
{
	::Cantabo::Cantabo e;
	initOffline(e);
	for (unsigned int count : {16u, 3u, 255u, 1u})
	{
		// 16 is the default, so the first round checks the pool that initialisation itself made.
		if (count != 16)
		{
			ASSERT_EQ(NO_ERROR, e.setMaxActiveVoiceCount(count));
		}
		// Taken after the setter and released at the end of each round, because one thread may not
		// take this mutex twice.
		AudioMutexLock lock(&e);
		ASSERT_NE(nullptr, e.mResampleOwner);
		// Each voice has two buffers of 4096 floats. Buffer i starts at i * 4096, so the last one,
		// 2 * count - 1, ends exactly at count * 8192.
		EXPECT_EQ(count * 8192, e.mResampleStorage.mFloats);
		for (unsigned int i = 0; i < 2 * count; i++)
			EXPECT_EQ(e.mResampleStorage.mData + i * 4096, e.mResampleBuffers[i]) << "buffer " << i;
		for (unsigned int i = 0; i < count; i++)
			EXPECT_EQ(nullptr, e.mResampleOwner[i]);
		EXPECT_TRUE(e.mActiveStale);
	}
}

// Voices that were mixing keep no pointer into a pool that has been replaced (AddressSanitizer
// reports any use), and they play on from the new one.
TEST(Engine, VoicesMoveToTheNewResamplePool)
{
	::Cantabo::Cantabo e;
	initOffline(e, 44100, 512);
	TestSource tone(constant(0.5f));
	handle h = e.play(tone);
	ASSERT_NE(0u, h);
	std::vector<float> before = CantaboTest::mixFrames(e, 512);
	ASSERT_EQ(NO_ERROR, e.setMaxActiveVoiceCount(4));
	AudioSourceInstance *voice = CantaboTest::voiceOf(e, h);
	ASSERT_NE(nullptr, voice);
	// Replacing the pool must clear the voice's pointers at once, because the memory they referred
	// to is gone. The next mix gives it buffers from the new pool.
	EXPECT_EQ(nullptr, voice->mResampleBuffers[0]);
	std::vector<float> after = CantaboTest::mixFrames(e, 512);
	ASSERT_NE(nullptr, voice->mResampleBuffers[0]);
	AudioMutexLock lock(&e);
	EXPECT_GE(voice->mResampleBuffers[0], e.mResampleStorage.mData);
	EXPECT_LT(voice->mResampleBuffers[0], e.mResampleStorage.mData + e.mResampleStorage.mFloats);
	// Index 2 * 511 is the first channel of the last frame in an interleaved stereo block of 512
	// frames.
	EXPECT_NEAR(before[2 * 511], after[2 * 511], 1e-6f) << "the voice no longer plays the same level";
}

TEST(Engine, SetGlobalVolumeStopsAGlobalFade)
{
	::Cantabo::Cantabo e;
	initOffline(e);
	// A fade from 1 to 0 over 10 seconds, starting at stream time 0, would still be running during
	// the block mixed below.
	CANTABO_LOCKED(e, e.mGlobalVolumeFade.startFade(1, 0, 10, 0));
	e.setGlobalVolume(0.25f);
	EXPECT_EQ((int)Fader::IDLE, CANTABO_LOCKED(e, e.mGlobalVolumeFade.mActive));
	// Mixing evaluates the global fade, so a fade that had stayed active would overwrite 0.25
	// here.
	CantaboTest::mixFrames(e, 256);
	EXPECT_EQ(0.25f, e.getGlobalVolume());
}

TEST(Engine, VisualizationSwitchTouchesOnlyItsFlag)
{
	::Cantabo::Cantabo e;
	// 0x100 is carried along beside the named flags to show that the switch leaves the remaining
	// bits of the word alone.
	initOffline(e, 44100, 256, 2, FLAG_ROUNDOFF_CLIP | FLAG_LEFT_HANDED_3D | 0x100);
	e.setVisualizationEnable(true);
	EXPECT_EQ((unsigned)(FLAG_ROUNDOFF_CLIP | FLAG_LEFT_HANDED_3D | FLAG_VISUALIZATION | 0x100), CANTABO_LOCKED(e, e.mFlags));
	e.setVisualizationEnable(false);
	EXPECT_EQ((unsigned)(FLAG_ROUNDOFF_CLIP | FLAG_LEFT_HANDED_3D | 0x100), CANTABO_LOCKED(e, e.mFlags));
}

TEST(Engine, OutputPauseNeedsABackendHook)
{
	::Cantabo::Cantabo e;
	EXPECT_EQ(NOT_IMPLEMENTED, e.pauseOutput());
	EXPECT_EQ(NOT_IMPLEMENTED, e.resumeOutput());
	// The two hooks return different results, so a swapped hook or a fixed return value would be
	// noticed.
	e.mBackendPauseOutput = [](::Cantabo::Cantabo *) -> result { return NO_ERROR; };
	e.mBackendResumeOutput = [](::Cantabo::Cantabo *) -> result { return OTHER_ERROR; };
	EXPECT_EQ(NO_ERROR, e.pauseOutput());
	EXPECT_EQ(OTHER_ERROR, e.resumeOutput());
}

// Parameters initEx refuses are refused before anything is shut down: the backend, the mutex and
// the buffers of the engine stay as they were.
TEST(Engine, InitExRefusesInvalidRequestsBeforeShuttingDown)
{
	// Only one value per row is unacceptable, so each refusal can be traced to a single check.
	struct
	{
		unsigned int backend, buffer, channels;
	} cases[] = {
		{17, 0, 2}, {0xFFFFFFFFu, 0, 2},                               // no such backend
		{0, 0, 3}, {0, 0, 5}, {0, 0, 7}, {0, 0, 9}, {7, 0, 0xFFFFFFFFu}, // no such layout
		{0, (1u << 20) + 1, 2}, {7, 0x80000000u, 2}, {0, 0xFFFFFFFFu, 2}, // buffer too large, or negative
	};
	// Static, because a lambda that captures nothing can still use it, and only such a lambda
	// converts to the hook's function pointer. The count is therefore reset in every round.
	static int shutdowns;
	for (const auto &c : cases)
	{
		::Cantabo::Cantabo e;
		initOffline(e);
		shutdowns = 0;
		e.mBackendShutdown = [](::Cantabo::Cantabo *) { shutdowns++; };
		// The same address afterwards shows that the work buffer was neither freed nor allocated
		// again.
		float *work = e.mWorkBuffer.mData;
		EXPECT_EQ(INVALID_PARAMETER, e.initEx(0, c.backend, 0, c.buffer, c.channels))
			<< "backend " << c.backend << " buffer " << c.buffer << " channels " << c.channels;
		EXPECT_EQ(0, shutdowns);
		EXPECT_TRUE(e.hasAudioMutex_internal());
		EXPECT_EQ(work, e.mWorkBuffer.mData);
		e.mBackendShutdown = nullptr;
	}
}

// Backend ids this system does not contain shut the old backend down, stop the voices and report
// NOT_IMPLEMENTED; the engine keeps a mutex and has no backend.
TEST(Engine, InitExWithAnAbsentBackendShutsDownAndIsNotImplemented)
{
	static int shutdowns;
	// These ids pass the range check that refuses 17, so the call gets as far as the shutdown
	// before it finds that there is nothing to open.
	for (unsigned int backend : {1u, 5u, 6u, 8u, 16u})
	{
		::Cantabo::Cantabo e;
		initOffline(e);
		TestSource tone(constant(0.1f));
		e.play(tone);
		ASSERT_EQ(1u, e.getVoiceCount());
		shutdowns = 0;
		e.mBackendShutdown = [](::Cantabo::Cantabo *) { shutdowns++; };
		EXPECT_EQ(NOT_IMPLEMENTED, e.initEx(0, backend, 0, 0, 2)) << backend;
		EXPECT_EQ(1, shutdowns);
		// The hook is cleared once it has run, so a later deinit() or initEx() cannot shut the
		// same backend down twice.
		EXPECT_EQ(nullptr, e.mBackendShutdown);
		EXPECT_EQ(0u, e.getVoiceCount());
		EXPECT_EQ(0u, e.getBackendId());
		EXPECT_TRUE(e.hasAudioMutex_internal());
	}
}

TEST(Engine, WithoutADeviceInitFailsAndLeavesNoBackend)
{
	// Has to exist before the first init() and stay for the whole test, since it is what keeps a
	// device from being opened.
	CantaboTest::NoDevice none;
	ASSERT_TRUE(none.valid());
	struct
	{
		unsigned int backend;
		result code;
	} cases[] = {{BACKEND_AUTO, OTHER_ERROR}, {BACKEND_ALSA, OTHER_ERROR}};
	::Cantabo::Cantabo e;
	// The ALSA library prints its own messages to stderr by default when an open fails, so an
	// empty capture shows that they are suppressed.
	testing::internal::CaptureStderr();
	EXPECT_EQ(OTHER_ERROR, e.init());
	EXPECT_EQ("", testing::internal::GetCapturedStderr()) << "the failure is reported by its code alone";
	// One engine serves every round. The first initEx() follows the failed init() directly,
	// without a deinit() between them, and the second starts from an engine that was fully shut
	// down.
	for (const auto &c : cases)
	{
		EXPECT_EQ(c.code, e.initEx(0, c.backend, 0, 0, 2)) << c.backend;
		EXPECT_EQ(0u, e.getBackendId());
		EXPECT_EQ(nullptr, e.backendName());
		EXPECT_TRUE(e.hasAudioMutex_internal()) << "the mutex stays after a failed open";
		EXPECT_NE(nullptr, e.mBackendState) << "the partly opened backend waits for deinit";
		e.deinit();
		EXPECT_EQ(nullptr, e.mBackendState);
		EXPECT_FALSE(e.hasAudioMutex_internal());
		e.deinit();
	}
}

// An engine that was never initialised, or whose initialisation failed, has no buffers: playing,
// counting, stopping and shutting down must all work on it.
TEST(Engine, EngineWithoutBuffersIsSafeToUse)
{
	CantaboTest::NoDevice none;
	// Declared outside the inner block so that it outlives the engine; the final stop() must then
	// cope with an engine that no longer exists.
	TestSource tone(constant(0.1f));
	{
		::Cantabo::Cantabo e;
		EXPECT_EQ(0u, e.getActiveVoiceCount());
		handle h = e.play(tone);
		EXPECT_NE(0u, h);
		EXPECT_EQ(1u, e.getVoiceCount());
		EXPECT_EQ(OTHER_ERROR, e.init());
		EXPECT_EQ(0u, e.getVoiceCount()) << "init stops the voices it finds";
		h = e.play(tone);
		EXPECT_EQ(1u, e.getActiveVoiceCount());
		// Moving forward means discarding audio into the seek scratch, which is sized only when a
		// backend becomes ready.
		EXPECT_EQ(INVALID_PARAMETER, e.seek(h, 1.0)) << "a seek without scratch cannot discard";
		EXPECT_EQ(NO_ERROR, e.setMaxActiveVoiceCount(4));
		EXPECT_EQ(1u, e.getActiveVoiceCount());
		e.stop(h);
		e.play(tone);
		e.deinit();
		e.deinit();
		// Leaves a voice playing on an engine that was already shut down, so the destructor has
		// something to clean up.
		e.play(tone);
	}
	tone.stop();
}

TEST(Engine, DeinitTwiceOnANewEngineChangesNothingReported)
{
	::Cantabo::Cantabo e;
	e.deinit();
	e.deinit();
	EXPECT_EQ(0u, e.getBackendId());
	EXPECT_EQ(2u, e.getBackendChannels());
	EXPECT_FALSE(e.hasAudioMutex_internal());
}

// The engine leaves nothing behind that a source or a filter could still reach (and frees what it
// owns: LeakSanitizer checks the filter instances and groups).
TEST(Engine, DestroyedEngineDetachesFromSourcesAndFreesWhatItOwns)
{
	// Held by a pointer so that the source clearly lives longer than the engine and can be
	// inspected after it.
	auto tone = std::make_unique<TestSource>(constant(0.2f));
	PassFilter filter;
	{
		auto e = std::make_unique<::Cantabo::Cantabo>();
		initOffline(*e);
		e->play(*tone);
		e->setGlobalFilter(0, &filter);
		handle g = e->createVoiceGroup();
		EXPECT_NE(0u, g);
		EXPECT_EQ(e.get(), tone->mEngine);
		e.reset();
	}
	// A source remembers the engine it played on. If this pointer were left set, the stop() below
	// would go through a destroyed engine.
	EXPECT_EQ(nullptr, tone->mEngine);
	tone->stop();
	tone.reset();
}

TEST(Engine, LiveEngineListHoldsEveryLiveEngine)
{
	// The engine addresses are only compared, never followed, so a null entry simply matches
	// nothing.
	struct Count
	{
		const ::Cantabo::Cantabo *a, *b;
		int seenA = 0, seenB = 0;
	};
	auto visit = [](::Cantabo::Cantabo *aEngine, void *aUser) {
		Count *c = static_cast<Count *>(aUser);
		c->seenA += aEngine == c->a;
		c->seenB += aEngine == c->b;
	};
	auto a = std::make_unique<::Cantabo::Cantabo>();
	auto b = std::make_unique<::Cantabo::Cantabo>();
	auto middle = std::make_unique<::Cantabo::Cantabo>();
	Count count{a.get(), b.get()};
	::Cantabo::Cantabo::forEachLiveEngine_internal(visit, &count);
	EXPECT_EQ(1, count.seenA);
	EXPECT_EQ(1, count.seenB);
	// Engines are removed in a different order from the one they were created in, and b must still
	// be visited exactly once.
	middle.reset();
	a.reset();
	count = Count{nullptr, b.get()};
	::Cantabo::Cantabo::forEachLiveEngine_internal(visit, &count);
	EXPECT_EQ(1, count.seenB);
	b.reset();
	count = Count{nullptr, nullptr};
	int total = 0;
	::Cantabo::Cantabo::forEachLiveEngine_internal([](::Cantabo::Cantabo *, void *aUser) { ++*(int *)aUser; }, &total);
	// Counts every engine in the process, so this also fails if another test leaves an engine
	// alive.
	EXPECT_EQ(0, total);
}

// Conversion for the device: floor(x * 32767), saturated, NaN to 0.
TEST(Engine, DeviceSamplesAreFlooredAndSaturated)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	// Rounding goes down, not towards zero: 0.95 * 32767 = 31128.65 gives 31128, while -0.95 gives
	// -31129 and even -1e-9 gives -1. -1.0 is exactly -32767; -32768 is reached only by values
	// below it.
	struct
	{
		float x;
		short s;
	} cases[] = {
		{0.0f, 0}, {0.95f, 31128}, {-0.95f, -31129}, {1.0f, 32767}, {-1.0f, -32767}, {0.5f, 16383},
		{-0.5f, -16384}, {-1e-9f, -1}, {1.0001f, 32767}, {2.0f, 32767}, {-1.0001f, -32768}, {-2.0f, -32768},
		{1e30f, 32767}, {-1e30f, -32768}, {inf, 32767}, {-inf, -32768}, {nan, 0},
	};
	std::vector<float> in;
	for (const auto &c : cases)
		in.push_back(c.x);
	// No row expects 12345, so a sample the conversion skipped is noticed.
	std::vector<short> out(in.size(), 12345);
	alsaConvertSamples(in.data(), out.data(), (unsigned int)in.size());
	for (size_t i = 0; i < in.size(); i++)
		EXPECT_EQ(cases[i].s, out[i]) << "x = " << cases[i].x;
}

// Both sides of the global volume take the audio mutex: the mixing thread evaluates the fade and
// advances the stream time while this thread sets, fades and reads the volume (ThreadSanitizer
// reports any unguarded access).
TEST(Engine, GlobalVolumeIsSharedSafelyWithTheMixingThread)
{
	::Cantabo::Cantabo e;
	initOffline(e, 44100, 256);
	std::atomic<bool> done{false};
	std::thread mixer([&] {
		// 256 frames of two channels take 512 floats.
		std::vector<float> out(512);
		while (!done.load())
			e.mix(out.data(), 256);
	});
	for (int i = 0; i < 200; i++)
	{
		// Setting the volume ends the oscillation left by the previous round. The fade then runs
		// from 0.5 to 1, which bounds what can be read back however far the mixer has got.
		e.setGlobalVolume(0.5f);
		e.fadeGlobalVolume(1.0f, 0.01);
		float v = e.getGlobalVolume();
		// EXPECT, not ASSERT: leaving the test here would destroy a std::thread that was never
		// joined, and that ends the program.
		EXPECT_TRUE(v >= 0.5f && v <= 1.0f) << v;
		e.oscillateGlobalVolume(0.2f, 0.4f, 0.01);
	}
	done = true;
	mixer.join();
	// The oscillation reaches the volume only when a block is mixed. Without this one, the value
	// read could still belong to the last fade.
	CantaboTest::mixFrames(e, 256);
	float v = e.getGlobalVolume();
	EXPECT_TRUE(v >= 0.2f - 1e-6f && v <= 0.4f + 1e-6f) << v;
}

// The output settings change under the audio mutex and the mixer takes its copies under it, so a
// mixing thread never reads a half-made change (ThreadSanitizer reports any unguarded access).
TEST(Engine, OutputSettingsAreSharedSafelyWithTheMixingThread)
{
	::Cantabo::Cantabo e;
	initOffline(e, 44100, 256, 1);
	TestSource source(constant(0.5f));
	e.play(source);
	{
		// The mixing thread lives only in this block, so the checks after it mix on this thread
		// alone.
		CantaboTest::MixingThread mixer(e, 256);
		for (int i = 0; i < 200; i++)
		{
			e.setPostClipScaler(i % 2 ? 0.5f : 1.0f);
			e.setMainResampler((unsigned int)i % 3);
			e.setVisualizationEnable(i % 2 == 0);
		}
		// Makes sure the mixer really ran, since 200 rounds of setters could be over before it had
		// completed a block.
		mixer.waitBlocks(2);
	}
	e.setPostClipScaler(0.5f);
	// The last round, i = 199, switched visualization off, so it has to be on again before the
	// block whose volume is read.
	e.setVisualizationEnable(true);
	std::vector<float> out = CantaboTest::mixFrames(e, 256);
	// 0.70710677 is the square root of one half, the gain of a centred voice, which makes the
	// expected level about 0.1768.
	const float expected = 0.5f * 0.70710677f * 0.5f; // source, centre pan, scaler
	EXPECT_FLOAT_EQ(out.back(), expected) << "the last scaler applies from the next block";
	EXPECT_FLOAT_EQ(e.getApproximateVolume(0), expected) << "visualization was recorded";
}

using EngineDeathTest = ::testing::Test;

// GoogleTest runs suites whose names end in DeathTest before the others, ahead of tests that start
// threads.
TEST_F(EngineDeathTest, TakingTheAudioMutexTwiceEndsTheProgram)
{
	// The threadsafe style starts the test program afresh for each death check instead of only
	// forking, so the child does not inherit a lock held by some other thread.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Without a mutex (never initialised) and with one.
	EXPECT_DEATH(
		{
			::Cantabo::Cantabo e;
			CantaboTest::lockUnchecked(e);
			CantaboTest::lockUnchecked(e);
		},
		"!mInsideAudioThreadMutex");
	EXPECT_DEATH(
		{
			::Cantabo::Cantabo e;
			initOffline(e);
			CantaboTest::lockUnchecked(e);
			CantaboTest::lockUnchecked(e);
		},
		"!mInsideAudioThreadMutex");
}

// The "failed: " in the expected text keeps it from matching the opposite assertion, which has a
// "!" before the name. In the second case the mutex is held, but by a thread that has already
// ended, so being locked is not enough: the caller must be the holder.
TEST_F(EngineDeathTest, ReleasingAnAudioMutexNotHeldEndsTheProgram)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
		{
			::Cantabo::Cantabo e;
			CantaboTest::unlockUnchecked(e);
		},
		"failed: mInsideAudioThreadMutex");
	// Held by another thread: this one may not release it.
	EXPECT_DEATH(
		{
			::Cantabo::Cantabo e;
			initOffline(e);
			std::thread([&] { CantaboTest::lockUnchecked(e); }).join();
			CantaboTest::unlockUnchecked(e);
		},
		"failed: mInsideAudioThreadMutex");
}

TEST(ThreadUtilities, ThreadsRunTheirFunctionOnceAndAreJoined)
{
	std::atomic<int> calls{0};
	std::vector<Thread::ThreadHandle> threads;
	for (int i = 0; i < 4; i++)
		threads.push_back(Thread::createThread([](void *aCalls) { ++*static_cast<std::atomic<int> *>(aCalls); }, &calls));
	for (Thread::ThreadHandle t : threads)
	{
		ASSERT_NE(nullptr, t);
		// wait() lets the thread finish and release() then gives up its handle, so the order
		// matters.
		Thread::wait(t);
		Thread::release(t);
	}
	// Read only after every thread has been waited for, so the total is final.
	EXPECT_EQ(4, calls.load());
	Thread::sleep(0);
	// A negative time must return like 0; converted to an unsigned type, it would become a very
	// long sleep.
	Thread::sleep(-5);
}

// (Not run under ThreadSanitizer, which reports the misuse itself before the mutex refuses it.)
TEST(MutexUtilities, MisuseByTheCallerIsRefused)
{
	Thread::MutexHandle m = Thread::createMutex();
	ASSERT_NE(nullptr, m);
	EXPECT_TRUE(Thread::lockMutex(m));
	EXPECT_FALSE(Thread::lockMutex(m)) << "taking a held mutex again must not deadlock";
	EXPECT_TRUE(Thread::unlockMutex(m));
	EXPECT_FALSE(Thread::unlockMutex(m));
	// The thread takes the mutex and ends without giving it back, so the unlock below comes from a
	// thread that is not the holder.
	std::thread([m] { EXPECT_TRUE(Thread::lockMutex(m)); }).join();
	EXPECT_FALSE(Thread::unlockMutex(m)) << "released a mutex that another holder took";
	Thread::destroyMutex(m);
	// A null handle counts as a mutex that can always be taken and released, so callers need no
	// check of their own.
	EXPECT_TRUE(Thread::lockMutex(nullptr));
	EXPECT_TRUE(Thread::unlockMutex(nullptr));
	Thread::destroyMutex(nullptr);
}

// Under ThreadSanitizer an exclusion that does not hold is reported; the count shows lost updates.
TEST(ThreadUtilities, MutexExcludesOtherThreads)
{
	struct Shared
	{
		Thread::MutexHandle mutex = Thread::createMutex();
		// A plain long on purpose: the increment reads, adds and writes back, so two threads
		// inside at once would lose counts and the sum would fall short of 2 * 20000.
		long counter = 0;
	} shared;
	auto work = [](void *aShared) {
		Shared *s = static_cast<Shared *>(aShared);
		for (int i = 0; i < 20000; i++)
		{
			Thread::lockMutex(s->mutex);
			s->counter++;
			Thread::unlockMutex(s->mutex);
		}
	};
	Thread::ThreadHandle a = Thread::createThread(work, &shared);
	Thread::ThreadHandle b = Thread::createThread(work, &shared);
	Thread::wait(a);
	Thread::wait(b);
	Thread::release(a);
	Thread::release(b);
	EXPECT_EQ(40000, shared.counter);
	// Destroyed only after both threads have been waited for, as either of them could still be
	// using it before that.
	Thread::destroyMutex(shared.mutex);
}
