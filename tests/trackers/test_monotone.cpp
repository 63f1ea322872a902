// Monotone: songs written by the test, played at 60 ticks a second, with the tracker's effects, the
// hardware-channel setting, its order list and the shared waveform function.
#include "cantabo_monotone.h"
#include "cantabo_waveform.h"
#include "cantabo_chipsound.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Cantabo;
using namespace ChipTest;

namespace
{
// Builds small songs in memory and checks how Monotone loads and plays them. A test fills a Song
// cell by cell, makeSong turns it into a file image and loadSong hands that to the source. The
// result is then either rendered as a whole buffer or followed with a Player, which stops just
// inside a chosen tick so that the voice's own fields can be compared with exact values. Expected
// positions rest on one pattern: with the starting tempo of 4, row 0 is played on tick 4, row 1 on
// tick 8, and so on.
constexpr unsigned int TICK = 735; // samples per tick at 44100 Hz

// The contents of one song file, with defaults that load: one pattern, one track, and an order
// list that plays pattern 0. Tests change single fields, including to values the loader must
// refuse, and makeSong writes them out unchecked.
struct Song
{
	std::string mTitle = "Test song";
	std::string mComment = "written by the test";
	uint8_t mVersion = 1;
	uint8_t mPatterns = 1;
	uint8_t mTracks = 1;
	uint8_t mCellSize = 2;
	std::vector<uint8_t> mOrders = {0};   // the rest of the 256 entries are 255
	std::vector<uint16_t> mCells;         // missing cells are 0
	int mDropBytes = 0;                   // cut this many bytes off the end

	// Set mTracks before writing cells, because the index depends on it: with 2 tracks, pattern 1,
	// row 0, track 1 is (64 + 0) * 2 + 1 = 129. The vector grows on demand, so a reference from an
	// earlier call may dangle after a later one.
	uint16_t &cell(unsigned int aPattern, unsigned int aRow, unsigned int aTrack)
	{
		const size_t index = ((size_t)aPattern * 64 + aRow) * mTracks + aTrack;
		if (mCells.size() <= index)
			mCells.resize(index + 1, 0);
		return mCells[index];
	}
};

// Packs a cell as 7 bits of note, 3 of effect and 6 of data; note(49) is 49 << 9 = 25088. Nothing
// is masked, so an effect above 7 or data above 63 would run into the field beside it. Note 0
// leaves the row without a new note.
uint16_t note(unsigned int aNote, unsigned int aEffect = 0, unsigned int aData = 0)
{
	return (uint16_t)(aNote << 9 | aEffect << 6 | aData);
}

// Lays the file out in order: 9 signature bytes, two 41-byte text fields, 4 single-byte settings,
// 256 orders, then the cells, which therefore start at byte 351. The cut from mDropBytes comes
// last and must not exceed the size of the file.
std::vector<uint8_t> makeSong(const Song &aSong)
{
	std::vector<uint8_t> f = {0x08, 'M', 'O', 'N', 'O', 'T', 'O', 'N', 'E'};
	for (const std::string &text : {aSong.mTitle, aSong.mComment})
	{
		std::vector<uint8_t> field(41, 0);
		// The length byte holds the full text length while at most 40 characters follow, so a
		// 60-character title claims more than its field contains. The loader has to limit it
		// itself.
		field[0] = (uint8_t)text.size();
		memcpy(field.data() + 1, text.data(), std::min<size_t>(40, text.size()));
		f.insert(f.end(), field.begin(), field.end());
	}
	f.push_back(aSong.mVersion);
	f.push_back(aSong.mPatterns);
	f.push_back(aSong.mTracks);
	f.push_back(aSong.mCellSize);
	std::vector<uint8_t> orders(256, 255);
	// mOrders may hold at most 256 entries, the size of the list being copied into.
	std::copy(aSong.mOrders.begin(), aSong.mOrders.end(), orders.begin());
	f.insert(f.end(), orders.begin(), orders.end());
	std::vector<uint16_t> cells = aSong.mCells;
	// The cells always match the pattern and track counts in the header, so a song with 13 tracks
	// is refused for its track count and not for missing data.
	cells.resize((size_t)aSong.mPatterns * 64 * aSong.mTracks, 0);
	const std::vector<uint8_t> bytes = wordBytes(cells);
	f.insert(f.end(), bytes.begin(), bytes.end());
	f.resize(f.size() - aSong.mDropBytes);
	return f;
}

result loadSong(Monotone &aSource, const Song &aSong)
{
	// The image lives only until this function returns, so the source is told to copy it and not
	// to take it over.
	const std::vector<uint8_t> file = makeSong(aSong);
	return aSource.loadMem(file.data(), (unsigned int)file.size(), true, false);
}

// A voice of aSource read directly, a few samples at a time.
class Player
{
public:
	std::unique_ptr<MonotoneInstance> mVoice;
	explicit Player(Monotone &aSource) : mVoice((MonotoneInstance *)aSource.makeInstance())
	{
		mVoice->init(aSource, 0);
	}
	// Reads in blocks of at most 512, the size of the local buffer, with a shorter last one so
	// that exactly aSamples are consumed. Tick positions would drift if it read more.
	std::vector<float> play(unsigned int aSamples)
	{
		std::vector<float> out;
		float block[512];
		while (out.size() < aSamples)
		{
			const unsigned int n = std::min<unsigned int>(512, aSamples - (unsigned int)out.size());
			mVoice->getAudio(block, n, 512);
			out.insert(out.end(), block, block + n);
		}
		return out;
	}
	// Plays up to and including the first sample of tick aTick (counting from 1).
	void toTick(unsigned int aTick, unsigned int &aPlayed)
	{
		// Tick 4 begins after 3 * 735 = 2205 samples, so the target is 2206: the one extra sample
		// makes the voice run that tick. aPlayed carries the running total between calls, so ticks
		// must be asked for in rising order; going back would wrap the unsigned subtraction.
		const unsigned int target = (aTick - 1) * TICK + 1;
		play(target - aPlayed);
		aPlayed = target;
	}
};
} // namespace

