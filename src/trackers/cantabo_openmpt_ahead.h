// Tracker modules decoded ahead of the mixer. libopenmpt allocates when a song wraps round and when
// its position is set, so no module is rendered on the audio thread: a worker thread renders each
// voice's module into a ring of chunks made when the voice starts, and the voice only copies out of
// the ring. A move (a seek, a restart) plays a freshly decoded module, because libopenmpt carries the
// tails of the notes it was playing across a move of its position, and where the worker had got to
// depends on its timing. The reader only posts where to go and drops its ring, which costs no more
// than a few stores (a seek runs under the audio mutex); the worker keeps a spare module decoded for
// each stream (so a voice holds two decoded copies of its module), swaps it in, moves it and
// renders there, and decodes the next spare, all off the reader's locks. Every chunk carries the number of the move it was rendered after, so the reader
// skips the few the worker rendered before it saw the move.
//
// Threads and what they touch:
//   the reader   the voice's own thread: the mixer under the audio mutex, or whoever holds the
//                instance when no engine plays it. It owns the read side of the ring and the moves
//                asked for, and takes a lock only to wait for data when it may block.
//   the worker   one thread per Openmpt source, started with its first voice and stopped by the
//                source's destructor. It owns the modules (the one playing and the spare) and the
//                write side of the rings, and holds its mutex while it renders (a round of one chunk
//                per stream). It decodes a spare from the source's bytes under the source mutex,
//                which the source takes before it lets go of its bytes.
//   the makers   makeInstance adds a stream under the worker's mutex; a retiring voice only marks
//                its stream, which the worker frees on its own thread.
// A reader on the audio thread never blocks and never allocates: an empty ring plays silence. A
// reader that may block (offline mixing, a program rendering to a file, tests) waits for the worker
// instead, so what it renders does not depend on how fast the worker was.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <semaphore.h>
#include <thread>

struct openmpt_module;

namespace Cantabo
{
constexpr unsigned int OPENMPT_CHUNK_FRAMES = 512; // frames the worker renders per call into libopenmpt
// The ring covers this many engine buffers: the output thread mixes one buffer while the device
// holds another, so a voice that starts or follows a stall has a buffer to spare.
constexpr unsigned int OPENMPT_AHEAD_BUFFERS = 3;
// Bounds of the ring, in frames: at least 186 ms at 44.1 kHz, which outlasts the scheduling delays of
// an ordinary thread; at most 3 s, for engines with buffers of seconds.
constexpr unsigned int OPENMPT_MIN_AHEAD_FRAMES = 16 * OPENMPT_CHUNK_FRAMES;
constexpr unsigned int OPENMPT_MAX_AHEAD_FRAMES = 256 * OPENMPT_CHUNK_FRAMES;
// A reader that may block gives up waiting for a worker that has stalled and plays silence.
constexpr unsigned int OPENMPT_READER_PATIENCE_MS = 2000;

class OpenmptWorker;

// One chunk of a stream's ring: up to OPENMPT_CHUNK_FRAMES stereo frames and where the song was
// when the worker rendered it.
struct OpenmptChunk
{
	unsigned int mFrames = 0;  // fewer than OPENMPT_CHUNK_FRAMES only where the song ended
	unsigned int mPasses = 0;  // passes through the song completed by the end of the chunk
	bool mSongEnded = false;   // the song ended within it (it played through without repeating)
	unsigned int mMove = 0;    // the moves made before it was rendered
};

// Makes a new module from the source's bytes, or null; called on the worker with the source mutex held.
using OpenmptDecoder = openmpt_module *(*)(void *aSource);

// A voice's module and its ring. Made by the source on the caller's thread with the ring filled;
// from then on it renders only on the worker, under the worker's mutex.
class OpenmptStream
{
public:
	// Takes aModule; null when memory runs out (aModule is then destroyed).
	static OpenmptStream *create(openmpt_module *aModule, int32_t aRateHz, unsigned int aRingFrames, bool aLooping);
	~OpenmptStream();
	OpenmptStream(const OpenmptStream &) = delete;
	OpenmptStream &operator=(const OpenmptStream &) = delete;

	// ---- the reader's side ----
	// The chunk to read next, or null while the worker has not rendered it. Chunks rendered before
	// the last move are given back unread.
	const OpenmptChunk *readableChunk();
	const float *chunkLeft(const OpenmptChunk &aChunk) const;
	const float *chunkRight(const OpenmptChunk &aChunk) const;
	// Gives the chunk from readableChunk back to the worker; true when the ring has fallen to half
	// full, the moment to wake the worker (it then renders half a ring at once).
	bool releaseChunk();
	// Enough to read on without waiting again soon: half a ring, or the rest of the song, rendered
	// since the last move.
	bool wellFilled() const;
	// Drops what the ring holds and asks the worker to play a fresh module from aSeconds; the
	// worker has to be woken. Neither blocks nor allocates.
	void requestMove(double aSeconds);
	// Tells the worker whether the voice loops, and where it starts over once its song has ended;
	// true when that changed. aLoopPointSeconds is taken the first time only (it is fixed for a voice).
	bool publishLooping(bool aLooping, double aLoopPointSeconds);
	// The voice is gone: the worker frees the stream.
	void retire() { mRetired.store(true, std::memory_order_release); }

