#include "cantabo_openmpt_ahead.h"

#include <libopenmpt/libopenmpt.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>

namespace Cantabo
{
namespace
{
// Bits of the reader's looping wish.
constexpr unsigned int LOOP_WISH_LOOPING = 1;
constexpr unsigned int LOOP_WISH_PUBLISHED = 2; // the loop point has been written

// The smallest power of two of chunks that holds aFrames: the chunk counters may then run round
// 2^32 without the ring's index jumping.
unsigned int chunksFor(unsigned int aFrames)
{
	const unsigned int wanted = (aFrames + OPENMPT_CHUNK_FRAMES - 1) / OPENMPT_CHUNK_FRAMES;
	unsigned int chunks = 1;
	while (chunks < wanted)
		chunks *= 2;
	return chunks;
}

// libopenmpt complains of a null module.
void destroyModule(openmpt_module *aModule)
{
	if (aModule)
		openmpt_module_destroy(aModule);
}
} // namespace

// ---- OpenmptStream ----

OpenmptStream::OpenmptStream(openmpt_module *aModule, int32_t aRateHz, bool aLooping)
	: mRateHz(aRateHz), mDurationSeconds(openmpt_module_get_duration_seconds(aModule)), mModule(aModule),
	  mLoopingWish(aLooping ? LOOP_WISH_LOOPING : 0)
{
	setUp(mModule);
}

void OpenmptStream::setUp(openmpt_module *aModule)
{
	// A seek lands inside the notes already sounding there, as if the song had played up to it.
	openmpt_module_ctl_set_boolean(aModule, "seek.sync_samples", 1);
}

OpenmptStream *OpenmptStream::create(openmpt_module *aModule, int32_t aRateHz, unsigned int aRingFrames, bool aLooping)
{
	OpenmptStream *stream = new (std::nothrow) OpenmptStream(aModule, aRateHz, aLooping);
	if (!stream)
	{
		openmpt_module_destroy(aModule);
		return nullptr;
	}
	stream->mChunkCount = chunksFor(aRingFrames);
	stream->mChunks = new (std::nothrow) OpenmptChunk[stream->mChunkCount];
	stream->mFrames = new (std::nothrow) float[(size_t)stream->mChunkCount * 2 * OPENMPT_CHUNK_FRAMES];
	if (!stream->mChunks || !stream->mFrames)
	{
		delete stream;
		return nullptr;
	}
	// The whole ring is rendered before the voice starts: an output thread fills the device's
	// buffer at once when it starts.
	while (stream->renderChunk())
	{
	}
	return stream;
}

OpenmptStream::~OpenmptStream()
{
	destroyModule(mModule);
	destroyModule(mSpare);
	destroyModule(mDiscarded);
	delete[] mChunks;
	delete[] mFrames;
}

const OpenmptChunk *OpenmptStream::readableChunk()
{
	const unsigned int moves = mMovesAsked.load(std::memory_order_relaxed);
	const unsigned int written = mWrittenChunks.load(std::memory_order_acquire);
	const unsigned int first = mReadChunks.load(std::memory_order_relaxed);
	unsigned int read = first;
	// The worker renders at most one chunk between a move and its seeing it, and none of the old
	// place after it.
	while (read != written && mChunks[read % mChunkCount].mMove != moves)
		read++;
	if (read != first)
		mReadChunks.store(read, std::memory_order_release);
	return read == written ? nullptr : &mChunks[read % mChunkCount];
}

const float *OpenmptStream::chunkLeft(const OpenmptChunk &aChunk) const
{
	return mFrames + (size_t)(&aChunk - mChunks) * 2 * OPENMPT_CHUNK_FRAMES;
}

const float *OpenmptStream::chunkRight(const OpenmptChunk &aChunk) const
{
	return chunkLeft(aChunk) + OPENMPT_CHUNK_FRAMES;
}

bool OpenmptStream::releaseChunk()
{
	const unsigned int read = mReadChunks.load(std::memory_order_relaxed) + 1;
	mReadChunks.store(read, std::memory_order_release);
	return mWrittenChunks.load(std::memory_order_acquire) - read <= mChunkCount / 2;
}

bool OpenmptStream::wellFilled() const
{
	const unsigned int written = mWrittenChunks.load(std::memory_order_acquire);
	const unsigned int readable = written - mReadChunks.load(std::memory_order_acquire);
	if (readable == 0)
		return false;
	const OpenmptChunk &last = mChunks[(written - 1) % mChunkCount];
	if (last.mMove != mMovesAsked.load(std::memory_order_acquire))
		return false;
	return readable > mChunkCount / 2 || last.mSongEnded;
}

void OpenmptStream::requestMove(double aSeconds)
{
	uint64_t bits;
	static_assert(sizeof bits == sizeof aSeconds, "the seconds travel as their bits");
	memcpy(&bits, &aSeconds, sizeof bits);
	mMoveTargetBits.store(bits, std::memory_order_relaxed);
	mMovesAsked.store(mMovesAsked.load(std::memory_order_relaxed) + 1, std::memory_order_release);
	mReadChunks.store(mWrittenChunks.load(std::memory_order_acquire), std::memory_order_release);
}

bool OpenmptStream::publishLooping(bool aLooping, double aLoopPointSeconds)
{
	if (!mLoopPublished)
	{
		mLoopPointSeconds = aLoopPointSeconds;
		mLoopPublished = true;
	}
	const unsigned int wish = (aLooping ? LOOP_WISH_LOOPING : 0) | LOOP_WISH_PUBLISHED;
	if (mLoopingWish.load(std::memory_order_relaxed) == wish)
		return false;
	mLoopingWish.store(wish, std::memory_order_release);
	return true;
}

void OpenmptStream::followLooping()
{
	const bool looping = (mLoopingWish.load(std::memory_order_acquire) & LOOP_WISH_LOOPING) != 0;
	if (looping == mRepeating)
		return;
	// A looping voice leaves the looping to the module: it wraps to the song's own restart position
	// without a gap or a fade.
	openmpt_module_set_repeat_count(mModule, looping ? -1 : 0);
	mRepeating = looping;
}

void OpenmptStream::countPasses()
{
	// The module's position runs on across the passes of a repeating song.
	if (!mRepeating || !(mDurationSeconds > 0))
		return;
	const double passes = (double)mPassBase + openmpt_module_get_position_seconds(mModule) / mDurationSeconds;
	if (passes < (double)UINT_MAX && (unsigned int)passes > mPasses)
		mPasses = (unsigned int)passes;
}

bool OpenmptStream::full() const
{
	return mWrittenChunks.load(std::memory_order_acquire) - mReadChunks.load(std::memory_order_acquire) >= mChunkCount;
}

bool OpenmptStream::wantsSpare(bool &aUrgent) const
{
	if (mSpare || mSpareFailed)
		return false;
	aUrgent = mMovesAsked.load(std::memory_order_acquire) != mMovesMade;
	return true;
}

void OpenmptStream::destroyDiscarded()
{
	destroyModule(mDiscarded);
	mDiscarded = nullptr;
}

void OpenmptStream::takeSpare(openmpt_module *aSpare)
{
	if (!aSpare)
	{
		mSpareFailed = true;
		return;
	}
	setUp(aSpare);
	mSpare = aSpare;
}

void OpenmptStream::move()
{
	const uint64_t bits = mMoveTargetBits.load(std::memory_order_relaxed);
	double seconds;
	memcpy(&seconds, &bits, sizeof seconds);
	if (mSpare)
	{
		// A spare is decoded only once the module let go of before has been destroyed.
		mDiscarded = mModule;
		mModule = mSpare;
		mSpare = nullptr;
		mRepeating = false; // the next chunk tells the new module whether to repeat
	}
	mSpareFailed = false;
	openmpt_module_set_position_seconds(mModule, seconds);
	mModuleEnded = false;
	mPassBase = mPasses = 0;
}

bool OpenmptStream::renderChunk()
{
	const unsigned int asked = mMovesAsked.load(std::memory_order_acquire);
	if (asked != mMovesMade)
	{
		if (!mSpare && !mSpareFailed)
			return false; // the worker decodes one first
		mMovesMade = asked;
		move();
	}
	if (full())
		return false;
	const unsigned int written = mWrittenChunks.load(std::memory_order_relaxed);
	followLooping();
	if (mModuleEnded)
	{
		const unsigned int wish = mLoopingWish.load(std::memory_order_acquire);
		if (!(wish & LOOP_WISH_LOOPING))
			return false;
		// A voice told to loop after its song had ended starts over at its loop point, one pass on.
		openmpt_module_set_position_seconds(mModule, (wish & LOOP_WISH_PUBLISHED) ? mLoopPointSeconds : 0);
		mPassBase = mPasses = mPasses + 1;
		mModuleEnded = false;
	}
	const unsigned int index = written % mChunkCount;
	float *left = mFrames + (size_t)index * 2 * OPENMPT_CHUNK_FRAMES;
	const size_t got =
		openmpt_module_read_float_stereo(mModule, mRateHz, OPENMPT_CHUNK_FRAMES, left, left + OPENMPT_CHUNK_FRAMES);
	OpenmptChunk &chunk = mChunks[index];
	countPasses();
	chunk.mPasses = mPasses;
	chunk.mFrames = (unsigned int)got;
	chunk.mSongEnded = got < OPENMPT_CHUNK_FRAMES;
	chunk.mMove = mMovesMade;
	mModuleEnded = chunk.mSongEnded;
	mWrittenChunks.store(written + 1, std::memory_order_release);
	return true;
}

// ---- OpenmptWorker ----

OpenmptWorker::OpenmptWorker(OpenmptDecoder aDecode, void *aSource) : mDecode(aDecode), mSource(aSource)
{
	sem_init(&mWakeup, 0, 0);
}

OpenmptWorker::~OpenmptWorker()
{
	if (mThread.joinable())
	{
		mQuit.store(true, std::memory_order_release);
		wake();
		mThread.join();
	}
	freeStreams();
	sem_destroy(&mWakeup);
}

bool OpenmptWorker::start()
{
	std::lock_guard<std::mutex> lock(mMutex);
	if (mThread.joinable())
		return true;
	try
	{
		mThread = std::thread([this] { run(); });
	}
	catch (...)
	{
		return false;
	}
	return true;
}

void OpenmptWorker::add(OpenmptStream *aStream)
{
	{
		std::lock_guard<std::mutex> lock(mMutex);
		aStream->mNext = mStreams;
		mStreams = aStream;
	}
	wake();
}

bool OpenmptWorker::waitForChunk(OpenmptStream &aStream)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(OPENMPT_READER_PATIENCE_MS);
	{
		std::unique_lock<std::mutex> lock(mRenderedMutex);
		while (!aStream.wellFilled())
		{
			wake();
			if (mRendered.wait_until(lock, deadline) == std::cv_status::timeout)
				break;
		}
	}
	return aStream.readableChunk() != nullptr;
}