TEST(Monotone, WaveformSampleGivesTheNineShapes)
{
	struct Case
	{
		int mWave;
		float mPhase;
		double mValue;
	};
	const double pi = M_PI;
	// Waves 7 and 8 are expected to be sums of a few sines: the odd harmonics up to 21 for the
	// square, and harmonics 1 to 14 with alternating signs for the saw.
	double fsquare = 0, fsaw = 0;
	for (int i = 1; i <= 21; i += 2)
		fsquare += 4 / (i * pi) * std::sin(2 * pi * i * 0.3);
	for (int i = 1; i <= 14; i++)
		fsaw += (i & 1 ? 1 : -1) * (1 / (i * pi)) * std::sin(pi * i * 2 * 0.3);
	// Waves 9 and -3 give what wave 0 gives at the same phase, which pins the fallback for numbers
	// outside 0 to 8. Phase 0.5 of wave 0 pins the edge: it still belongs to the lower half.
	const Case cases[] = {{0, 0.25f, -0.5}, {0, 0.5f, -0.5}, {0, 0.75f, 0.5}, {9, 0.75f, 0.5}, {-3, 0.25f, -0.5},
		{1, 0.25f, -0.25}, {1, 0.9f, 0.4}, {2, 0.25f, 0.5}, {2, 0.75f, -0.5}, {3, 0.25f, 0.0}, {3, 0.5f, 0.5},
		{3, 0.75f, 0.0}, {4, 0.25f, 0.0}, {4, 0.75f, 0.0}, {4, 0.5f, -0.5}, {5, 0.125f, 0.5 * std::sin(pi / 4) - 0.5},
		{5, 0.3f, -0.5}, {6, 0.25f, 0.0}, {6, 0.75f, -0.5}, {7, 0.3f, 0.5 * fsquare},
		{8, 0.3f, fsaw}};
	for (const Case &c : cases)
		EXPECT_NEAR(waveformSample(c.mWave, c.mPhase), c.mValue, 1e-6)
			<< "wave " << c.mWave << " at " << c.mPhase;
}

