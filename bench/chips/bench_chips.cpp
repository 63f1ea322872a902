// Cost of the chip music players (and two Sfxr effects) per output sample at 44.1 kHz, beside decoding
// an Ogg Vorbis stream with WavStream (the aim: each player costs less than that).
//
// BM_ChipMix/<player>: an engine (44100 Hz, stereo, 2048-frame blocks) mixes one voice of the
// player, resampling included (the TedSid chips run at 221680 Hz). BM_ChipRender/<player>: the
// player's own getAudio alone, for as many of its samples as one output second needs.
// Instruction counts: bench/callgrind_chips.sh runs each BM_ChipMixFixed under callgrind, counting
// only inside chipCallgrindBlock, and divides by the frames those blocks mixed (printed at exit).
#include "cantabo_engine.h"
#include "cantabo_audiosource.h"
#include "cantabo_ay_player.h"
#include "cantabo_monotone.h"
#include "cantabo_sfxr.h"
#include "cantabo_tedsid.h"
#include "cantabo_wavstream.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr unsigned int RATE = 44100;
constexpr unsigned int FRAMES = 2048;

std::vector<unsigned char> chiptune(unsigned char aKind, unsigned char aFlags, uint32_t aTickRate, uint32_t aClock,
	const std::vector<uint16_t> &aWords)
{
	std::vector<unsigned char> f = {'C', 'H', 'I', 'P', 'T', 'U', 'N', 'E', 28, 0, aKind, aFlags};
	const unsigned int bytes = (unsigned int)aWords.size() * 2;
	const unsigned int blocks = (bytes + 1023) / 1024;
	const unsigned int last = bytes - (blocks - 1) * 1024;
	f.insert(f.end(), {(unsigned char)blocks, (unsigned char)(blocks >> 8), (unsigned char)(last & 0xFF),
						  (unsigned char)(last >> 8), 0, 0, 0, 0});
	for (uint32_t v : {aTickRate, aClock})
		f.insert(f.end(), {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)});
	for (uint16_t w : aWords)
		f.insert(f.end(), {(unsigned char)(w & 0xFF), (unsigned char)(w >> 8)});
	return f;
}

// All three SID voices (sawtooth, pulse, noise) through the low-pass with resonance, and both TED
// channels, the notes changing ten times a second.
std::vector<unsigned char> tedSidTune()
{
	std::vector<uint16_t> w = {0x181F, 0x1507, 0x1640, 0x17F7, 0x0509, 0x06F8, 0x0C2A, 0x0DC8, 0x1311, 0x14A6, 0x0A08,
		0x0204, 0x0421, 0x0B41, 0x1281, 0x433F};
	for (int k = 0; k < 64; k++)
	{
		w.insert(w.end(), {(uint16_t)(0x0100 | (8 + k % 12)), (uint16_t)(0x0800 | (4 + k % 7)),
							  (uint16_t)(0x0F00 | (30 + k % 5)), (uint16_t)(0x4000 | (k * 37 & 0xFF)),
							  (uint16_t)(0x4400 | 2), (uint16_t)(0x4100 | (k * 53 & 0xFF)), (uint16_t)(0x4200 | 3),
							  (uint16_t)(0x8000 | 22168)});
	}
	return chiptune(0, 0x01, 0, 0, w);
}