	// ---- the worker's side, with the worker's mutex held ----
	// Renders one chunk if the ring has room and the song has not ended (a looping voice whose song
	// ended starts over at its loop point first); a move asked for is made first, with the spare
	// module. False when there was nothing to do, or the move waits for a spare.
	bool renderChunk();
	bool retired() const { return mRetired.load(std::memory_order_acquire); }
	// A spare is to be decoded: a move waits for it (aUrgent), or the stream has none.
	bool wantsSpare(bool &aUrgent) const;

	// ---- the worker's alone, with or without its mutex ----
	void destroyDiscarded();
	// Destroys the module the last move let go of, then gives the stream aSpare (null when the
	// decode failed: the next move then moves the module playing, whose tails may carry over).
	void takeSpare(openmpt_module *aSpare);

	// Either side: the ring holds every chunk it has room for, none of them read.
	bool full() const;

	OpenmptStream *mNext = nullptr; // the worker's list, under its mutex

private:
	OpenmptStream(openmpt_module *aModule, int32_t aRateHz, bool aLooping);
	static void setUp(openmpt_module *aModule);
	void followLooping();
	void countPasses();
	void move();

	// Fixed once made.
	int32_t mRateHz;
	double mDurationSeconds;  // of one pass through the song
	unsigned int mChunkCount = 0;
	OpenmptChunk *mChunks = nullptr;
	float *mFrames = nullptr;  // per chunk OPENMPT_CHUNK_FRAMES left samples, then as many right ones

	// The worker's.
	openmpt_module *mModule;
	openmpt_module *mSpare = nullptr;     // decoded and never played
	openmpt_module *mDiscarded = nullptr; // let go of by the last move, to be destroyed off the mutex
	bool mSpareFailed = false;            // the last decode of a spare ran out of memory
	unsigned int mMovesMade = 0;
	bool mRepeating = false;   // the module is told to repeat its song (a new one is not)
	bool mModuleEnded = false; // it rendered to its end without repeating
	unsigned int mPassBase = 0; // passes completed before the module's position last started over
	unsigned int mPasses = 0;   // passes completed by the last chunk rendered

	// Between the two sides: each index is written by one side only.
	std::atomic<unsigned int> mWrittenChunks{0}; // by the renderer
	std::atomic<unsigned int> mReadChunks{0};    // by the reader
	std::atomic<unsigned int> mMovesAsked{0};     // by the reader, after mMoveTargetBits
	std::atomic<uint64_t> mMoveTargetBits{0};     // by the reader: the seconds of the last move asked
	std::atomic<unsigned int> mLoopingWish;       // by the reader: LOOP_WISH_* bits
	double mLoopPointSeconds = 0;                 // by the reader before it first sets LOOP_WISH_PUBLISHED
	std::atomic<bool> mRetired{false};
	bool mLoopPublished = false;                  // the reader's own
};

// The thread that renders every stream of one Openmpt source.
class OpenmptWorker
{
public:
	// aDecode(aSource) makes the spare modules.
	OpenmptWorker(OpenmptDecoder aDecode, void *aSource);
	// Stops the thread and frees every stream: no voice of the source may be left.
	~OpenmptWorker();
	OpenmptWorker(const OpenmptWorker &) = delete;
	OpenmptWorker &operator=(const OpenmptWorker &) = delete;

	// Starts the thread if it is not running; false when it cannot be started. On the caller's thread.
	bool start();
	// Hands a stream to the thread.
	void add(OpenmptStream *aStream);
	// Asks the thread to look at its streams. Safe on the audio thread: it neither blocks nor allocates.
	void wake() { sem_post(&mWakeup); }
	// A reader that may block waits here until aStream is well filled (so that it does not wait
	// for every chunk) or OPENMPT_READER_PATIENCE_MS have passed; true when a chunk is there.
	bool waitForChunk(OpenmptStream &aStream);

	// Held while a chunk renders; a test that holds it stalls the worker.
	std::mutex mMutex;
	// Held while a spare decodes from the source's bytes: the source takes it to let go of them,
	// once its voices have retired their streams.
	std::mutex mSourceMutex;

private:
	void run();
	// Decodes a spare for aStream unless it has retired; off mMutex.
	void decodeSpare(OpenmptStream &aStream);
	void freeStreams();

	OpenmptDecoder mDecode;
	void *mSource;
	std::thread mThread;
	sem_t mWakeup;
	// Waiting readers sleep on their own lock, not on mMutex, which a rendering round holds.
	std::mutex mRenderedMutex;
	std::condition_variable mRendered; // a ring became well filled (with mRenderedMutex)
	std::atomic<bool> mQuit{false};
	OpenmptStream *mStreams = nullptr; // under mMutex
};
} // namespace Cantabo