TEST(Monotone, NoteAndVibratoTables)
{
	Monotone source;
	// The table has eight steps to a semitone and rounds to whole hertz. Entry i follows 440 *
	// 2^((i - 392) / 96): entry 2 is 26.33, stored as 26, and entry 8 is 27.5, stored as 28. Entry
	// 0 is off this curve and holds 440.
	const int low[] = {26, 27, 27, 27, 27, 27, 28};
	for (int i = 2; i <= 8; i++)
		EXPECT_EQ(source.mNoteFrequency[i], low[i - 2]) << i;
	EXPECT_EQ(source.mNoteFrequency[0], 440);
	EXPECT_EQ(source.mNoteFrequency[8 * 49], 440);
	EXPECT_EQ(source.mNoteFrequency[799], 8312);
	EXPECT_GE(source.mNoteFrequency[1], 19);
	EXPECT_LE(source.mNoteFrequency[1], 26);
	// One sine cycle of 32 entries scaled to 64: entry 1 is 64 * sin(2 * pi / 32) = 12.49, stored
	// as 12, and entry 24 is the trough.
	const int vibrato[] = {0, 12, 24, 36, 45, 53, 59, 63, 64, 63};
	for (int i = 0; i < 10; i++)
		EXPECT_EQ(source.mVibratoTable[i], vibrato[i]) << i;
	EXPECT_EQ(source.mVibratoTable[24], -64);
	EXPECT_EQ(source.mVibratoTable[31], -12);
}

TEST(Monotone, NotesSoundAtTheirTableFrequenciesThroughTheEngine)
{
	struct Case
	{
		unsigned int mNote;
		int mWaveform;
		double mHz;
	};
	const Case cases[] = {{49, 0, 440}, {37, 1, 220}, {61, 2, 880}, {25, 3, 110}, {73, 0, 1760}};
	for (unsigned int rate : {44100u, 48000u})
		for (const Case &c : cases)
		{
			Monotone source;
			Song song;
			song.cell(0, 0, 0) = note(c.mNote);
			ASSERT_EQ(loadSong(source, song), NO_ERROR);
			ASSERT_EQ(source.setParams(1, c.mWaveform), NO_ERROR);
			EXPECT_NEAR(source.mNoteFrequency[8 * c.mNote], c.mHz, 1.0);
			const std::vector<float> out = playOnEngine(source, rate, rate * 2);
			const double f = measureFrequency(out, rate, rate / 10);
			// The pitch is compared with the table and not with the ideal note, since the voice
			// plays the table's whole hertz. One cent at 440 Hz is about 0.25 Hz.
			EXPECT_LT(std::fabs(cents(f, source.mNoteFrequency[8 * c.mNote])), 1.0)
				<< "note " << c.mNote << " at " << rate << ": " << f;
		}
}

