// Speech: how many seconds of speech one second of CPU makes (the real-time factor, reported as the
// counter SpeechSecondsPerCpuSecond), and how long setText takes to turn a 1,000-word text into
// speech elements.
#include "cantabo_speech_instance.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// About a thousand words of ordinary English with numbers and punctuation.
std::string thousandWords()
{
	const char *sentences[] = {"The meeting starts at half past four, so we should leave before it gets dark.",
		"Could you pass the salt and the pepper?", "There were 14 cows in the field near the old bridge.",
		"My grandmother is ninety four and still walks to the market every morning!",
		"The airport was closed because of the snow, and the plane landed safely after the storm."};
	std::string text;
	int words = 0;
	for (int i = 0; words < 1000; i++)
	{
		const std::string s = sentences[i % 5];
		text += s + " ";
		for (char c : s)
			words += c == ' ';
		words++;
	}
	return text;
}

void BM_SpeechSetText1000Words(benchmark::State &aState)
{
	const std::string text = thousandWords();
	Cantabo::Speech speech;
	for (auto _ : aState)
	{
		speech.setText(text.c_str());
		benchmark::DoNotOptimize(speech.mElements.mUsed);
	}
}
BENCHMARK(BM_SpeechSetText1000Words)->Unit(benchmark::kMillisecond);

void BM_SpeechSynthesis(benchmark::State &aState)
{
	Cantabo::Speech speech;
	speech.setText("The airport was closed because of the snow, and the plane landed safely after the storm.");
	std::vector<float> block(512);
	double samples = 0;
	for (auto _ : aState)
	{
		std::unique_ptr<Cantabo::AudioSourceInstance> voice(speech.makeInstance());
		while (!voice->hasFinished())
			samples += voice->getAudio(block.data(), 512, 512);
		benchmark::DoNotOptimize(block.data());
	}
	aState.counters["SpeechSecondsPerCpuSecond"] =
		benchmark::Counter(samples / Cantabo::KLATT_SAMPLE_RATE, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpeechSynthesis)->Unit(benchmark::kMillisecond);
} // namespace