// Two chips, all six channels with tone and noise, two on the envelope; 50 ticks a second.
std::vector<unsigned char> ayTune()
{
	std::vector<uint16_t> w;
	for (unsigned int chip : {0u, 0x1000u})
		w.insert(w.end(), {(uint16_t)(chip | 0x0700 | 0x30), (uint16_t)(chip | 0x080F), (uint16_t)(chip | 0x0910),
							  (uint16_t)(chip | 0x0A0C), (uint16_t)(chip | 0x0B30), (uint16_t)(chip | 0x0D0E),
							  (uint16_t)(chip | 0x0605)});
	for (int k = 0; k < 2000; k++)
	{
		for (unsigned int chip : {0u, 0x1000u})
			w.insert(w.end(), {(uint16_t)(chip | (unsigned int)(k * 29 & 0xFF)), (uint16_t)(chip | 0x0100 | (k & 3)),
								  (uint16_t)(chip | 0x0200 | (unsigned int)(k * 13 & 0xFF)), (uint16_t)(chip | 0x0301),
								  (uint16_t)(chip | 0x0400 | (unsigned int)(k * 17 & 0xFF)), (uint16_t)(chip | 0x0500)});
		w.push_back(0x8000 | 1);
	}
	return chiptune(1, 0x01, 50, 1773400, w);
}

// Four tracks of notes with arpeggio, vibrato and slides on four hardware channels.
std::vector<unsigned char> monotoneSong()
{
	std::vector<unsigned char> f = {0x08, 'M', 'O', 'N', 'O', 'T', 'O', 'N', 'E'};
	f.resize(9 + 82, 0);
	f.insert(f.end(), {1, 1, 4, 2});
	std::vector<unsigned char> orders(256, 255);
	orders[0] = 0;
	f.insert(f.end(), orders.begin(), orders.end());
	for (unsigned int row = 0; row < 64; row++)
		for (unsigned int t = 0; t < 4; t++)
		{
			const unsigned int noteNumber = 30 + (row * 5 + t * 7) % 40;
			const unsigned int effect = (row + t) % 5;
			const unsigned int cell = (row % 2 == 0 ? noteNumber << 9 : 0) | effect << 6 | ((row * 11 + t) & 0x3F);
			f.insert(f.end(), {(unsigned char)(cell & 0xFF), (unsigned char)(cell >> 8)});
		}
	return f;
}

std::string oggFile()
{
	static std::string path;
	if (!path.empty())
		return path;
	path = std::string(P_tmpdir) + "/cantabo_bench_chips.ogg";
	SF_INFO info = {};
	info.channels = 2;
	info.samplerate = RATE;
	info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
	SNDFILE *out = sf_open(path.c_str(), SFM_WRITE, &info);
	if (!out)
		return path;
	std::vector<float> data((size_t)RATE * 4 * 2);
	for (size_t i = 0; i < data.size() / 2; i++)
		for (int c = 0; c < 2; c++)
			data[i * 2 + c] = 0.3f * (float)(std::sin(0.03 * i * (1 + c)) + 0.5 * std::sin(0.0071 * i * i / RATE));
	sf_writef_float(out, data.data(), (sf_count_t)(data.size() / 2));
	sf_close(out);
	return path;
}

enum Player
{
	PLAYER_TEDSID,
	PLAYER_AY,
	PLAYER_MONOTONE,
	PLAYER_MONOTONE_FSQUARE,
	PLAYER_WAVSTREAM_OGG,
	PLAYER_SFXR_COIN,
	PLAYER_SFXR_LASER
};
const char *const PLAYER_NAMES[] = {
	"TedSid", "Ay", "Monotone", "Monotone_fsquare", "WavStream_ogg", "Sfxr_coin", "Sfxr_laser"};