TEST(Monotone, TicksComeSixtyTimesASecondAndRowsAtTheTempo)
{
	// The first row is played on the fourth tick (tempo 4); row 0 sets tempo 2 for the rows after it.
	Monotone source;
	// The saw moves with every sample once a note sounds, so the first change in the output marks
	// the exact start of the row. A square would hold its level for half a period first.
	ASSERT_EQ(source.setParams(1, WAVE_SAW), NO_ERROR);
	Song song;
	song.cell(0, 0, 0) = note(49, MONOTONE_TEMPO, 2);
	song.cell(0, 1, 0) = note(61);
	song.cell(0, 2, 0) = note(37, MONOTONE_TEMPO, 1);
	song.cell(0, 3, 0) = note(49);
	ASSERT_EQ(loadSong(source, song), NO_ERROR);
	const std::vector<float> out = render(source, 12 * TICK);
	size_t first = 0;
	while (first < out.size() && out[first] == out[0])
		first++;
	EXPECT_EQ(first, 3u * TICK) << "the first row is played on the fourth tick";
	Player player(source);
	unsigned int played = 0;
	// Row 0 on tick 4 sets tempo 2, so row 1 comes on tick 6 and row 2 on tick 8. Row 2 sets tempo
	// 1, so row 3 comes on tick 9, and the empty row 4 on tick 10 leaves 440 sounding.
	const struct
	{
		unsigned int mTick;
		int mHz;
	} expected[] = {{4, 440}, {5, 440}, {6, 880}, {7, 880}, {8, 220}, {9, 440}, {10, 440}};
	for (const auto &e : expected)
	{
		player.toTick(e.mTick, played);
		EXPECT_EQ(player.mVoice->mTrack[0].mFrequency[0], e.mHz) << "tick " << e.mTick;
	}
	// Twenty minutes later the song is exactly where 60 ticks a second put it (every tick from the
	// fourth on is a row).
	Monotone counter;
	Song each;
	each.cell(0, 0, 0) = note(49, MONOTONE_TEMPO, 1);
	ASSERT_EQ(loadSong(counter, each), NO_ERROR);
	Player later(counter);
	float block[512];
	const uint64_t samples = 1200ull * 44100;
	for (uint64_t done = 0; done < samples; done += 512)
		later.mVoice->getAudio(block, (unsigned int)std::min<uint64_t>(512, samples - done), 512);
	const uint64_t ticks = samples / TICK;         // ticks run so far
	const uint64_t rows = 1 + (ticks - 4);         // first row on tick 4, then one per tick
	// 52,920,000 samples make 72,000 ticks and 71,997 rows, and 71,997 % 64 = 61. A single tick
	// gained or lost on the way would show as a different row.
	EXPECT_EQ(later.mVoice->mRow, (int)(rows % 64));
	EXPECT_LT(later.mVoice->mSampleCounter, TICK);
}

TEST(Monotone, HardwareChannelsShareOutTheTracks)
{
	// Two tracks: one output alternates between them tick by tick; two outputs play both.
	for (int channels : {1, 2, 20})
	{
		Monotone source;
		ASSERT_EQ(source.setParams(channels), NO_ERROR);
		Song song;
		song.mTracks = 2;
		song.cell(0, 0, 0) = note(49);
		song.cell(0, 0, 1) = note(61);
		ASSERT_EQ(loadSong(source, song), NO_ERROR);
		Player player(source);
		unsigned int played = 0;
		// Written as the same chain of float divisions the voice's step is compared with exactly;
		// 440 / 44100 could differ in the last bit.
		const float a = 1.0f / (44100.0f / 440), b = 1.0f / (44100.0f / 880);
		for (unsigned int tick = 4; tick < 10; tick++)
		{
			player.toTick(tick, played);
			const MonotoneOutput *out = player.mVoice->mOutput;
			if (channels == 1)
				EXPECT_EQ(out[0].mPhaseStep, tick % 2 == 0 ? a : b) << "tick " << tick;
			else
			{
				// Which output gets which track may change from tick to tick, so either assignment
				// passes. Asking for 20 channels brings no more than the two tracks need: output 2
				// stays still.
				EXPECT_TRUE((out[0].mPhaseStep == a && out[1].mPhaseStep == b) ||
					(out[0].mPhaseStep == b && out[1].mPhaseStep == a))
					<< "tick " << tick;
				EXPECT_EQ(out[2].mPhaseStep, 0.0f);
			}
		}
	}
}