void OpenmptWorker::decodeSpare(OpenmptStream &aStream)
{
	aStream.destroyDiscarded();
	openmpt_module *spare;
	{
		std::lock_guard<std::mutex> lock(mSourceMutex);
		if (aStream.retired())
			return;
		spare = mDecode(mSource);
	}
	aStream.takeSpare(spare);
}

void OpenmptWorker::run()
{
	while (!mQuit.load(std::memory_order_acquire))
	{
		while (sem_wait(&mWakeup) != 0 && errno == EINTR)
		{
		}
		// One look serves every wake-up that came before it.
		while (sem_trywait(&mWakeup) == 0)
		{
		}
		// Rounds of one chunk per stream, so that every voice's ring fills at the same pace and a
		// repositioning reader waits for one round at most.
		bool busy = true;
		while (busy && !mQuit.load(std::memory_order_acquire))
		{
			busy = false;
			bool filled = false; // a ring became well filled: what a waiting reader waits for
			OpenmptStream *retired = nullptr;
			// One spare is decoded after each round, first for a move that waits for it.
			OpenmptStream *spareFor = nullptr;
			bool spareUrgent = false;
			{
				std::lock_guard<std::mutex> lock(mMutex);
				for (OpenmptStream **link = &mStreams; *link;)
				{
					OpenmptStream *stream = *link;
					if (stream->retired())
					{
						*link = stream->mNext;
						stream->mNext = retired;
						retired = stream;
						continue;
					}
					bool urgent = false;
					if (stream->wantsSpare(urgent) && (!spareFor || (urgent && !spareUrgent)))
					{
						spareFor = stream;
						spareUrgent = urgent;
					}
					const bool wasWellFilled = stream->wellFilled();
					if (stream->renderChunk())
					{
						busy = true;
						filled |= !wasWellFilled && stream->wellFilled();
					}
					link = &stream->mNext;
				}
			}
			if (filled)
			{
				// Taken and let go of, so that a reader between its look and its sleep hears this.
				{
					std::lock_guard<std::mutex> lock(mRenderedMutex);
				}
				mRendered.notify_all();
			}
			// Freed outside the lock: a large module takes a while to free.
			while (retired)
			{
				OpenmptStream *next = retired->mNext;
				delete retired;
				retired = next;
			}
			// Only this thread frees a stream, and spareFor had not retired when the round began.
			if (spareFor && !mQuit.load(std::memory_order_acquire))
			{
				decodeSpare(*spareFor);
				busy = true;
			}
		}
	}
}

void OpenmptWorker::freeStreams()
{
	while (mStreams)
	{
		OpenmptStream *next = mStreams->mNext;
		delete mStreams;
		mStreams = next;
	}
}
} // namespace Cantabo