std::unique_ptr<Cantabo::AudioSource> makePlayer(Player aPlayer)
{
	switch (aPlayer)
	{
	case PLAYER_TEDSID:
	{
		auto s = std::make_unique<Cantabo::TedSid>();
		const std::vector<unsigned char> f = tedSidTune();
		s->loadMem(f.data(), (unsigned int)f.size(), true, false);
		return s;
	}
	case PLAYER_AY:
	{
		auto s = std::make_unique<Cantabo::Ay>();
		const std::vector<unsigned char> f = ayTune();
		s->loadMem(f.data(), (unsigned int)f.size(), true, false);
		s->setLooping(true);
		return s;
	}
	case PLAYER_MONOTONE:
	case PLAYER_MONOTONE_FSQUARE:
	{
		auto s = std::make_unique<Cantabo::Monotone>();
		const std::vector<unsigned char> f = monotoneSong();
		s->loadMem(f.data(), (unsigned int)f.size(), true, false);
		s->setParams(4, aPlayer == PLAYER_MONOTONE ? 0 : 7);
		return s;
	}
	case PLAYER_SFXR_COIN:
	case PLAYER_SFXR_LASER:
	{
		// Looping, so the effect plays on for as long as the benchmark runs (the laser of seed 3
		// is a sine).
		auto s = std::make_unique<Cantabo::Sfxr>();
		s->loadPreset(aPlayer == PLAYER_SFXR_COIN ? Cantabo::SFXR_COIN : Cantabo::SFXR_LASER, 3);
		s->setLooping(true);
		return s;
	}
	default:
	{
		auto s = std::make_unique<Cantabo::WavStream>();
		s->load(oggFile().c_str());
		s->setLooping(true);
		return s;
	}
	}
}

unsigned long long gCallgrindFrames = 0;
struct CallgrindReport
{
	~CallgrindReport()
	{
		if (gCallgrindFrames)
			fprintf(stderr, "chip frames mixed in chipCallgrindBlock: %llu\n", gCallgrindFrames);
	}
} gCallgrindReport;
} // namespace

// Not inlined, so that callgrind can count only inside it.
__attribute__((noinline)) void chipCallgrindBlock(Cantabo::Cantabo &aEngine, float *aOut)
{
	aEngine.mix(aOut, FRAMES);
	gCallgrindFrames += FRAMES;
}

static void BM_ChipMix(benchmark::State &aState)
{
	const Player player = (Player)aState.range(0);
	aState.SetLabel(PLAYER_NAMES[player]);
	Cantabo::Cantabo engine;
	engine.initOffline_internal(0, RATE, FRAMES, 2);
	std::unique_ptr<Cantabo::AudioSource> source = makePlayer(player);
	engine.play(*source);
	std::vector<float> out(FRAMES * 2);
	for (auto _ : aState)
		chipCallgrindBlock(engine, out.data());
	aState.counters["ns_per_sample"] = benchmark::Counter((double)aState.iterations() * FRAMES,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
	source->stop();
}
BENCHMARK(BM_ChipMix)->DenseRange(PLAYER_TEDSID, PLAYER_SFXR_LASER)->Unit(benchmark::kMicrosecond);
// The same for a fixed stretch of each song (32 blocks, about 1.5 seconds), so that instruction
// counts compare from build to build.
BENCHMARK(BM_ChipMix)
	->Name("BM_ChipMixFixed")
	->DenseRange(PLAYER_TEDSID, PLAYER_SFXR_LASER)
	->Iterations(32)
	->Unit(benchmark::kMicrosecond);

static void BM_ChipRender(benchmark::State &aState)
{
	const Player player = (Player)aState.range(0);
	aState.SetLabel(PLAYER_NAMES[player]);
	std::unique_ptr<Cantabo::AudioSource> source = makePlayer(player);
	std::unique_ptr<Cantabo::AudioSourceInstance> voice(source->makeInstance());
	voice->init(*source, 0);
	// Samples of the player per second of output.
	const unsigned int perSecond = (unsigned int)source->mNativeRate;
	std::vector<float> block(512 * 2);
	for (auto _ : aState)
	{
		for (unsigned int done = 0; done < perSecond; done += 512)
		{
			if (voice->getAudio(block.data(), 512, 512) < 512)
				voice->restart();
		}
		benchmark::ClobberMemory();
	}
	aState.counters["ns_per_output_sample"] = benchmark::Counter((double)aState.iterations() * RATE,
		benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_ChipRender)->DenseRange(PLAYER_TEDSID, PLAYER_SFXR_LASER)->Unit(benchmark::kMillisecond);