TEST(Monotone, EffectsShapeTheNotes)
{
	struct Case
	{
		const char *mName;
		uint16_t mCell0, mCell1;          // rows 0 and 1 of track 0
		std::vector<int> mHz;             // frequency given to output 0 on ticks 4, 5, 6, ... (row 1 on tick 8)
	};
	Monotone tables;
	const int *n = tables.mNoteFrequency;
	// Slides leave a row's first tick alone: portamento up by 10 gives 440 on tick 4, then 450,
	// 460, 470, and the pitch stays there when row 1 has no effect. The slide to note 50 stops at
	// its target, 466, instead of reaching 470. Vibrato works in whole table steps: 45 * 3 / 64 is
	// 2, so entry 394, which also remains after the row. Note 126 would be entry 1008 and is held
	// at the last one, 799.
	const Case cases[] = {
		{"arpeggio 4 7", note(49, MONOTONE_ARPEGGIO, 4 << 3 | 7), 0, {n[392], n[424], n[448], n[392], n[392]}},
		{"portamento up", note(49, MONOTONE_PORTAMENTO_UP, 10), 0, {440, 450, 460, 470, 470, 470}},
		{"portamento down", note(49, MONOTONE_PORTAMENTO_DOWN, 20), 0, {440, 420, 400, 380, 380}},
		{"slide to note", note(49), note(50, MONOTONE_PORTAMENTO_TO_NOTE, 10), {440, 440, 440, 440, 440, 450, 460, n[400],
			n[400]}},
		// Speed 2, depth 3: table entries 0, 2, 4, 6 times 3, over 64 eighths of a semitone.
		{"vibrato", note(49, MONOTONE_VIBRATO, 2 << 3 | 3), 0, {n[392], n[392 + 24 * 3 / 64], n[392 + 45 * 3 / 64],
			n[392 + 59 * 3 / 64], n[394]}},
		{"note off", note(49), note(MONOTONE_NOTE_OFF), {440, 440, 440, 440, 0, 0}},
		{"note off with arpeggio", note(49), note(MONOTONE_NOTE_OFF, MONOTONE_ARPEGGIO, 0x3F), {440, 440, 440, 440, 0}},
		{"note off with a slide", note(49), note(MONOTONE_NOTE_OFF, MONOTONE_PORTAMENTO_TO_NOTE, 5), {440, 440, 440, 440, 0}},
		{"note 126 with arpeggio", note(126, MONOTONE_ARPEGGIO, 0x3F), 0, {n[799], n[799], n[799]}},
	};
	for (const Case &c : cases)
	{
		Monotone source;
		Song song;
		song.cell(0, 0, 0) = c.mCell0;
		song.cell(0, 1, 0) = c.mCell1;
		ASSERT_EQ(loadSong(source, song), NO_ERROR);
		Player player(source);
		unsigned int played = 0;
		for (size_t k = 0; k < c.mHz.size(); k++)
		{
			player.toTick(4 + (unsigned int)k, played);
			const float step = player.mVoice->mOutput[0].mPhaseStep;
			const float expected = c.mHz[k] ? 1.0f / (44100.0f / (float)c.mHz[k]) : 0.0f;
			EXPECT_EQ(step, expected) << c.mName << " tick " << 4 + k << ": " << step * 44100;
		}
	}
}

TEST(Monotone, TheOrderListLoopsAndWraps)
{
	// Each pattern holds one row (a note and a pattern break); the orders decide what follows.
	struct Case
	{
		const char *mName;
		std::vector<uint8_t> mOrders;
		std::vector<int> mOrderAfterRow; // the order position after each row
		uint16_t mExtra = 0;             // another effect in track 1 of pattern 1's first row
	};
	std::vector<uint8_t> full(256, 0);
	// Position 1 alone names pattern 1; the 258 rows go once round all 256 entries and two
	// further, so the step from 255 to 0 is covered.
	full[1] = 1;
	std::vector<uint8_t> far(61, 255); // past the end mark, an entry naming a pattern that is not there
	far[0] = 0;
	far[1] = 1;
	far[60] = 7;
	std::vector<int> fullPositions;
	for (int k = 1; k <= 258; k++)
		fullPositions.push_back(k % 256);
	// Track 0 of each pattern breaks to the next order, and a jump in track 1 of the same row
	// takes precedence over it. In "jump back" the positions run 1, 2, then the jump in pattern 1
	// returns to 1. A jump to an end mark or to a pattern the song lacks goes to position 0.
	const Case cases[] = {
		{"second entry the end", {0}, {0, 0, 0}},
		{"two patterns", {0, 1}, {1, 0, 1, 0}},
		{"jump onto the end mark", {0, 1, 0}, {1, 0, 1, 0}, note(0, MONOTONE_POSITION_JUMP, 3)},
		{"jump onto a missing pattern", far, {1, 0, 1, 0}, note(0, MONOTONE_POSITION_JUMP, 60)},
		{"jump back", {0, 0, 1}, {1, 2, 1, 2}, note(0, MONOTONE_POSITION_JUMP, 1)},
		{"no end mark", full, fullPositions},
	};
	for (const Case &c : cases)
	{
		Monotone source;
		Song song;
		song.mPatterns = 2;
		song.mTracks = 2;
		song.mOrders = c.mOrders;
		song.cell(0, 0, 0) = note(49, MONOTONE_PATTERN_BREAK, 0);
		song.cell(1, 0, 0) = note(61, MONOTONE_PATTERN_BREAK, 0);
		song.cell(1, 0, 1) = c.mExtra;
		ASSERT_EQ(loadSong(source, song), NO_ERROR) << c.mName;
		Player player(source);
		unsigned int played = 0;
		for (size_t k = 0; k < c.mOrderAfterRow.size(); k++)
		{
			// The voice moves its order and row on as soon as a row is played, so one sample into
			// the tick they already name the next row.
			player.toTick(4 + 4 * (unsigned int)k, played);
			EXPECT_EQ(player.mVoice->mOrder, c.mOrderAfterRow[k]) << c.mName << " row " << k;
			EXPECT_EQ(player.mVoice->mRow, 0) << c.mName;
		}
	}
	// A tempo of 0 does not stop the song: every tick is a row.
	Monotone source;
	Song song;
	song.cell(0, 0, 0) = note(49, MONOTONE_TEMPO, 0);
	ASSERT_EQ(loadSong(source, song), NO_ERROR);
	Player player(source);
	unsigned int played = 0;
	player.toTick(10, played);
	// Row 0 is played on tick 4 and rows 1 to 6 on ticks 5 to 10, which leaves row 7 next.
	EXPECT_EQ(player.mVoice->mRow, 7);
}

TEST(Monotone, BrokenSongsAreRefusedAndPlaySilence)
{
	struct Case
	{
		const char *mName;
		std::vector<uint8_t> mFile;
	};
	std::vector<Case> cases;
	Song s;
	s.cell(0, 0, 0) = note(49);
	// Each change is made on a fresh copy of the good song, so every case has just one thing wrong
	// with it.
	auto with = [&s](auto aChange) {
		Song copy = s;
		aChange(copy);
		return makeSong(copy);
	};
	cases.push_back({"version 2", with([](Song &x) { x.mVersion = 2; })});
	cases.push_back({"cell size 3", with([](Song &x) { x.mCellSize = 3; })});
	cases.push_back({"13 tracks", with([](Song &x) { x.mTracks = 13; })});
	cases.push_back({"no tracks", with([](Song &x) { x.mTracks = 0; })});
	// Entry 1 comes before the end mark and names a second pattern in a song that has one. The
	// order test loads a list with such an entry after the end mark, which is accepted.
	cases.push_back({"orders past the patterns", with([](Song &x) { x.mOrders = {0, 1}; })});
	cases.push_back({"cells cut short", with([](Song &x) { x.mDropBytes = 1; })});
	cases.push_back({"no order list", with([](Song &x) { x.mDropBytes = 128 * 2 + 200; })});
	std::vector<uint8_t> sig = makeSong(s);
	sig[0] = 0x09;
	cases.push_back({"signature", sig});
	for (const Case &c : cases)
	{
		Monotone source;
		// A good song goes in first, so the zero track count below shows that a refused load also
		// drops the song it was to replace.
		ASSERT_EQ(loadSong(source, s), NO_ERROR);
		EXPECT_EQ(source.loadMem(c.mFile.data(), (unsigned int)c.mFile.size(), true, false), FILE_LOAD_FAILED) << c.mName;
		EXPECT_EQ(source.mTracks, 0) << c.mName;
		// Four ticks reach past sample 2205, where the first row would start to sound. Silence is
		// checked as an unchanging level and not as zero, because an oscillator at rest may hold a
		// level other than zero.
		const std::vector<float> out = render(source, 4 * TICK);
		for (float v : out)
			ASSERT_EQ(v, out[0]) << c.mName;
	}
	// 12 tracks, long texts, an empty order list: all taken.
	Song big = s;
	big.mTracks = 12;
	big.mTitle = std::string(60, 't');
	Monotone source;
	ASSERT_EQ(loadSong(source, big), NO_ERROR);
	EXPECT_EQ(std::string(source.mTitle), std::string(40, 't'));
	EXPECT_EQ(std::string(source.mComment), "written by the test");
	Song empty = s;
	// With the end mark as its very first entry the song loads but has no pattern to play.
	empty.mOrders = {255};
	ASSERT_EQ(loadSong(source, empty), NO_ERROR);
	std::vector<float> out = render(source, 6 * TICK);
	for (float v : out)
		ASSERT_EQ(v, out[0]);
	// A source never loaded plays silence too.
	Monotone fresh;
	out = render(fresh, 6 * TICK);
	for (float v : out)
		ASSERT_EQ(v, out[0]);
	EXPECT_EQ(fresh.loadFile(nullptr), INVALID_PARAMETER);
	EXPECT_EQ(fresh.setParams(0), INVALID_PARAMETER);
	EXPECT_EQ(fresh.setParams(1, -1), INVALID_PARAMETER);
	EXPECT_EQ(fresh.load("/nonexistent/song.mon"), FILE_NOT_FOUND);
}

TEST(Monotone, SampleRatesBelowTheTickRateStillPlay)
{
	Monotone source;
	Song song;
	song.cell(0, 0, 0) = note(49);
	ASSERT_EQ(loadSong(source, song), NO_ERROR);
	Player player(source);
	// At 30 Hz a tick lasts half a sample, which as a whole number would be 0. Ten samples must
	// still be enough to reach the first row.
	player.mVoice->mSamplerate = 30;
	player.play(10);
	EXPECT_EQ(player.mVoice->mTrack[0].mFrequency[0], 440);
}

TEST(Monotone, LoadingStopsTheVoicesOfTheOldSong)
{
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine);
	Monotone source;
	Song song;
	song.cell(0, 0, 0) = note(49);
	ASSERT_EQ(loadSong(source, song), NO_ERROR);
	const handle h = engine.play(source);
	CantaboTest::mixFrames(engine, 4096);
	ASSERT_TRUE(engine.isValidVoiceHandle(h));
	EXPECT_EQ(loadSong(source, song), NO_ERROR);
	EXPECT_FALSE(engine.isValidVoiceHandle(h));
	// The reload ended the earlier voice, so a new one is started to show that a refused load
	// stops voices too.
	engine.play(source);
	CantaboTest::mixFrames(engine, 1024);
	song.mTracks = 13;
	EXPECT_EQ(loadSong(source, song), FILE_LOAD_FAILED);
	EXPECT_EQ(engine.getVoiceCount(), 0u);
}

// The oscillator settings change while another thread mixes the song: each block takes them whole,
// and the playing voice follows the last ones from its next block.
TEST(MonotoneThread, SetParamsWhileAnotherThreadMixesTheSong)
{
	Monotone source;
	Song song;
	song.mTracks = 2;
	song.cell(0, 0, 0) = note(40);
	song.cell(0, 0, 1) = note(52);
	ASSERT_EQ(loadSong(source, song), NO_ERROR);
	::Cantabo::Cantabo engine;
	CantaboTest::initOffline(engine, 44100, 256);
	const handle h = engine.play(source);
	ASSERT_NE(h, 0u);
	{
		CantaboTest::MixingThread mixer(engine, 256, 20);
		for (int i = 0; i < 300; i++)
		{
			// The settings run through 1 to 3 channels and all nine waveforms while blocks are
			// being mixed.
			ASSERT_EQ(source.setParams(1 + i % 3, i % 9), NO_ERROR);
			if (i % 30 == 0)
				mixer.waitBlocks(1);
		}
	}
	// Set after the mixer's scope has closed, so the voice can be read directly from this thread
	// and its next block must show these values.
	ASSERT_EQ(source.setParams(1, WAVE_SQUARE), NO_ERROR);
	// One square oscillator at half gain: every sample is a quarter, up or down.
	std::vector<float> block(512);
	CantaboTest::voiceOf(engine, h)->getAudio(block.data(), 512, 512);
	for (float v : block)
		ASSERT_EQ(std::fabs(v), 0.25f);
}
